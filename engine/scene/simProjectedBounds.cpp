/*
 * Projects points into viewport coordinates and grows one rectangle around them. addRange and
 * addPoint both end in _add and differ only in the matrix they hand it. The rectangle starts
 * inverted, so the first accepted point sets all four edges.
 */
#include "engine/scene/simProjectedBounds.h"

#include <algorithm>

#include "engine/scene/simGeometry.h"
#include "engine/scene/simOptreeNode.h"

simProjectedBounds::simProjectedBounds(const simMatrix& view, const simMatrix& projection, const simViewport& port)
    : viewProjection(view * projection), viewport(port) {}

void simProjectedBounds::addRange(const simGeometry& geometry, const simOptreeNode& range, const simMatrix& world) {
    const simMatrix m = world * viewProjection;
    // endVertex is exclusive and is cut to the vertices held in memory.
    const size_t end = std::min<size_t>(range.endVertex, geometry.bufferVertices.size());
    for (size_t v = range.firstVertex; v < end; ++v) {
        const simGeometryVertex& p = geometry.bufferVertices[v];
        _add(simVector3(p.x, p.y, p.z), m);
    }
}

void simProjectedBounds::addPoint(const simVector3& point) { _add(point, viewProjection); }

void simProjectedBounds::_add(const simVector3& point, const simMatrix& worldViewProjection) {
    const simVector4 clip = simVec3Transform(point, worldViewProjection);
    if (clip.w <= 1e-6f) return;  // behind the camera
    // With viewport x 0 and width 800, clip.x / clip.w = 0.5 gives (1 + 0.5) * 800 / 2 = 600. The
    // sign of y is turned because screen y grows downwards.
    const float sx = viewport.x + (1 + clip.x / clip.w) * viewport.width / 2;
    const float sy = viewport.y + (1 - clip.y / clip.w) * viewport.height / 2;
    x0 = std::min(x0, sx), x1 = std::max(x1, sx);
    y0 = std::min(y0, sy), y1 = std::max(y1, sy);
}
