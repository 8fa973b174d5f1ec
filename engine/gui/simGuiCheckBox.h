#pragma once
#include <string>
#include <vector>

#include "engine/gui/simGuiElement.h"
#include "engine/render/simRenderer.h"

class simTexture;

// The on/off control. Its value is 0 (off) or 1 (on); a click toggles it and then calls the
// function its function string names with the element's name. Drawn as a 22-pixel tick box
// when it has neither caption nor image, else as a toggle button with the push button's frame.
class simGuiCheckBox : public simGuiElement {
public:
    simGuiCheckBox(const std::string& name, int x, int y, int width, int height, const std::string& text,
                   const std::string& function);
    ~simGuiCheckBox() override = default;

    std::string getTypeName() const override { return "simGuiCheckBox"; }
    void handleInputEvent(const simInputEvent& event) override;
    void draw() override;
    void setText(const std::string& newText) override { text = newText; }
    std::string getText() override { return text; }
    int getState() override { return state; }
    void activate() override;
    void setVisible(bool show) override;
    void onSkinChanged(simTexture* oldSkin, simTexture* newSkin) override {
        if (oldSkin && image == oldSkin) image = newSkin;
    }

    void setFunction(const std::string& newFunction) { function = newFunction; }
    // The skin quads of the current look (box, highlight and tick, or the toggle button's
    // frame and highlight), in drawing order.
    void buildQuads(std::vector<simGuiQuad>& quads);
    bool isTickBox() const { return text.empty() && !image; }
    // The click of a check box (this one and the custom one): a press of the left button over
    // it (state 1 or 2) sets state 2; the release sets state 1, toggles the value between 0
    // and 1 and activates the box, unless it ends a drag.
    static void toggleOnClick(simGuiElement& box, const simInputEvent& event, int& state);

    simTexture* image = nullptr;
    std::string text;
    int state = 0;
    std::string function;
};
