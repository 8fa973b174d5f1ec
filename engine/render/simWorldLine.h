#pragma once
#include <cstdint>

#include "platform/gfx/math/simVector.h"

// A line of the world-space immediate drawing: end points, texture pairs and colours.
struct simWorldLine {
    simVector3 start, end;
    float startU, startV, endU, endV;
    uint32_t startColour, endColour;
};
