#pragma once
#include "engine/scene/simCameraHost.h"
#include "engine/scene/simSceneRenderer.h"

// Joins the scene and its cameras to the graphics object and its renderer: implements what
// the cameras and the scene need of them, and plugs the scene into the graphics object's
// frame (creation, drawing, camera updates). simInstallSceneHooks installs it once at start-up.
class simSceneGraphicsLink : public simCameraHost, public simSceneRenderer {
public:
    simSceneGraphicsLink();
    ~simSceneGraphicsLink() override;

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

// Fills the graphics object's scene hooks: the graphics object then creates the scene (and
// the link) after its renderer, draws it every frame, updates its cameras and deletes it.
void simInstallSceneHooks();
