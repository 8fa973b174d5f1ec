#include "engine/physics/simTriMeshData.h"

simTriMeshData::simTriMeshData(std::vector<float> positions) : vertices(std::move(positions)) {
    size_t count = vertices.size() / 3;
    count -= count % 3;  // whole triangles only
    vertices.resize(count * 3);
    indices.resize(count);
    for (size_t i = 0; i < count; ++i) indices[i] = dTriIndex(i);
    data = dGeomTriMeshDataCreate();
    // No normals: ODE's normal array holds one normal per triangle, which it computes itself.
    dGeomTriMeshDataBuildSingle1(data, vertices.data(), 3 * sizeof(float), int(count), indices.data(),
                                 int(count), 3 * sizeof(dTriIndex), nullptr);
}

simTriMeshData::~simTriMeshData() {
    if (data) dGeomTriMeshDataDestroy(data);
}
