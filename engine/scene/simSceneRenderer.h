#pragma once
#include <cstdint>

#include "engine/render/simRendererState.h"
#include "platform/gfx/math/simMatrix.h"

class simCamera;
class simGeometry;
struct simMaterialRecord;

// What the scene needs of the renderer and the graphics object: the state cache (read and
// set by id), the world transform, the current shader effect's user value, the current camera
// and the frame hooks. The graphics system implements it and installs itself in
// g_services.sceneRenderer; without one the scene keeps its lists but draws nothing.
class simSceneRenderer {
public:
    // The state ids the scene reads or sets itself; the leaves record ids 0 to 20.
    enum stateId : int {
        texture0 = simRenderState_texture0,
        vertexBuffer = simRenderState_vertexBuffer,
        shaderEffect = simRenderState_shaderEffect,
        depthWrite = simRenderState_depthWrite,
        depthFunction = simRenderState_depthFunction,
        lighting = simRenderState_lighting,
        material = simRenderState_material,
        cullMode = simRenderState_backfaceCullMode,
        fogEnable = simRenderState_fogEnable,
        textureFactorMode = simRenderState_textureFactorMode,
        textureFactorAlpha = simRenderState_textureFactorAlpha,
        alphaBlend = simRenderState_alphaBlend,
    };
    static const int recordedStates = 21;

    virtual ~simSceneRenderer() = default;
    virtual uintptr_t getState(int id) const = 0;
    // Not forced: the cache skips a value that is already current.
    virtual void setState(int id, uintptr_t value) = 0;
    virtual void setWorldTransform(const simMatrix& world) = 0;
    // Sets the float "g_userDataA" of the current shader effect, when one is current.
    virtual void setEffectUserValue(float value) = 0;
    virtual simCamera* getCurrentCamera() const = 0;
    virtual void setCurrentCamera(simCamera* camera, int index) = 0;
    // The viewport over the whole render area.
    virtual void setFullViewport() = 0;
    // Makes a geometry layer's material current (its textures, colours and effect).
    virtual void applyMaterial(simMaterialRecord* material) {}
    // Draws triangleCount triangles of the current vertex buffer's triangle list from
    // firstVertex, counting them in the render statistics.
    virtual void drawTriangles(uint32_t firstVertex, uint32_t triangleCount) {}
    // The same through the current shader effect: its "gColourMultiplier" is set to the colour
    // (0..1 each), the renderer's state is fed to it, and each pass draws the triangles.
    virtual void drawTrianglesWithEffect(uint32_t firstVertex, uint32_t triangleCount, const float colour[4]) {}
    // Prints a line to the console.
    virtual void print(const char* text) {}
    // The state value that selects the geometry's vertex buffer (vertexBuffer state id).
    virtual uintptr_t getVertexBufferState(const simGeometry& geometry) const {
        return reinterpret_cast<uintptr_t>(&geometry);
    }

    virtual void onSceneRenderStart() {}
    virtual void onCameraPassStart() {}
    virtual void onNodePassEnd(const simMatrix* passMatrix) {}
    virtual void onOpaquePassEnd() {}
    virtual void onSortedPassStart() {}
    virtual void onSortedPassEnd(const simMatrix* passMatrix) {}
    virtual void onCameraPassEnd() {}
    virtual void onCameraPassesEnd() {}
    // The time the camera passes of the last scene render took, in milliseconds.
    virtual void setSceneTime(double milliseconds) {}
};

