#pragma once
#include <string>
#include <vector>

#include "engine/gui/simGuiElement.h"
#include "engine/render/simRenderer.h"

// A fraction 0..1 shown as a filled bar: horizontal when wider than high, else vertical and
// filling upwards. Optional quarter marks, shading before an in point and after an out point,
// and scrubbing: a drag across the bar reports the fraction under the pointer to a function.
class simGuiProgressBar : public simGuiElement {
public:
    simGuiProgressBar(const std::string& name, int x, int y, int width, int height);
    ~simGuiProgressBar() override = default;

    std::string getTypeName() const override { return "simGuiProgressBar"; }
    void handleInputEvent(const simInputEvent& event) override;
    void draw() override;
    void setText(const std::string&) override {}
    std::string getText() override { return ""; }
    void setAttribute(const std::string& attribute, const std::string& valueText) override;

    // Limits the value to 0..1 (stored back) and appends the bar's quads in drawing order.
    void buildQuads(std::vector<simGuiQuad>& quads);

    bool scrubbable = false;
    bool positionMarkers = false;
    std::string scrubFunction;
    float inPoint = 0;
    float outPoint = 0;
};
