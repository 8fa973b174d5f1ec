#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/math/simVector.h"

// One triangle of the flying site's collision and render geometry and of the weather's wind
// areas: three corner positions, normals, texture coordinates and ARGB colours (-1 is opaque
// white). Its packed form is the 108-byte record the physics mesh builder reads.
struct vxTriangle {
    static constexpr size_t recordSize = 108;

    vxTriangle() = default;
    // From all twelve values.
    vxTriangle(const simVector3 positions[3], const simVector3 normals[3], const float uvs[3][2],
               const int32_t colours[3]);
    // From three positions and one colour: normals (0, 1, 0), texture coordinates (0, 0),
    // (1, 0), (1, 1).
    vxTriangle(const simVector3& a, const simVector3& b, const simVector3& c, int32_t colour);

    // Appends the 108-byte record (positions, normals, texture pairs, colours).
    void appendRecord(std::vector<unsigned char>& out) const;

    simVector3 position[3];
    simVector3 normal[3];
    float uv[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    int32_t colour[3] = {-1, -1, -1};
};

// The packed records of a triangle list.
std::vector<unsigned char> vxTriangleRecords(const std::vector<vxTriangle>& triangles);
