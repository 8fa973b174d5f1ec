#pragma once
#include <string>

#include "engine/gui/simGuiElement.h"

class simTexture;

// A check box whose look is three caller-chosen textures and texture rectangles (off,
// highlight, on) and whose mouse-sensitive area is a hit rectangle. Only the application
// builds it and then sets those fields directly.
class simGuiCustomCheckBox : public simGuiElement {
public:
    simGuiCustomCheckBox(const std::string& name, int x, int y, int width, int height, const std::string& text,
                         const std::string& function);
    ~simGuiCustomCheckBox() override = default;

    std::string getTypeName() const override { return "simGuiCustomCheckBox"; }
    void handleInputEvent(const simInputEvent& event) override;
    void draw() override;
    bool isMouseOver() override;
    void setText(const std::string& newText) override { text = newText; }
    std::string getText() override { return text; }
    int getState() override { return state; }
    void activate() override;
    void setVisible(bool show) override;
    void onSkinChanged(simTexture* oldSkin, simTexture* newSkin) override;

    simTexture* stateTextures[3] = {};
    float stateRects[3][4] = {};
    float hitRect[4] = {};
    simTexture* image = nullptr;
    std::string text;
    int state = 0;
    std::string function;
};
