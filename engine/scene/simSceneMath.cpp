#include "engine/scene/simSceneMath.h"

#include <cmath>

namespace sceneMath {

float dot(const vector3& a, const vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

vector3 cross(const vector3& a, const vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float length(const vector3& v) { return std::sqrt(dot(v, v)); }

vector3 normalise(const vector3& v) {
    float l = length(v);
    if (l == 0.0f) return v;
    return {v.x / l, v.y / l, v.z / l};
}

bool matrix::operator==(const matrix& o) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != o.m[r][c]) return false;
    return true;
}

matrix multiply(const matrix& a, const matrix& b) {
    matrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[r][k] * b.m[k][c];
            out.m[r][c] = s;
        }
    return out;
}

bool inverse(const matrix& in, matrix& out) {
    // Gauss-Jordan elimination with partial pivoting, in double precision.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = in.m[r][c];
            a[r][c + 4] = (r == c) ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (a[pivot][col] == 0.0 || !std::isfinite(a[pivot][col])) {
            out = matrix();
            return false;
        }
        if (pivot != col)
            for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
        double p = a[col][col];
        for (int c = 0; c < 8; ++c) a[col][c] /= p;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            double f = a[r][col];
            if (f == 0.0) continue;
            for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m[r][c] = static_cast<float>(a[r][c + 4]);
    return true;
}

matrix inverse(const matrix& in) {
    matrix out;
    inverse(in, out);
    return out;
}

matrix translation(float x, float y, float z) {
    matrix t;
    t.m[3][0] = x;
    t.m[3][1] = y;
    t.m[3][2] = z;
    return t;
}

matrix perspectiveFovRH(float fovY, float aspect, float zNear, float zFar) {
    float yScale = 1.0f / std::tan(fovY / 2.0f);
    float xScale = yScale / aspect;
    matrix p;
    p.m[0][0] = xScale;
    p.m[1][1] = yScale;
    p.m[2][2] = zFar / (zNear - zFar);
    p.m[2][3] = -1.0f;
    p.m[3][2] = zNear * zFar / (zNear - zFar);
    p.m[3][3] = 0.0f;
    return p;
}

matrix lookAtLH(const vector3& eye, const vector3& at, const vector3& up) {
    vector3 z = normalise(at - eye);
    vector3 x = normalise(cross(up, z));
    vector3 y = cross(z, x);
    matrix v;
    v.m[0][0] = x.x; v.m[0][1] = y.x; v.m[0][2] = z.x; v.m[0][3] = 0;
    v.m[1][0] = x.y; v.m[1][1] = y.y; v.m[1][2] = z.y; v.m[1][3] = 0;
    v.m[2][0] = x.z; v.m[2][1] = y.z; v.m[2][2] = z.z; v.m[2][3] = 0;
    v.m[3][0] = -dot(x, eye);
    v.m[3][1] = -dot(y, eye);
    v.m[3][2] = -dot(z, eye);
    v.m[3][3] = 1;
    return v;
}

vector3 transformCoord(const vector3& v, const matrix& m) {
    float x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
    float y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
    float z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2];
    float w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
    if (w != 0.0f && w != 1.0f) return {x / w, y / w, z / w};
    return {x, y, z};
}

vector3 transformNormal(const vector3& v, const matrix& m) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

void box::clear() {
    min = {100000.0f, 100000.0f, 100000.0f};
    max = {-100000.0f, -100000.0f, -100000.0f};
}

void box::set(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) {
    min = {minX, minY, minZ};
    max = {maxX, maxY, maxZ};
    recompute();
}

void box::addPoint(const vector3& p) {
    if (p.x < min.x) min.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.z < min.z) min.z = p.z;
    if (p.x > max.x) max.x = p.x;
    if (p.y > max.y) max.y = p.y;
    if (p.z > max.z) max.z = p.z;
    recompute();
}

void box::scale(double factor) {
    min = {static_cast<float>(min.x * factor), static_cast<float>(min.y * factor), static_cast<float>(min.z * factor)};
    max = {static_cast<float>(max.x * factor), static_cast<float>(max.y * factor), static_cast<float>(max.z * factor)};
    recompute();
}

void box::recompute() {
    centre = min + (max - min) * 0.5f;
    radius = length(max - centre);
}

}  // namespace sceneMath
