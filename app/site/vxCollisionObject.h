#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/site/vxTriangle.h"
#include "engine/physics/simDynamicMaterial.h"
#include "engine/physics/simDynamicReactionObject.h"
#include "platform/gfx/math/simMatrix.h"
#include "platform/gfx/math/simVector.h"

class simTriMeshData;
class vxCollisionSet;
class vxSiteFileReader;

// A static collision object of the flying site: its ODE geometries carry the object as their
// user data, so the contact code asks it for the surface material at each contact point. The
// common record of the site file gives its name, visibility, surface kind, matrices, position,
// size and rotation; each kind reads its own record and builds its geometry.
class vxCollisionObject : public simDynamicReactionObject {
public:
    enum kind { primitive = 0, heightMap = 1, area = 2, marker = 3, skyline = 4 };
    static constexpr size_t commonRecordSize = 239;
    // Coordinates and sizes beyond this (centimetres) mark a damaged file.
    static constexpr float largestCoordinate = 1e7f;

    explicit vxCollisionObject(vxCollisionSet* set);
    ~vxCollisionObject() override;

    // The material of the first surface area containing the point, else the object's own.
    simDynamicMaterial* getMaterial(const simDynamicMath::vec3& position, dGeomID own, dGeomID other) override;

    // Reads the common record and makes the material from the surface kind.
    bool readCommon(vxSiteFileReader& reader);
    // Reads the kind's own record and builds its geometry; false when the file is damaged.
    virtual bool readKind(vxSiteFileReader& reader) = 0;
    // Adds the number of triangles buildRenderGeometry writes to each list.
    virtual void countRenderTriangles(size_t& ground, size_t& skyline) const = 0;
    // Writes the render vertices of the object's triangles (vxCollisionSet::appendTriangle) at
    // the ground or the skyline cursor when it is visible; the set has made room for them.
    virtual void buildRenderGeometry(unsigned char*& ground, unsigned char*& skyline) = 0;

    // The surface values of a surface kind; false for a kind outside the table (all zero).
    static bool surfaceValues(int surfaceKind, float& depthOffset, float& roughness, float& friction);
    static bool isPlausible(const simVector3& v);

    std::string name;
    uint8_t visible = 0;
    uint8_t flag2 = 0, flag3 = 0;
    int32_t reserved = 0;
    int32_t surfaceKind = 0;
    float depthOffset = 0, roughness = 0, friction = 0;
    std::unique_ptr<simDynamicMaterial> material;
    simMatrix rotationMatrix;
    simMatrix secondMatrix;
    simVector3 position, size, rotation;
    dGeomID geom = nullptr;

protected:
    dSpaceID _space() const;
    void _claim(dGeomID g);
    // The ODE mesh of the triangles' positions, claimed as geom; nothing without triangles or a
    // physics world.
    void _buildMesh(const std::vector<vxTriangle>& triangles, std::unique_ptr<simTriMeshData>& meshData);
    // The same from the corners' positions, nine floats a triangle.
    void _buildMesh(std::vector<float> positions, std::unique_ptr<simTriMeshData>& meshData);

    vxCollisionSet* set;
};
