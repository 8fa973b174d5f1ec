#pragma once
#include <cstdint>

// A rectangle of a GUI look: its corners, colour and texture rectangle.
struct simGuiQuad {
    float left, top, right, bottom;
    uint32_t colour;
    float texLeft, texTop, texRight, texBottom;
};
