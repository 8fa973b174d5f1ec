#pragma once
#include <string>
#include <vector>

#include "engine/gui/simGuiElement.h"
#include "engine/render/simRenderer.h"

// A rotary dial, 96 x 96 pixels, covering 320 degrees: dragging the pointer around its centre
// turns a notch on the rim from rangeMin (20 degrees clockwise from the top) to rangeMax (340
// degrees). The value and a units text are written inside the dial, a caption below them.
// Every turn calls the function string with the wheel's name and the value.
class simGuiWheel : public simGuiElement {
public:
    static constexpr float fullTurn = 6.283f;
    static constexpr float quarterTurn = 1.57075f;

    simGuiWheel(const std::string& name, int x, int y, const std::string& text, const std::string& function);
    ~simGuiWheel() override = default;

    std::string getTypeName() const override { return "simGuiWheel"; }
    void handleInputEvent(const simInputEvent& event) override;
    void draw() override;
    bool isMouseOver() override;
    void setText(const std::string& newText) override { text = newText; }
    std::string getText() override { return text; }
    void setValue(float newValue) override;
    void setAttribute(const std::string& attribute, const std::string& valueText) override;
    void activate() override;
    void enable() override;
    void setVisible(bool show) override;
    int getState() override { return state; }

    // The angle the notch is drawn at (radians, clockwise from the top).
    float drawingAngle() const;
    // The pointer's angle around the centre, clockwise from straight up.
    float pointerAngle(int px, int py);
    // The highlight level 0..255 from the hover clock.
    int highlightLevel() const;
    // The dial and highlight quads (one batched call).
    void buildDialQuads(std::vector<simGuiQuad>& quads);

    std::string text;
    std::string unitsText;
    int state = 0;
    float lastPointerAngle = 0;
    float step = 0;
    float angle = 0;
    float rangeMin = 0, rangeMax = 100;
    std::string function;
    // The pointer test of construction is made again where the wheel is first drawn: a wheel is
    // made before its dialog is placed, where the pointer may rest over the spot it is made at.
    bool hoverTestedWhereDrawn = false;
};
