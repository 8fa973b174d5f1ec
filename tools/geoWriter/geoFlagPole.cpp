/*
 * Builds two small models from the shared shapes. Materials go in first, since nodes refer to them
 * by position in that list, and the boxes are computed last.
 */
#include "tools/geoWriter/geoFlagPole.h"

#include "tools/geoWriter/geoFileWriter.h"
#include "tools/geoWriter/geoShapes.h"

namespace geoWriter {

namespace {

void lift(std::vector<vertex>& triangles, float x, float y, float z) {
    for (vertex& v : triangles) v.position[0] += x, v.position[1] += y, v.position[2] += z;
}

}  // namespace

model makeFlagPole() {
    model m;
    m.materials.push_back(plainMaterial("aluminium", 0.86f, 0.87f, 0.89f));
    m.roots.push_back(makeMeshNode(m, "pole", cylinderTriangles(2.5f, 1.0f, 10), 0));
    computeBounds(m);
    return m;
}

model makeFlagBase() {
    model m;
    m.materials.push_back(plainMaterial("concrete", 0.62f, 0.61f, 0.57f));
    m.materials.push_back(plainMaterial("steel", 0.32f, 0.33f, 0.35f));
    // The block: 40 x 40, 10 above the ground and 4 below it.
    std::vector<vertex> block = boxTriangles(40, 14, 40);
    // The block is centred on the origin, from y = -7 to 7; lifting it by 3 gives -4 to 10.
    lift(block, 0, 3, 0);
    m.roots.push_back(makeMeshNode(m, "base", block, 0));
    std::vector<vertex> collar = cylinderTriangles(5.0f, 30.0f, 12);
    // Raised by 10, the collar stands on the block's top and ends at y = 40.
    lift(collar, 0, 10, 0);
    m.roots.push_back(makeMeshNode(m, "collar", collar, 1));
    computeBounds(m);
    return m;
}

}  // namespace geoWriter
