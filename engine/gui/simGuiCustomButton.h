#pragma once
#include <string>

#include "engine/gui/simGuiElement.h"

class simTexture;

// A push button whose look is three caller-chosen textures and texture rectangles (normal,
// highlight, pressed) and whose mouse-sensitive area is a caller-chosen hit rectangle; the
// dialog title buttons and the application's screens build it and then set those fields.
class simGuiCustomButton : public simGuiElement {
public:
    simGuiCustomButton(const std::string& name, int x, int y, int width, int height, const std::string& text,
                       const std::string& function);
    ~simGuiCustomButton() override = default;

    std::string getTypeName() const override { return "simGuiButton"; }
    void handleInputEvent(const simInputEvent& event) override;
    void draw() override;
    bool isMouseOver() override;
    void setText(const std::string& newText) override { text = newText; }
    std::string getText() override { return text; }
    void setAttribute(const std::string& attribute, const std::string& valueText) override;
    int getState() override { return state; }
    void activate() override;
    void enable() override;
    void setVisible(bool show) override;
    void onSkinChanged(simTexture* oldSkin, simTexture* newSkin) override;

    simTexture* stateTextures[3] = {};
    float stateRects[3][4] = {};
    float hitRect[4] = {};
    simTexture* image = nullptr;
    std::string text;
    int state = 0;
    bool fired = false;
    std::string function;
};
