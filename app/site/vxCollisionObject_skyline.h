#pragma once
#include <memory>
#include <utility>

#include "app/site/vxCollisionObject.h"

#include "engine/physics/simTriMeshData.h"

// A wall along the horizon of the panorama (trees, buildings in the photograph): pairs of a
// lower and an upper point, joined into vertical strips that are collided and drawn in the
// mask pass so that the panorama shows in front of what lies behind them.
class vxCollisionObject_skyline : public vxCollisionObject {
public:
    using vxCollisionObject::vxCollisionObject;
    ~vxCollisionObject_skyline() override;
    bool readKind(vxSiteFileReader& reader) override;
    void countRenderTriangles(size_t& ground, size_t& skyline) const override;
    void buildRenderGeometry(unsigned char*& ground, unsigned char*& skyline) override;
    void buildWalls();

    std::vector<std::pair<simVector3, simVector3>> points;
    std::vector<vxTriangle> triangles;
    std::unique_ptr<simTriMeshData> meshData;
};
