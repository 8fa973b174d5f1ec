#pragma once
#include "engine/core/simEngineServices.h"
#include "engine/scene/simCameraHost.h"
#include "engine/scene/simSceneRenderer.h"

// The scene system of the graphics object: creates the scene and joins it and its cameras to
// the graphics object and its renderer. It implements what the cameras and the scene need of
// them (registered in g_services.cameraHost and g_services.sceneRenderer) and what the graphics
// object's frame calls in the scene (g_services.scene: drawing, camera updates, device hooks).
// The graphics object creates it through the system factory and deletes it.
class simSceneGraphicsLink : public simCameraHost, public simSceneRenderer, public simSceneService {
public:
    simSceneGraphicsLink();
    ~simSceneGraphicsLink() override;

    // simSceneService
    void render(bool shadows, bool glows) override;
    void updateCameras() override;
    const simLightBinding* firstLight() const override;
    void onDeviceResetStart() override;
    void onDeviceRestoreEnd() override;
    int shadowMapSize() const override;

    // simCameraHost
    int getRenderWidth() const override;
    int getRenderHeight() const override;
    void setProjectionTransform(const simMatrix& projection) override;
    void setViewTransform(const simMatrix& view) override;
    void setViewport(int x, int y, int width, int height, float minZ, float maxZ) override;
    void arrangeViewports() override;
    void setCurrentCamera(simCamera* camera) override;
    simSceneCameras* getSceneCameras() override;

    // simSceneRenderer
    uintptr_t getState(int id) const override;
    void setState(int id, uintptr_t value) override;
    void setWorldTransform(const simMatrix& world) override;
    void setEffectUserValue(float value) override;
    simCamera* getCurrentCamera() const override;
    void setCurrentCamera(simCamera* camera, int index) override;
    void setFullViewport() override;
    void applyMaterial(simMaterialRecord* material) override;
    void drawTriangles(uint32_t firstVertex, uint32_t triangleCount) override;
    void drawTrianglesWithEffect(uint32_t firstVertex, uint32_t triangleCount, const float colour[4]) override;
    void print(const char* text) override;
    uintptr_t getVertexBufferState(const simGeometry& geometry) const override;
    void onSceneRenderStart() override;
    void onCameraPassStart() override;
    void onNodePassEnd(const simMatrix* passMatrix) override;
    void onOpaquePassEnd() override;
    void onSortedPassStart() override;
    void onSortedPassEnd(const simMatrix* passMatrix) override;
    void onCameraPassEnd() override;
    void onCameraPassesEnd() override;
    void setSceneTime(double milliseconds) override;
};

// Creates the scene system for the graphics object (nothing when there is no graphics object or
// the scene exists already); the program's system factory calls it.
void simCreateSceneSystem();
