#pragma once
#include <string>
#include <vector>

#include "engine/gui/simGuiElement.h"
#include "engine/render/simRenderer.h"

class simTexture;

// The ordinary push button: a nine-piece frame from the skin with a fading highlight, an
// optional centred image and a centred caption. Activates on a click, and on Enter or Esc
// when it is the manager's OK or Cancel element.
class simGuiButton : public simGuiElement {
public:
    simGuiButton(const std::string& name, int x, int y, int width, int height, const std::string& text,
                 const std::string& function);
    ~simGuiButton() override = default;

    std::string getTypeName() const override { return "simGuiButton"; }
    void handleInputEvent(const simInputEvent& event) override;
    void draw() override;
    void setText(const std::string& newText) override { text = newText; }
    std::string getText() override { return text; }
    void setAttribute(const std::string& attribute, const std::string& valueText) override;
    int getState() override { return state; }
    void activate() override;
    void enable() override;
    void setVisible(bool show) override;
    void onSkinChanged(simTexture* oldSkin, simTexture* newSkin) override {
        if (oldSkin && image == oldSkin) image = newSkin;
    }

    // The frame and highlight quads of the current look, in drawing order.
    void buildQuads(std::vector<simGuiQuad>& quads);
    // The highlight level (0..255 and beyond) after t ms of the hover clock.
    static float highlightLevel(double t, bool fadingInHighlight);
    // Whether the pointer lies strictly inside the element's rectangle.
    bool pointerStrictlyInside();

    simTexture* image = nullptr;
    std::string text;
    int state = 0;
    bool fired = false;
    bool enterArmed = false;
    bool escapeArmed = false;
    std::string function;
};
