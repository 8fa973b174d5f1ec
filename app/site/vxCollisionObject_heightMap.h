#pragma once
#include <memory>

#include "app/site/vxCollisionObject.h"
#include "engine/core/simBoundingBox.h"

#include "engine/physics/simTriMeshData.h"

// Terrain from a square grid of heights: n x n cells spread over the object's size (the cell
// step is size / n, starting at -size / 2), turned by the rotation matrix and moved to the
// position; two triangles per square, collided as one ODE triangle mesh.
class vxCollisionObject_heightMap : public vxCollisionObject {
public:
    static constexpr size_t cellSize = 48;
    // The built grid's points must lie within this (centimetres) of the origin.
    static constexpr float largestBuiltCoordinate = 1e8f;

    using vxCollisionObject::vxCollisionObject;
    ~vxCollisionObject_heightMap() override;
    bool readKind(vxSiteFileReader& reader) override;
    void countRenderTriangles(size_t& ground, size_t& skyline) const override;
    void buildRenderGeometry(unsigned char*& ground, unsigned char*& skyline) override;

    // Builds the grid's triangles and bounds from n x n heights (row i, cell j at i * n + j);
    // false when a point of the grid is not finite or lies beyond largestBuiltCoordinate.
    bool buildGrid(int n, const std::vector<float>& heights);

    // The grid's triangles: those of the ODE mesh when there is one, else the list's.
    size_t triangleCount() const;

    // Which side of the grid's triangles an eye can see. When the eye lies above the surface (in
    // the grid's own frame: over a square of the grid and higher than its four corners), every
    // line of sight from it meets the grid's upper side before its lower one, so the lower side
    // is never what it sees. Then +1 when the upper side is the one the triangles' winding
    // ((b - a) x (c - a)) points to, -1 when it is the other; else (the eye elsewhere, a
    // projective matrix) 0: both sides may show.
    int visibleSide(const simVector3& eye) const;

    simBoundingBox bounds;
    std::vector<vxTriangle> triangles;  // empty when the grid went straight into the mesh
    std::unique_ptr<simTriMeshData> meshData;

private:
    int gridCount = 0;              // n of the built grid, 0 when none
    std::vector<float> gridHeights;  // its n x n heights
    // buildGrid; with positions, the triangles' corners (nine floats a triangle) go there
    // instead of into the triangle list.
    bool _buildGrid(int n, const std::vector<float>& heights, std::vector<float>* positions);
};
