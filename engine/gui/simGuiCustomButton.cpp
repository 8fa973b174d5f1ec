/*
 * Turns mouse and key events into calls of a push button's function string and draws its pictures,
 * image and caption. The state runs from 0 at rest through 1 under the pointer to 2 while pressed,
 * with beginInput keeping the hover part up to date before clicks are examined. The fired flag
 * sits between press and release: a press clears it, and a release activates only while it is
 * clear, so one press gives at most one call.
 */
#include "engine/gui/simGuiCustomButton.h"

#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/simTexture.h"

simGuiCustomButton::simGuiCustomButton(const std::string& elementName, int px, int py, int w, int h,
                                       const std::string& caption, const std::string& functionString)
    // The skin's three 32-pixel button cells.
    : simGuiCustomControl(elementName, px, py, w, h, caption, functionString, 96.0f, 32.0f, 128.0f) {
    // Without a font in slot 0 the button still works, but drawCentredCaption draws nothing.
    font = g_guiManager ? g_guiManager->getFontInSlot(0) : nullptr;
}

void simGuiCustomButton::setAttribute(const std::string& attribute, const std::string& valueText) {
    // A resource that is missing or is not a texture gives a null image, and draw then leaves the
    // image out. Other attribute names are ignored.
    if (attribute == "image")
        image = g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(valueText, false)) : nullptr;
}

void simGuiCustomButton::activate() { callFunctionString(function, true); }

namespace {
bool pointerStrictlyInside(simGuiElement& e) {
    int mx, my;
    simGuiElement::getMousePosition(mx, my);
    return e.strictlyContains(mx, my);
}
}  // namespace

// Sets the hover state at once, since beginInput holds it at 0 while the button is disabled and
// would otherwise raise it only at the next mouse move.
void simGuiCustomButton::enable() {
    enabled = true;
    if (pointerStrictlyInside(*this)) state = 1;
}

void simGuiCustomButton::setVisible(bool show) {
    if (visible == show) return;
    simGuiElement::setVisible(show);
    if (show) {
        state = 0;
        if (pointerStrictlyInside(*this)) {
            state = 1;
            // A button that appears under the pointer starts as already fired, so the release of a
            // click that began before it was shown does not activate it. It needs a press of its
            // own first.
            fired = true;
        }
    }
}

void simGuiCustomButton::handleInputEvent(const simInputEvent& event) {
    if (!beginInput(event)) return;
    // For the first 250 milliseconds of its life the button follows the pointer but ignores clicks
    // and keys.
    const bool old = millisecondsSinceCreation() > 250;
    if (old && event.type == simInputEvent::mouseButton && event.button == 0 && (state == 1 || state == 2)) {
        const bool dragEnd = g_input && g_input->mouse && g_input->mouse->dragEnded[0];
        if (event.buttonState == 1) {
            fired = false;
            state = 2;
        } else if ((event.buttonState == 0 || event.buttonState == 2) && !fired && !dragEnd) {
            state = 1;
            activate();
            fired = true;
        }
    }
    // Enter (13) works for the manager's okElement and Escape (27) for its cancelElement. Neither
    // acts while an edit box has the focus or until editFocusClock has passed 250 milliseconds.
    if (old && event.type == simInputEvent::key && event.keyState == 2 && g_guiManager && !g_guiManager->focusedEditBox &&
        g_guiManager->editFocusClock.getElapsed() > 250) {
        if ((event.code == 13 && g_guiManager->okElement == this) ||
            (event.code == 27 && g_guiManager->cancelElement == this))
            activate();
    }
}

void simGuiCustomButton::draw() {
    if (!visible) return;
    updateState();
    simRenderer* renderer = (g_graphics && g_graphics->renderer) ? g_graphics->renderer : nullptr;
    const float alpha = getAlpha();
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    int captionAlpha;
    if (!enabled) {
        drawPicture(0, guiWhite(static_cast<int>(alpha * 125)));
        captionAlpha = static_cast<int>(alpha * 125);
    } else {
        drawRestingAndHighlight(alpha);
        captionAlpha = colour.alpha;
    }
    if (image && renderer) {
        // At alpha 1 the image has strength 90 when disabled, 180 at rest and 255 when hovered or
        // pressed. It keeps its own size around the button's centre, so a larger one reaches past
        // the edges.
        int factor = !enabled ? 90 : (state == 0 ? 180 : static_cast<int>(alpha * 255));
        float iw = static_cast<float>(image->width), ih = static_cast<float>(image->height);
        renderer->drawRectangle(simVector2(X + W / 2 - iw / 2, Y + H / 2 - ih / 2),
                                simVector2(X + W / 2 + iw / 2, Y + H / 2 + ih / 2),
                                guiWhite(static_cast<int>(alpha * static_cast<float>(factor))), image);
    }
    if (!text.empty()) drawCentredCaption(guiColour(captionAlpha, colour));
}
