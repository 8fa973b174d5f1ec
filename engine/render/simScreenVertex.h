#pragma once
#include <cstdint>

// The 2-D immediate vertex: screen pixels, depth, reciprocal w, colour, one texture pair.
struct simScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(simScreenVertex) == 28, "screen vertex layout");
