/*
 * Represents rotations as quaternions: builds them from an axis and angle, a matrix or three
 * angles, then combines, normalises and interpolates them. The three-angle form goes through
 * simMatrix and the matrix conversion, so it inherits the angle order defined there.
 * Multiplication follows the row-vector order of the matrices, and the conversion's signs match
 * that same convention, so the two must change together.
 */
#include "platform/gfx/math/simQuaternion.h"

#include <cmath>

#include "platform/gfx/math/simMatrix.h"

simQuaternion simQuaternionIdentity() { return {}; }

float simQuaternionDot(const simQuaternion& a, const simQuaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

float simQuaternionLength(const simQuaternion& q) { return std::sqrt(simQuaternionDot(q, q)); }

simQuaternion simQuaternionNormalize(const simQuaternion& q) {
    float len = simQuaternionLength(q);
    // The zeros are written out because a default simQuaternion has w = 1 and would turn the zero
    // quaternion into the identity.
    if (len == 0.0f) return {0, 0, 0, 0};
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

simQuaternion simQuaternionConjugate(const simQuaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }

simQuaternion simQuaternionMultiply(const simQuaternion& a, const simQuaternion& b) {
    // The Hamilton product b * a: with row vectors, a is applied first.
    return {b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y,
            b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
            b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w,
            b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}

simQuaternion simQuaternionRotationAxis(const simVector3& axis, float angle) {
    simVector3 v = simVec3Normalize(axis);
    // simVec3Normalize returns an exact zero vector for zero length, so an exact comparison is
    // enough here.
    if (v == simVector3()) return {};
    // A quaternion holds half the angle: a half turn about z uses sin and cos of a quarter turn
    // and gives about (0, 0, 1, 0).
    float s = std::sin(angle * 0.5f);
    return {v.x * s, v.y * s, v.z * s, std::cos(angle * 0.5f)};
}

// Expects a pure rotation, because scale in the upper 3x3 would distort the components. Each
// branch first derives one component from the diagonal, with s equal to four times it, and then
// divides by s. Choosing by trace or largest diagonal entry keeps s well away from zero. The
// identity has trace 3, so s = 4 and w = 1; a half turn about x has diagonal (1, -1, -1), takes
// the second branch and gives x = 1.
simQuaternion simQuaternionRotationMatrix(const simMatrix& mat) {
    const auto& m = mat.m;
    float trace = m[0][0] + m[1][1] + m[2][2];
    simQuaternion q;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q.w = 0.25f * s;
        q.x = (m[1][2] - m[2][1]) / s;
        q.y = (m[2][0] - m[0][2]) / s;
        q.z = (m[0][1] - m[1][0]) / s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;
        q.w = (m[1][2] - m[2][1]) / s;
        q.x = 0.25f * s;
        q.y = (m[0][1] + m[1][0]) / s;
        q.z = (m[2][0] + m[0][2]) / s;
    } else if (m[1][1] > m[2][2]) {
        float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;
        q.w = (m[2][0] - m[0][2]) / s;
        q.x = (m[0][1] + m[1][0]) / s;
        q.y = 0.25f * s;
        q.z = (m[1][2] + m[2][1]) / s;
    } else {
        float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;
        q.w = (m[0][1] - m[1][0]) / s;
        q.x = (m[2][0] + m[0][2]) / s;
        q.y = (m[1][2] + m[2][1]) / s;
        q.z = 0.25f * s;
    }
    return q;
}

simQuaternion simQuaternionRotationYawPitchRoll(float yaw, float pitch, float roll) {
    return simQuaternionRotationMatrix(simMatrixRotationYawPitchRoll(yaw, pitch, roll));
}

simQuaternion simQuaternionSlerp(const simQuaternion& a, const simQuaternion& bIn, float t) {
    simQuaternion b = bIn;
    float cosom = simQuaternionDot(a, b);
    // A quaternion and its negation describe the same rotation, so flipping b when the dot product
    // is negative selects the shorter arc.
    if (cosom < 0.0f) {
        cosom = -cosom;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float k0, k1;
    // Nearly equal rotations make sinom approach zero, so plain linear weights replace the
    // division. This branch also keeps a dot product rounded above 1 away from acos. The result
    // isn't normalised again.
    if (cosom > 0.9999f) {
        k0 = 1.0f - t;
        k1 = t;
    } else {
        float omega = std::acos(cosom);
        float sinom = std::sin(omega);
        // With unit inputs whose dot product is 0, t = 0.5 gives both weights sin(45°) / 1, about
        // 0.707, which keeps the result at unit length.
        k0 = std::sin((1.0f - t) * omega) / sinom;
        k1 = std::sin(t * omega) / sinom;
    }
    return {k0 * a.x + k1 * b.x, k0 * a.y + k1 * b.y, k0 * a.z + k1 * b.z, k0 * a.w + k1 * b.w};
}
