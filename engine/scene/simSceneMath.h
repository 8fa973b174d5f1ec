#pragma once
#include <cstdint>

// The few vector, matrix and box operations that the scene's readers and the camera need, in
// the row-vector convention of the renderer (a point is a row vector times the matrix, so
// A * B applies A first). Matrices are 4 x 4 floats, row by row.
namespace sceneMath {

struct vector3 {
    float x = 0, y = 0, z = 0;
    vector3() = default;
    vector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    vector3 operator+(const vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    vector3 operator-(const vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    bool operator==(const vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const vector3& o) const { return !(*this == o); }
};

float dot(const vector3& a, const vector3& b);
vector3 cross(const vector3& a, const vector3& b);
float length(const vector3& v);
// The unit vector of v; the zero vector stays zero.
vector3 normalise(const vector3& v);

struct matrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    static matrix identity() { return matrix(); }
    bool operator==(const matrix& o) const;
    bool operator!=(const matrix& o) const { return !(*this == o); }
};

matrix multiply(const matrix& a, const matrix& b);
inline matrix operator*(const matrix& a, const matrix& b) { return multiply(a, b); }
// The inverse; a singular matrix gives the identity and false.
bool inverse(const matrix& in, matrix& out);
matrix inverse(const matrix& in);
matrix translation(float x, float y, float z);
// Right-handed perspective projection (vertical field of view in radians).
matrix perspectiveFovRH(float fovY, float aspect, float zNear, float zFar);
// Left-handed view matrix looking from eye toward at with the given up vector.
matrix lookAtLH(const vector3& eye, const vector3& at, const vector3& up);
// A point (w = 1) and a direction (w = 0) through the matrix.
vector3 transformCoord(const vector3& v, const matrix& m);
vector3 transformNormal(const vector3& v, const matrix& m);

// An axis-aligned box: min and max, with the centre and the radius (half the diagonal)
// recomputed whenever the box changes. The empty box has min 100000 and max -100000.
struct box {
    vector3 min{100000.0f, 100000.0f, 100000.0f};
    vector3 max{-100000.0f, -100000.0f, -100000.0f};
    vector3 centre;
    float radius = 0;

    void clear();
    void set(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
    void addPoint(const vector3& p);
    void scale(double factor);
    bool isValid() const { return min.x < max.x && min.y < max.y && min.z < max.z; }
    void recompute();
};

}  // namespace sceneMath
