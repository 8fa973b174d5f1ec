#pragma once
#include <cstdint>
#include <string>

#include "engine/gui/simGuiElement.h"

class simTexture;

// The common part of the controls whose look is three caller-chosen textures and texture
// rectangles (resting, highlight, pressed or on) and whose mouse-sensitive area is a
// caller-chosen hit rectangle: the custom push button and the custom check box. Their
// builders set the fields directly after construction.
class simGuiCustomControl : public simGuiElement {
public:
    // The three pictures start as three cells of the skin in one row: cell i spans
    // x 32 i .. 32 i + cellWidth and y cellTop .. cellBottom (skin pixels). The hit rectangle
    // starts as the whole element.
    simGuiCustomControl(const std::string& name, int x, int y, int width, int height, const std::string& text,
                        const std::string& function, float cellTop, float cellWidth, float cellBottom);
    ~simGuiCustomControl() override = default;

    bool isMouseOver() override;
    void setText(const std::string& newText) override { text = newText; }
    std::string getText() override { return text; }
    int getState() override { return state; }
    void onSkinChanged(simTexture* oldSkin, simTexture* newSkin) override;

    simTexture* stateTextures[3] = {};
    float stateRects[3][4] = {};
    float hitRect[4] = {};
    simTexture* image = nullptr;
    std::string text;
    int state = 0;
    std::string function;

protected:
    // The common start of input handling: false (state back to 0) when the control takes no
    // input now; else the element's own handling and the hover tracking of a mouse move.
    bool beginInput(const simInputEvent& event);
    // Picture i over the whole element with that colour (nothing without a renderer).
    void drawPicture(int i, uint32_t argb);
    // The resting picture, then the highlight or pressed picture fading with the hover clock.
    void drawRestingAndHighlight(float alpha);
    // The caption centred on the element, on whole pixels (nothing without a font).
    void drawCentredCaption(uint32_t argb);
};
