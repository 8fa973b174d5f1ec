/*
 * Vector and matrix arithmetic that keeps no state; only the projection reaches outside, to the
 * graphics service for transforms the caller leaves out. Headings live on the x-z ground plane,
 * and the two heading conversions undo each other.
 */
#include "engine/core/utilsVectors.h"

#include <cmath>

#include "engine/core/simEngineServices.h"
#include "engine/core/utils.h"

namespace utils {

simVector2 divideVector2(const simVector2& a, const simVector2& b) { return {a.x / b.x, a.y / b.y}; }

simVector2 perpendicular2D(const simVector2& v) {
    // The length is the divisor, so v must not be zero; (3, 4) gives (0.8, -0.6).
    float length = std::sqrt(v.x * v.x + v.y * v.y);
    return {v.y / length, -v.x / length};
}

float vectorHeading(const simVector3& v) {
    float h = -std::atan2(v.x, v.z);
    // atan2 gives -pi to pi, so a negative angle moves up one turn: (1, 0, 0) gives -1.571, then
    // 4.712.
    if (h < 0) h += 6.283f;
    if (h > 6.283f) h -= 6.283f;
    return h;
}

simVector3 headingVector(float heading, float y) { return {std::sin(-heading), y, std::cos(-heading)}; }

bool pointInTriangle2D(const simVector2& p, const simVector2& a, const simVector2& b, const simVector2& c) {
    if (p.x < a.x && p.x < b.x && p.x < c.x) return false;
    if (p.x > a.x && p.x > b.x && p.x > c.x) return false;
    if (p.y < a.y && p.y < b.y && p.y < c.y) return false;
    if (p.y > a.y && p.y > b.y && p.y > c.y) return false;
    simVector2 e0 = b - a, e1 = c - a, e2 = p - a;
    float d00 = simVec2Dot(e0, e0), d01 = simVec2Dot(e1, e0), d02 = simVec2Dot(e0, e2);
    float d11 = simVec2Dot(e1, e1), d12 = simVec2Dot(e1, e2);
    // u is the share along c - a, v the share along b - a. With a (0, 0), b (4, 0), c (0, 4) and p
    // (1, 1) both are 64 / 256 = 0.25, so p is inside.
    float inv = 1.0f / (d00 * d11 - d01 * d01);
    float u = (d00 * d12 - d01 * d02) * inv;
    float v = (d11 * d02 - d01 * d12) * inv;
    return u > 0 && v > 0 && u + v < 1;
}

bool projectToScreen(const simVector3& point, simVector3& out, const simMatrix* world, const simMatrix* view,
                     const simMatrix* projection, const simViewport* viewport) {
    simMatrix current[3];  // world, view, projection
    simViewport currentViewport;
    // One absent argument fetches all four, yet below each one the caller gave still wins.
    if (!world || !view || !projection || !viewport) {
        if (g_services.graphics) g_services.graphics->getCurrentTransforms(current[0], current[1], current[2], currentViewport);
    }
    out = simVec3Project(point, viewport ? *viewport : currentViewport, projection ? *projection : current[2],
                         view ? *view : current[1], world ? *world : current[0]);
    return out.z > 0 && out.z < 1;
}

void projectToScreen2D(const simVector3& point, simVector2& out, const simMatrix* world, const simMatrix* view,
                       const simMatrix* projection, const simViewport* viewport) {
    simVector3 p;
    // The depth result is dropped, so out is filled even for a point outside the near and far
    // planes.
    projectToScreen(point, p, world, view, projection, viewport);
    out = simVector2(p.x, p.y);
}

void matrixFrom4x3(simMatrix& out, const float values[12], bool transpose) {
    out = simMatrixIdentity();
    // Four floats per row: value 7 lands in m[1][3]. The last row stays 0, 0, 0, 1 from the
    // identity.
    for (int i = 0; i < 12; ++i) out.m[i / 4][i % 4] = values[i];
    if (transpose) out = simMatrixTranspose(out);
}

void matrixTo4x3(float out[12], const simMatrix& m, bool transpose) {
    simMatrix source = transpose ? simMatrixTranspose(m) : m;
    for (int i = 0; i < 12; ++i) out[i] = source.m[i / 4][i % 4];
}

bool isValidVector(const simVector3& v) { return isValidNumber(v.x) && isValidNumber(v.y) && isValidNumber(v.z); }

bool isValidMatrix(const simMatrix& m) { return isValidVector(simVec3TransformCoord(simVector3(1, 1, 1), m)); }

}  // namespace utils
