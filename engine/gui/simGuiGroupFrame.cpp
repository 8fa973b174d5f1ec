/*
 * Draws a skin frame over the element's rectangle, with the kind fixed at construction and the
 * tint taken from the element's colour.
 */
#include "engine/gui/simGuiGroupFrame.h"

#include "engine/gui/simGuiDrawing.h"

simGuiGroupFrame::simGuiGroupFrame(const std::string& elementName, int px, int py, int w, int h, int kind)
    : simGuiElement(elementName, px, py, w, h), frameKind(kind) {}

int simGuiGroupFrame::kindOfStyle(const std::string& style) {
    if (style == "simGuiFrameStyle_dialogBox") return 0;
    if (style == "simGuiFrameStyle_thinBorder") return 2;
    return 1;
}

void simGuiGroupFrame::draw() {
    if (!visible) return;
    updateState();
    // A frame that is fading out is not drawn at all; updateState runs first, so this tests the
    // current state.
    if (fadingOut) return;
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    drawGuiFrame(simVector2(X, Y), simVector2(X + static_cast<float>(getWidth()), Y + static_cast<float>(getHeight())),
                 frameKind, colour, 0);
}
