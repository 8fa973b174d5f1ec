#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Encodes flying-site files (".vxf"): the description of a site as plain records, written in
// the file's binary layout (little-endian, fixed text fields). Used by the siteWriter program
// for the program's sites and by the tests to make fixtures in memory.
namespace vxfWriter {

struct vec3 {
    float x = 0, y = 0, z = 0;
};

// A row-major 4x4 matrix (row vectors, translation in the fourth row).
struct matrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};
matrix multiply(const matrix& a, const matrix& b);
matrix rotationX(float angle);
matrix rotationY(float angle);
matrix rotationZ(float angle);
// The turn a primitive's rotation angles stand for: roll -rotation.x about z, then pitch
// rotation.z about x, then yaw rotation.y about y.
matrix primitiveRotation(const vec3& rotation);

struct spot {
    std::string name;
    int32_t kind = 5;
    vec3 position;
    vec3 rotation;  // radians; y is the heading
};

struct triangle {
    vec3 position[3];
    vec3 normal[3];
};

struct object {
    enum kindValue { primitive = 0, heightMap = 1, area = 2, marker = 3, skyline = 4 };
    int32_t kind = marker;
    std::string name;
    uint8_t visible = 1;
    int32_t surfaceKind = 0;
    matrix rotationMatrix;
    matrix secondMatrix;
    vec3 position, size, rotation;
    // primitive: 0 plane, 1 sphere, 2 box, 3 capsule; the plane's a, b, c, d
    int32_t shape = 0;
    float plane[4] = {0, 1, 0, 0};
    // height map: n x n heights, row i cell j at i * n + j
    int32_t cells = 0;
    std::vector<float> heights;
    // area: 0 surface, 1 solid, 2 wind
    int32_t areaKind = 0;
    std::vector<vec3> vertices;
    std::vector<triangle> triangles;
    float windSpeed = 0, turbulence = 0, thermalStrength = 0;
    // skyline: (lower, upper) pairs
    std::vector<std::pair<vec3, vec3>> points;
};

struct site {
    std::string magic = "VELMORASTANDEX FLYING SITE";
    int32_t reserved = 1;
    std::string title;
    std::string description;
    int32_t panoramaKind = 0;
    uint8_t lightType = 0;
    std::string faces[6];
    std::string image;
    vec3 siteVector;
    matrix panoramaMatrix;
    std::string cubeMap;
    int32_t ambient[4] = {255, 80, 80, 80};
    int32_t diffuse[4] = {255, 230, 230, 220};
    int32_t specular[4] = {255, 60, 60, 60};
    vec3 sunDirection = {0.3f, 0.8f, -0.5f};
    std::vector<spot> spots;
    std::vector<object> objects;
    std::string roughnessImage;
    bool hasWater = false;
    vec3 waterPoint;
    std::string waterMask;
    bool hasWeather = false;
    float windSpeed = 0;
    vec3 windRotation;
};

// The file's bytes.
std::string encode(const site& s);

// Helpers that build objects the way the site editor does (rotation matrix matching the
// rotation angles for primitives).
object makePrimitive(const std::string& name, int32_t shape, int32_t surfaceKind, const vec3& position,
                     const vec3& size, const vec3& rotation = vec3());
object makeHeightMap(const std::string& name, int32_t surfaceKind, const vec3& position, const vec3& size, int32_t cells,
                     const std::vector<float>& heights);
// A flat rectangle of two triangles at height y, centred at (x, z), width along x and length
// along z before the turn by yaw (radians) about y.
object makeRectangleArea(const std::string& name, int32_t areaKind, int32_t surfaceKind, float x, float y, float z,
                         float width, float length, float yaw);

}  // namespace vxfWriter
