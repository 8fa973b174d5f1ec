#pragma once
#include <cstdint>

// One vertex of a geometry as the vertex buffer holds it (format 850): position, normal,
// diffuse colour (32-bit ARGB), three texture-coordinate pairs; 52 bytes.
struct simGeometryVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    uint32_t colour = 0;
    float u0 = 0, v0 = 0;
    float u1 = 0, v1 = 0;
    float u2 = 0, v2 = 0;

    static constexpr uint32_t format = 850;
};
static_assert(sizeof(simGeometryVertex) == 52, "geometry vertices are 52 bytes");
