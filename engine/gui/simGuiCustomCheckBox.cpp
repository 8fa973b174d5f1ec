/*
 * Draws a check box from its state pictures and hands clicks to the toggle logic of
 * simGuiCheckBox. The inherited value holds the check, 0 for off, while state holds only the
 * hover, and draw combines the two to choose a picture.
 */
#include "engine/gui/simGuiCustomCheckBox.h"

#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/gui/simGuiCheckBox.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/simTexture.h"

simGuiCustomCheckBox::simGuiCustomCheckBox(const std::string& elementName, int px, int py, int w, int h,
                                           const std::string& caption, const std::string& functionString)
    // The skin's three 22-pixel check cells.
    : simGuiCustomControl(elementName, px, py, w, h, caption, functionString, 128.0f, 22.0f, 150.0f) {}

void simGuiCustomCheckBox::activate() { callFunctionString(function, false); }

void simGuiCustomCheckBox::setVisible(bool show) {
    if (visible == show) return;
    simGuiElement::setVisible(show);
    // The pointer is tested right away, so a box shown under a resting mouse is highlighted
    // without waiting for a move.
    state = isMouseOver() ? 1 : 0;
}

void simGuiCustomCheckBox::handleInputEvent(const simInputEvent& event) {
    // This must come first: it refreshes state on a mouse move, and toggleOnClick is given that
    // state.
    if (!beginInput(event)) return;
    simGuiCheckBox::toggleOnClick(*this, event, state);
}

void simGuiCustomCheckBox::draw() {
    if (!visible) return;
    updateState();
    simRenderer* renderer = (g_graphics && g_graphics->renderer) ? g_graphics->renderer : nullptr;
    const float alpha = getAlpha();
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    // A disabled box shows picture 0, dimmed. An unchecked one shows the resting picture with its
    // fading highlight, and a checked one shows picture 2 alone, so hovering does not change it.
    if (!enabled) {
        drawPicture(0, guiWhite(static_cast<int>(alpha * 100)));
    } else if (value == 0) {
        drawRestingAndHighlight(alpha);
    } else if (stateTextures[2]) {
        drawPicture(2, guiWhite(static_cast<int>(alpha * 255)));
    }
    if (image && renderer) {
        // The image is faint, at 100, only when the box is both unchecked and not hovered;
        // otherwise it takes the colour's own alpha. At an element alpha of 0.5 the faint level
        // becomes 50.
        const int q = (state == 0 && value == 0) ? 100 : colour.alpha;
        renderer->drawRectangle(simVector2(X, Y + W / 2 - H / 2), simVector2(X + W, Y + H),
                                guiColour(static_cast<int>(alpha * static_cast<float>(q)), colour), image);
    }
    // The caption fades with the box.
    drawCentredCaption(guiColour(static_cast<int>(alpha * static_cast<float>(colour.alpha)), colour));
}
