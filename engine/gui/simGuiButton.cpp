/*
 * A push button that moves between state 0 (idle), 1 (pointer over) and 2 (pressed) as mouse
 * events arrive. A release over it activates it, which calls the function string; Enter and Esc
 * reach the same activation. Drawing turns the state, the hover clock and any flash into skin
 * quads, then puts image and caption on top.
 */
#include "engine/gui/simGuiButton.h"

#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/simTexture.h"

namespace {

// Shared by both push buttons: the guard against Enter and Esc while an edit box has the
// keyboard focus or has just given it up.
bool keysAllowed() {
    // False without a manager, which lets the key handling below use g_guiManager unchecked.
    return g_guiManager && !g_guiManager->focusedEditBox && g_guiManager->editFocusClock.getElapsed() > 250;
}

bool releaseEndsDrag() { return g_input && g_input->mouse && g_input->mouse->dragEnded[0]; }

}  // namespace

simGuiButton::simGuiButton(const std::string& elementName, int px, int py, int w, int h, const std::string& caption,
                           const std::string& functionString)
    : simGuiElement(elementName, px, py, w, h), text(caption), function(functionString) {
    if (isMouseOver()) {
        state = 1;
        setInputTaken();
    }
    // Puts the clock at the end of the 150 ms fade, so a new button shows its settled look: level
    // 0 when idle, 255 under the pointer.
    hoverClock.setElapsed(150);
    hoverClock.start();
}

void simGuiButton::setAttribute(const std::string& attribute, const std::string& valueText) {
    simGuiElement::setAttribute(attribute, valueText);
    if (attribute == "image")
        image = g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(valueText, false)) : nullptr;
}

void simGuiButton::activate() { callFunctionString(function, true); }

bool simGuiButton::pointerStrictlyInside() {
    int mx, my;
    getMousePosition(mx, my);
    return strictlyContains(mx, my);
}

// Input while disabled forces state 0, so a pointer already resting on the button is picked up
// here rather than at its next move.
void simGuiButton::enable() {
    enabled = true;
    if (pointerStrictlyInside()) state = 1;
}

void simGuiButton::setVisible(bool show) {
    // Repeating the current visibility must not reset the state or the clock.
    if (visible == show) return;
    simGuiElement::setVisible(show);
    if (show) {
        state = 0;
        if (pointerStrictlyInside()) {
            state = 1;
            // The button may appear under a mouse button that is still held; its release is
            // ignored until a press here clears fired.
            fired = true;
        }
        hoverClock.setElapsed(150);
        hoverClock.start();
    }
}

void simGuiButton::handleInputEvent(const simInputEvent& event) {
    if (!visible || !enabled || inputTaken() || queued || ageClock.getElapsed() < 250) {
        state = 0;
        return;
    }
    simGuiElement::handleInputEvent(event);
    // A press checks the pointer too, so the click test below has a current state even if no move
    // came first.
    if (event.type == simInputEvent::mouseMove || (event.type == simInputEvent::mouseButton && event.buttonState == 1)) {
        trackHover(isMouseOver(), state);
    }
    if (millisecondsSinceCreation() > 250 && event.type == simInputEvent::mouseButton && event.button == 0 &&
        (state == 1 || state == 2)) {
        if (event.buttonState == 1) {
            // A press rearms the button. Both 0 and 2 count as a release, and fired keeps a second
            // one from activating it again.
            fired = false;
            state = 2;
        } else if ((event.buttonState == 0 || event.buttonState == 2) && !fired && !releaseEndsDrag()) {
            state = 1;
            activate();
            fired = true;
        }
    }
    if (event.type == simInputEvent::key && keysAllowed()) {
        // A key arms on its press and fires on its release, so letting go of an Enter that this
        // button never saw pressed does nothing. The OK or Cancel role is checked both times, as
        // it may change in between.
        if (event.keyState == 1) {
            if (event.code == 13 && g_guiManager->okElement == this) enterArmed = true;
            if (event.code == 27 && g_guiManager->cancelElement == this) escapeArmed = true;
        } else if (event.keyState == 2 || event.keyState == 0) {
            if (event.code == 13) {
                bool fire = enterArmed && g_guiManager->okElement == this;
                enterArmed = false;
                if (fire) activate();
            }
            if (event.code == 27) {
                bool fire = escapeArmed && g_guiManager->cancelElement == this;
                escapeArmed = false;
                if (fire) activate();
            }
        }
    }
}

float simGuiButton::highlightLevel(double t, bool fadingInHighlight) {
    // 75 ms gives 127 in both directions. Past 150 ms the value runs on, at 300 ms to 510 or -255,
    // so callers cap it at 255 and skip what is not above 0.
    float f = static_cast<float>(t) / 150.0f;
    return fadingInHighlight ? static_cast<float>(static_cast<int>(255.0f * f))
                             : static_cast<float>(static_cast<int>(255.0f - 255.0f * f));
}

void simGuiButton::buildQuads(std::vector<simGuiQuad>& quads) {
    const float alpha = getAlpha();
    const int A = static_cast<int>(alpha * 255);
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    // Skin cells at x 0, 32, 64 and 96 are the base, the highlight, the pressed highlight and the
    // disabled or fading look. A flash uses the ordinary highlight even while pressed.
    float cx = state == 2 ? 64.0f : 32.0f;
    const bool flashOn = flashing && flashPhase;
    if (flashOn && enabled) cx = 32;
    if (enabled && !isFading()) {
        buildGuiCellQuads(X, Y, W, H, 0, 96, guiWhite(A), quads);
        // The highlight fades out only when the button is idle and not in the lit phase of a
        // flash.
        float a = highlightLevel(hoverClock.getElapsed(), !(state == 0 && !flashOn));
        if (a > 255) a = 255;
        if (a > 0) buildGuiCellQuads(X, Y, W, H, cx, 96, guiWhite(static_cast<int>(alpha * a)), quads);
    } else {
        buildGuiCellQuads(X, Y, W, H, 96, 96, guiWhite(A), quads);
    }
}

void simGuiButton::draw() {
    if (!visible) return;
    updateState();
    const float alpha = getAlpha();
    const int A = static_cast<int>(alpha * 255);
    const int M = static_cast<int>(alpha * 255);
    const bool normalLook = enabled && !isFading();
    // Black, with the opacity in the top byte; a disabled or fading button has a fixed 100.
    const uint32_t captionColour = normalLook ? (static_cast<uint32_t>(A) << 24) : (100u << 24);
    std::vector<simGuiQuad> quads;
    buildQuads(quads);
    if (g_guiManager && g_guiManager->getSkin()) drawGuiQuads(quads, g_guiManager->getSkin());
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    if (image && g_graphics && g_graphics->renderer) {
        // The image is dimmest when disabled (90) and brighter when idle (180); hovered or pressed
        // at full alpha it gets 255.
        int factor = !enabled ? 90 : (state == 0 ? 180 : M);
        float iw = static_cast<float>(image->width), ih = static_cast<float>(image->height);
        g_graphics->renderer->drawRectangle(simVector2(X + W / 2 - iw / 2, Y + H / 2 - ih / 2),
                                            simVector2(X + W / 2 + iw / 2, Y + H / 2 + ih / 2),
                                            guiWhite(static_cast<int>(alpha * static_cast<float>(factor))), image);
    }
    if (!text.empty() && font) {
        float tw, th;
        measureGuiText(font, text, tw, th);
        font->drawText(text, static_cast<float>(static_cast<int>(X + W / 2 - tw / 2)),
                       static_cast<float>(static_cast<int>(Y + H / 2 - th / 2)), captionColour);
    }
}
