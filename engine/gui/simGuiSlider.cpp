/*
 * Turns pointer, wheel and script input into one number between two ends and draws it as a knob on
 * a track. The number is value; knobX is derived from it by computeKnobX, which draw runs each
 * frame. The field state goes from 0 (idle) to 1 (pointer on the knob) to 2 (dragging) in
 * handleInputEvent, and buildQuads picks the knob's look from it. Wheel and drag changes end in
 * activate, which calls the function string; setText, setRange and setAttribute change the value
 * without that call.
 */
#include "engine/gui/simGuiSlider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simDrawTrace.h"
#include "engine/gui/simGuiSkinQuads.h"
#include "engine/render/simFont.h"

simGuiSlider::simGuiSlider(const std::string& elementName, int px, int py, int w, int h,
                           const std::string& functionString)
    : simGuiElement(elementName, px, py, w, h), function(functionString) {
    computeKnobX();
}

void simGuiSlider::setRange(float newLow, float newHigh) {
    low = newLow;
    high = newHigh;
    if (value < low) value = low;
    if (value > high) value = high;
}

// Text that does not start with a number gives 0. The value is stored as given, without being held
// to the range.
void simGuiSlider::setText(const std::string& text) { value = static_cast<float>(std::atof(text.c_str())); }

std::string simGuiSlider::getText() {
    const float span = std::fabs(high - low);
    char buffer[64];
    if (span <= 1) std::snprintf(buffer, sizeof buffer, "%0.2f", value);
    else if (span <= 10) std::snprintf(buffer, sizeof buffer, "%0.1f", value);
    else {
        // Truncated toward zero; values no int holds are held at its ends.
        double v = std::isnan(value) ? 0.0 : std::max(-2147483647.0, std::min(2147483647.0, double(value)));
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(v));
    }
    return buffer;
}

void simGuiSlider::activate() { callFunctionString(function, false, &pushGuiNumber, &value); }

// Drops the labels set so far, so the count has to be set before the labels. With a count below 2
// no division marks are drawn or snapped to.
void simGuiSlider::setDivisionCount(int count) {
    divisionCount = count;
    divisionLabels.clear();
    // A script cannot ask for more marks than a screen can show; the count itself is kept.
    if (count > 0) divisionLabels.assign(static_cast<size_t>(std::min(count, 100000)), std::string());
}

void simGuiSlider::setDivisionLabel(int index, const std::string& label) {
    // The list is shorter than the count when the count exceeds 100000, hence both tests.
    if (index >= 0 && index < divisionCount && index < static_cast<int>(divisionLabels.size()))
        divisionLabels[static_cast<size_t>(index)] = label;
}

void simGuiSlider::setAttribute(const std::string& attribute, const std::string& valueText) {
    if (attribute == "rangeLow") {
        low = static_cast<float>(std::atof(valueText.c_str()));
        if (low > value) value = low;
    } else if (attribute == "rangeHigh") {
        high = static_cast<float>(std::atof(valueText.c_str()));
        if (high < value) value = high;
    } else if (attribute == "unitsText") {
        unitsText = valueText;
    } else if (attribute == "showCurrentValue") {
        showCurrentValue = std::atoi(valueText.c_str()) != 0;
    } else if (attribute == "showDivisions") {
        showDivisions = std::atoi(valueText.c_str()) != 0;
    } else if (attribute == "divisions") {
        setDivisionCount(std::atoi(valueText.c_str()));
    } else if (attribute == "divisionLabel") {
        // The text is index, colon, label: 3:Half gives index 3 and label Half. Each colon turns
        // what came before it into the index, so a label cannot hold a colon. Without a colon the
        // index stays -1 and setDivisionLabel ignores it.
        std::string buffer;
        int index = -1;
        for (char c : valueText) {
            if (c == ':') {
                index = std::atoi(buffer.c_str());
                buffer.clear();
            } else {
                buffer += c;
            }
        }
        setDivisionLabel(index, buffer);
    }
}

// Maps the value linearly onto the track: with X 100, W 200 and a range of 0 to 100, the value 25
// puts the knob at 150.
void simGuiSlider::computeKnobX() {
    const float X = static_cast<float>(getX()), W = static_cast<float>(getWidth());
    // A range of no width puts the knob at the left end instead of dividing by zero.
    knobX = high != low ? X + W * (value - low) / (high - low) : X;
    // atof accepts texts such as nan and inf, so the value need not be finite; without this the
    // hit test and the quads would get such coordinates.
    if (!std::isfinite(knobX)) knobX = X;
}

float simGuiSlider::valueAtPointer(int pointerX) {
    const float X = static_cast<float>(getX()), W = static_cast<float>(getWidth());
    // The inverse of computeKnobX: pointer 150 on a track from 100 to 300 gives 25 in a range of 0
    // to 100. A track without width gives low.
    float v = W > 0 ? low + (static_cast<float>(pointerX) - X) / W * (high - low) : low;
    v = std::max(std::min(v, std::max(low, high)), std::min(low, high));
    const int n = divisionCount;
    if (showDivisions && n > 1 && high != low) {
        // The first mark within the tolerance: marks more than a step below v cannot be within
        // it (the tolerance is below one step), so the search starts one step below v and
        // looks at a few marks only, however many there are.
        const double range = static_cast<double>(high) - low;
        const double step = range / (n - 1);
        // With 5 marks from 0 to 100 the step is 25 and the tolerance 20. A value of 30 snaps to
        // 25; 44 is within 20 of both 25 and 50 and takes 25, which is tested first; 46 snaps to
        // 50.
        const double tolerance = std::fabs(range / n);
        const double position = (static_cast<double>(v) - low) / step;
        const int first = std::isfinite(position) ? static_cast<int>(std::max(0.0, std::floor(position) - 1)) : 0;
        for (int i = first; i < n && i <= first + 3; ++i) {
            const double mark = low + i * step;
            if (std::fabs(v - mark) < tolerance) {
                v = static_cast<float>(mark);
                break;
            }
        }
    }
    return v;
}

void simGuiSlider::handleInputEvent(const simInputEvent& event) {
    // Being hidden or disabled, or finding the input already taken, also ends a drag in progress.
    if (!visible || !enabled || inputTaken() || queued) {
        state = 0;
        return;
    }
    simGuiElement::handleInputEvent(event);
    const simMouse* mouse = g_input ? g_input->mouse : nullptr;
    const bool held = mouse && mouse->held[0];
    // One wheel event moves the value by a 25th of the range, 4 in a range of 0 to 100, without
    // snapping to marks.
    if (event.type == simInputEvent::mouseWheel && g_guiManager && g_guiManager->mouseElement == this) {
        const float step = (high - low) / 25.0f;
        value += event.wheelBackward ? step : -step;
        value = std::max(std::min(value, std::max(low, high)), std::min(low, high));
        activate();
    }
    if (event.type == simInputEvent::mouseMove) {
        const float Y = static_cast<float>(getY()), H = static_cast<float>(getHeight());
        const float px = static_cast<float>(event.x), py = static_cast<float>(event.y);
        if (knobX - 6 < px && px < knobX + 6 && Y - 9 < py && py < Y + H) {
            state = 1;
            setInputTaken();
        } else if (!(state == 2 && held)) {
            // Not reached by a drag whose button is still held, so the pointer may leave the knob
            // while dragging.
            state = 0;
        }
    }
    // During a drag, a move over the knob has just set the state to 1; the held button returns it
    // to 2 here, before the value is updated below.
    if (state == 1 && held) {
        state = 2;
        if (g_guiManager) g_guiManager->bringToFront(this);
    }
    // Tested before the value update, so the event that ends a drag no longer moves the knob.
    if (state == 2 && mouse && mouse->clicked[0]) state = 0;
    if (event.type == simInputEvent::mouseMove && state == 2) {
        value = valueAtPointer(event.x);
        // Moves the knob now, so that the hit test of the next event does not use the position of
        // the last frame.
        computeKnobX();
        activate();
        setInputTaken();
    }
}

void simGuiSlider::buildQuads(std::vector<simGuiQuad>& quads) {
    const int A = static_cast<int>(getAlpha() * 255);
    const uint32_t white = guiWhite(A);
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    const float cy = Y + H * 0.5f;
    quads.push_back({X, cy - 1, X + W, cy + 1, static_cast<uint32_t>(A) << 24, 0.99f, 0.99f, 1.0f, 1.0f});
    const int n = divisionCount;
    if (showDivisions && n > 1) {
        const float step = (high - low) / static_cast<float>(n - 1);
        // Whole pixels: 11 marks on a width of 205 lie 20 apart, the last at 200. draw uses the
        // same formula, which keeps each label under its mark.
        const int spacing = getWidth() / (n - 1);
        for (int i = 0; i < std::min(n, maxDrawnMarks); ++i) {
            const float mx = X + static_cast<float>(i * spacing);
            appendSkinQuad(quads, mx - 7, cy - 7, mx + 7, cy + 7, 192, 160, 206, 174, white);
            if (value == low + static_cast<float>(i) * step)
                appendSkinQuad(quads, mx - 3, cy - 3, mx + 3, cy + 3, 288, 128, 294, 134, white);
        }
    } else {
        appendSkinQuad(quads, X - 7, cy - 7, X + 7, cy + 7, 192, 160, 206, 174, white);
        appendSkinQuad(quads, X + W - 7, cy - 7, X + W + 7, cy + 7, 192, 160, 206, 174, white);
        float endX = 0;
        bool dot = false;
        if (value == low) {
            endX = X;
            dot = true;
        } else if (value == high) {
            endX = X + W;
            dot = true;
        }
        if (dot) appendSkinQuad(quads, endX - 3, cy - 3, endX + 3, cy + 3, 288, 128, 294, 134, white);
    }
    appendSkinQuad(quads, knobX - 6, Y - 9, knobX + 6, Y + 9, 224, 160, 236, 178, white);
    if (state == 1) appendSkinQuad(quads, knobX - 6, Y - 9, knobX + 6, Y + 9, 240, 160, 252, 178, white);
    if (state == 2) appendSkinQuad(quads, knobX - 6, Y - 9, knobX + 6, Y + 9, 256, 160, 268, 178, white);
}

void simGuiSlider::draw() {
    if (!visible) return;
    updateState();
    // Needed before buildQuads, because setText, setRange and the wheel change the value without
    // moving the knob.
    computeKnobX();
    std::vector<simGuiQuad> quads;
    buildQuads(quads);
    if (g_guiManager && g_guiManager->getSkin()) drawGuiQuads(quads, g_guiManager->getSkin());
    // The knob, centred on the slider's top edge, stands out above it: the part the pilot
    // takes hold of.
    if (simDrawTrace::current)
        simDrawTrace::add(simDrawTrace::control, "knob", knobX - 6, static_cast<float>(getY()) - 9, knobX + 6,
                          static_cast<float>(getY()) + 9);
    simFont* small = g_guiManager ? g_guiManager->getFontInSlot(3) : nullptr;
    if (!small) return;
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    const float cy = Y + H * 0.5f;
    const int n = divisionCount;
    if (showDivisions && n > 1 && !divisionLabels.empty()) {
        const int spacing = getWidth() / (n - 1);
        for (int i = 0; i < std::min(n, maxDrawnMarks) && i < static_cast<int>(divisionLabels.size()); ++i) {
            if (divisionLabels[static_cast<size_t>(i)].empty()) continue;
            const float mx = X + static_cast<float>(i * spacing);
            small->drawTextCentred(divisionLabels[static_cast<size_t>(i)], static_cast<float>(static_cast<int>(mx)),
                                   static_cast<float>(static_cast<int>(cy + 20)), 0xFF000000u);
        }
    }
    // The marks at the track's ends (without divisions) are 14 pixels across, centred on the
    // track's ends: what is written under the track keeps below them.
    const bool endMarks = !(showDivisions && n > 1);
    if (endMarks && simDrawTrace::current)
        for (float endX : {X, X + W}) simDrawTrace::add(simDrawTrace::part, "end mark", endX - 7, cy - 7, endX + 7, cy + 7);
    if (showCurrentValue) {
        const std::string text = getText() + " " + unitsText;
        float tw, th;
        measureGuiText(small, text, tw, th);
        float tx = knobX - tw * 0.5f;
        // Keeps the text within the track: at X 100, W 200 and a text width of 40, a knob at 105
        // gives 85, moved to 100, and a knob at 295 gives 275, moved to 260.
        if (tx < X) tx = X;
        if (tx + tw > X + W) tx = X + W - tw;
        const float ty = endMarks ? std::max(Y + 15, cy + 8) : Y + 15;
        const int alpha = enabled ? static_cast<int>(getAlpha() * 255) : static_cast<int>(getAlpha() * 100);
        small->drawText(text, static_cast<float>(static_cast<int>(tx)), static_cast<float>(static_cast<int>(ty)),
                        static_cast<uint32_t>(alpha) << 24);
    }
}
