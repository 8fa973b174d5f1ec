/*
 * Builds and tears down the window, renderer and scene, and drives each frame through them. A
 * frame clears the bound camera, renders the scene, then the GUI between its two hooks, and ends
 * the scene if it is still open. Device reset hooks are passed on to the renderer, with the scene
 * told only at the start and the very end. Shader globals are kept as snapshots with a generation
 * number, which lets an effect notice that they have changed. Other code reaches the object
 * through g_graphics and the service table, which the constructor fills first.
 */
#include "engine/render/simGraphics.h"

#include <algorithm>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simOptions.h"
#include "engine/render/simFont.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simWindow.h"
#include "platform/gfx/gfxDevice.h"

gfxDevice* currentDevice() {
    simRenderer* renderer = currentRenderer();
    return renderer ? renderer->getDevice() : nullptr;
}

simGraphics* g_graphics = nullptr;

simGraphics::simGraphics(float x, float y, float width, float height, int mw, int mh, int mr, bool fullscreen,
                         bool vsync, bool antialiasing, int backBufferCount, int style, int state)
    : simUpdateObject(true, false) {
    simLog("Initialising graphics system:\n");
    // Published before the window and renderer are built, so code that runs during their
    // construction can already find this object.
    g_graphics = this;
    g_services.graphics = this;
    identity = simMatrix();
    currentCamera = nullptr;
    new simWindow(x, y, width, height, mw, mh, mr, fullscreen, vsync, antialiasing, style, state);
    // The application status is tested again before each stage: if making the window clears it, no
    // renderer is made, and without a good renderer no scene follows.
    if (g_application && g_application->getStatus()) new simRenderer(backBufferCount);
    if (g_application && g_application->getStatus() && g_services.factory) g_services.factory->createScene();
    if (g_application && g_application->getStatus()) {
        g_application->setStatus(true, "success");
        simLog("Graphics system initialised\n");
    }
}

simGraphics::~simGraphics() {
    simLog("De-initialising graphics system:\n");
    // The scene goes first, while the renderer it draws with still exists.
    delete g_services.scene;
    scene = nullptr;
    delete window;
    window = nullptr;
    delete renderer;
    renderer = nullptr;
    // Cleared only while they still point here, so destroying an old graphics object does not
    // unhook one installed after it.
    if (g_graphics == this) g_graphics = nullptr;
    if (g_services.graphics == this) g_services.graphics = nullptr;
    simLog("Graphics system De-initialised\n");
}

// ---------------------------------------------------------------------------------------------
// Device hooks

void simGraphics::onDeviceResetStart() {
    if (renderer) renderer->onDeviceResetStart();
    // The scene hears of the reset after the renderer here, and again in onDeviceRestoreEnd, once
    // the renderer has finished restoring.
    if (g_services.scene) g_services.scene->onDeviceResetStart();
}
void simGraphics::onDeviceReset() {
    if (renderer) renderer->onDeviceReset();
}
void simGraphics::onDeviceResetEnd() {
    if (renderer) renderer->onDeviceResetEnd();
}
void simGraphics::onDeviceRestoreStart() {
    if (renderer) renderer->onDeviceRestoreStart();
}
void simGraphics::onDeviceRestore() {
    if (renderer) renderer->onDeviceRestore();
    // Viewports are arranged after the renderer has handled the restore, so an override works with
    // the restored device.
    arrangeViewports();
}
void simGraphics::onDeviceRestoreEnd() {
    if (renderer) renderer->onDeviceRestoreEnd();
    if (g_services.scene) g_services.scene->onDeviceRestoreEnd();
}

// ---------------------------------------------------------------------------------------------
// Frames

void simGraphics::renderFrame(bool beginScene, bool presentFrame) {
    if (!renderer || !window || !renderer->state) return;
    if (window->state == 0) return;
    // An invalid device ends the frame here unless handleLostDevice succeeds. The delta time is
    // updated only after this test, so skipped frames do not touch it.
    if (!renderer->state->deviceValid && !renderer->handleLostDevice()) return;
    updateDeltaTime();
    // No camera may carry over from the previous frame. The cast gives the null its camera pointer
    // type, since setState also takes numbers and other pointers.
    renderer->state->setState(simRenderState_viewportCamera, static_cast<const simCameraBinding*>(nullptr));
    if (beginScene) renderer->beginScene(true, true, true);
    if (g_services.scene) g_services.scene->render(true, true);
    // The scene may leave its last camera bound; clearing it keeps the GUI from being drawn
    // through that camera's viewport.
    renderer->state->setState(simRenderState_viewportCamera, static_cast<const simCameraBinding*>(nullptr));
    onGuiRenderStart();
    if (g_services.gui) g_services.gui->render();
    onGuiRenderEnd();
    renderer->state->setState(simRenderState_viewportCamera, static_cast<const simCameraBinding*>(nullptr));
    // The scene may be closed already, by a hook for instance, or may not have been opened when
    // beginScene is false, so it is ended only if open. With presentFrame false it stays open for
    // the caller.
    if (presentFrame && renderer->isSceneOpen()) renderer->endScene(true, nullptr);
}

void simGraphics::redraw() { renderFrame(true, true); }

void simGraphics::onSceneRenderStart() { setLightShaderGlobals(); }

namespace {
// Shared by light and object globals: setting the light, the object and the light again gives
// generations 1, 2 and 3. Incrementing before use keeps 0 free for globals that were never set.
uint64_t globalsGenerations = 0;
}

void simGraphics::setLightShaderGlobals() {
    const simLightBinding* light = g_services.scene ? g_services.scene->firstLight() : nullptr;
    // Without a light the previous values and generation stay, so effects see no change. Only the
    // scene's first light feeds these globals.
    if (!light) return;
    float mapSize = static_cast<float>(g_services.scene->shadowMapSize());
    auto four = [](const gfxColourValue& c) { return simVector4(c.r, c.g, c.b, c.a); };
    lightShaderGlobals& g = lightGlobals;
    // The fourth component is 1 for a point and 0 for a direction, so that a matrix translation
    // moves the position but leaves the direction alone.
    g.position = simVector4(light->getPosition(), 1.0f);
    g.direction = simVector4(light->getDirection(), 0.0f);
    g.diffuse = four(light->getDiffuse());
    g.ambient = four(light->getAmbient());
    g.specular = four(light->getSpecular());
    // This is height over width, with 0 standing in when there is no window or its width is 0,
    // which avoids a division by zero.
    g.pixelAspectRatio = window && window->windowWidth != 0 ? window->windowHeight / window->windowWidth : 0;
    g.viewMatrix = light->getViewMatrix();
    g.viewProjectionMatrix = light->getViewProjectionMatrix();
    g.shadowMapSize = mapSize;
    // One texel as a fraction of the map, for instance 1 / 1024 for a map of 1024; a size of 0
    // gives 0 instead of a division by zero.
    g.shadowMapTexelSize = mapSize != 0 ? 1.0f / mapSize : 0.0f;
    g.generation = ++globalsGenerations;
}

void simGraphics::setObjectShaderGlobals() {
    // With no effect registered the matrix products are skipped, so this must be called again
    // after the first effect registers before the globals are current.
    if (!renderer || shaderEffects.empty()) return;
    objectShaderGlobals& g = objectGlobals;
    simMatrix view, projection;
    renderer->getTransform(1, g.world);
    renderer->getTransform(2, view);
    renderer->getTransform(0, projection);
    // The order of the factors matters: world acts first, then view, then projection. The
    // view-projection product is reused for the second one.
    g.viewProjection = view * projection;
    g.worldViewProjection = g.world * g.viewProjection;
    g.hasCamera = currentCamera != nullptr;
    // Without a camera the position and look vector keep their former values, so hasCamera must be
    // tested before they are used.
    if (currentCamera) {
        g.cameraPosition = simVector4(currentCamera->getPosition(), 1.0f);
        g.cameraLookVector = simVector4(currentCamera->getLookVector(), 0.0f);
    }
    g.generation = ++globalsGenerations;
}

void simGraphics::registerShaderEffect(simShaderEffectBinding* effect) { shaderEffects.push_back(effect); }

void simGraphics::unregisterShaderEffect(simShaderEffectBinding* effect) {
    // Removes every entry of this pointer, so an effect registered twice is gone after one call;
    // an unknown one changes nothing. The effect itself is not deleted.
    shaderEffects.erase(std::remove(shaderEffects.begin(), shaderEffects.end(), effect), shaderEffects.end());
}

// ---------------------------------------------------------------------------------------------
// Services the engine frame calls

simWindowService* simGraphics::getWindowObject() { return window; }

bool simGraphics::getCurrentTransforms(simMatrix& world, simMatrix& view, simMatrix& projection, simViewport& viewport) {
    gfxDevice* device = renderer ? renderer->getDevice() : nullptr;
    // On false the four output arguments are left untouched, so callers must test the result
    // before using them.
    if (!device || !renderer->state) return false;
    renderer->getTransform(simTransform_world, world);
    renderer->getTransform(simTransform_view, view);
    renderer->getTransform(simTransform_projection, projection);
    const gfxViewport& v = device->getViewport();
    viewport = simViewport{float(v.x), float(v.y), float(v.width), float(v.height), v.minZ, v.maxZ};
    return true;
}

void simGraphics::refreshDesktopMode() {
    if (renderer) renderer->refreshDesktopMode();
}

int simGraphics::getDesktopRefreshRate() const { return renderer ? renderer->getDesktopMode().refreshRate : 0; }

void simGraphics::present() {
    // The main loop presents once per frame, after its frame cap. Whichever graphics object is
    // installed, the frame is shown once: the engine's own redraw has presented it already, an
    // application's redraw that ends the scene without presenting leaves it to this call, and
    // one that leaves the scene open gets it closed here.
    if (!renderer) return;
    if (renderer->isSceneOpen())
        renderer->endScene(true, nullptr);
    else if (renderer->hasUnpresentedFrame())
        renderer->present(nullptr);
}

void simGraphics::updateCameras() {
    if (g_services.scene) g_services.scene->updateCameras();
}

void simGraphics::drawLoadingScreen(const std::vector<simGuiElement*>& elements) {
    if (!renderer || !renderer->state || !scene) return;
    simRendererState* s = renderer->state;
    // One pass for each back buffer and one more: with a single back buffer the same picture is
    // drawn and presented twice.
    for (int i = 0; i < renderer->getBackBufferCount() + 1; ++i) {
        renderer->beginScene(false, false, false);
        // Only the fog setting is saved and restored. Filtering, addressing and antialiasing are
        // set to fixed values after the elements, and the depth function, cull mode and blending
        // are not put back here.
        s->saveState(simRenderState_fogEnable);
        s->setState(simRenderState_fogEnable, 0);
        s->setState(simRenderState_depthFunction, 8);
        s->setState(simRenderState_backfaceCullMode, 0);
        s->setState(simRenderState_alphaBlend, 1);
        s->setState(simRenderState_multisampleAntialias, 0);
        s->setState(simRenderState_viewportCamera, static_cast<const simCameraBinding*>(nullptr));
        // Point sampling and clamping keep neighbouring texels and the opposite edge of a texture
        // from bleeding into the picture.
        s->setTextureFiltering(0, gfxTexF::point);
        s->setState(simRenderState_mipFilter, 0);
        s->setState(simRenderState_textureAddressU, unsigned(gfxTAddr::clamp));
        s->setState(simRenderState_textureAddressV, unsigned(gfxTAddr::clamp));
        if (g_services.gui)
            for (simGuiElement* e : elements) g_services.gui->drawElement(e);
        s->restoreState(simRenderState_fogEnable);
        s->setTextureFiltering(0, gfxTexF::linear);
        s->setState(simRenderState_textureAddressU, unsigned(gfxTAddr::wrap));
        s->setState(simRenderState_textureAddressV, unsigned(gfxTAddr::wrap));
        s->setState(simRenderState_multisampleAntialias, 1);
        renderer->endScene(true, nullptr);
    }
}

void simGraphics::createEngineFonts() {
    // simFont takes its device from g_graphics, so the renderer must exist by now. The sizes are
    // points: 10, 12 and 13 become 13, 16 and 17 pixels.
    simResourceParent* parent = g_application;
    new simFont(parent, "renderStatsFont", "Arial", 12, false, false);
    new simFont(parent, "consoleFont", "Arial", 10, false, false);
    new simFont(parent, "versionFont", "Arial", 12, false, false);
    new simFont(parent, "infoFont", "Arial", 13, true, false);
}

void simCreateDefaultGraphics() {
    // With the options loaded, the window and device start at the options' size, frame limiter
    // and antialiasing, so that applying the options afterwards needs no device reset (a reset
    // restores every resource of the device: a large part of the start-up time).
    if (g_options) {
        // The options replace only the window size, vsync and antialiasing; the display mode is
        // the same as in the fallback below. The pointer need not be kept, because the constructor
        // stores it in g_graphics.
        new simGraphics(0, 0, g_options->default_windowSize_x, g_options->default_windowSize_y, 800, 600, 60, false,
                        g_options->default_vsync, g_options->default_antialiasing, 1, 0, 1);
        return;
    }
    new simGraphics(0, 0, 800, 600, 800, 600, 60, false, false, false, 1, 0, 1);
}
