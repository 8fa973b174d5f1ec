#pragma once
#include <cmath>

#include <ode/ode.h>

#include "engine/core/simBoundingBox.h"
#include "platform/gfx/math/simMatrix.h"
#include "platform/gfx/math/simVector.h"

// Vector and matrix helpers of the physics over the engine's math types: a 3-float vector
// (the engine's simVector3 with the few operations the physics needs), the engine's 4x4
// matrix in the row-vector convention the drawing uses (v' = v x M, translation in the fourth
// row), helpers over the engine's bounding box, and the conversions between them and ODE's
// rotation layout.
namespace simDynamicMath {

struct vec3 : simVector3 {
    vec3() = default;
    vec3(float ax, float ay, float az) : simVector3(ax, ay, az) {}
    vec3(const simVector3& v) : simVector3(v) {}
    static vec3 fromODE(const dReal* v) { return vec3(float(v[0]), float(v[1]), float(v[2])); }
    vec3 operator+(const vec3& o) const { return vec3(x + o.x, y + o.y, z + o.z); }
    vec3 operator-(const vec3& o) const { return vec3(x - o.x, y - o.y, z - o.z); }
    vec3 operator*(float s) const { return vec3(x * s, y * s, z * s); }
    vec3 operator-() const { return vec3(-x, -y, -z); }
    bool operator==(const vec3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const vec3& o) const { return !(*this == o); }
    float length() const { return float(std::sqrt(double(x) * x + double(y) * y + double(z) * z)); }
    bool isZero() const { return x == 0 && y == 0 && z == 0; }
    // The unit vector; the zero vector (or a non-finite one) stays zero instead of becoming NaN.
    vec3 normalised() const {
        double l = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
        if (!(l > 0) || !std::isfinite(l)) return vec3();
        return vec3(float(x / l), float(y / l), float(z / l));
    }
};

inline float dot(const vec3& a, const vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline vec3 cross(const vec3& a, const vec3& b) {
    return vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline bool isValidNumber(double v) { return std::isfinite(v); }
inline bool isValidVector(const vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The engine's 4x4 matrix: m[row][column], A * B applies A first.
using mat4 = simMatrix;

inline mat4 translationMatrix(const vec3& t) {
    mat4 r;
    r.m[3][0] = t.x;
    r.m[3][1] = t.y;
    r.m[3][2] = t.z;
    return r;
}
inline vec3 getTranslation(const mat4& M) { return vec3(M.m[3][0], M.m[3][1], M.m[3][2]); }
inline vec3 matrixRow(const mat4& M, int i) { return vec3(M.m[i][0], M.m[i][1], M.m[i][2]); }

// The point v (w = 1) transformed by M.
inline vec3 transformPoint(const vec3& v, const mat4& M) {
    return vec3(v.x * M.m[0][0] + v.y * M.m[1][0] + v.z * M.m[2][0] + M.m[3][0],
                v.x * M.m[0][1] + v.y * M.m[1][1] + v.z * M.m[2][1] + M.m[3][1],
                v.x * M.m[0][2] + v.y * M.m[1][2] + v.z * M.m[2][2] + M.m[3][2]);
}
// The direction v (w = 0) transformed by M.
inline vec3 transformNormal(const vec3& v, const mat4& M) {
    return vec3(v.x * M.m[0][0] + v.y * M.m[1][0] + v.z * M.m[2][0],
                v.x * M.m[0][1] + v.y * M.m[1][1] + v.z * M.m[2][1],
                v.x * M.m[0][2] + v.y * M.m[1][2] + v.z * M.m[2][2]);
}
inline mat4 transpose(const mat4& a) {
    mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = a.m[j][i];
    return r;
}
// Inverse of a rotation (its transpose, translation dropped).
inline mat4 inverseRotation(const mat4& a) {
    mat4 r = transpose(a);
    r.m[0][3] = r.m[1][3] = r.m[2][3] = 0;
    r.m[3][0] = r.m[3][1] = r.m[3][2] = 0;
    r.m[3][3] = 1;
    return r;
}
inline bool isValidMatrix(const mat4& a) {
    return isValidVector(transformPoint(vec3(1, 1, 1), a));
}

// ODE's rotation R (3x4 rows, world = R x local for column vectors) as a drawing matrix:
// its rows are the body's axes in the world, so the matrix is R transposed.
inline mat4 fromODERotation(const dReal* R) {
    mat4 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = float(R[j * 4 + i]);
    return r;
}
inline void toODERotation(const mat4& a, dMatrix3 R) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) R[j * 4 + i] = a.m[i][j];
        R[i * 4 + 3] = 0;
    }
}

// The rotation between two unit quaternions (ODE's w, x, y, z order) at t.
inline void slerp(const dQuaternion a, const dQuaternion b, double t, dQuaternion out) {
    double cosom = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    double sign = 1;
    if (cosom < 0) {
        cosom = -cosom;
        sign = -1;
    }
    double s0, s1;
    if (1.0 - cosom > 1e-6) {
        double omega = std::acos(cosom), sinom = std::sin(omega);
        s0 = std::sin((1.0 - t) * omega) / sinom;
        s1 = std::sin(t * omega) / sinom;
    } else {
        s0 = 1.0 - t;
        s1 = t;
    }
    for (int i = 0; i < 4; ++i) out[i] = s0 * a[i] + sign * s1 * b[i];
    double l = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2] + out[3] * out[3]);
    if (l > 0 && std::isfinite(l))
        for (int i = 0; i < 4; ++i) out[i] /= l;
    else {
        out[0] = 1;
        out[1] = out[2] = out[3] = 0;
    }
}

// Helpers over the engine's axis-aligned box (engine/core's simBoundingBox, whose centre,
// corners and radius follow every change).
inline simBoundingBox boxFromCorners(const vec3& min, const vec3& max) {
    simBoundingBox b;
    b.set(min.x, min.y, min.z, max.x, max.y, max.z);
    return b;
}
inline simBoundingBox boxFromCentre(const vec3& centre, const vec3& size) {
    simBoundingBox b;
    b.setFromCentre(centre, size);
    return b;
}
// The extent on each axis, never negative (an empty box's is 200000 on every axis).
inline vec3 boxSize(const simBoundingBox& b) {
    return vec3(std::fabs(b.max.x - b.min.x), std::fabs(b.max.y - b.min.y), std::fabs(b.max.z - b.min.z));
}

}  // namespace simDynamicMath
