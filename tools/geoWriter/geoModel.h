#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the geometry writer writes: the records of a ".geo" file and of an ".anm" file, as
// plain values. Boxes are min x, y, z then max x, y, z; matrices 16 floats row by row.
namespace geoWriter {

struct box {
    float v[6] = {0, 0, 0, 0, 0, 0};
};

struct vertex {
    float position[3] = {0, 0, 0};
    float normal[3] = {0, 1, 0};
    float uv[6] = {0, 0, 0, 0, 0, 0};  // u0, v0, u1, v1, u2, v2
    uint32_t colour = 0xFFFFFFFF;      // ARGB
};

struct material {
    std::string name = "material";
    std::vector<std::string> textures;  // "none" for an empty slot
    float diffuse[3] = {1, 1, 1};
    float emissive[3] = {0, 0, 0};
    float ambient[3] = {0.2f, 0.2f, 0.2f};
    float specular[3] = {0, 0, 0};
    float incandescence = 0;
    float transparency = 0;
    float glow = 0;
    float specularRolloff = 0;
    float eccentricity = 0;
    float reflectivity = 0;
};

struct range {
    box bounds;
    uint32_t firstVertex = 0;
    uint32_t endVertex = 0;
};

struct layer {
    box bounds;
    uint32_t materialIndex = 0;
    uint8_t flags[10] = {};
    std::vector<range> ranges;
};

struct node {
    std::string name;
    uint32_t kind = 0;
    box bounds;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<layer> layers;
    std::vector<node> children;
};

struct model {
    uint32_t version = 1;
    uint32_t header1 = 0;
    uint32_t header2 = 0;
    uint8_t headerFlag = 0;
    box bounds;
    std::vector<material> materials;
    std::vector<vertex> vertices;
    std::vector<node> roots;
};

struct animationKey {
    uint32_t disabled = 0;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct animationNode {
    std::string name;
    uint32_t value0 = 0;
    uint32_t value1 = 0;
    std::vector<animationKey> keys;
};

struct animation {
    uint32_t frameValue = 0;
    std::vector<animationNode> nodes;
};

}  // namespace geoWriter
