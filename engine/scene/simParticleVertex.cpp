/*
 * Fills one corner of a particle quad from a six-row table, leaving the position unexpanded so
 * that the six corners of a particle share it.
 */
#include "engine/scene/simParticleVertex.h"

#include "engine/core/utils.h"

namespace {
struct cornerData {
    float u, v, x, y;
};
const cornerData corners[6] = {
    {0, 0, -1, -1}, {1, 0, 1, -1}, {1, 1, 1, 1}, {0, 0, -1, -1}, {1, 1, 1, 1}, {0, 1, -1, 1},
};
}  // namespace

bool simParticleVertex::cornerAttributes(int corner, float& u, float& v, float& x, float& y) {
    if (corner < 0 || corner > 5) return false;
    u = corners[corner].u;
    v = corners[corner].v;
    x = corners[corner].x;
    y = corners[corner].y;
    return true;
}

simParticleVertex::simParticleVertex(const simVector3& p, int corner, uint32_t c, float size) : simGeometryVertex() {
    x = p.x;
    y = p.y;
    z = p.z;
    nx = ny = nz = 0;
    colour = c;
    u0 = v0 = u1 = v1 = 0;
    u2 = size;
    v2 = 0;
    if (!cornerAttributes(corner, u0, v0, u1, v1)) {
        reportSeriousError("simParticleVertex::simParticleVertex - invalid index");
        return;
    }
    // v2 repeats the corner's x offset: corner 1 has u1 = 1 and so v2 = 1, corner 0 has -1.
    v2 = u1;
}
