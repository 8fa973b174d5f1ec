#pragma once
#include "platform/gfx/math/simVector.h"

struct simMatrix;

// A rotation quaternion x, y, z (vector part), w (scalar part).
struct simQuaternion {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
    simQuaternion() = default;
    simQuaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    bool operator==(const simQuaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

simQuaternion simQuaternionIdentity();
float simQuaternionDot(const simQuaternion& a, const simQuaternion& b);
float simQuaternionLength(const simQuaternion& q);
// Unit quaternion; the zero quaternion stays zero.
simQuaternion simQuaternionNormalize(const simQuaternion& q);
simQuaternion simQuaternionConjugate(const simQuaternion& q);
// The rotation a followed by the rotation b (the order in which the matrices multiply:
// matrix(simQuaternionMultiply(a, b)) == matrix(a) * matrix(b)).
simQuaternion simQuaternionMultiply(const simQuaternion& a, const simQuaternion& b);
// Rotation by angle radians about the axis (normalised here); a zero axis gives identity.
simQuaternion simQuaternionRotationAxis(const simVector3& axis, float angle);
// The rotation part of a rotation matrix.
simQuaternion simQuaternionRotationMatrix(const simMatrix& m);
simQuaternion simQuaternionRotationYawPitchRoll(float yaw, float pitch, float roll);
// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc.
simQuaternion simQuaternionSlerp(const simQuaternion& a, const simQuaternion& b, float t);
