#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/simColour.h"
#include "engine/render/simRenderer.h"

// Opaque white as a colour record (frames drawn untinted).
inline simColour guiWhiteColour() {
    simColour c;
    c.set(255, 255, 255, 255);
    return c;
}

// Quads cut from the 512 x 512 skin: a screen rectangle and the skin pixel rectangle it shows
// (a texture coordinate is the pixel divided by 512).
inline void appendSkinQuad(std::vector<simGuiQuad>& quads, float left, float top, float right, float bottom,
                           float skinLeft, float skinTop, float skinRight, float skinBottom, uint32_t colour) {
    const float s = 1.0f / 512.0f;
    quads.push_back({left, top, right, bottom, colour, skinLeft * s, skinTop * s, skinRight * s, skinBottom * s});
}

// An untextured quad (drawn in a list without texture).
inline void appendPlainQuad(std::vector<simGuiQuad>& quads, float left, float top, float right, float bottom,
                            uint32_t colour) {
    quads.push_back({left, top, right, bottom, colour, 0, 0, 1, 1});
}

// Pushes the float that context points at onto the script stack: the second argument of a
// control's function string (see simGuiElement::callFunctionString).
void pushGuiNumber(void* context);

struct simInputEvent;

// The vertical scroll bar at the right edge of a scrolling control (R the right x, T the top
// and B the bottom y): arrows, track and a thumb of at least 32 pixels for the visible window
// thumbStart..thumbEnd (fractions of the content). Part states 0 normal, 1 hovered, 2 pressed.
void appendScrollBarQuads(float right, float top, float bottom, int upState, int downState, int thumbState,
                          float thumbStart, float thumbEnd, std::vector<simGuiQuad>& quads);

// The press, release and hover rules of the three scroll-bar parts (up arrow, down arrow,
// thumb) for one event: a part hovered when the left button goes down is pressed; a pressed
// part released is reported as clicked and returns to 0; parts not pressed are hit-tested
// against the strip left < x < right and their spans top < y < bottom. Returns the part
// pressed by this event (-1 for none) and sets clicked[part] for released ones.
int stepScrollBarParts(int states[3], const simInputEvent& event, float left, float right, const float tops[3],
                       const float bottoms[3], bool clicked[3]);
// Pushes the std::string that context points at (as pushGuiNumber does for a float).
void pushGuiString(void* context);
