#include "tools/geoWriter/geoFlagPole.h"

#include "tools/geoWriter/geoFileWriter.h"
#include "tools/geoWriter/geoShapes.h"

namespace geoWriter {

namespace {

material plain(const char* name, float r, float g, float b) {
    material m;
    m.name = name;
    // Plain white texture: the colour is the material's, and the lighting effects always find a
    // texture on stage 0.
    m.textures = {"white.bmp"};
    m.diffuse[0] = r, m.diffuse[1] = g, m.diffuse[2] = b;
    m.ambient[0] = r * 0.45f, m.ambient[1] = g * 0.45f, m.ambient[2] = b * 0.45f;
    return m;
}

void lift(std::vector<vertex>& triangles, float x, float y, float z) {
    for (vertex& v : triangles) v.position[0] += x, v.position[1] += y, v.position[2] += z;
}

}  // namespace

model makeFlagPole() {
    model m;
    m.materials.push_back(plain("aluminium", 0.86f, 0.87f, 0.89f));
    m.roots.push_back(makeMeshNode(m, "pole", cylinderTriangles(2.5f, 1.0f, 10), 0));
    computeBounds(m);
    return m;
}

model makeFlagBase() {
    model m;
    m.materials.push_back(plain("concrete", 0.62f, 0.61f, 0.57f));
    m.materials.push_back(plain("steel", 0.32f, 0.33f, 0.35f));
    // The block: 40 x 40, 10 above the ground and 4 below it.
    std::vector<vertex> block = boxTriangles(40, 14, 40);
    lift(block, 0, 3, 0);
    m.roots.push_back(makeMeshNode(m, "base", block, 0));
    std::vector<vertex> collar = cylinderTriangles(5.0f, 30.0f, 12);
    lift(collar, 0, 10, 0);
    m.roots.push_back(makeMeshNode(m, "collar", collar, 1));
    computeBounds(m);
    return m;
}

}  // namespace geoWriter
