/*
 * Draws the scene mirrored in a plane into a texture as large as the window's render area. Turning
 * reflections on makes the texture and its surfaces; turning them off, a device reset or
 * destruction drops them, and a failed creation turns the flag off again. A render borrows the
 * device's target, sends the scene's node and sorted passes through the mirror matrix with a clip
 * plane on, then puts target and viewport back. The plane, its opposite and the mirror matrix are
 * set together and must stay in step for that render.
 */
#include "engine/scene/simSceneReflector.h"

#include "engine/core/simConsole.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/scene/simCamera.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneRenderTarget.h"
#include "engine/scene/simSceneRenderer.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxDevice.h"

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

// The opposite plane serves the clipping, because what stands above the plane lies below it once
// mirrored. With the default plane y = 0, a point at y = 3 is drawn at y = -3, where opposite
// yields 3 and keeps it; a point at y = -2 lands at 2, yields -2 and is cut.
void simSceneReflector::setPlane(const simVector3& point, const simVector3& normal) {
    plane = simPlaneFromPointNormal(point, normal);
    opposite = simPlaneFromPointNormal(point, -normal);
    reflection = simMatrixReflect(plane);
}

void simSceneReflector::_release() { simSceneRenderTarget::release(*this, reflectionMap, mapSurface, depthSurface); }

void simSceneReflector::onDeviceResetStart() { _release(); }

void simSceneReflector::onDeviceRestoreEnd() {
    bool was = enabled;
    // setEnabled returns at once when the flag already has the value asked for, so the flag is
    // cleared first to force a rebuild. Reflections that were off stay off.
    enabled = false;
    setEnabled(was);
}

void simSceneReflector::setEnabled(bool on) {
    if (on == enabled) return;
    enabled = on;
    _release();
    if (!on) return;
    simRenderer* r = simSceneRenderTarget::renderer();
    width = simSceneRenderTarget::renderWidth();
    height = simSceneRenderTarget::renderHeight();
    auto fail = [this](const char* message) {
        simLog(message);
        _release();
        // With the flag off again, a later setEnabled(true) gets past the early return and tries
        // anew.
        enabled = false;
    };
    using fault = simSceneRenderTarget::fault;
    switch (simSceneRenderTarget::create(*this, r ? r->getDevice() : nullptr, "simSceneReflector_reflectionMap", width,
                                         height, gfxFmt::a8r8g8b8, true, reflectionMap, mapSurface, gfxFmt::d24s8,
                                         &depthSurface)) {
    case fault::none: break;
    case fault::texture:
        simSceneRenderTarget::keepStartupStatus();
        return fail("ERROR (simSceneReflector): Reflection render texture not created. Reflections disabled.\n");
    case fault::depthSurface:
        return fail("ERROR (simSceneReflector): Reflection depth surface not attached. Reflections disabled.\n");
    case fault::renderSurface:
        return fail("ERROR (simSceneReflector): Reflection render surface not attached. Reflections disabled.\n");
    }
}

void simSceneReflector::renderReflectionMap() {
    if (!isActive() || !g_scene) return;
    simRenderer* r = simSceneRenderTarget::renderer();
    simCamera* camera = g_services.sceneRenderer ? g_services.sceneRenderer->getCurrentCamera() : nullptr;
    if (!r || !r->state || !r->getDevice() || !camera) return;
    gfxDevice* device = r->getDevice();
    simRendererState* st = r->state;
    auto previous = simSceneRenderTarget::bind(device, mapSurface, depthSurface);
    r->setViewportFromCamera(camera);
    // The stencil is cleared with the depth: each pass starts from a clean stencil, and a
    // depth-stencil surface cleared whole is filled word by word instead of masked per pixel.
    device->clear(gfxClear::target | gfxClear::zBuffer | gfxClear::stencil, 0, 1.0f, 0);
    st->setState(simRenderState_depthWrite, 1);
    st->setState(simRenderState_depthFunction, 4);
    st->setState(simRenderState_backfaceCullMode, 0);
    // Mirroring reverses the winding of triangles, so the leaves' own cull modes would drop the
    // wrong faces. The override has to cover both scene passes and is cleared after them, or it
    // would reach the main view too.
    g_scene->stateOverrides.assign(1, {simRenderState_backfaceCullMode, 0});
    simMatrix inverse;
    simMatrix viewProjection = camera->view * camera->projection;
    if (!simMatrixInverse(inverse, viewProjection)) inverse = simMatrix();
    // The clip plane is handed over in clip space, hence the view-projection. Planes transform by
    // the inverse transpose of the matrix that moves points; a matrix without an inverse falls
    // back to identity.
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
    simSceneRenderTarget::restore(device, previous);
    r->setViewportFromCamera(camera);
}
