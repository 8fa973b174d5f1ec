/*
 * Draws a bar from skin quads and turns drags across it into script calls. draw() refreshes the
 * element state, has buildQuads() collect the quads from back to front and draws them with the
 * skin. handleInputEvent() leaves value alone and only passes the fraction to scrubFunction, so
 * the bar moves once something else sets value. Both methods pick the direction with W > H, so a
 * square bar counts as vertical; the two tests have to stay alike.
 */
#include "engine/gui/simGuiProgressBar.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiSkinQuads.h"

simGuiProgressBar::simGuiProgressBar(const std::string& elementName, int px, int py, int w, int h)
    : simGuiElement(elementName, px, py, w, h) {}

// The two switches are read differently: scrubbable needs the exact text "true", while
// positionMarkers is parsed as a number, so "1" turns it on but "true" parses as 0 and turns it
// off.
void simGuiProgressBar::setAttribute(const std::string& attribute, const std::string& valueText) {
    simGuiElement::setAttribute(attribute, valueText);
    if (attribute == "scrubbable") scrubbable = valueText == "true";
    else if (attribute == "onScrubFunction") scrubFunction = valueText;
    else if (attribute == "positionMarkers") positionMarkers = std::atoi(valueText.c_str()) != 0;
}

void simGuiProgressBar::handleInputEvent(const simInputEvent& event) {
    if (!visible || !enabled || inputTaken() || queued) return;
    simGuiElement::handleInputEvent(event);
    if (!scrubbable || event.type != simInputEvent::mouseMove || !g_input || !g_input->mouse) return;
    const simMouse* mouse = g_input->mouse;
    const int X = getX(), Y = getY(), W = getWidth(), H = getHeight();
    if (!mouse->dragging[0]) return;
    // The place of the press decides, not the present pointer position, so a drag begun on the bar
    // continues after the pointer leaves it.
    if (!(X < mouse->pressX[0] && mouse->pressX[0] < X + W && Y < mouse->pressY[0] && mouse->pressY[0] < Y + H))
        return;
    setInputTaken();
    // A bar of no extent reports 0 rather than dividing by zero.
    float fraction = 0;
    if (W > H) fraction = W > 0 ? static_cast<float>(event.x - X) / static_cast<float>(W) : 0.0f;
    else fraction = H > 0 ? static_cast<float>(event.y - Y) / static_cast<float>(H) : 0.0f;
    // Holds a pointer beyond the ends at the end: with X = 100 and W = 200, 150 gives 0.25, while
    // 350 gives 1.25 and is limited to 1.
    fraction = std::min(1.0f, std::max(0.0f, fraction));
    callFunctionString(scrubFunction, true, &pushGuiNumber, &fraction);
}

void simGuiProgressBar::buildQuads(std::vector<simGuiQuad>& quads) {
    value = std::min(1.0f, std::max(0.0f, value));
    const float v = value;
    const float E = getAlpha();
    const uint32_t white = guiWhite(static_cast<int>(E * 255));
    // Only the top byte, the alpha, is filled; the colour bytes stay 0, which is black.
    const uint32_t shade = static_cast<uint32_t>(static_cast<int>(E * 125)) << 24;
    const uint32_t markLight = guiWhite(static_cast<int>(E * 100));
    const uint32_t markDark = static_cast<uint32_t>(static_cast<int>(E * 100)) << 24;
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    static const float quarters[3] = {0.75f, 0.5f, 0.25f};
    if (W > H) {
        // Cut to whole pixels: W = 200 and v = 0.333 fill 66.
        const float f = static_cast<float>(static_cast<int>(W * v));
        appendSkinQuad(quads, X, Y, X + 8, Y + H, 416, 96, 424, 119, white);
        appendSkinQuad(quads, X + W - 8, Y, X + W, Y + H, 432, 96, 440, 119, white);
        appendSkinQuad(quads, X + 8, Y, X + W - 8, Y + H, 424, 96, 432, 119, white);
        if (v > 0) {
            // A fill shorter than the 8 pixel end piece takes just f columns of the skin, so the
            // piece is clipped rather than squeezed.
            if (f < 8) {
                appendSkinQuad(quads, X, Y, X + f, Y + H, 448, 96, 448 + f, 119, white);
            } else {
                appendSkinQuad(quads, X, Y, X + 8, Y + H, 448, 96, 456, 119, white);
                appendSkinQuad(quads, X + 8, Y, X + std::min(f, W - 8), Y + H, 456, 96, 457, 119, white);
            }
            // The far end piece joins in once the fill passes W - 8. With W = 100 and f = 95 the
            // middle stops at 92 and skin columns 464 to 467 supply the last 3 pixels.
            if (f > W - 8)
                appendSkinQuad(quads, X + W - 8, Y, X + f, Y + H, 464, 96, 464 + f - (W - 8), 119, white);
        }
        // Shading goes over the fill and under the marks. A point of 0 draws no shade.
        if (inPoint > 0) appendSkinQuad(quads, X, Y, X + W * inPoint, Y + H, 496, 496, 512, 512, shade);
        if (outPoint > 0) appendSkinQuad(quads, X + W * outPoint, Y, X + W, Y + H, 496, 496, 512, 512, shade);
        if (positionMarkers) {
            for (float q : quarters) {
                // A light and a dark line meet at the quarter: for W = 200 and q = 0.75 they cover
                // 149 to 150 and 150 to 151.
                appendSkinQuad(quads, X + W * q - 1, Y + 3, X + W * q, Y + H - 3, 496, 496, 512, 512, markLight);
                appendSkinQuad(quads, X + W * q, Y + 3, X + W * q + 1, Y + H - 3, 496, 496, 512, 512, markDark);
            }
        }
    } else {
        const float f = static_cast<float>(static_cast<int>(H * v));
        appendSkinQuad(quads, X, Y, X + W, Y + 8, 416, 128, 439, 136, white);
        appendSkinQuad(quads, X, Y + H - 8, X + W, Y + H, 416, 144, 439, 152, white);
        appendSkinQuad(quads, X, Y + 8, X + W, Y + H - 8, 416, 136, 439, 144, white);
        if (v > 0) {
            if (f < 8) {
                appendSkinQuad(quads, X, Y + H - f, X + W, Y + H, 448, 152 - f, 471, 152, white);
            } else {
                appendSkinQuad(quads, X, Y + H - 8, X + W, Y + H, 448, 144, 471, 152, white);
                appendSkinQuad(quads, X, Y + H - std::min(f, H - 8), X + W, Y + H - 8, 448, 136, 471, 144, white);
            }
            // With H = 100 and f = 95 this covers Y + 5 to Y + 8 and takes skin rows 133 to 136,
            // the ones next to the middle piece.
            if (f > H - 8)
                appendSkinQuad(quads, X, Y + H - f, X + W, Y + 8, 448, 136 - (f - (H - 8)), 471, 136, white);
        }
        if (inPoint > 0) appendSkinQuad(quads, X, Y, X + W, Y + H * inPoint, 496, 496, 512, 512, shade);
        if (outPoint > 0) appendSkinQuad(quads, X, Y + H * outPoint, X + W, Y + H, 496, 496, 512, 512, shade);
        if (positionMarkers) {
            for (float q : quarters) {
                appendSkinQuad(quads, X + 3, Y + H * q - 1, X + W - 3, Y + H * q, 496, 496, 512, 512, markLight);
                appendSkinQuad(quads, X + 3, Y + H * q, X + W - 3, Y + H * q + 1, 496, 496, 512, 512, markDark);
            }
        }
    }
}

void simGuiProgressBar::draw() {
    if (!visible) return;
    updateState();
    // Visibility is tested again because updateState() has run since the first test; a bar that is
    // fading out is not drawn.
    if (fadingOut || !visible) return;
    std::vector<simGuiQuad> quads;
    // Runs even without a skin, so value is brought into 0..1 whenever this point is reached.
    buildQuads(quads);
    if (g_guiManager && g_guiManager->getSkin()) drawGuiQuads(quads, g_guiManager->getSkin());
}
