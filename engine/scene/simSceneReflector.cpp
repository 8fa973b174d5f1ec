#include "engine/scene/simSceneReflector.h"

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simWindow.h"
#include "engine/scene/simCamera.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneRenderer.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxDevice.h"

namespace {
// The resource cache may have deleted a render target already (at shut-down it releases every
// resource); a deleted texture has left its parent's children.
bool isChildOf(const simResourceParent& parent, const simTexture* texture) {
    if (!texture) return false;
    for (const simResourceParent* child : parent.getChildren())
        if (child == texture) return true;
    return false;
}

simRenderer* theRenderer() { return g_graphics ? g_graphics->renderer : nullptr; }
}  // namespace

simSceneReflector::simSceneReflector() : simDeviceDependantObject(true) {
    simLog("Creating reflection handler...");
    setPlane(simVector3(0, 0, 0), simVector3(0, 1, 0));
    simLog("done\n");
}

simSceneReflector::~simSceneReflector() {
    simLog("Destroying reflection handler...");
    _release();
    simLog("done\n");
}

void simSceneReflector::setPlane(const simVector3& point, const simVector3& normal) {
    plane = simPlaneFromPointNormal(point, normal);
    opposite = simPlaneFromPointNormal(point, -normal);
    reflection = simMatrixReflect(plane);
}

void simSceneReflector::_release() {
    if (mapSurface) mapSurface->release();
    if (depthSurface) depthSurface->release();
    mapSurface = depthSurface = nullptr;
    if (isChildOf(*this, reflectionMap)) delete reflectionMap;
    reflectionMap = nullptr;
}

void simSceneReflector::onDeviceResetStart() { _release(); }

void simSceneReflector::onDeviceRestoreEnd() {
    bool was = enabled;
    enabled = false;
    setEnabled(was);
}

void simSceneReflector::setEnabled(bool on) {
    if (on == enabled) return;
    enabled = on;
    _release();
    if (!on) return;
    simRenderer* r = theRenderer();
    width = g_graphics && g_graphics->window ? static_cast<int>(g_graphics->window->renderWidth) : 0;
    height = g_graphics && g_graphics->window ? static_cast<int>(g_graphics->window->renderHeight) : 0;
    auto fail = [this](const char* message) {
        simLog(message);
        _release();
        enabled = false;
    };
    reflectionMap = r && r->getDevice()
                        ? new simTexture(this, "simSceneReflector_reflectionMap", width, height, gfxFmt::a8r8g8b8, true,
                                         true, false)
                        : nullptr;
    if (!reflectionMap || !reflectionMap->texture) {
        if (g_application && !g_application->getStatus()) g_application->setStatus(true, "success");
        return fail("ERROR (simSceneReflector): Reflection render texture not created. Reflections disabled.\n");
    }
    if (r->getDevice()->createDepthStencilSurface(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                                  gfxFmt::d24s8, 0, 0, true, &depthSurface) != gfxOk) {
        depthSurface = nullptr;
        return fail("ERROR (simSceneReflector): Reflection depth surface not attached. Reflections disabled.\n");
    }
    if (reflectionMap->texture->getSurfaceLevel(0, 0, &mapSurface) != gfxOk) {
        mapSurface = nullptr;
        return fail("ERROR (simSceneReflector): Reflection render surface not attached. Reflections disabled.\n");
    }
}

void simSceneReflector::renderReflectionMap() {
    if (!isActive() || !g_scene) return;
    simRenderer* r = theRenderer();
    simCamera* camera = g_services.sceneRenderer ? g_services.sceneRenderer->getCurrentCamera() : nullptr;
    if (!r || !r->state || !r->getDevice() || !camera) return;
    gfxDevice* device = r->getDevice();
    simRendererState* st = r->state;
    gfxSurface* savedTarget = nullptr;
    gfxSurface* savedDepth = nullptr;
    device->getRenderTarget(0, &savedTarget);
    device->getDepthStencilSurface(&savedDepth);
    device->setRenderTarget(0, mapSurface);
    device->setDepthStencilSurface(depthSurface);
    r->setViewportFromCamera(camera);
    device->clear(gfxClear::target | gfxClear::zBuffer, 0, 1.0f, 0);
    st->setState(simRenderState_depthWrite, 1);
    st->setState(simRenderState_depthFunction, 4);
    st->setState(simRenderState_backfaceCullMode, 0);
    g_scene->stateOverrides.assign(1, {simRenderState_backfaceCullMode, 0});
    simMatrix inverse;
    simMatrix viewProjection = camera->view * camera->projection;
    if (!simMatrixInverse(inverse, viewProjection)) inverse = simMatrix();
    simPlane clip = simPlaneTransform(opposite, simMatrixTranspose(inverse));
    float clipPlane[4] = {clip.a, clip.b, clip.c, clip.d};
    device->setClipPlane(0, clipPlane);
    device->setRenderState(gfxRS::clipPlaneEnable, 1);
    g_scene->renderNodes(&reflection);
    g_scene->renderSorted(&reflection);
    device->setRenderState(gfxRS::clipPlaneEnable, 0);
    g_scene->stateOverrides.clear();
    simMatrix identity;
    r->setTransform(simTransform_world, &identity);
    st->setState(simRenderState_alphaBlend, 1);
    st->setState(simRenderState_depthFunction, 4);
    st->setState(simRenderState_depthWrite, 0);
    st->setState(simRenderState_backfaceCullMode, 0);
    st->setState(simRenderState_lighting, 0);
    st->setState(simRenderState_textureFactorMode, 0);
    device->setRenderTarget(0, savedTarget);
    device->setDepthStencilSurface(savedDepth);
    if (savedTarget) savedTarget->release();
    if (savedDepth) savedDepth->release();
    r->setViewportFromCamera(camera);
}
