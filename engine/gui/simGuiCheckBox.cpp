/*
 * An on/off control whose clicks go through one static routine: it flips the value and then
 * activates the box, so the called function finds the new value in place. Hover follows mouse
 * moves, and the state it leaves decides whether a click counts. Drawing picks between the small
 * tick box and the larger toggle, and borrows the push button's fade for the highlight.
 */
#include "engine/gui/simGuiCheckBox.h"

#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/simTexture.h"

simGuiCheckBox::simGuiCheckBox(const std::string& elementName, int px, int py, int w, int h,
                               const std::string& caption, const std::string& functionString)
    : simGuiElement(elementName, px, py, w, h), text(caption), function(functionString) {
    // Puts the clock at the end of the fade, so the box appears without one. The pointer is not
    // looked up here: state stays 0 at first, even under the pointer.
    hoverClock.setElapsed(150);
    hoverClock.start();
}

void simGuiCheckBox::activate() { callFunctionString(function, false); }

void simGuiCheckBox::setVisible(bool show) {
    if (visible == show) return;
    simGuiElement::setVisible(show);
    if (show) {
        int mx, my;
        getMousePosition(mx, my);
        // A pointer already over the box counts at once, without waiting for a move.
        state = strictlyContains(mx, my) ? 1 : 0;
        hoverClock.setElapsed(150);
    }
}

void simGuiCheckBox::handleInputEvent(const simInputEvent& event) {
    if (!visible || !enabled || inputTaken() || queued) {
        // This also forgets a press in progress, so a later release toggles only if the box has
        // been hovered again.
        state = 0;
        return;
    }
    simGuiElement::handleInputEvent(event);
    // Hover comes first, since the click test needs state 1 or 2.
    if (event.type == simInputEvent::mouseMove) trackHover(strictlyContains(event.x, event.y), state);
    toggleOnClick(*this, event, state);
}

void simGuiCheckBox::toggleOnClick(simGuiElement& box, const simInputEvent& event, int& state) {
    const bool dragEnded = g_input && g_input->mouse && g_input->mouse->dragEnded[0];
    if (event.type == simInputEvent::mouseButton && event.button == 0 && (state == 1 || state == 2)) {
        if (event.buttonState == 1) {
            state = 2;
        } else if (event.buttonState == 2 && !dragEnded) {
            state = 1;
            // Any value other than exactly 1 turns to 1, so 0.5 becomes on.
            box.value = box.value == 1.0f ? 0.0f : 1.0f;
            box.activate();
        }
    }
}

void simGuiCheckBox::buildQuads(std::vector<simGuiQuad>& quads) {
    const float alpha = getAlpha();
    const int A = static_cast<int>(alpha * 255);
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    if (isTickBox()) {
        // The tick box is 22 by 22 pixels at the element's top left corner, whatever its width and
        // height; disabled, it is drawn at 125 of 255.
        const uint32_t boxColour = enabled ? guiWhite(A) : guiWhite(static_cast<int>(alpha * 125));
        addGuiSkinQuad(quads, X, Y, X + 22, Y + 22, boxColour, 0, 128, 22, 150);
        if (enabled) {
            float a = simGuiButton::highlightLevel(hoverClock.getElapsed(), state != 0);
            if (a > 255) a = 255;
            const float cx = state == 2 ? 64.0f : 32.0f;
            if (a > 0)
                addGuiSkinQuad(quads, X, Y, X + 22, Y + 22, guiWhite(static_cast<int>(alpha * a)), cx, 128, cx + 22, 150);
        }
        // Added last so the tick lies over the highlight, and outside the enabled test so a
        // disabled box still shows its value.
        if (value != 0) addGuiSkinQuad(quads, X + 5, Y + 6, X + 17, Y + 18, guiWhite(A), 432, 0, 444, 12);
        return;
    }
    buildGuiCellQuads(X, Y, W, H, 0, 96, guiWhite(A), quads);
    if (enabled) {
        // A captioned toggle stays lit while on: at 150 ms its level is 255 even with the pointer
        // away, against 0 when off. One with only an image shows its value through the image's
        // opacity in draw.
        const bool lit = state != 0 || (!text.empty() && value != 0);
        float a = simGuiButton::highlightLevel(hoverClock.getElapsed(), lit);
        if (a > 255) a = 255;
        float cx = state == 2 ? 64.0f : 32.0f;
        if (flashing && flashPhase) cx = 32;
        if (a > 0) buildGuiCellQuads(X, Y, W, H, cx, 96, guiWhite(static_cast<int>(alpha * a)), quads);
    }
}

void simGuiCheckBox::draw() {
    if (!visible) return;
    const float alpha = getAlpha();
    const int A = static_cast<int>(alpha * 255);
    std::vector<simGuiQuad> quads;
    buildQuads(quads);
    if (g_guiManager && g_guiManager->getSkin()) drawGuiQuads(quads, g_guiManager->getSkin());
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    if (image && g_graphics && g_graphics->renderer) {
        // Only a box that is both idle and off has its image dimmed.
        const int opacity = (state == 0 && value == 0) ? 100 : 255;
        g_graphics->renderer->drawRectangle(simVector2(X, Y + W / 2 - H / 2), simVector2(X + W, Y + H),
                                            guiWhite(opacity), image);
    }
    if (!text.empty() && font) {
        float tw, th;
        measureGuiText(font, text, tw, th);
        // Centred by the measured size, then cut to whole pixels.
        font->drawText(text, static_cast<float>(static_cast<int>(X + W / 2 - tw / 2)),
                       static_cast<float>(static_cast<int>(Y + H / 2 - th / 2)), static_cast<uint32_t>(A) << 24);
    }
    updateState();
}
