/*
 * Builds and combines 4 x 4 float matrices and applies them to vectors and planes under the
 * row-vector convention: a vector multiplies from the left, so translation sits in the fourth row
 * and the left factor of a product acts first. The builders return matrices to be chained with
 * operator*, and the transform functions at the end consume them. Projection builders map depth to
 * 0..1 with the view looking along +z, and leave a w that simVec3TransformCoord divides out.
 * Projecting to a viewport and back relies on that divide and on simMatrixInverse. The functions
 * keep no shared state.
 */
#include "platform/gfx/math/simMatrix.h"

#include <cmath>

// Arguments come row by row, so the four-column brace lists returned further down read as the
// matrix itself, with m41 to m43 as the translation.
simMatrix::simMatrix(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                     float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)
    : m{{m11, m12, m13, m14}, {m21, m22, m23, m24}, {m31, m32, m33, m34}, {m41, m42, m43, m44}} {}

simMatrix simMatrix::operator*(const simMatrix& o) const { return simMatrixMultiply(*this, o); }

// Compares exactly, without a tolerance. A NaN element makes a matrix unequal even to itself,
// while 0 and -0 count as equal.
bool simMatrix::operator==(const simMatrix& o) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != o.m[r][c]) return false;
    return true;
}

simMatrix simMatrixIdentity() { return simMatrix(); }

// Exact as well: a product of a rotation and its opposite may miss the identity by a rounding
// error and answer false.
bool simMatrixIsIdentity(const simMatrix& m) { return m == simMatrix(); }

// Since v * (a * b) equals (v * a) * b, the result applies a first and b second; swapping the
// arguments generally gives another transform.
simMatrix simMatrixMultiply(const simMatrix& a, const simMatrix& b) {
    simMatrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
    return out;
}

simMatrix simMatrixTranspose(const simMatrix& m) {
    simMatrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m[r][c] = m.m[c][r];
    return out;
}

// Cofactor expansion with the 2x2 sub-determinants shared between the cofactors.
static float cofactors(const simMatrix& mat, float inv[16]) {
    // Elements are addressed flat, four to a row. Each cofactor is stored at the transposed
    // position (that of m[1] goes to inv[4]), so inv is the adjugate and only needs dividing by
    // the determinant.
    const float* m = mat.data();
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Expands along m[0] to m[3], whose cofactors lie in inv[0], inv[4], inv[8] and inv[12]. For a
    // scaling by 2, 4, 5, inv[0] is 4 * 5 * 1 = 20 and the determinant 2 * 20 = 40.
    return m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
}

float simMatrixDeterminant(const simMatrix& m) {
    float inv[16];
    return cofactors(m, inv);
}

// Divides the adjugate by the determinant. out may be the same matrix as m, because the cofactors
// are complete in a local array before out is written.
bool simMatrixInverse(simMatrix& out, const simMatrix& m, float* determinant) {
    float inv[16];
    float det = cofactors(m, inv);
    // Stored before the test, so the caller gets the determinant even when the inverse fails.
    if (determinant) *determinant = det;
    // A singular matrix, or one whose determinant overflowed or is NaN, returns false and leaves
    // out untouched.
    if (det == 0.0f || !std::isfinite(det)) return false;
    float s = 1.0f / det;
    float* o = out.data();
    for (int i = 0; i < 16; ++i) o[i] = inv[i] * s;
    return true;
}

// Sets only the fourth row and relies on a default-constructed matrix being the identity, as
// simMatrixScaling does for its diagonal.
simMatrix simMatrixTranslation(float x, float y, float z) {
    simMatrix out;
    out.m[3][0] = x;
    out.m[3][1] = y;
    out.m[3][2] = z;
    return out;
}

simMatrix simMatrixScaling(float x, float y, float z) {
    simMatrix out;
    out.m[0][0] = x;
    out.m[1][1] = y;
    out.m[2][2] = z;
    return out;
}

// Angles are in radians. A quarter turn takes +y to +z here, +z to +x in simMatrixRotationY and +x
// to +y in simMatrixRotationZ.
simMatrix simMatrixRotationX(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
}

simMatrix simMatrixRotationY(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
}

simMatrix simMatrixRotationZ(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// The axis is normalized first because the formula holds only for unit length. With axis (0, 0, 1)
// the terms reduce to simMatrixRotationZ.
simMatrix simMatrixRotationAxis(const simVector3& axis, float angle) {
    simVector3 v = simVec3Normalize(axis);
    float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    return {t * v.x * v.x + c,       t * v.x * v.y + s * v.z, t * v.x * v.z - s * v.y, 0,
            t * v.x * v.y - s * v.z, t * v.y * v.y + c,       t * v.y * v.z + s * v.x, 0,
            t * v.x * v.z + s * v.y, t * v.y * v.z - s * v.x, t * v.z * v.z + c,       0,
            0,                       0,                       0,                       1};
}

// Rolls about z first, then pitches about x, then yaws about y; the order of the factors is the
// order of application.
simMatrix simMatrixRotationYawPitchRoll(float yaw, float pitch, float roll) {
    return simMatrixRotationZ(roll) * simMatrixRotationX(pitch) * simMatrixRotationY(yaw);
}

// Expects a unit quaternion and does not normalize it; another length gives a matrix that is no
// pure rotation. (0, 0, 0, 1) gives the identity.
simMatrix simMatrixRotationQuaternion(const simQuaternion& q) {
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    return {1 - 2 * (yy + zz), 2 * (xy + wz),     2 * (xz - wy),     0,
            2 * (xy - wz),     1 - 2 * (xx + zz), 2 * (yz + wx),     0,
            2 * (xz + wy),     2 * (yz - wx),     1 - 2 * (xx + yy), 0,
            0,                 0,                 0,                 1};
}

// The camera's axes stand in the columns, which inverts its rotation, and the last row moves eye
// to the origin. With eye (0, 0, -5) looking at the origin, the last row's z is 5, so the origin
// lands 5 units ahead. up must not be parallel to the viewing direction, or the cross product
// vanishes and leaves no x axis.
simMatrix simMatrixLookAtLH(const simVector3& eye, const simVector3& at, const simVector3& up) {
    simVector3 zAxis = simVec3Normalize(at - eye);
    simVector3 xAxis = simVec3Normalize(simVec3Cross(up, zAxis));
    // Needs no normalizing: the cross product of two perpendicular unit vectors has length 1.
    simVector3 yAxis = simVec3Cross(zAxis, xAxis);
    return {xAxis.x, yAxis.x, zAxis.x, 0,
            xAxis.y, yAxis.y, zAxis.y, 0,
            xAxis.z, yAxis.z, zAxis.z, 0,
            -simVec3Dot(xAxis, eye), -simVec3Dot(yAxis, eye), -simVec3Dot(zAxis, eye), 1};
}

// fovY is the full vertical angle in radians, aspect is width over height. The 1 in the third row
// copies view z into w for the later divide. With zn 1 and zf 5, q is 1.25: z = 1 gives 0, and z =
// 5 gives (6.25 - 1.25) / 5 = 1. zn and zf must differ.
simMatrix simMatrixPerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
    float yScale = 1.0f / std::tan(fovY * 0.5f);
    float xScale = yScale / aspect;
    float q = zf / (zf - zn);
    return {xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0};
}

// w stays 1, so depth is linear: zn maps to 0 and zf to 1. A width of 8 takes x = 4 to 1.
simMatrix simMatrixOrthoLH(float width, float height, float zn, float zf) {
    return {2.0f / width, 0, 0, 0, 0, 2.0f / height, 0, 0, 0, 0, 1.0f / (zf - zn), 0, 0, 0, zn / (zn - zf), 1};
}

// Maps l to -1 and r to 1, likewise b and t. With l 0 and r 10, x = 10 gives 2 - 1 = 1.
simMatrix simMatrixOrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf) {
    return {2.0f / (r - l), 0, 0, 0,
            0, 2.0f / (t - b), 0, 0,
            0, 0, 1.0f / (zf - zn), 0,
            (l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1};
}

// Moves a point by minus twice its distance along the normal, which needs a unit normal. For the
// plane y = 2 (0, 1, 0, -2), y = 5 becomes -5 + 4 = -1.
simMatrix simMatrixReflect(const simPlane& plane) {
    simPlane p = simPlaneNormalize(plane);
    float a = p.a, b = p.b, c = p.c, d = p.d;
    return {-2 * a * a + 1, -2 * b * a,     -2 * c * a,     0,
            -2 * a * b,     -2 * b * b + 1, -2 * c * b,     0,
            -2 * a * c,     -2 * b * c,     -2 * c * c + 1, 0,
            -2 * a * d,     -2 * b * d,     -2 * c * d,     1};
}

// Yields d * v - (v dot P) * L, which lies on the plane. l.w 0 makes l a direction towards the
// light, l.w 1 a position; the latter needs the divide by w. For a light at (0, 10, 0, 1) over y =
// 0, the point (3, 5, 2) becomes (30, 0, 20, 5), that is (6, 0, 4).
simMatrix simMatrixShadow(const simVector4& l, const simPlane& plane) {
    simPlane p = simPlaneNormalize(plane);
    const float d = p.a * l.x + p.b * l.y + p.c * l.z + p.d * l.w;
    const float P[4] = {p.a, p.b, p.c, p.d}, L[4] = {l.x, l.y, l.z, l.w};
    simMatrix m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] = (i == j ? d : 0.0f) - P[i] * L[j];
    return m;
}

simVector4 simVec4Transform(const simVector4& v, const simMatrix& m) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2],
            v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3]};
}

simVector4 simVec3Transform(const simVector3& v, const simMatrix& m) { return simVec4Transform({v, 1.0f}, m); }

simVector3 simVec3TransformCoord(const simVector3& v, const simMatrix& m) {
    simVector4 r = simVec3Transform(v, m);
    // With w 0 there is no finite point, so the undivided coordinates are returned instead of
    // infinities. A negative w is still divided by.
    if (r.w == 0.0f) return {r.x, r.y, r.z};
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

// Leaves out the fourth row, so translation has no effect. The length is not restored after
// scaling, and under uneven scaling a surface normal needs the inverse transpose as m.
simVector3 simVec3TransformNormal(const simVector3& v, const simMatrix& m) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

simVector2 simVec2TransformCoord(const simVector2& v, const simMatrix& m) {
    simVector3 r = simVec3TransformCoord({v.x, v.y, 0.0f}, m);
    return {r.x, r.y};
}

simVector3 simVec3Project(const simVector3& v, const simViewport& vp, const simMatrix& projection,
                          const simMatrix& view, const simMatrix& world) {
    simVector3 c = simVec3TransformCoord(v, world * view * projection);
    // Screen y grows downwards, hence 1 - c.y. In an 800 x 600 viewport at (0, 0), clip (0, 0)
    // lands on (400, 300).
    return {vp.x + (1.0f + c.x) * vp.width * 0.5f, vp.y + (1.0f - c.y) * vp.height * 0.5f,
            vp.minZ + c.z * (vp.maxZ - vp.minZ)};
}

simVector3 simVec3Unproject(const simVector3& v, const simViewport& vp, const simMatrix& projection,
                            const simMatrix& view, const simMatrix& world) {
    simMatrix inv;
    // A matrix without an inverse gives a default-constructed vector, with no other sign of
    // failure.
    if (!simMatrixInverse(inv, world * view * projection)) return {};
    float depth = vp.maxZ - vp.minZ;
    // Undoes the viewport mapping of simVec3Project; when the depth range is empty, z is taken as
    // 0 rather than divided by zero.
    simVector3 c{2.0f * (v.x - vp.x) / vp.width - 1.0f, 1.0f - 2.0f * (v.y - vp.y) / vp.height,
                 depth == 0.0f ? 0.0f : (v.z - vp.minZ) / depth};
    return simVec3TransformCoord(c, inv);
}

// Multiplies the four coefficients as a row vector. To carry a plane along with points transformed
// by a matrix, pass the inverse transpose of that matrix; the result is not normalized.
simPlane simPlaneTransform(const simPlane& p, const simMatrix& m) {
    simVector4 r = simVec4Transform({p.a, p.b, p.c, p.d}, m);
    return {r.x, r.y, r.z, r.w};
}
