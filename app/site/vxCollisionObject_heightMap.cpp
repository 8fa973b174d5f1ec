#include "app/site/vxCollisionObject_heightMap.h"

#include <algorithm>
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
    gridCount = 0;
    gridHeights.clear();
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
    if (inside) {
        gridCount = n;
        gridHeights.assign(heights.begin(), heights.begin() + ptrdiff_t(n) * n);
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

int vxCollisionObject_heightMap::visibleSide(const simVector3& eye) const {
    const int n = gridCount;
    const simMatrix& m = rotationMatrix;
    if (n < 2 || m.m[0][3] != 0 || m.m[1][3] != 0 || m.m[2][3] != 0 || m.m[3][3] == 0) return 0;
    simMatrix inverse;
    if (!simMatrixInverse(inverse, m)) return 0;
    const simVector3 local = simVec3TransformCoord(eye - position, inverse);
    const float i = (local.x + size.x / 2) * float(n) / size.x, j = (local.z + size.z / 2) * float(n) / size.z;
    if (!(i >= 0 && i <= float(n - 1) && j >= 0 && j <= float(n - 1))) return 0;
    const int ci = std::min(int(i), n - 2), cj = std::min(int(j), n - 2);
    auto height = [&](int a, int b) { return gridHeights[size_t(a) * size_t(n) + size_t(b)]; };
    const float top = std::max(std::max(height(ci, cj), height(ci + 1, cj)), std::max(height(ci, cj + 1), height(ci + 1, cj + 1)));
    if (!(local.y > top)) return 0;
    // Both triangles of a square wind so that (b - a) x (c - a) has the y of size.x * size.z
    // (see _buildGrid); the matrix keeps that side up, or turns it over when the linear part of
    // its map (its upper 3 x 3 over m33) has a negative determinant.
    const float linear = m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1]) -
                         m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0]) +
                         m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
    const float sign = size.x * size.z * linear * m.m[3][3];
    return sign > 0 ? 1 : sign < 0 ? -1 : 0;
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
