#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/gfxTypes.h"

// Where each vertex attribute lies in a vertex, from a flexible vertex format code or from a
// vertex declaration. Offsets are bytes from the vertex start; -1 means absent.
struct gfxVertexLayout {
    uint32_t stride = 0;
    int position = -1;
    int positionComponents = 3;  // 3 (xyz), 4 (xyzw)
    bool pretransformed = false; // xyz + reciprocal w in screen pixels
    int normal = -1;
    int pointSize = -1;
    int diffuse = -1;
    int specular = -1;
    int texCoordCount = 0;
    int texCoord[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int texCoordSize[8] = {2, 2, 2, 2, 2, 2, 2, 2};
    bool valid = false;

    static gfxVertexLayout fromFvf(uint32_t fvf);
    static gfxVertexLayout fromDeclaration(const std::vector<gfxVertexElement>& elements);
    bool operator==(const gfxVertexLayout& o) const;
};

// Vertices used by a primitive count of a primitive type.
uint32_t gfxVertexCountFor(uint32_t primitiveType, uint32_t primitiveCount);
