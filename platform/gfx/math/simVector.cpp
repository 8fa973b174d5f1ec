/*
 * Implements the arithmetic for two-, three- and four-component vectors that the plane and
 * quaternion code builds on. Lengths are derived from the dot product, and the normalise functions
 * divide by those lengths after testing for zero. Nothing here keeps state, so each result depends
 * on the arguments alone.
 */
#include "platform/gfx/math/simVector.h"

#include <algorithm>
#include <cmath>

float simVec2Dot(const simVector2& a, const simVector2& b) { return a.x * b.x + a.y * b.y; }
float simVec2LengthSq(const simVector2& v) { return simVec2Dot(v, v); }
float simVec2Length(const simVector2& v) { return std::sqrt(simVec2LengthSq(v)); }
simVector2 simVec2Normalize(const simVector2& v) {
    float len = simVec2Length(v);
    // Returning early avoids 0 / 0, which would spread NaN into later results.
    if (len == 0.0f) return {};
    return {v.x / len, v.y / len};
}
// Positive when b lies counter-clockwise from a with y pointing up: (1, 0) and (0, 1) give 1, and
// swapping them gives -1.
float simVec2CCW(const simVector2& a, const simVector2& b) { return a.x * b.y - a.y * b.x; }
simVector2 simVec2Lerp(const simVector2& a, const simVector2& b, float s) { return a + (b - a) * s; }

float simVec3Dot(const simVector3& a, const simVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
simVector3 simVec3Cross(const simVector3& a, const simVector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float simVec3LengthSq(const simVector3& v) { return simVec3Dot(v, v); }
float simVec3Length(const simVector3& v) { return std::sqrt(simVec3LengthSq(v)); }
simVector3 simVec3Normalize(const simVector3& v) {
    float len = simVec3Length(v);
    if (len == 0.0f) return {};
    return v / len;
}
simVector3 simVec3Lerp(const simVector3& a, const simVector3& b, float s) { return a + (b - a) * s; }
// Works per component, so the result may equal neither input: (1, 5, 0) and (2, 3, 4) give (1, 3,
// 0). Together with simVec3Maximize this can grow a bounding box point by point.
simVector3 simVec3Minimize(const simVector3& a, const simVector3& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
simVector3 simVec3Maximize(const simVector3& a, const simVector3& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}
simVector3 simVec3Hermite(const simVector3& p1, const simVector3& t1, const simVector3& p2,
                          const simVector3& t2, float s) {
    // The weights make the curve start at p1 and end at p2: at s = 0 only h1 is 1, at s = 1 only
    // h3 is. At s = 0.5 they are 0.5, 0.125, 0.5 and -0.125, so equal tangents cancel out at the
    // middle.
    float s2 = s * s, s3 = s2 * s;
    float h1 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h2 = s3 - 2.0f * s2 + s;
    float h3 = -2.0f * s3 + 3.0f * s2;
    float h4 = s3 - s2;
    return p1 * h1 + t1 * h2 + p2 * h3 + t2 * h4;
}

float simVec4Dot(const simVector4& a, const simVector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
float simVec4Length(const simVector4& v) { return std::sqrt(simVec4Dot(v, v)); }
simVector4 simVec4Normalize(const simVector4& v) {
    float len = simVec4Length(v);
    if (len == 0.0f) return {};
    // simVector4 has no division operator, hence the multiplication by the reciprocal.
    return v * (1.0f / len);
}
simVector4 simVec4Lerp(const simVector4& a, const simVector4& b, float s) { return a + (b - a) * s; }
