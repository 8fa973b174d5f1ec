#include "app/site/vxCollisionObject_heightMap.h"

#include <cmath>

#include "app/site/vxCollisionSet.h"
#include "app/site/vxSiteFileReader.h"
#include "engine/core/simConsole.h"
#include "engine/physics/simDynamics.h"
#include "engine/physics/simTriMeshData.h"

vxCollisionObject_heightMap::~vxCollisionObject_heightMap() {
    simLog("[~vxCollisionObject_heightMap");
    if (geom) dGeomDestroy(geom);
    geom = nullptr;
    meshData.reset();
    simLog("~vxCollisionObject_heightMap]");
}

bool vxCollisionObject_heightMap::readKind(vxSiteFileReader& r) {
    for (int i = 0; i < 6; ++i) {
        float ignored;
        if (!r.readFloat(ignored)) return false;
    }
    int32_t n = 0;
    if (!r.readInt(n)) return false;
    if (n < 0) n = 0;
    // n x n cells of 48 bytes must fit in what remains (n * n fits in 64 bits; times 48 might not).
    if (uint64_t(n) * uint64_t(n) > r.remaining() / cellSize) {
        r.fail();
        return false;
    }
    std::vector<float> heights(size_t(n) * size_t(n));
    for (auto& h : heights) {
        if (!r.readFloat(h) || !r.skip(cellSize - 4)) return false;
        if (std::fabs(h) > largestCoordinate) {
            r.fail();
            return false;
        }
    }
    // A rotation matrix can carry any finite numbers: the built ground must still be a place.
    // With a physics world the corners go straight into the ODE mesh, and the render geometry
    // is made from the mesh; without one the triangles are kept for it.
    const bool collided = _space() && g_dynamics;
    std::vector<float> positions;
    if (!_buildGrid(n, heights, collided ? &positions : nullptr)) {
        triangles.clear();
        r.fail();
        return false;
    }
    if (collided) _buildMesh(std::move(positions), meshData);
    return true;
}

bool vxCollisionObject_heightMap::buildGrid(int n, const std::vector<float>& heights) {
    return _buildGrid(n, heights, nullptr);
}

bool vxCollisionObject_heightMap::_buildGrid(int n, const std::vector<float>& heights, std::vector<float>* positions) {
    triangles.clear();
    bounds.clear();
    if (n <= 0 || heights.size() < size_t(n) * size_t(n)) return true;
    bool inside = true;
    std::vector<simVector3> P(size_t(n) * size_t(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            simVector3 p(size.x * float(i) / float(n) - size.x / 2, heights[size_t(i) * n + j],
                         size.z * float(j) / float(n) - size.z / 2);
            p = simVec3TransformCoord(p, rotationMatrix) + position;
            P[size_t(i) * n + j] = p;
            bounds.addPoint(p);
            inside = inside && std::fabs(p.x) <= largestBuiltCoordinate && std::fabs(p.y) <= largestBuiltCoordinate &&
                     std::fabs(p.z) <= largestBuiltCoordinate;
        }
    auto at = [&](int i, int j) { return P[size_t(i) * n + j]; };
    const size_t count = n > 1 ? size_t(n - 1) * size_t(n - 1) * 2 : 0;
    if (positions) {
        positions->resize(count * 9);
        float* out = positions->data();
        auto put = [&](int i, int j) {
            const simVector3& p = P[size_t(i) * n + j];
            *out++ = p.x;
            *out++ = p.y;
            *out++ = p.z;
        };
        // The same corners in the same order as the triangles below.
        for (int i = 0; i + 1 < n; ++i)
            for (int j = 0; j + 1 < n; ++j) {
                put(i + 1, j + 1), put(i + 1, j), put(i, j);
                put(i, j + 1), put(i + 1, j + 1), put(i, j);
            }
        return inside;
    }
    triangles.reserve(count);
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            triangles.emplace_back(at(i + 1, j + 1), at(i + 1, j), at(i, j), -1);
            triangles.emplace_back(at(i, j + 1), at(i + 1, j + 1), at(i, j), -1);
        }
    return inside;
}

size_t vxCollisionObject_heightMap::triangleCount() const {
    return meshData ? size_t(meshData->getTriangleCount()) : triangles.size();
}

void vxCollisionObject_heightMap::countRenderTriangles(size_t& ground, size_t&) const {
    if (visible) ground += triangleCount();
}

void vxCollisionObject_heightMap::buildRenderGeometry(unsigned char*& ground, unsigned char*&) {
    if (!visible) return;
    if (!meshData) {
        for (const auto& t : triangles) vxCollisionSet::appendTriangle(ground, t);
        return;
    }
    // The grid's triangles as buildGrid made them: the corners from the mesh, the rest fixed.
    const float* v = meshData->getVertices().data();
    for (size_t i = 0, n = triangleCount(); i < n; ++i, v += 9)
        vxCollisionSet::appendTriangle(
            ground, vxTriangle(simVector3(v[0], v[1], v[2]), simVector3(v[3], v[4], v[5]), simVector3(v[6], v[7], v[8]), -1));
}
