#pragma once
#include <string>

#include "engine/gui/simGuiCustomControl.h"

// A check box whose look is three caller-chosen textures and texture rectangles (off,
// highlight, on) and whose mouse-sensitive area is a hit rectangle. Only the application
// builds it and then sets those fields directly.
class simGuiCustomCheckBox : public simGuiCustomControl {
public:
    simGuiCustomCheckBox(const std::string& name, int x, int y, int width, int height, const std::string& text,
                         const std::string& function);
    ~simGuiCustomCheckBox() override = default;

    std::string getTypeName() const override { return "simGuiCustomCheckBox"; }
    void handleInputEvent(const simInputEvent& event) override;
    void draw() override;
    void activate() override;
    void setVisible(bool show) override;
};
