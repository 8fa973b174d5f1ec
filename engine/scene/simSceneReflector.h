#pragma once
#include <string>

#include "engine/core/simResourceParent.h"
#include "engine/render/simDeviceDependantObject.h"
#include "platform/gfx/math/simMatrix.h"

class gfxSurface;
class simTexture;

// The scene's reflections: renders the scene mirrored in one plane (the flying site's water
// surface) into a texture of the render size, clipped to the part above the plane. Its target
// exists only while reflections are on; a device reset drops and rebuilds it.
class simSceneReflector : public simResourceParent, public simDeviceDependantObject {
public:
    simSceneReflector();
    ~simSceneReflector() override;
    std::string getTypeName() const override { return "simResourceParent"; }

    void setPlane(const simVector3& point, const simVector3& normal);
    void setEnabled(bool on);
    void onDeviceResetStart() override;
    void onDeviceRestoreEnd() override;
    void renderReflectionMap();
    bool isActive() const { return enabled && reflectionMap && mapSurface && depthSurface; }

    simPlane plane{0, 1, 0, 0};
    simPlane opposite{0, -1, 0, 0};
    simMatrix reflection;
    bool enabled = false;
    simTexture* reflectionMap = nullptr;  // owned
    gfxSurface* mapSurface = nullptr;
    gfxSurface* depthSurface = nullptr;
    int width = 0, height = 0;

private:
    void _release();
};
