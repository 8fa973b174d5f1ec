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

// Pushes the std::string that context points at (as pushGuiNumber does for a float).
void pushGuiString(void* context);
