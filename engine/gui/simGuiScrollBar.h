#pragma once
#include <vector>

#include "engine/render/simRenderer.h"

struct simInputEvent;

// The vertical scroll bar shared by the scrolling controls (text box, list box, combo box,
// table, tree view): its quads in the skin and the press, release and hover rules of its parts.

// Appends the eight quads of a vertical scroll bar at the right edge of the control from
// topLeft to bottomRight: arrows and thumb in their part states (0, 1, 2), the thumb over the
// window thumbStart..thumbEnd of the content (fractions), at least 32 pixels long. The caller
// draws them with the skin texture.
void drawGuiScrollBar(const simVector2& topLeft, const simVector2& bottomRight, int upState, int downState,
                      int thumbState, float thumbStart, float thumbEnd, std::vector<simGuiQuad>& quads);

// The hit areas of a scroll bar's three parts (up arrow, down arrow, thumb): the strip
// left < x < right and each part's span top < y < bottom. A control's hit areas may be larger
// than the drawn parts.
struct simGuiScrollParts {
    float left, right;
    float top[3], bottom[3];
};

// The hit-testing and clicking of the three parts on one event: a left press on a hovered part
// presses it and returns true in pressed; a left click releasing a pressed part releases it
// (the mouse need not be over it) and returns its index in released (-1 for none); parts not
// pressed are hovered when the mouse lies strictly inside their span.
void handleGuiScrollBarParts(const simInputEvent& event, const simGuiScrollParts& parts, int states[3], bool& pressed,
                             int& released);
