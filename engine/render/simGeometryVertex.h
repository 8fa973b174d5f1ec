#pragma once
#include <cstdint>

// The 3-D vertex of geometry and of the world-space immediate drawing (52 bytes).
struct simGeometryVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u0, v0, u1, v1, u2, v2;
};
static_assert(sizeof(simGeometryVertex) == 52, "geometry vertex layout");
