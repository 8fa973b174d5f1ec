#pragma once
#include <cstdint>

// A line of the 2-D immediate drawing: screen end points, texture pairs and colours.
struct simScreenLine {
    float startX, startY, endX, endY;
    float startU, startV, endU, endV;
    uint32_t startColour, endColour;
};
