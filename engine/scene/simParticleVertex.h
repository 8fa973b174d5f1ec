#pragma once
#include <cstdint>

#include "engine/render/simRenderer.h"

// One corner of a particle's quad in the shared particle buffer (the 52-byte geometry vertex,
// vertex format 850): position, the streak vector in the normal, colour, then the corner's
// texture coordinate (pair 0), its offset of +-1 (pair 1) and (size, x offset) (pair 2). The
// effects expand the six corners around the position, facing the camera.
struct simParticleVertex : simGeometryVertex {
    // Corner 0..5 of the two triangles (0, 1, 2) and (3, 4, 5); another index is a serious
    // error and leaves the corner attributes zero.
    simParticleVertex(const simVector3& position, int corner, uint32_t colour, float size);
    static bool cornerAttributes(int corner, float& u, float& v, float& x, float& y);
};
static_assert(sizeof(simParticleVertex) == 52, "particle vertex layout");
