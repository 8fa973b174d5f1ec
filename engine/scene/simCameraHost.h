#pragma once
#include "engine/scene/simSceneMath.h"

class simCamera;
class simSceneCameras;

// What a camera needs of the graphics object and its renderer: the render area, the
// transforms and viewport it sets, the scene's camera list and the current camera. The
// graphics system implements it and registers itself in g_services.cameraHost; without a host a camera
// still computes its matrices (render area 1 x 1, nothing is set).
class simCameraHost {
public:
    virtual ~simCameraHost() = default;
    virtual int getRenderWidth() const = 0;
    virtual int getRenderHeight() const = 0;
    virtual void setProjectionTransform(const simMatrix& projection) = 0;
    virtual void setViewTransform(const simMatrix& view) = 0;
    virtual void setViewport(int x, int y, int width, int height, float minZ, float maxZ) = 0;
    // Lays the cameras' viewports out again after a camera joined or left the scene.
    virtual void arrangeViewports() = 0;
    virtual void setCurrentCamera(simCamera* camera) = 0;
    // The scene's camera list; null while there is no scene.
    virtual simSceneCameras* getSceneCameras() = 0;
};

