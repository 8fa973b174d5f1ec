/*
 * Builds planes from a point and normal or from three points, rescales them, and measures points,
 * directions and lines against them.
 */
#include "platform/gfx/math/simPlane.h"

#include <cmath>

simPlane simPlaneFromPointNormal(const simVector3& point, const simVector3& normal) {
    // Choosing d as the negated dot product makes the given point evaluate to zero: point (0, 2,
    // 0) with normal (0, 1, 0) gives d = -2.
    return {normal.x, normal.y, normal.z, -simVec3Dot(point, normal)};
}

simPlane simPlaneFromPoints(const simVector3& p0, const simVector3& p1, const simVector3& p2) {
    // Points on one line have a zero cross product, which normalises to the zero vector, so the
    // resulting plane has no direction.
    simVector3 n = simVec3Normalize(simVec3Cross(p1 - p0, p2 - p0));
    return simPlaneFromPointNormal(p0, n);
}

simPlane simPlaneNormalize(const simPlane& p) {
    float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    if (len == 0.0f) return {};
    return {p.a / len, p.b / len, p.c / len, p.d / len};
}

float simPlaneDotCoord(const simPlane& p, const simVector3& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }
float simPlaneDotNormal(const simPlane& p, const simVector3& v) { return p.a * v.x + p.b * v.y + p.c * v.z; }

// The line is unbounded, since t isn't limited to 0..1, and out keeps its old value on false. For
// the plane y = 2 and a line from the origin to (0, 4, 0), t is 2 / 4 = 0.5.
bool simPlaneIntersectLine(const simPlane& p, const simVector3& a, const simVector3& b, simVector3& out) {
    simVector3 dir = b - a;
    float denom = simPlaneDotNormal(p, dir);
    if (denom == 0.0f) return false;
    float t = -simPlaneDotCoord(p, a) / denom;
    out = a + dir * t;
    return true;
}
