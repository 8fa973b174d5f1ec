#pragma once
#include <string>
#include <vector>

#include "engine/gui/simGuiElement.h"
#include "engine/render/simRenderer.h"

// A horizontal slider: a knob dragged along a track (or moved by the mouse wheel after a click
// on it) sets a number between a low and a high end, optionally snapping to labelled division
// marks and showing the value with a units text under the knob. Every change calls the
// function string with the slider's name and the value.
class simGuiSlider : public simGuiElement {
public:
    simGuiSlider(const std::string& name, int x, int y, int width, int height, const std::string& function);
    ~simGuiSlider() override = default;

    std::string getTypeName() const override { return "simGuiSlider"; }
    void handleInputEvent(const simInputEvent& event) override;
    void draw() override;
    void setText(const std::string& text) override;
    std::string getText() override;
    void setAttribute(const std::string& attribute, const std::string& valueText) override;
    int getState() override { return state; }
    void activate() override;

    void setRange(float newLow, float newHigh);
    void setDivisionCount(int count);
    void setDivisionLabel(int index, const std::string& label);
    // The knob centre for the current value; the left end when the range has no width.
    void computeKnobX();
    // The value under a pointer x while dragging: limited to the range, snapped to the marks.
    float valueAtPointer(int pointerX);
    // The quads of the current look, in drawing order.
    void buildQuads(std::vector<simGuiQuad>& quads);

    // More marks than this are not drawn: a script may ask for any count, and beyond the
    // slider's width in pixels the marks all fall on its left end anyway.
    static constexpr int maxDrawnMarks = 4096;

    std::string function;
    int state = 0;
    float low = 0, high = 100;
    float knobX = 0;
    std::string unitsText;
    int divisionCount = 100;
    std::vector<std::string> divisionLabels;  // empty: every label counts as empty
    bool showDivisions = false;
    bool showCurrentValue = false;
};
