#include "app/site/vxCollisionSet.h"

#include <cstring>

#include "app/site/vxCollisionObject_area.h"
#include "app/site/vxCollisionObject_heightMap.h"
#include "app/site/vxCollisionObject_marker.h"
#include "app/site/vxCollisionObject_primitive.h"
#include "app/site/vxCollisionObject_skyline.h"
#include "app/site/vxSiteFileReader.h"
#include "app/site/vxSiteHost.h"
#include "engine/core/simConsole.h"
#include "engine/scene/simTexture.h"

vxCollisionSet::~vxCollisionSet() {
    delete roughnessTexture;
    surfaceAreas.clear();
    objects.clear();
}

vxWeather* vxCollisionSet::getWeather() const { return host ? host->getWeather() : nullptr; }

bool vxCollisionSet::read(vxSiteFileReader& r, simResourceParent* textureParent) {
    int32_t count = 0;
    if (!r.readCount(count, 4)) return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t kind = 0;
        if (!r.readInt(kind)) return false;
        std::unique_ptr<vxCollisionObject> object;
        switch (kind) {
            case vxCollisionObject::primitive: object = std::make_unique<vxCollisionObject_primitive>(this); break;
            case vxCollisionObject::heightMap: object = std::make_unique<vxCollisionObject_heightMap>(this); break;
            case vxCollisionObject::area: object = std::make_unique<vxCollisionObject_area>(this); break;
            case vxCollisionObject::marker: object = std::make_unique<vxCollisionObject_marker>(this); break;
            case vxCollisionObject::skyline: object = std::make_unique<vxCollisionObject_skyline>(this); break;
            default: continue;  // nothing more is read for an unknown kind
        }
        vxCollisionObject* o = object.get();
        objects.push_back(std::move(object));
        if (!o->readCommon(r) || !o->readKind(r)) return false;
    }
    if (!r.readBlob(roughnessImage)) return false;
    if (!roughnessImage.empty()) {
        roughnessTexture = new simTexture(textureParent, roughnessTextureName, roughnessImage.data(), roughnessImage.size());
        // The texture's own result decides, not the application's status.
        if (!roughnessTexture->getD3DTexture()) {
            simLog("ERROR (vxCollisionSet::read): the surface-roughness texture could not be created\n");
            delete roughnessTexture;
            roughnessTexture = nullptr;
        }
    }
    buildRenderGeometry();
    return true;
}

vxCollisionObject_area* vxCollisionSet::findSurfaceArea(const simVector3& p) const {
    for (auto* a : surfaceAreas)
        if (a->contains(p)) return a;
    return nullptr;
}

static void appendVertices(std::vector<unsigned char>& out, const std::vector<vxTriangle>& triangles) {
    out.assign(triangles.size() * 3 * vxCollisionSet::vertexSize, 0);
    unsigned char* p = out.data();
    for (const auto& t : triangles)
        for (int k = 0; k < 3; ++k) {
            float f[6] = {t.position[k].x, t.position[k].y, t.position[k].z, t.normal[k].x, t.normal[k].y, t.normal[k].z};
            std::memcpy(p, f, sizeof(f));
            uint32_t colour = uint32_t(t.colour[k]);
            std::memcpy(p + 24, &colour, 4);
            std::memcpy(p + 28, &t.uv[k][0], 4);
            p += vxCollisionSet::vertexSize;
        }
}

void vxCollisionSet::buildRenderGeometry() {
    groundVertices.clear();
    skylineVertices.clear();
    std::vector<vxTriangle> ground, skyline;
    for (auto& o : objects) o->buildRenderGeometry(ground, skyline);
    if (!ground.empty()) appendVertices(groundVertices, ground);
    if (!skyline.empty()) appendVertices(skylineVertices, skyline);
}
