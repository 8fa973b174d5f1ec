/*
 * Serialises a site into one byte string and builds the objects that go into it. encode walks the
 * site in a fixed order and appends each field through output; there are no tags or offsets, so a
 * reader can find a field only by following the same order, counts and kind values. The make
 * helpers fill the fields that encode writes for their kind and leave the others at their
 * defaults. The rotation functions supply matrices for row vectors, which the helpers store beside
 * the angles.
 */
#include "tools/siteWriter/vxfSiteWriter.h"

#include <cmath>
#include <cstring>

namespace vxfWriter {

namespace {

class output {
public:
    void bytes(const void* p, size_t n) { data.append(static_cast<const char*>(p), n); }
    void u8(uint8_t v) { data.push_back(char(v)); }
    // Shifting puts the lowest byte first whatever the host's byte order: 258 becomes 02 01 00 00.
    // The unsigned cast lets negative values shift as plain bits.
    void i32(int32_t v) {
        for (int i = 0; i < 4; ++i) data.push_back(char(uint32_t(v) >> (8 * i)));
    }
    void f32(float f) {
        uint32_t b;
        // Copies the bit pattern, not the value, so that i32 can write the float in the same byte
        // order.
        std::memcpy(&b, &f, 4);
        i32(int32_t(b));
    }
    void v3(const vec3& v) {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }
    void mat(const matrix& m) {
        for (const auto& row : m.m)
            for (float f : row) f32(f);
    }
    // A text field of n bytes, NUL-terminated (cut to n - 1 bytes).
    void text(const std::string& t, size_t n) {
        // n must be at least 1, since n - 1 would wrap at 0. With n = 64, a name of 70 bytes keeps
        // its first 63.
        std::string field = t.substr(0, n - 1);
        field.resize(n, '\0');
        data += field;
    }
    // The length goes first, so an empty blob still takes four zero bytes.
    void blob(const std::string& b) {
        i32(int32_t(b.size()));
        data += b;
    }
    std::string data;
};

void colour(output& o, const int32_t c[4]) {
    for (int i = 0; i < 4; ++i) o.i32(c[i]);
}

}  // namespace

// With row vectors the product applies a first and then b, so swapping the arguments changes the
// turn.
matrix multiply(const matrix& a, const matrix& b) {
    matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

// A positive angle turns +y towards +z.
matrix rotationX(float a) {
    matrix r;
    float c = std::cos(a), s = std::sin(a);
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

// A positive angle turns +z towards +x, so a heading of 90 degrees points along +x.
matrix rotationY(float a) {
    matrix r;
    float c = std::cos(a), s = std::sin(a);
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

// A positive angle turns +x towards +y.
matrix rotationZ(float a) {
    matrix r;
    float c = std::cos(a), s = std::sin(a);
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

matrix primitiveRotation(const vec3& r) {
    return multiply(multiply(rotationZ(-r.x), rotationX(r.z)), rotationY(r.y));
}

std::string encode(const site& s) {
    output o;
    o.text(s.magic, 32);
    o.i32(s.reserved);
    o.text(s.title, 256);
    o.text(s.description, 256);
    o.i32(s.panoramaKind);
    o.u8(s.lightType);
    // The number of names depends on panoramaKind: six fields for 0, one for 1 and none for other
    // values. All that follows shifts with it.
    if (s.panoramaKind == 0)
        for (const auto& f : s.faces) o.text(f, 256);
    else if (s.panoramaKind == 1)
        o.text(s.image, 256);
    o.v3(s.siteVector);
    o.mat(s.panoramaMatrix);
    o.text(s.cubeMap, 256);
    colour(o, s.ambient);
    colour(o, s.diffuse);
    colour(o, s.specular);
    o.v3(s.sunDirection);

    // Lists are written as a count followed by their records; a spot takes 64 + 4 + 12 + 12 = 92
    // bytes.
    o.i32(int32_t(s.spots.size()));
    for (const auto& p : s.spots) {
        o.text(p.name, 64);
        o.i32(p.kind);
        o.v3(p.position);
        o.v3(p.rotation);
    }

    o.i32(int32_t(s.objects.size()));
    // The fields up to rotation are common to all kinds and take 243 bytes; what follows depends
    // on the kind, and a marker adds nothing.
    for (const auto& b : s.objects) {
        o.i32(b.kind);
        o.text(b.name, 64);
        o.u8(b.visible);
        o.u8(0);
        o.u8(0);
        o.i32(0);
        o.i32(b.surfaceKind);
        o.mat(b.rotationMatrix);
        o.mat(b.secondMatrix);
        o.v3(b.position);
        o.v3(b.size);
        o.v3(b.rotation);
        switch (b.kind) {
            case object::primitive:
                o.i32(b.shape);
                // The plane's four numbers are written for every shape, not just for a plane, so
                // the record's length stays the same.
                for (float f : b.plane) o.f32(f);
                break;
            case object::heightMap: {
                // The bounds are replaced by the reader; written as the object's extent.
                vec3 lo{b.position.x - b.size.x / 2, b.position.y, b.position.z - b.size.z / 2};
                vec3 hi{b.position.x + b.size.x / 2, b.position.y + b.size.y, b.position.z + b.size.z / 2};
                o.v3(lo);
                o.v3(hi);
                o.i32(b.cells);
                const std::string reserved(44, '\0');
                // A cell takes 48 bytes, its height and 44 zeros. The loop follows cells and not
                // heights.size(), so a short list is filled up with 0 and the data still matches
                // the count written above.
                for (int32_t i = 0; i < b.cells * b.cells; ++i) {
                    o.f32(size_t(i) < b.heights.size() ? b.heights[size_t(i)] : 0.0f);
                    o.data += reserved;
                }
                break;
            }
            case object::area:
                o.i32(b.areaKind);
                o.i32(int32_t(b.vertices.size()));
                for (const auto& v : b.vertices) o.v3(v);
                o.i32(int32_t(b.triangles.size()));
                // Triangles carry their own corner positions and normals, 72 bytes each, and do
                // not index the vertex list.
                for (const auto& t : b.triangles)
                    for (int k = 0; k < 3; ++k) {
                        o.v3(t.position[k]);
                        o.v3(t.normal[k]);
                    }
                // Only wind areas have these three values; writing them for other areas would
                // shift all later bytes.
                if (b.areaKind == 2) {
                    o.f32(b.windSpeed);
                    o.f32(b.turbulence);
                    o.f32(b.thermalStrength);
                }
                break;
            case object::skyline:
                o.i32(int32_t(b.points.size()));
                for (const auto& p : b.points) {
                    o.v3(p.first);
                    o.v3(p.second);
                }
                break;
            default:
                break;
        }
    }
    o.blob(s.roughnessImage);

    // A flag byte stands before each of the last two records; when it is 0 the record is left out
    // entirely.
    o.u8(s.hasWater ? 1 : 0);
    if (s.hasWater) {
        o.v3(s.waterPoint);
        o.blob(s.waterMask);
    }
    o.u8(s.hasWeather ? 1 : 0);
    if (s.hasWeather) {
        o.f32(0);
        o.f32(0);
        o.f32(s.windSpeed);
        o.v3(s.windRotation);
    }
    return o.data;
}

object makePrimitive(const std::string& name, int32_t shape, int32_t surfaceKind, const vec3& position,
                     const vec3& size, const vec3& rotation) {
    object b;
    b.kind = object::primitive;
    b.name = name;
    b.shape = shape;
    b.surfaceKind = surfaceKind;
    b.position = position;
    b.size = size;
    b.rotation = rotation;
    // The file holds both the angles and the matrix, so code that later changes rotation must
    // rebuild this too.
    b.rotationMatrix = primitiveRotation(rotation);
    return b;
}

// heights should hold cells * cells values in row order. The rotation matrix stays the identity.
object makeHeightMap(const std::string& name, int32_t surfaceKind, const vec3& position, const vec3& size,
                     int32_t cells, const std::vector<float>& heights) {
    object b;
    b.kind = object::heightMap;
    b.name = name;
    b.surfaceKind = surfaceKind;
    b.position = position;
    b.size = size;
    b.cells = cells;
    b.heights = heights;
    return b;
}

object makeRectangleArea(const std::string& name, int32_t areaKind, int32_t surfaceKind, float x, float y, float z,
                         float width, float length, float yaw) {
    object b;
    b.kind = object::area;
    b.name = name;
    b.areaKind = areaKind;
    b.surfaceKind = surfaceKind;
    b.position = {x, y, z};
    b.size = {width, 0, length};
    b.rotation = {0, yaw, 0};
    b.rotationMatrix = rotationY(yaw);
    float c = std::cos(yaw), s = std::sin(yaw);
    auto corner = [&](float u, float v) {
        // (u, v) turned by yaw as a row vector times rotationY.
        return vec3{x + u * c + v * s, y, z - u * s + v * c};
    };
    vec3 p00 = corner(-width / 2, -length / 2), p10 = corner(width / 2, -length / 2);
    vec3 p11 = corner(width / 2, length / 2), p01 = corner(-width / 2, length / 2);
    b.vertices = {p00, p10, p11, p01};
    const vec3 up{0, 1, 0};
    // Both triangles share the diagonal p00 to p11, and their corner order makes the cross product
    // of their edges point to +y, in agreement with the stored normals.
    b.triangles.push_back({{p00, p01, p11}, {up, up, up}});
    b.triangles.push_back({{p00, p11, p10}, {up, up, up}});
    return b;
}

}  // namespace vxfWriter
