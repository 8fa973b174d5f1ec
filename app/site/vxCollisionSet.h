#pragma once
#include <memory>
#include <vector>

#include "app/site/vxCollisionObject.h"
#include "app/site/vxTriangle.h"

class simResourceParent;
class simTexture;
class vxCollisionObject_area;
class vxSiteHost;
class vxWeather;

// The flying site's static collision objects in load order, its surface areas, the render
// geometry of the mask pass (ground and skyline vertices) and the surface-roughness texture.
class vxCollisionSet {
public:
    // The render vertex: position, normal, colour, six texture values (the first is the u).
    static constexpr size_t vertexSize = 52;
    static constexpr const char* roughnessTextureName = "vxFlyingSite_collision_surfaceRoughnessTexture";

    explicit vxCollisionSet(vxSiteHost* host = nullptr) : host(host) {}
    ~vxCollisionSet();

    // The collision block: the objects, then the roughness image (its texture made with the
    // given parent), then the render geometry. False when the block is damaged.
    bool read(vxSiteFileReader& reader, simResourceParent* textureParent);
    vxCollisionObject_area* findSurfaceArea(const simVector3& p) const;
    // Rebuilds the ground and skyline vertices from the visible objects.
    void buildRenderGeometry();
    vxWeather* getWeather() const;

    std::vector<std::unique_ptr<vxCollisionObject>> objects;
    std::vector<vxCollisionObject_area*> surfaceAreas;
    std::vector<unsigned char> groundVertices, skylineVertices;
    std::string roughnessImage;
    simTexture* roughnessTexture = nullptr;  // owned

private:
    vxSiteHost* host;
};
