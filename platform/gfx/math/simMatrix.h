#pragma once
#include "platform/gfx/math/simPlane.h"
#include "platform/gfx/math/simQuaternion.h"
#include "platform/gfx/math/simVector.h"

// A 4x4 float matrix, row-major, for row vectors: a point p is transformed as p * M, so the
// translation lies in the fourth row (m[3][0..2]) and A * B applies A first, then B.
struct simMatrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    simMatrix() = default;  // identity
    simMatrix(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
              float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44);
    float& operator()(int row, int col) { return m[row][col]; }
    float operator()(int row, int col) const { return m[row][col]; }
    const float* data() const { return &m[0][0]; }
    float* data() { return &m[0][0]; }
    simMatrix operator*(const simMatrix& o) const;
    bool operator==(const simMatrix& o) const;
    bool operator!=(const simMatrix& o) const { return !(*this == o); }
};

// A viewport rectangle in pixels with its depth range, for projecting points to the screen.
struct simViewport {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f, minZ = 0.0f, maxZ = 1.0f;
};

simMatrix simMatrixIdentity();
bool simMatrixIsIdentity(const simMatrix& m);
simMatrix simMatrixMultiply(const simMatrix& a, const simMatrix& b);
simMatrix simMatrixTranspose(const simMatrix& m);
float simMatrixDeterminant(const simMatrix& m);
// out = inverse of m; false (out untouched) when m is singular. determinant may be null.
bool simMatrixInverse(simMatrix& out, const simMatrix& m, float* determinant = nullptr);
simMatrix simMatrixTranslation(float x, float y, float z);
simMatrix simMatrixScaling(float x, float y, float z);
// Rotations by angle radians, clockwise when looking along the axis toward the origin
// (the left-handed convention).
simMatrix simMatrixRotationX(float angle);
simMatrix simMatrixRotationY(float angle);
simMatrix simMatrixRotationZ(float angle);
simMatrix simMatrixRotationAxis(const simVector3& axis, float angle);
// Roll about z, then pitch about x, then yaw about y.
simMatrix simMatrixRotationYawPitchRoll(float yaw, float pitch, float roll);
simMatrix simMatrixRotationQuaternion(const simQuaternion& q);
// Left-handed view matrix of an eye at eye looking at at.
simMatrix simMatrixLookAtLH(const simVector3& eye, const simVector3& at, const simVector3& up);
// Left-handed perspective projection; depth maps zn..zf to 0..1.
simMatrix simMatrixPerspectiveFovLH(float fovY, float aspect, float zn, float zf);
simMatrix simMatrixOrthoLH(float width, float height, float zn, float zf);
simMatrix simMatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zn, float zf);
// Reflection about the plane (normalised here).
simMatrix simMatrixReflect(const simPlane& plane);
// Flattens geometry onto the plane (normalised here) as a light casts it: light w = 0 is a
// directional light along (x, y, z) (either sense), w = 1 a point light at (x, y, z).
simMatrix simMatrixShadow(const simVector4& light, const simPlane& plane);

// Point transform with the division by w.
simVector3 simVec3TransformCoord(const simVector3& v, const simMatrix& m);
// Direction transform: the translation row is ignored.
simVector3 simVec3TransformNormal(const simVector3& v, const simMatrix& m);
// (v, 1) * m without division.
simVector4 simVec3Transform(const simVector3& v, const simMatrix& m);
simVector4 simVec4Transform(const simVector4& v, const simMatrix& m);
simVector2 simVec2TransformCoord(const simVector2& v, const simMatrix& m);
// Object space to screen pixels and depth through world * view * projection and the viewport.
simVector3 simVec3Project(const simVector3& v, const simViewport& viewport, const simMatrix& projection,
                          const simMatrix& view, const simMatrix& world);
// Screen pixels and depth back to object space; the zero vector when the matrices are singular.
simVector3 simVec3Unproject(const simVector3& v, const simViewport& viewport, const simMatrix& projection,
                            const simMatrix& view, const simMatrix& world);
simPlane simPlaneTransform(const simPlane& p, const simMatrix& inverseTranspose);
