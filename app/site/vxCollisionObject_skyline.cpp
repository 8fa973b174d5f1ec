/*
 * Reads pairs of lower and upper points, joins neighbouring pairs into wall strips, and makes one
 * ODE mesh of them. The same triangles are kept for drawing and go to the skyline cursor, not the
 * ground's. That cursor may point straight into a locked vertex buffer sized from the count, so
 * count and writing must agree.
 */
#include "app/site/vxCollisionObject_skyline.h"

#include "app/site/vxCollisionSet.h"
#include "app/site/vxSiteFileReader.h"
#include "platform/gfx/math/simPlane.h"
#include "engine/physics/simDynamics.h"
#include "engine/physics/simTriMeshData.h"

vxCollisionObject_skyline::~vxCollisionObject_skyline() {
    if (geom) dGeomDestroy(geom);
    geom = nullptr;
    meshData.reset();
}

bool vxCollisionObject_skyline::readKind(vxSiteFileReader& r) {
    int32_t count = 0;
    if (!r.readCount(count, 24)) return false;
    for (int32_t i = 0; i < count; ++i) {
        simVector3 lower, upper;
        if (!r.readFloat3(lower) || !r.readFloat3(upper)) return false;
        if (!isPlausible(lower) || !isPlausible(upper)) {
            r.fail();
            return false;
        }
        points.emplace_back(lower, upper);
    }
    buildWalls();
    _buildMesh(triangles, meshData);
    return true;
}

void vxCollisionObject_skyline::buildWalls() {
    triangles.clear();
    // One pair makes no strip. With none, size() - 1 below would wrap round to a huge unsigned
    // number. Five pairs give four strips, eight triangles.
    if (points.size() < 2) return;
    triangles.reserve(2 * (points.size() - 1));
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        const simVector3 &L = points[k].first, &U = points[k].second;
        const simVector3 &L1 = points[k + 1].first, &U1 = points[k + 1].second;
        simPlane plane = simPlaneFromPoints(L, U, U1);
        simVector3 n(plane.a, plane.b, plane.c);
        simVector3 normals[3] = {n, n, n};
        float uvs[3][2] = {{0, 0}, {0, 0}, {0, 0}};
        int32_t colours[3] = {-1, -1, -1};
        // The two triangles share the diagonal from L to U1 and wind the same way.
        simVector3 a[3] = {U1, U, L}, b[3] = {L1, U1, L};
        triangles.emplace_back(a, normals, uvs, colours);
        triangles.emplace_back(b, normals, uvs, colours);
    }
}

void vxCollisionObject_skyline::countRenderTriangles(size_t&, size_t& skyline) const {
    if (visible) skyline += triangles.size();
}

void vxCollisionObject_skyline::buildRenderGeometry(unsigned char*&, unsigned char*& skyline) {
    if (!visible) return;
    for (const auto& t : triangles) vxCollisionSet::appendTriangle(skyline, t);
}
