#pragma once
#include <string>

#include "engine/gui/simGuiCustomControl.h"

class simTexture;

// A push button whose look is three caller-chosen textures and texture rectangles (normal,
// highlight, pressed) and whose mouse-sensitive area is a caller-chosen hit rectangle; the
// dialog title buttons and the application's screens build it and then set those fields.
class simGuiCustomButton : public simGuiCustomControl {
public:
    simGuiCustomButton(const std::string& name, int x, int y, int width, int height, const std::string& text,
                       const std::string& function);
    ~simGuiCustomButton() override = default;

    std::string getTypeName() const override { return "simGuiButton"; }
    void handleInputEvent(const simInputEvent& event) override;
    void draw() override;
    void setAttribute(const std::string& attribute, const std::string& valueText) override;
    void activate() override;
    void enable() override;
    void setVisible(bool show) override;

    bool fired = false;
};
