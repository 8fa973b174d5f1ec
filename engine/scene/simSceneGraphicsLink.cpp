/*
 * Passes calls between the scene and the graphics object: the frame's calls go to g_scene, and
 * what the cameras and the scene ask for goes to g_graphics, its window, the current renderer or
 * that renderer's state. Constructing a link fills three g_services slots and makes the scene;
 * destroying it undoes both. The globals and the renderer are looked up again at each call, and
 * where one is absent the call does nothing or returns a neutral value (0, 1 or null). Render
 * states travel as uintptr_t, so the drawing methods cast the current buffer and effect back to
 * pointers.
 */
#include "engine/scene/simSceneGraphicsLink.h"

#include "engine/core/simConsole.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simVertexBuffer.h"
#include "engine/render/simWindow.h"
#include "engine/scene/simCamera.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simLight.h"
#include "engine/scene/simMaterial.h"
#include "engine/scene/simMaterialRecord.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simShaderEffect.h"

namespace {
// Null without a current renderer, and also when that renderer has no state object, so callers
// test the result before using it.
simRendererState* linkState() {
    simRenderer* r = currentRenderer();
    return r ? r->state : nullptr;
}
}  // namespace

simSceneGraphicsLink::simSceneGraphicsLink() {
    // The slots are filled before the scene is made, so code that runs during its construction can
    // already reach this link through g_services.
    g_services.cameraHost = this;
    g_services.sceneRenderer = this;
    g_services.scene = this;
    if (g_graphics) {
        g_graphics->scene = new simScene();
        // A separate step after the pointer is stored, so whatever the options touch can find the
        // scene through g_graphics.
        g_graphics->scene->applyQualityOptions();
    }
}

void simSceneGraphicsLink::onDeviceResetStart() {
    if (g_scene) g_scene->onDeviceResetStart();
}

void simSceneGraphicsLink::onDeviceRestoreEnd() {
    if (g_scene) g_scene->onDeviceRestoreEnd();
}

// An inactive shadower reports 0 whatever width it holds, so a nonzero result also means that
// shadows are on.
int simSceneGraphicsLink::shadowMapSize() const {
    return g_scene && g_scene->shadower.isActive() ? static_cast<int>(g_scene->shadower.width) : 0;
}

simSceneGraphicsLink::~simSceneGraphicsLink() {
    if (g_graphics) {
        // The scene is deleted while the service slots still point here, so destructors run by it
        // can still use them.
        delete g_graphics->scene;
        g_graphics->scene = nullptr;
    }
    // Each slot is cleared only if it still holds this link; one that another object has taken
    // over since stays as it is.
    if (g_services.cameraHost == this) g_services.cameraHost = nullptr;
    if (g_services.sceneRenderer == this) g_services.sceneRenderer = nullptr;
    if (g_services.scene == this) g_services.scene = nullptr;
}

void simSceneGraphicsLink::render(bool shadows, bool glows) {
    if (g_scene) g_scene->render(shadows, glows);
}

void simSceneGraphicsLink::updateCameras() {
    if (!g_scene) return;
    // Walks a copy of the list, so an update that adds or removes a camera cannot invalidate the
    // iteration.
    std::vector<simCamera*> cameras = g_scene->cameras.cameras;
    for (simCamera* camera : cameras) camera->update();
}

const simLightBinding* simSceneGraphicsLink::firstLight() const { return g_scene ? g_scene->lights.getFirstLight() : nullptr; }

// Without a window the size is 1 and not 0, so a caller that divides by it, as for an aspect
// ratio, gets a finite result.
int simSceneGraphicsLink::getRenderWidth() const {
    return (g_graphics && g_graphics->window) ? static_cast<int>(g_graphics->window->renderWidth) : 1;
}

int simSceneGraphicsLink::getRenderHeight() const {
    return (g_graphics && g_graphics->window) ? static_cast<int>(g_graphics->window->renderHeight) : 1;
}

void simSceneGraphicsLink::setProjectionTransform(const simMatrix& projection) {
    if (simRenderer* r = currentRenderer()) r->setTransform(simTransform_projection, &projection);
}

void simSceneGraphicsLink::setViewTransform(const simMatrix& view) {
    if (simRenderer* r = currentRenderer()) r->setTransform(simTransform_view, &view);
}

// The depth range of the interface is ignored; only the rectangle reaches the renderer.
void simSceneGraphicsLink::setViewport(int x, int y, int width, int height, float, float) {
    if (simRenderer* r = currentRenderer()) r->setViewport(x, y, width, height);
}

void simSceneGraphicsLink::arrangeViewports() {
    if (g_graphics) g_graphics->arrangeViewports();
}

// Leaves currentCameraIndex as it was; the overload with an index sets both.
void simSceneGraphicsLink::setCurrentCamera(simCamera* camera) {
    if (g_graphics) g_graphics->currentCamera = camera;
}

simSceneCameras* simSceneGraphicsLink::getSceneCameras() { return g_scene ? &g_scene->cameras : nullptr; }

uintptr_t simSceneGraphicsLink::getState(int id) const {
    simRendererState* s = linkState();
    return s ? s->getState(id) : 0;
}

void simSceneGraphicsLink::setState(int id, uintptr_t value) {
    if (simRendererState* s = linkState()) s->setState(id, value);
}

void simSceneGraphicsLink::setWorldTransform(const simMatrix& world) {
    if (simRenderer* r = currentRenderer()) r->setTransform(simTransform_world, &world);
}

void simSceneGraphicsLink::setEffectUserValue(float value) {
    // The state value is read as a simShaderEffectBinding pointer, so whoever sets this state must
    // store that base pointer, not the address of a derived object converted directly.
    auto* effect = reinterpret_cast<simShaderEffectBinding*>(getState(simRenderState_shaderEffect));
    if (effect) effect->setFloat("g_userDataA", value);
}

simCamera* simSceneGraphicsLink::getCurrentCamera() const {
    if (!g_graphics) return nullptr;
    // The cast yields null when the current camera is not a simCamera, so callers must expect null
    // even while a camera is set.
    return const_cast<simCamera*>(dynamic_cast<const simCamera*>(g_graphics->currentCamera));
}

void simSceneGraphicsLink::setCurrentCamera(simCamera* camera, int index) {
    if (!g_graphics) return;
    g_graphics->currentCamera = camera;
    g_graphics->currentCameraIndex = index;
}

void simSceneGraphicsLink::setFullViewport() {
    if (simRenderer* r = currentRenderer()) r->setViewportFromCamera(nullptr);
}

void simSceneGraphicsLink::drawTriangles(uint32_t firstVertex, uint32_t triangleCount) {
    // Draws from whatever buffer the vertex buffer state holds, so that state must be set first,
    // with a value such as getVertexBufferState returns. Note that the buffer takes the count
    // before the first vertex, the reverse of this method's parameters.
    auto* buffer = reinterpret_cast<simVertexBuffer*>(getState(simRenderState_vertexBuffer));
    if (buffer && triangleCount > 0) buffer->render(4, false, static_cast<int>(triangleCount), static_cast<int>(firstVertex));
}

void simSceneGraphicsLink::applyMaterial(simMaterialRecord* material) {
    // The drawing material is made by makeGeometryMaterial; a record without one leaves the
    // renderer's states as they are.
    if (material && material->drawing) material->drawing->apply();
}

void simSceneGraphicsLink::drawTrianglesWithEffect(uint32_t firstVertex, uint32_t triangleCount, const float c[4]) {
    auto* binding = reinterpret_cast<simShaderEffectBinding*>(getState(simRenderState_shaderEffect));
    // The state holds only the base binding, and passes need the full effect. With no effect set,
    // or a binding of another type, the triangles are drawn once and the colour goes unused.
    auto* effect = dynamic_cast<simShaderEffect*>(binding);
    if (!effect) {
        drawTriangles(firstVertex, triangleCount);
        return;
    }
    // The colour is set before the effect is applied and its passes begin, so every pass draws
    // with it.
    effect->setVector("gColourMultiplier", simVector4(c[0], c[1], c[2], c[3]));
    effect->applyRendererState();
    // The whole range is drawn once per pass: an effect with 2 passes draws 10 triangles as 20.
    // Each beginPass needs its endPass, and end closes the effect after the last.
    for (int pass = 0; pass < effect->getPassCount(); ++pass) {
        effect->beginPass(pass);
        drawTriangles(firstVertex, triangleCount);
        effect->endPass();
    }
    effect->end();
}

void simSceneGraphicsLink::print(const char* text) {
    if (g_console) g_console->print(text);
}

uintptr_t simSceneGraphicsLink::getVertexBufferState(const simGeometry& geometry) const {
    return reinterpret_cast<uintptr_t>(geometry.vertexBuffer);
}

// The hooks from here on report the stages of a scene render to the graphics object. Only the ends
// of the node and sorted passes hand on a pass matrix; the other hooks that take an argument pass
// null.
void simSceneGraphicsLink::onSceneRenderStart() {
    if (g_graphics) g_graphics->onSceneRenderStart();
}
void simSceneGraphicsLink::onCameraPassStart() {
    if (g_graphics) g_graphics->onCameraPassStart(nullptr);
}
void simSceneGraphicsLink::onNodePassEnd(const simMatrix* passMatrix) {
    if (g_graphics) g_graphics->onNodePassEnd(passMatrix);
}
void simSceneGraphicsLink::onOpaquePassEnd() {
    if (g_graphics) g_graphics->onOpaquePassEnd(nullptr);
}
void simSceneGraphicsLink::onSortedPassStart() {
    if (g_graphics) g_graphics->onSortedPassStart(nullptr);
}
void simSceneGraphicsLink::onSortedPassEnd(const simMatrix* passMatrix) {
    if (g_graphics) g_graphics->onSortedPassEnd(passMatrix);
}
void simSceneGraphicsLink::onCameraPassEnd() {
    if (g_graphics) g_graphics->onCameraPassEnd(nullptr);
}
void simSceneGraphicsLink::onCameraPassesEnd() {
    if (g_graphics) g_graphics->onCameraPassesEnd();
}
void simSceneGraphicsLink::setSceneTime(double milliseconds) {
    if (simRenderer* r = currentRenderer()) r->stats.timings[1] = static_cast<float>(milliseconds);
}

void simCreateSceneSystem() {
    // The new link is not leaked: its constructor stores it in g_services.scene, which also makes
    // a second call do nothing.
    if (g_graphics && !g_services.scene) new simSceneGraphicsLink();
}
