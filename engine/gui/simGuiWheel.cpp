/*
 * Turns pointer drags into a dial position and a value, and draws the dial with its notch,
 * highlights and texts. The stored angle runs from 0 to fullTurn: setValue derives it from a
 * value, and activate derives the value back from it after a drag step. State is 0 when idle, 1
 * under the pointer and 2 while dragged. Input events change it, and the hover clock, restarted
 * when hovering starts or ends, lets highlightLevel fade the highlights that draw puts on screen.
 */
#include "engine/gui/simGuiWheel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiSkinQuads.h"
#include "engine/render/simDrawTrace.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRendererState.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxDevice.h"

simGuiWheel::simGuiWheel(const std::string& elementName, int px, int py, const std::string& caption,
                         const std::string& functionString)
    : simGuiElement(elementName, px, py, 96, 96), text(caption), function(functionString) {
    font = g_guiManager ? g_guiManager->getFontInSlot(3) : nullptr;
    if (isMouseOver()) state = 1;
    // The fade lasts 150 ms, so a clock set there starts with the highlight fully lit or fully
    // dark instead of fading.
    hoverClock.setElapsed(150);
    hoverClock.start();
}

// Clamps to the range and moves the dial without calling the function string. With a range of 0 to
// 100, 25 gives an angle of 1.57075 and 150 is cut to 100, which gives fullTurn. NaN is replaced
// first because the clamp's comparisons cannot order it.
void simGuiWheel::setValue(float v) {
    value = std::isnan(v) ? rangeMin : std::max(std::min(v, rangeMax), rangeMin);
    // A range of no width has one value: the dial stays at its start.
    angle = rangeMax != rangeMin ? (value - rangeMin) / (rangeMax - rangeMin) * fullTurn : 0.0f;
    // Infinite bounds or a range difference that overflows can end in NaN here, which would spread
    // to each coordinate derived from the angle.
    if (!std::isfinite(angle)) angle = 0;
}

// The inverse of setValue: half a turn, 3.1415, gives 50 in a range of 0 to 100. The value is
// stored before the call because the call is handed its address.
void simGuiWheel::activate() {
    float f = angle / fullTurn;
    f = std::min(1.0f, std::max(0.0f, f));
    value = rangeMin + (rangeMax - rangeMin) * f;
    callFunctionString(function, true, &pushGuiNumber, &value);
}

// A new bound does not recompute value or angle; it takes effect at the next setValue or activate,
// so set the range before the value.
void simGuiWheel::setAttribute(const std::string& attribute, const std::string& valueText) {
    if (attribute == "rangeMin") rangeMin = static_cast<float>(std::atof(valueText.c_str()));
    else if (attribute == "rangeMax") rangeMax = static_cast<float>(std::atof(valueText.c_str()));
    else if (attribute == "unitsText") unitsText = valueText;
}

float simGuiWheel::drawingAngle() const {
    float a = angle;
    // An angle of exactly fullTurn is not wrapped, otherwise the notch would jump from the end of
    // the scale to its start.
    if (a > fullTurn) a -= fullTurn;
    if (a < 0) a += fullTurn;
    // Squeezes the full turn into about 320 degrees and shifts it by 20, leaving a gap at the top.
    // The middle, 3.1415, becomes about 3.145, which points straight down.
    return a * 0.89f + 0.34905555555555556f;
}

float simGuiWheel::pointerAngle(int px, int py) {
    const float cx = static_cast<float>(getX()) + static_cast<float>(getWidth()) * 0.5f;
    const float cy = static_cast<float>(getY()) + static_cast<float>(getHeight()) * 0.5f;
    // Screen y grows downward, so atan2 already runs clockwise, with zero to the right; the
    // quarter turn moves zero to the top. Results lie between about -1.57 and 4.71 and jump
    // between these two straight left of the centre.
    return std::atan2(static_cast<float>(py) - cy, static_cast<float>(px) - cx) + quarterTurn;
}

// The notch sticks out past the rim, so a square of 10 pixels to each side of its centre counts as
// well. At angle 0 that centre is about 16 pixels right of and 45 above the dial's centre.
bool simGuiWheel::isMouseOver() {
    if (simGuiElement::isMouseOver()) return true;
    int mx, my;
    getMousePosition(mx, my);
    const float t = drawingAngle();
    const float cx = static_cast<float>(getX()) + static_cast<float>(getWidth()) * 0.5f;
    const float cy = static_cast<float>(getY()) + static_cast<float>(getHeight()) * 0.5f;
    // The notch point (0, -48) turned by t.
    const float nx = cx + 48.0f * std::sin(t), ny = cy - 48.0f * std::cos(t);
    return std::fabs(static_cast<float>(mx) - nx) <= 10 && std::fabs(static_cast<float>(my) - ny) <= 10;
}

void simGuiWheel::enable() {
    enabled = true;
    if (isMouseOver()) state = 1;
}

void simGuiWheel::setVisible(bool show) {
    if (visible == show) return;
    simGuiElement::setVisible(show);
    if (show) {
        // The pointer may have moved while the wheel was hidden, so hovering is tested afresh and
        // a drag from before is dropped.
        state = isMouseOver() ? 1 : 0;
        hoverClock.setElapsed(150);
        hoverClock.start();
    }
}

void simGuiWheel::handleInputEvent(const simInputEvent& event) {
    if (!visible || !enabled || inputTaken() || queued) {
        // This also ends a drag, so a wheel that is disabled or hidden while held does not go on
        // turning afterwards.
        state = 0;
        return;
    }
    simGuiElement::handleInputEvent(event);
    if (event.type == simInputEvent::mouseMove) {
        if (state == 2) {
            const float e = pointerAngle(event.x, event.y);
            // Where the pointer angle changes sign (straight up or straight left of the centre)
            // the previous step is repeated instead of the jump.
            if ((e < 0 && lastPointerAngle >= 0) || (e > 0 && lastPointerAngle <= 0)) lastPointerAngle = e - step;
            // When the pointer passes from 4.70 to -1.56 the plain difference would be -6.26. The
            // line above has then set lastPointerAngle to e - step, so the earlier step, say 0.02,
            // comes out again.
            step = e - lastPointerAngle;
            if (angle + step < 0) {
                step = 0;
                angle = 0;
            }
            // Stops at the end instead of wrapping: 6.27 plus 0.05 becomes 6.283. The step is
            // zeroed so that the addition below keeps the exact end. Since lastPointerAngle still
            // follows the pointer, turning back moves the dial at once, without first making up
            // the overshoot.
            if (angle + step >= fullTurn) {
                step = 0;
                angle = fullTurn;
            }
            angle += step;
            lastPointerAngle = e;
            activate();
            setInputTaken();
        }
        if (isMouseOver()) {
            setInputTaken();
            // Only state 0 changes to hovering here and only state 1 back to idle, so a drag goes
            // on when the pointer leaves the dial.
            if (state == 0) {
                simRestartStopwatch(hoverClock);
                state = 1;
            }
        } else if (state == 1) {
            simRestartStopwatch(hoverClock);
            state = 0;
        }
    }
    if (event.type == simInputEvent::mouseButton && event.button == 0 && millisecondsSinceCreation() > 250 &&
        (state == 1 || state == 2)) {
        if (event.buttonState == 1) {
            state = 2;
            int mx, my;
            getMousePosition(mx, my);
            // A press only records where the pointer is; the dial then turns by differences from
            // there and does not jump to the pointer.
            lastPointerAngle = pointerAngle(mx, my);
        } else if (event.buttonState == 2) {
            // A release away from the dial also lands here; the next mouse move then finds the
            // pointer outside and sets state 0.
            state = 1;
        }
    }
}

// Rises over 150 ms in states 1 and 2 and falls over the same time in state 0; after 75 ms both
// give 127. Only the top is clamped: a long idle wheel yields a negative level, so callers must
// test for more than zero before using it as alpha.
int simGuiWheel::highlightLevel() const {
    const double t = hoverClock.getElapsed();
    int level = state == 0 ? static_cast<int>(255.0 - 255.0 * t / 150.0) : static_cast<int>(255.0 * t / 150.0);
    return std::min(level, 255);
}

void simGuiWheel::buildDialQuads(std::vector<simGuiQuad>& quads) {
    const float E = getAlpha();
    const int A = static_cast<int>(E * 255);
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    const float cx = X + W * 0.5f, cy = Y + H * 0.5f;
    appendSkinQuad(quads, X, Y, X + W, Y + H, 0, 256, 96, 352, guiWhite(A));
    const int L = highlightLevel();
    if (enabled && L > 0) {
        float u = state == 2 ? 192.0f : 96.0f, v = 256.0f;
        if (flashing && flashPhase) {
            u = 32;
            v = 0;
        }
        // At a width of 96 the half size is 38, so the 76 texel image is drawn at its own size.
        const float hw = W * 0.3958333f, hh = H * 0.3958333f;
        appendSkinQuad(quads, cx - hw, cy - hh, cx + hw, cy + hh, u, v, u + 76, v + 76,
                       guiWhite(static_cast<int>(E * static_cast<float>(L))));
    }
}

void simGuiWheel::draw() {
    if (!visible) return;
    updateState();
    if (!hoverTestedWhereDrawn) {
        hoverTestedWhereDrawn = true;
        // A drag already under way must not be reset by this late pointer test.
        if (state != 2) {
            state = isMouseOver() ? 1 : 0;
            hoverClock.setElapsed(150);
            hoverClock.start();
        }
    }
    const float E = getAlpha();
    const int A = static_cast<int>(E * 255);
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    const float cx = X + W * 0.5f, cy = Y + H * 0.5f;
    simTexture* skin = g_guiManager ? g_guiManager->getSkin() : nullptr;
    simRenderer* renderer = g_graphics ? g_graphics->renderer : nullptr;
    if (skin && renderer) {
        std::vector<simGuiQuad> quads;
        buildDialQuads(quads);
        drawGuiQuads(quads, skin);
        const float t = drawingAngle();
        const float c = std::cos(t), s = std::sin(t);
        // Rotates an offset from the centre clockwise by t: (0, -48) at a quarter turn ends up at
        // (48, 0), to the right.
        auto turned = [&](float dx, float dy) { return simVector2(cx + dx * c - dy * s, cy + dx * s + dy * c); };
        auto uv = [](float u, float v) { return simVector2(u / 512.0f, v / 512.0f); };
        simRendererState* st = renderer->state;
        // The turned quads do not line up with the pixel grid, so they are sampled linearly; point
        // sampling is set again below for whatever is drawn next.
        if (st) st->setTextureFiltering(0, gfxTexF::linear);
        // The notch stands out of the rim, and its highlight further, over the pointer: both are
        // announced to a layout trace as the dial's reach (the highlight only while it is lit
        // for a pointer over the dial, or fades after it left).
        auto announce = [&](const char* what, float x0, float y0, float x1, float y1) {
            if (!simDrawTrace::current) return;
            const simVector2 c[4] = {turned(x0, y0), turned(x1, y0), turned(x1, y1), turned(x0, y1)};
            float l = c[0].x, t = c[0].y, rr = c[0].x, b = c[0].y;
            for (const simVector2& k : c) l = std::min(l, k.x), t = std::min(t, k.y), rr = std::max(rr, k.x), b = std::max(b, k.y);
            simDrawTrace::add(simDrawTrace::reach, what, l, t, rr, b);
        };
        // With a radius of 48 the notch reaches from 52 to 43 pixels above the centre before it is
        // turned, so 4 pixels lie outside the rim.
        const float r = W * 0.5f;
        announce("notch", -7, -r - 4, 7, -r + 5);
        renderer->drawQuad(turned(-7, -r - 4), turned(7, -r - 4), turned(7, -r + 5), turned(-7, -r + 5), guiWhite(A),
                           skin, uv(288, 256), uv(302, 256), uv(302, 265), uv(288, 265));
        const int L = highlightLevel();
        // The notch highlight is left out during a drag, but still drawn in state 0 until its fade
        // has run out.
        if (state != 2 && L > 0) {
            const float rh = W * 0.54f;
            if (state == 0 || isMouseOver()) announce("notch highlight", -26, -rh - 5, 26, -rh + 6);
            renderer->drawQuad(turned(-26, -rh - 5), turned(26, -rh - 5), turned(26, -rh + 6), turned(-26, -rh + 6),
                               guiWhite(static_cast<int>(E * static_cast<float>(L))), skin, uv(288, 288),
                               uv(340, 288), uv(340, 299), uv(288, 299));
        }
        if (st) st->setTextureFiltering(0, gfxTexF::point);
    }
    if (!font || !g_guiManager) return;
    simFont* mainFont = g_guiManager->getFontInSlot(0);
    simFont* small = g_guiManager->getFontInSlot(3);
    const std::string valueText = utils::formatForRange(value, rangeMin, rangeMax);
    float vw = 0, vh = 0, uw = 0, uh = 0;
    measureGuiText(mainFont, valueText, vw, vh);
    measureGuiText(small, unitsText, uw, uh);
    // Value and units are centred as one line: widths of 40 and 20 start it 30 pixels left of the
    // centre.
    const float x0 = cx - (vw + uw) * 0.5f;
    const uint32_t black = static_cast<uint32_t>(A) << 24;
    if (mainFont)
        mainFont->drawText(valueText, static_cast<float>(static_cast<int>(x0)),
                           static_cast<float>(static_cast<int>(Y + H * 0.4f - vh * 0.5f)), black);
    if (small && !unitsText.empty())
        small->drawText(unitsText, static_cast<float>(static_cast<int>(x0 + vw)),
                        static_cast<float>(static_cast<int>(Y + H * 0.4f + vh * 0.5f)), black);
    font->drawTextCentred(text, static_cast<float>(static_cast<int>(X + H * 0.5f)),
                          static_cast<float>(static_cast<int>(Y + H * 0.666f)), guiWhite(A));
}
