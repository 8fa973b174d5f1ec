#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/math/simVector.h"

// One triangle of the flying site's collision and render geometry and of the weather's wind
// areas: three corner positions, normals, texture coordinates and ARGB colours (-1 is opaque
// white).
struct vxTriangle {
    vxTriangle() = default;
    // From all twelve values.
    vxTriangle(const simVector3 positions[3], const simVector3 normals[3], const float uvs[3][2],
               const int32_t colours[3]);
    // From three positions and one colour: normals (0, 1, 0), texture coordinates (0, 0),
    // (1, 0), (1, 1).
    vxTriangle(const simVector3& a, const simVector3& b, const simVector3& c, int32_t colour);

    simVector3 position[3];
    simVector3 normal[3];
    float uv[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    int32_t colour[3] = {-1, -1, -1};
};
