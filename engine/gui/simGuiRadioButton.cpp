/*
 * Draws one choice of a group and reports it to a script when it is chosen. Input events move
 * state between 0 for idle, 1 for hovered and 2 for pressed, and a release sets value and calls
 * activate(), which informs the group before the script. draw() shows state and value either
 * through skin quads or through the button's own image.
 */
#include "engine/gui/simGuiRadioButton.h"

#include <lua.hpp>

#include "engine/core/simInputEvent.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiRadioButtonGroup.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/simTexture.h"

namespace {

// Expects context to point to a float and the script manager to exist; leaves one number on the
// Lua stack.
void pushRadioNumber(void* context) { lua_pushnumber(g_scriptManager->getState(), *static_cast<float*>(context)); }

}  // namespace

simGuiRadioButton::simGuiRadioButton(const std::string& elementName, simGuiRadioButtonGroup* owner, int px, int py,
                                     int w, int h, const std::string& caption, const std::string& functionString)
    : simGuiElement(elementName, px, py, w, h), group(owner), text(caption), function(functionString) {
    // Paired with removeMember() in the destructor, so the group does not keep a pointer to a
    // deleted button.
    if (group) group->addMember(this);
    hoverClock.setElapsed(150);
    hoverClock.start();
}

simGuiRadioButton::~simGuiRadioButton() {
    if (group) group->removeMember(this);
}

void simGuiRadioButton::setVisible(bool show) {
    if (visible == show) return;
    simGuiElement::setVisible(show);
    if (show) {
        int mx, my;
        getMousePosition(mx, my);
        // The pointer may already rest on the button when it appears, so hovering is worked out
        // here rather than at the next mouse move.
        state = strictlyContains(mx, my) ? 1 : 0;
        hoverClock.setElapsed(150);
    }
}

void simGuiRadioButton::activate() {
    if (group) group->select(this);
    // Read after the group has made its selection, so the script receives the value as it stands
    // then.
    float v = value;
    callFunctionString(function, true, &pushRadioNumber, &v);
}

void simGuiRadioButton::handleInputEvent(const simInputEvent& event) {
    if (!visible || !enabled || inputTaken() || queued) {
        state = 0;
        return;
    }
    simGuiElement::handleInputEvent(event);
    if (event.type == simInputEvent::mouseMove) trackHover(strictlyContains(event.x, event.y), state);
    // A release that ends a drag chooses too, when the press began here.
    if (event.type == simInputEvent::mouseButton && event.button == 0 && (state == 1 || state == 2)) {
        if (event.buttonState == 1) {
            state = 2;
        } else if (event.buttonState == 2) {
            state = 1;
            // A button that is already chosen does not run its function again. value is set before
            // activate(), which passes it on.
            if (value == 0) {
                value = 1;
                activate();
            }
        }
    }
}

void simGuiRadioButton::buildQuads(std::vector<simGuiQuad>& quads) {
    // A button with an image gets no circle, highlight or dot; draw() paints the image instead.
    if (image) return;
    const float alpha = getAlpha();
    const int A = static_cast<int>(alpha * 255);
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    addGuiSkinQuad(quads, X, Y, X + 18, Y + 18, enabled ? guiWhite(A) : guiWhite(static_cast<int>(alpha * 125)), 192, 128,
             210, 146);
    if (enabled) {
        float a = simGuiButton::highlightLevel(hoverClock.getElapsed(), state != 0);
        // The level is scaled by alpha into an alpha byte, so it must not exceed 255: alpha 0.5
        // with level 255 gives 127.
        if (a > 255) a = 255;
        const float cx = state == 2 ? 256.0f : 224.0f;
        if (a > 0) addGuiSkinQuad(quads, X, Y, X + 18, Y + 18, guiWhite(static_cast<int>(alpha * a)), cx, 128, cx + 18, 146);
    }
    // The dot of 6 pixels sits in the middle of the 18 pixel circle, 6 from each side, and is
    // drawn last to stay on top.
    if (value != 0) addGuiSkinQuad(quads, X + 6, Y + 6, X + 12, Y + 12, guiWhite(A), 288, 128, 294, 134);
}

void simGuiRadioButton::draw() {
    if (!visible) return;
    const float alpha = getAlpha();
    const int A = static_cast<int>(alpha * 255);
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    std::vector<simGuiQuad> quads;
    buildQuads(quads);
    if (g_guiManager && g_guiManager->getSkin()) drawGuiQuads(quads, g_guiManager->getSkin());
    if (image && g_graphics && g_graphics->renderer) {
        // With no dot on an image, opacity alone marks the choice, and hovering or pressing looks
        // the same as being chosen.
        const int opacity = (state != 0 || value != 0) ? 255 : 100;
        g_graphics->renderer->drawRectangle(simVector2(X, Y + W / 2 - H / 2), simVector2(X + W, Y + H),
                                            guiWhite(opacity), image);
    }
    if (!text.empty() && font) {
        float tw, th;
        measureGuiText(font, text, tw, th);
        // Starts 4 pixels right of the 18 pixel circle, centred in height and cut to a whole
        // pixel: H = 18 and th = 12 give Y + 3.
        font->drawText(text, X + 22, static_cast<float>(static_cast<int>(Y + H / 2 - th / 2)),
                       static_cast<uint32_t>(A) << 24);
    }
    // Comes after the drawing, so a change made here shows in the next frame.
    updateState();
}
