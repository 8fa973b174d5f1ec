#pragma once
#include <string>
#include <vector>

#include "engine/gui/simGuiElement.h"
#include "engine/render/simRenderer.h"

class simGuiRadioButtonGroup;
class simTexture;

// One choice of a radio-button group: its value is 1 when chosen, else 0. A click on a button
// that is not chosen chooses it: the group clears the others and calls its function, then the
// button's own function gets its name and value.
class simGuiRadioButton : public simGuiElement {
public:
    simGuiRadioButton(const std::string& name, simGuiRadioButtonGroup* group, int x, int y, int width, int height,
                      const std::string& text, const std::string& function);
    ~simGuiRadioButton() override;

    std::string getTypeName() const override { return "simGuiRadioButton"; }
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

    // The circle, highlight and dot quads of the current look (none with an image).
    void buildQuads(std::vector<simGuiQuad>& quads);

    simGuiRadioButtonGroup* group = nullptr;
    simTexture* image = nullptr;
    std::string text;
    int state = 0;
    std::string function;
};
