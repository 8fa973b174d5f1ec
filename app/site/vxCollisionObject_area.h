#pragma once
#include <memory>

#include "app/site/vxCollisionObject.h"
#include "engine/core/simBoundingBox.h"

#include "engine/physics/simTriMeshData.h"

// A region of the flying site made of triangles: a surface area lends its material to whatever
// lies beneath it, a solid area is ground of its own (its sloped triangles a mesh, its flat ones
// a plane that only holds inside the area), a wind area gives the weather a local wind.
class vxCollisionObject_area : public vxCollisionObject {
public:
    enum areaKindValue { surfaceArea = 0, solidArea = 1, windArea = 2 };

    using vxCollisionObject::vxCollisionObject;
    ~vxCollisionObject_area() override;
    bool readKind(vxSiteFileReader& reader) override;
    void countRenderTriangles(size_t& ground, size_t& skyline) const override;
    void buildRenderGeometry(unsigned char*& ground, unsigned char*& skyline) override;
    // On the area's plane outside the area there is no ground: no material, so no contact.
    simDynamicMaterial* getMaterial(const simDynamicMath::vec3& position, dGeomID own, dGeomID other) override;

    // Inside the bounds on x and z (inclusive) and strictly inside the x/z projection of one of
    // the flat triangles; the height is ignored.
    bool contains(const simVector3& p) const;

    int32_t areaKind = 0;
    simBoundingBox bounds;
    std::vector<simVector3> vertices;
    std::vector<vxTriangle> slopedTriangles, flatTriangles;
    std::unique_ptr<simTriMeshData> meshData;
    dGeomID planeGeom = nullptr;
    float windSpeed = 0, windTurbulence = 0, windThermalStrength = 0;
};
