/*
 * Turns a vertex format code or a list of declared elements into the same table of byte offsets,
 * so layouts from either source can be compared. A format code implies its offsets, which are
 * found by adding up attribute sizes in a fixed order; a declaration states them, and only the
 * stride has to be worked out. Either way, a layout without a position has valid false. A helper
 * converts primitive counts to vertex counts.
 */
#include "platform/gfx/gfxVertexLayout.h"

#include <cstring>

// For xyz, normal, diffuse and tex1 (0x152) the offsets are 0, 12, 24 and 28, and the stride is
// 36.
gfxVertexLayout gfxVertexLayout::fromFvf(uint32_t fvf) {
    gfxVertexLayout l;
    uint32_t off = 0;
    switch (fvf & gfxFvf::positionMask) {
        case gfxFvf::xyz: l.position = 0; off = 12; break;
        case gfxFvf::xyzrhw: l.position = 0; l.positionComponents = 4; l.pretransformed = true; off = 16; break;
        case gfxFvf::xyzw: l.position = 0; l.positionComponents = 4; off = 16; break;
        case gfxFvf::xyzb1: case gfxFvf::xyzb2: case gfxFvf::xyzb3: case gfxFvf::xyzb4: case gfxFvf::xyzb5:
            // Blend weights follow the position; they are skipped (no vertex blending).
            l.position = 0;
            // The codes rise by 2 per weight: xyzb2 gives (8 - 6) / 2 + 1 = 2 weights, so the next
            // attribute starts at 12 + 8 = 20.
            off = 12 + 4 * (((fvf & gfxFvf::positionMask) - gfxFvf::xyzb1) / 2 + 1);
            break;
        default: break;
    }
    // The order of these tests is the order of the attributes in memory; swapping two of them
    // would shift the offsets.
    if (fvf & gfxFvf::normal) { l.normal = off; off += 12; }
    if (fvf & gfxFvf::pSize) { l.pointSize = off; off += 4; }
    if (fvf & gfxFvf::diffuse) { l.diffuse = off; off += 4; }
    if (fvf & gfxFvf::specular) { l.specular = off; off += 4; }
    l.texCoordCount = static_cast<int>((fvf & gfxFvf::texCountMask) >> gfxFvf::texCountShift);
    // The count field can reach 15, but the arrays hold 8 sets, and the size bits end at bit 31
    // with the eighth.
    if (l.texCoordCount > 8) l.texCoordCount = 8;
    for (int i = 0; i < l.texCoordCount; ++i) {
        // Two bits per set above bit 16: 0 two floats, 1 three, 2 four, 3 one.
        static const int sizes[4] = {2, 3, 4, 1};
        int size = sizes[(fvf >> (16 + i * 2)) & 3];
        l.texCoord[i] = off;
        l.texCoordSize[i] = size;
        off += 4 * size;
    }
    l.stride = off;
    l.valid = l.position >= 0;
    return l;
}

gfxVertexLayout gfxVertexLayout::fromDeclaration(const std::vector<gfxVertexElement>& elements) {
    gfxVertexLayout l;
    uint32_t end = 0;
    static const int typeSize[6] = {4, 8, 12, 16, 4, 4};
    static const int typeComponents[6] = {1, 2, 3, 4, 4, 4};
    for (const auto& e : elements) {
        // Guards the six-entry tables above, which are indexed by type.
        if (e.type > gfxVertexElement::ubyte4) continue;
        int off = e.offset;
        switch (e.usage) {
            case gfxVertexElement::position: l.position = off; l.positionComponents = typeComponents[e.type] == 4 ? 4 : 3; break;
            case gfxVertexElement::positionT: l.position = off; l.positionComponents = 4; l.pretransformed = true; break;
            case gfxVertexElement::normal: l.normal = off; break;
            case gfxVertexElement::pSize: l.pointSize = off; break;
            case gfxVertexElement::color: (e.usageIndex == 0 ? l.diffuse : l.specular) = off; break;
            case gfxVertexElement::texCoord:
                if (e.usageIndex < 8) {
                    l.texCoord[e.usageIndex] = off;
                    l.texCoordSize[e.usageIndex] = typeComponents[e.type];
                    // This is the highest index plus one: declaring only set 2 gives a count of 3,
                    // with sets 0 and 1 still at -1.
                    if (e.usageIndex + 1 > l.texCoordCount) l.texCoordCount = e.usageIndex + 1;
                }
                break;
            default: break;
        }
        // Taking the furthest end lets elements come in any order, with gaps between them.
        if (off + typeSize[e.type] > static_cast<int>(end)) end = off + typeSize[e.type];
    }
    l.stride = end;
    l.valid = l.position >= 0;
    return l;
}

bool gfxVertexLayout::operator==(const gfxVertexLayout& o) const {
    // valid is not compared because it follows from position.
    return stride == o.stride && position == o.position && positionComponents == o.positionComponents &&
           pretransformed == o.pretransformed && normal == o.normal && pointSize == o.pointSize &&
           diffuse == o.diffuse && specular == o.specular && texCoordCount == o.texCoordCount &&
           std::memcmp(texCoord, o.texCoord, sizeof(texCoord)) == 0 &&
           std::memcmp(texCoordSize, o.texCoordSize, sizeof(texCoordSize)) == 0;
}

// Four triangles take 12 vertices as a list but 6 as a strip or fan. An unknown type gives 0.
uint32_t gfxVertexCountFor(uint32_t type, uint32_t count) {
    switch (type) {
        case gfxPT::pointList: return count;
        case gfxPT::lineList: return count * 2;
        case gfxPT::lineStrip: return count + 1;
        case gfxPT::triangleList: return count * 3;
        case gfxPT::triangleStrip: case gfxPT::triangleFan: return count + 2;
        default: return 0;
    }
}
