/*
 * Reads an area's triangles from the site file and sorts them into exactly level and sloped ones.
 * For solid ground these become an ODE mesh and a plane; for wind, the level ones bound a zone
 * handed to the weather. The level triangles also answer the point test that limits the plane's
 * contacts. The count of drawn triangles must match what is then written, because the set sizes
 * its buffer from it.
 */
#include "app/site/vxCollisionObject_area.h"

#include "app/site/vxCollisionSet.h"
#include "app/site/vxSiteFileReader.h"
#include "app/site/vxWeather.h"
#include "engine/core/utilsVectors.h"
#include "engine/physics/simDynamics.h"
#include "engine/physics/simTriMeshData.h"

vxCollisionObject_area::~vxCollisionObject_area() {
    // An ODE trimesh geom refers to its mesh data without copying it, so it must go first.
    if (geom) dGeomDestroy(geom);
    geom = nullptr;
    if (planeGeom) dGeomDestroy(planeGeom);
    meshData.reset();
}

bool vxCollisionObject_area::readKind(vxSiteFileReader& r) {
    if (!r.readInt(areaKind)) return false;
    if (areaKind == surfaceArea && set) set->surfaceAreas.push_back(this);
    int32_t count = 0;
    if (!r.readCount(count, 12)) return false;
    for (int32_t i = 0; i < count; ++i) {
        simVector3 v;
        if (!r.readFloat3(v)) return false;
        vertices.push_back(v);
    }
    // 72 bytes a triangle: three corners, each with a position and a normal of three 4-byte
    // floats.
    if (!r.readCount(count, 72)) return false;
    for (int32_t i = 0; i < count; ++i) {
        simVector3 p[3], n[3];
        for (int k = 0; k < 3; ++k) {
            if (!r.readFloat3(p[k]) || !r.readFloat3(n[k])) return false;
            if (!isPlausible(p[k])) {
                r.fail();
                return false;
            }
            bounds.addPoint(p[k]);
        }
        float uvs[3][2] = {{0, 0}, {0, 0}, {0, 0}};
        int32_t colours[3] = {-1, -1, -1};
        vxTriangle t(p, n, uvs, colours);
        // The comparison is exact: heights 10, 10 and 10.001 make a sloped triangle, which
        // contains() does not look at.
        if (p[0].y == p[1].y && p[1].y == p[2].y)
            flatTriangles.push_back(t);
        else
            slopedTriangles.push_back(t);
    }
    if (areaKind == solidArea) {
        dSpaceID space = _space();
        _buildMesh(slopedTriangles, meshData);
        if (space && !flatTriangles.empty()) {
            // An ODE plane is endless, so one at the first level triangle's height stands for them
            // all. This relies on those triangles sharing one height.
            planeGeom = dCreatePlane(space, 0, 1, 0, flatTriangles.front().position[0].y);
            _claim(planeGeom);
        }
    } else if (areaKind == windArea) {
        if (!r.readFloat(windSpeed) || !r.readFloat(windTurbulence) || !r.readFloat(windThermalStrength)) return false;
        vxWeatherConditions c;
        c.baseSpeed = windSpeed;
        c.turbulence = windTurbulence;
        c.thermalStrength = windThermalStrength;
        c.baseDirection = simVec3TransformCoord(simVector3(0, 0, 1), rotationMatrix);
        c.sanitise();
        if (vxWeather* weather = set ? set->getWeather() : nullptr)
            weather->addWindArea(std::make_unique<vxWeather_windArea>(c, flatTriangles));
    }
    return true;
}

bool vxCollisionObject_area::contains(const simVector3& p) const {
    // The bounds cover the sloped triangles too, so passing them settles nothing yet. The negated
    // form also turns away a NaN coordinate.
    if (!(bounds.min.x <= p.x && p.x <= bounds.max.x && bounds.min.z <= p.z && p.z <= bounds.max.z)) return false;
    const simVector2 q(p.x, p.z);
    for (const auto& t : flatTriangles)
        if (utils::pointInTriangle2D(q, simVector2(t.position[0].x, t.position[0].z),
                                     simVector2(t.position[1].x, t.position[1].z),
                                     simVector2(t.position[2].x, t.position[2].z)))
            return true;
    return false;
}

simDynamicMaterial* vxCollisionObject_area::getMaterial(const simDynamicMath::vec3& p, dGeomID own, dGeomID other) {
    // The plane can be either geom of the pair; contacts with the mesh skip the area test.
    if (planeGeom && (own == planeGeom || other == planeGeom) && !contains(p)) return nullptr;
    return vxCollisionObject::getMaterial(p, own, other);
}

void vxCollisionObject_area::countRenderTriangles(size_t& ground, size_t&) const {
    if (visible && areaKind == solidArea) ground += flatTriangles.size() + slopedTriangles.size();
}

void vxCollisionObject_area::buildRenderGeometry(unsigned char*& ground, unsigned char*&) {
    if (!visible || areaKind != solidArea) return;
    for (const auto& t : flatTriangles) vxCollisionSet::appendTriangle(ground, t);
    for (const auto& t : slopedTriangles) vxCollisionSet::appendTriangle(ground, t);
}
