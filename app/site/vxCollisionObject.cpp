/*
 * Shared base of the site's collision objects: it reads the common record, makes the surface
 * material from it and builds triangle meshes in the physics space. A geometry carries its object
 * as user data, which leads a contact back to getMaterial. There a surface area from the set takes
 * precedence over the object's own material. Damaged records end in a false result, while a
 * missing physics world just leaves the mesh unbuilt.
 */
#include "app/site/vxCollisionObject.h"

#include <cmath>

#include "app/site/vxCollisionObject_area.h"
#include "app/site/vxCollisionSet.h"
#include "app/site/vxSiteFileReader.h"
#include "engine/core/simConsole.h"
#include "engine/core/utils.h"
#include "engine/physics/simDynamics.h"
#include "engine/physics/simTriMeshData.h"

vxCollisionObject::vxCollisionObject(vxCollisionSet* s) : simDynamicReactionObject(1, 0, 0), set(s) {}

vxCollisionObject::~vxCollisionObject() {
    if (geom) dGeomDestroy(geom);
}

dSpaceID vxCollisionObject::_space() const { return g_dynamics ? g_dynamics->getSpace() : nullptr; }

void vxCollisionObject::_claim(dGeomID g) {
    // User data is an untyped pointer, so the object is converted to its base class first; code
    // reading it back must cast to that same base type.
    if (g) dGeomSetData(g, static_cast<simDynamicReactionObject*>(this));
}

void vxCollisionObject::_buildMesh(const std::vector<vxTriangle>& triangles, std::unique_ptr<simTriMeshData>& meshData) {
    if (triangles.empty() || !_space() || !g_dynamics) return;
    // Three corners of three coordinates make nine floats a triangle, so two triangles fill 18.
    std::vector<float> positions(triangles.size() * 9);
    float* p = positions.data();
    for (const auto& t : triangles)
        for (const auto& corner : t.position) {
            *p++ = corner.x;
            *p++ = corner.y;
            *p++ = corner.z;
        }
    _buildMesh(std::move(positions), meshData);
}

void vxCollisionObject::_buildMesh(std::vector<float> positions, std::unique_ptr<simTriMeshData>& meshData) {
    dSpaceID space = _space();
    if (positions.size() < 9 || !space || !g_dynamics) return;
    // The array is the one ODE reads: it moves into the mesh data, which keeps it.
    meshData = std::make_unique<simTriMeshData>(std::move(positions));
    // ODE refers to the mesh data instead of copying it, so the caller's meshData must stay alive
    // while the geometry is in use.
    geom = dCreateTriMesh(space, meshData->getData(), nullptr, nullptr, nullptr);
    _claim(geom);
}

// Kind 4, for example, gives depth offset 0, roughness 0.15 and friction 0.3. The kinds are not
// contiguous: 3 has no row, so it yields zeros and false.
bool vxCollisionObject::surfaceValues(int k, float& d, float& r, float& f) {
    struct row {
        int kind;
        float depthOffset, roughness, friction;
    };
    static const row table[] = {
        {0, 1.0f, 0.35f, 0.3f}, {1, 3.0f, 0.55f, 0.4f}, {2, 0.0f, 0.35f, 0.15f}, {4, 0.0f, 0.15f, 0.3f},
        {5, 0.0f, 0.3f, 0.1f},  {6, 0.5f, 0.35f, 0.25f}, {7, 0.5f, 0.35f, 0.25f}, {8, 0.0f, 0.2f, 0.05f},
    };
    for (const auto& e : table)
        if (e.kind == k) {
            d = e.depthOffset;
            r = e.roughness;
            f = e.friction;
            return true;
        }
    d = r = f = 0;
    return false;
}

// A NaN fails each comparison and so is rejected along with infinities; exactly 1e7 still passes.
bool vxCollisionObject::isPlausible(const simVector3& v) {
    return std::fabs(v.x) <= largestCoordinate && std::fabs(v.y) <= largestCoordinate &&
           std::fabs(v.z) <= largestCoordinate;
}

// The reads follow the record's field order, and the first one that fails ends the method.
bool vxCollisionObject::readCommon(vxSiteFileReader& r) {
    if (!r.readText(name, 64) || !r.readByte(visible) || !r.readByte(flag2) || !r.readByte(flag3) ||
        !r.readInt(reserved) || !r.readInt(surfaceKind))
        return false;
    // An unknown kind is reported but does not stop the reading: the material is then made with
    // zero values.
    if (!surfaceValues(surfaceKind, depthOffset, roughness, friction)) {
        simLog(utils::toText(surfaceKind) + "\n");
        reportSeriousError("material not found");
    }
    float pair[2] = {friction, friction};
    material = std::make_unique<simDynamicMaterial>(pair, 0.0f, 0.0001f, 0.5f, roughness);
    material->depthOffset = depthOffset;
    if (!r.readMatrix(rotationMatrix) || !r.readMatrix(secondMatrix) || !r.readFloat3(position) ||
        !r.readFloat3(size) || !r.readFloat3(rotation))
        return false;
    if (!isPlausible(position) || !isPlausible(size)) {
        // The reader is marked as failed too, since the reads themselves succeeded and only the
        // values are out of range.
        r.fail();
        return false;
    }
    return true;
}

// The returned pointer stays owned by the area or this object, so the caller must not delete it.
simDynamicMaterial* vxCollisionObject::getMaterial(const simDynamicMath::vec3& p, dGeomID, dGeomID) {
    if (set)
        if (vxCollisionObject_area* a = set->findSurfaceArea(p)) return a->material.get();
    return material.get();
}
