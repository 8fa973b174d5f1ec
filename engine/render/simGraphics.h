#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/simEngineServices.h"
#include "engine/core/simUpdateObject.h"
#include "engine/render/simRenderBindings.h"
#include "platform/gfx/math/simMatrix.h"

class gfxDevice;
class simBoundingBox;
class simGuiElement;
class simLight;
class simRenderer;
class simWindow;
class simScene;

// The graphics singleton: owns the window's display state, the renderer and the scene (the
// scene service, created through the system factory after the renderer), holds
// the camera being drawn, feeds the shader effects their globals, and is the frame's hook
// object: every stage of a frame calls one of its virtual operations, so the application can
// draw between the engine's passes.
class simGraphics : public simUpdateObject, public simGraphicsService {
public:
    simGraphics(float x, float y, float width, float height, int modeWidth, int modeHeight, int modeRefresh,
                bool fullscreen, bool vsync, bool antialiasing, int backBufferCount, int style, int state);
    ~simGraphics() override;

    void update() override {}
    std::string getTypeName() const override { return "simGraphics"; }
    virtual void onDeviceResetStart();
    virtual void onDeviceReset();
    virtual void onDeviceResetEnd();
    virtual void onDeviceRestoreStart();
    virtual void onDeviceRestore();
    virtual void onDeviceRestoreEnd();
    virtual void onCameraPassStart(const simMatrix* passMatrix) {}
    virtual void onNodePassEnd(const simMatrix* passMatrix) {}
    virtual void onOpaquePassEnd(const simMatrix* passMatrix) {}
    virtual void onSortedPassStart(const simMatrix* passMatrix) {}
    virtual void onSortedPassEnd(const simMatrix* passMatrix) {}
    virtual void onCameraPassEnd(const simMatrix* passMatrix) {}
    virtual void onShadowCastersStart() {}
    virtual void onShadowCastersEnd() {}
    virtual void onPlanarShadowsMarked(const simLight* light) {}
    virtual void onGlowSourcesStart() {}
    virtual void onGlowSourcesEnd() {}
    virtual void onShadowCastersCollected(const std::vector<const simBoundingBox*>& casterBoxes) {}
    virtual void renderFrame(bool beginScene, bool presentFrame);
    void redraw() override;
    virtual void onCameraPassesEnd() {}
    virtual void onSceneRenderStart();
    virtual void onGuiRenderStart() {}
    virtual void onGuiRenderEnd() {}
    virtual void arrangeViewports() {}
    virtual void setLightShaderGlobals();
    virtual void setObjectShaderGlobals();

    // simGraphicsService
    simWindowService* getWindowObject() override;
    bool hasRenderer() const override { return renderer != nullptr; }
    void refreshDesktopMode() override;
    int getDesktopRefreshRate() const override;
    void present() override;
    void updateCameras() override;
    void drawLoadingScreen(const std::vector<simGuiElement*>& elements) override;
    void createEngineFonts() override;
    // The renderer's current transforms and the device's current viewport.
    bool getCurrentTransforms(simMatrix& world, simMatrix& view, simMatrix& projection, simViewport& viewport) override;

    void registerShaderEffect(simShaderEffectBinding* effect);
    void unregisterShaderEffect(simShaderEffectBinding* effect);

    simRenderer* renderer = nullptr;
    simWindow* window = nullptr;
    simScene* scene = nullptr;
    simMatrix identity;
    const simCameraBinding* currentCamera = nullptr;
    int currentCameraIndex = 0;
    std::vector<simShaderEffectBinding*> shaderEffects;

    // The object globals as last set (setObjectShaderGlobals). Effects take them over when they
    // are next used: a transform change costs one snapshot instead of a write into every effect.
    // Generations count over both kinds of globals and all graphics objects.
    struct objectShaderGlobals {
        simMatrix world, viewProjection, worldViewProjection;
        bool hasCamera = false;
        simVector4 cameraPosition, cameraLookVector;
        uint64_t generation = 0;  // unique over all graphics objects; 0 = never set
    };
    objectShaderGlobals objectGlobals;
    // The light globals as last set (setLightShaderGlobals), taken over the same way.
    struct lightShaderGlobals {
        simVector4 position, direction, diffuse, ambient, specular;
        float pixelAspectRatio = 0;
        simMatrix viewMatrix, viewProjectionMatrix;
        float shadowMapSize = 0, shadowMapTexelSize = 0;
        uint64_t generation = 0;
    };
    lightShaderGlobals lightGlobals;
};

extern simGraphics* g_graphics;

// The program's renderer; null before its graphics are made and after they are gone.
inline simRenderer* currentRenderer() { return g_graphics ? g_graphics->renderer : nullptr; }
// The current renderer's device; null without one.
gfxDevice* currentDevice();

// Creates the engine's default graphics object (800 x 600 in a window, one back buffer); the
// program's system factory calls it.
void simCreateDefaultGraphics();
