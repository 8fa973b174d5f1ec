#pragma once
#include <string>
#include <vector>

#include "engine/gui/simGuiElement.h"

class simTexture;

// A texture, or a sequence of textures played as an animation, stretched over the element's
// rectangle and tinted with its colour. A click can call a script function, and after every
// draw a render function can draw over the picture.
class simGuiImage : public simGuiElement {
public:
    simGuiImage(const std::string& name, int x, int y, int width, int height, simTexture* texture);
    ~simGuiImage() override = default;

    std::string getTypeName() const override { return "simGuiImage"; }
    void handleInputEvent(const simInputEvent& event) override;
    void draw() override;
    void setText(const std::string&) override {}
    std::string getText() override { return std::string(); }
    void setAttribute(const std::string& attribute, const std::string& valueText) override;
    void update() override;
    void onSkinChanged(simTexture* oldSkin, simTexture* newSkin) override;

    void setFrame(simTexture* texture, int index);
    void setTextureRect(float a, float b, float c, float d);
    void setRenderFunction(const std::string& functionName) { renderFunction = functionName; }
    void setFunction(const std::string& functionName) { clickFunction = functionName; }

    std::vector<simTexture*> frames;
    std::string renderFunction;
    std::string clickFunction;
    int frameIndex = 0;
    int frameInterval = 1000;
    float frameTime = 0;
    float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
};
