#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/simEngineServices.h"
#include "tests/support/sceneSystemScope.h"
#include "tools/geoWriter/geoFileWriter.h"
#include "tools/geoWriter/geoShapes.h"

// Small geometry models for the scene tests, made with the geometry writer's library.
namespace sceneFixtures {

using ::sceneSystemScope;

// A node holding a box of the given height standing on y = 0 (so its box reaches up to height).
inline geoWriter::node boxNode(geoWriter::model& m, const std::string& name, float height) {
    std::vector<geoWriter::vertex> tris = geoWriter::boxTriangles(1, height, 1);
    for (auto& v : tris) v.position[1] += height / 2;
    return geoWriter::makeMeshNode(m, name, tris, 0);
}

// One material with one texture name, then the given roots' boxes computed.
inline geoWriter::model modelWithRoots(const std::vector<std::pair<std::string, float>>& roots) {
    geoWriter::model m;
    geoWriter::material mat;
    mat.name = "paint";
    mat.textures = {"none"};
    m.materials.push_back(mat);
    for (auto& r : roots) m.roots.push_back(boxNode(m, r.first, r.second));
    geoWriter::computeBounds(m);
    return m;
}

inline void patchU32(std::string& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Offsets inside an encoded geometry: header and box, then the count of materials.
constexpr size_t materialCountOffset = 4 * 4 + 1 + 6 * 4;
inline size_t materialBytes(const geoWriter::material& m) { return 128 + 4 + 512 * m.textures.size() + 12 * 4 + 6 * 4; }
constexpr size_t vertexFileSize = 52;  // position, normal, colour, three texture pairs
constexpr size_t nodeHeadBytes = 128 + 4 + 6 * 4 + 16 * 4;  // before the layer count
constexpr size_t layerHeadBytes = 6 * 4 + 4 + 10;            // before the range count
constexpr size_t rangeBytes = 6 * 4 + 4 + 4;

}  // namespace sceneFixtures
