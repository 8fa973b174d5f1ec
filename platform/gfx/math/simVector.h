/*
 * Defines the plain float vector types and declares the functions that work on them. The operators
 * are small value operations defined in place, while lengths, products and interpolation are free
 * functions with their bodies in the source file. Default construction gives zeros, and the
 * normalise functions rely on this when they return an empty initialiser for a zero-length input.
 * Member order matters, because the types mirror the vertex field layout.
 */
#pragma once

// Two-, three- and four-component float vectors as the device layer and the engine use them
// (the same layout as the device's vertex fields: x, y, z, w in that order, no padding).

struct simVector2 {
    // Adding a member or a virtual function would change the size and break the match with the
    // vertex layout.
    float x = 0.0f, y = 0.0f;
    simVector2() = default;
    simVector2(float x_, float y_) : x(x_), y(y_) {}
    simVector2 operator+(const simVector2& o) const { return {x + o.x, y + o.y}; }
    simVector2 operator-(const simVector2& o) const { return {x - o.x, y - o.y}; }
    simVector2 operator*(float s) const { return {x * s, y * s}; }
    simVector2 operator-() const { return {-x, -y}; }
    // Compares exactly, without a tolerance, so values that differ only by rounding are unequal. A
    // NaN component makes a vector unequal even to itself.
    bool operator==(const simVector2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const simVector2& o) const { return !(*this == o); }
};

// Serves for both points and directions; the type doesn't record which, so the caller must choose
// the matching transform, simVec3TransformCoord or simVec3TransformNormal.
struct simVector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    simVector3() = default;
    simVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    simVector3 operator+(const simVector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    simVector3 operator-(const simVector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    simVector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // There is no test for s == 0, so a caller has to rule it out first, as simVec3Normalize does.
    simVector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    simVector3 operator-() const { return {-x, -y, -z}; }
    // The compound operators change this vector in place and return it, so they can be chained.
    simVector3& operator+=(const simVector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    simVector3& operator-=(const simVector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    simVector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const simVector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const simVector3& o) const { return !(*this == o); }
};

// Holds homogeneous coordinates. The default w of 0 describes a direction rather than a point, so
// a point needs w set to 1 explicitly.
struct simVector4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    simVector4() = default;
    simVector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // With row vectors, w = 1 lets a matrix's translation row take effect, and w = 0 cancels it.
    simVector4(const simVector3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    simVector4 operator+(const simVector4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    simVector4 operator-(const simVector4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    simVector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    bool operator==(const simVector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const simVector4& o) const { return !(*this == o); }
};

// These allow the scalar on the left. They are inline because a header included by several sources
// would otherwise define them more than once.
inline simVector2 operator*(float s, const simVector2& v) { return v * s; }
inline simVector3 operator*(float s, const simVector3& v) { return v * s; }
inline simVector4 operator*(float s, const simVector4& v) { return v * s; }

float simVec2Dot(const simVector2& a, const simVector2& b);
float simVec2Length(const simVector2& v);
// Avoids the square root, which suits comparisons: a length below 5 is the same test as a squared
// length below 25.
float simVec2LengthSq(const simVector2& v);
// Unit vector in the direction of v; the zero vector stays zero.
simVector2 simVec2Normalize(const simVector2& v);
// z component of the 3-D cross product of (a, 0) and (b, 0).
float simVec2CCW(const simVector2& a, const simVector2& b);
// The factor s isn't clamped: 0 gives a, 1 gives b, and values outside that range extrapolate
// along the line.
simVector2 simVec2Lerp(const simVector2& a, const simVector2& b, float s);

float simVec3Dot(const simVector3& a, const simVector3& b);
// Order matters, since swapping the arguments negates the result: (1, 0, 0) with (0, 1, 0) gives
// (0, 0, 1).
simVector3 simVec3Cross(const simVector3& a, const simVector3& b);
float simVec3Length(const simVector3& v);
float simVec3LengthSq(const simVector3& v);
simVector3 simVec3Normalize(const simVector3& v);
simVector3 simVec3Lerp(const simVector3& a, const simVector3& b, float s);
simVector3 simVec3Minimize(const simVector3& a, const simVector3& b);
simVector3 simVec3Maximize(const simVector3& a, const simVector3& b);
// Cubic Hermite spline through p1 (s = 0) and p2 (s = 1) with tangents t1 and t2.
simVector3 simVec3Hermite(const simVector3& p1, const simVector3& t1, const simVector3& p2,
                          const simVector3& t2, float s);

float simVec4Dot(const simVector4& a, const simVector4& b);
float simVec4Length(const simVector4& v);
// Scales by the length over all four components, w included; this is not the perspective division
// by w.
simVector4 simVec4Normalize(const simVector4& v);
simVector4 simVec4Lerp(const simVector4& a, const simVector4& b, float s);
