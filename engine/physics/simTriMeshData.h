#pragma once
#include <vector>

#include <ode/ode.h>

// ODE triangle-mesh data together with the arrays ODE reads it from: ODE keeps pointers into
// them, so they live exactly as long as the mesh data and are freed with it.
class simTriMeshData {
public:
    // Builds the mesh from vertex positions (3 floats each) read as a triangle list.
    explicit simTriMeshData(std::vector<float> positions);
    ~simTriMeshData();
    simTriMeshData(const simTriMeshData&) = delete;
    simTriMeshData& operator=(const simTriMeshData&) = delete;

    dTriMeshDataID getData() const { return data; }
    int getTriangleCount() const { return int(indices.size() / 3); }
    const std::vector<float>& getVertices() const { return vertices; }
    const std::vector<dTriIndex>& getIndices() const { return indices; }

private:
    std::vector<float> vertices;
    std::vector<dTriIndex> indices;
    dTriMeshDataID data = nullptr;
};
