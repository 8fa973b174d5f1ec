/*
 * Draws the glowing leaves into an offscreen map, shrinks and blurs it, and lays the result over
 * the scene. setEnabled creates the full-size map with its depth surface and two quarter-size
 * maps. renderGlowSources fills the first one for all cameras and composite blurs it through the
 * small pair, so they must run in that order. A target that cannot be created switches the handler
 * off. The effects are looked up by name at each use, so one that is gone skips its step instead
 * of leaving a stale pointer.
 */
#include "engine/scene/simSceneGlowHandler.h"

#include "engine/core/simConsole.h"
#include "engine/core/simOptions.h"
#include "engine/core/simResources.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simRendererStateBlock.h"
#include "engine/scene/simCamera.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simSceneLeafRenderable.h"
#include "engine/scene/simSceneRenderTarget.h"
#include "engine/scene/simShaderEffect.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxDevice.h"

namespace {

simShaderEffect* effectResource(const char* file, const char* technique) {
    return simSceneRenderTarget::effect(file, technique);
}

// An effect resource can exist without a compiled effect, and such a one counts as absent.
bool usable(simShaderEffect* e) { return e && e->hasCompiledEffect(); }

// Looked up when used, so an effect the program has unloaded is never touched.
simShaderEffect* cached(const std::string& file) {
    // The result is null without a resource store, and also when the name belongs to a resource of
    // another type.
    auto* e = g_resources ? dynamic_cast<simShaderEffect*>(g_resources->getResource(file, false)) : nullptr;
    return usable(e) ? e : nullptr;
}

// The effects' names, made once: names this long would be built anew on every frame.
const std::string glowName = "glow.fx", highlighterName = "glowhighlighter.fx";
const std::string blurXName = "glowblur_x.fx", blurYName = "glowblur_y.fx";

// The inner cast comes first so that the number holds the address of the simTextureBinding part,
// which can differ from that of the whole simTexture.
uintptr_t textureState(simTexture* t) { return reinterpret_cast<uintptr_t>(static_cast<simTextureBinding*>(t)); }
}  // namespace

simSceneGlowHandler::simSceneGlowHandler() : simDeviceDependantObject(true) {
    simLog("Creating glow handler...");
    // The returned pointers are not kept; cached finds the effects again by the same file names.
    effectResource("glow.fx", "tech_glow");
    effectResource("glowblur_x.fx", "tech_glowBlur_x");
    effectResource("glowblur_y.fx", "tech_glowBlur_y");
    effectResource("glowhighlighter.fx", "tech_glowhighlighter");
    simLog("done\n");
}

simSceneGlowHandler::~simSceneGlowHandler() {
    simLog("Destroying glow handler...");
    _release();
    simLog("done\n");
}

// Runs on empty and half-built sets too: setEnabled calls it before the first creation, and again
// when a later target fails. Each step must therefore accept a target that was never made.
void simSceneGlowHandler::_release() {
    simSceneRenderTarget::release(*this, glowMap, glowSurface, glowDepthSurface);
    for (int i = 0; i < 2; ++i) {
        simSceneRenderTarget::releaseSurface(downSampleSurface[i]);
        simSceneRenderTarget::releaseTexture(*this, downSample[i]);
    }
}

// enabled keeps its value here, because onDeviceRestoreEnd reads it to know whether the targets
// have to be made again.
void simSceneGlowHandler::onDeviceResetStart() { _release(); }

void simSceneGlowHandler::onDeviceRestoreEnd() {
    bool was = enabled;
    // setEnabled returns at once when the value does not change, so the flag is forced off first
    // to make it rebuild. A handler that was off stays off.
    enabled = false;
    setEnabled(was);
}

void simSceneGlowHandler::setEnabled(bool on) {
    if (on == enabled) return;
    enabled = on;
    _release();
    if (!on) return;
    simRenderer* r = simSceneRenderTarget::renderer();
    gfxDevice* device = r ? r->getDevice() : nullptr;
    width = simSceneRenderTarget::renderWidth();
    height = simSceneRenderTarget::renderHeight();
    // Each failure ends with the targets released and enabled false, so a later setEnabled(true)
    // tries again from the start.
    auto fail = [this](const char* message) {
        simLog(message);
        simSceneRenderTarget::keepStartupStatus();
        _release();
        enabled = false;
    };
    using fault = simSceneRenderTarget::fault;
    switch (simSceneRenderTarget::create(*this, device, "simSceneGlowHandler_glowMap", width, height,
                                         gfxFmt::x8r8g8b8, false, glowMap, glowSurface, gfxFmt::d24s8,
                                         &glowDepthSurface)) {
    case fault::none: break;
    case fault::texture: return fail("ERROR (simSceneGlowHandler): Glow render texture not created. Glows disabled.\n");
    case fault::depthSurface:
        return fail("ERROR (simSceneGlowHandler): Glow depth surface not attached. Glows disabled.\n");
    case fault::renderSurface:
        return fail("ERROR (simSceneGlowHandler): Glow render surface not attached. Glows disabled.\n");
    }
    // A quarter of each side, cut to a whole number: 1366 by 768 gives 341 by 192.
    int qw = static_cast<int>(width * 0.25f), qh = static_cast<int>(height * 0.25f);
    for (int i = 0; i < 2; ++i) {
        switch (simSceneRenderTarget::create(*this, device, "simSceneGlowHandler_glowMap_downSample", qw, qh,
                                             gfxFmt::x8r8g8b8, false, downSample[i], downSampleSurface[i])) {
        case fault::none: break;
        case fault::renderSurface:
            return fail("ERROR (simSceneGlowHandler): Glow downsample render surface not attached. Glows disabled.\n");
        // No depth surface is requested for these maps, so what remains here is the texture fault.
        default:
            return fail("ERROR (simSceneGlowHandler): Glow downsample render texture not created. Glows disabled.\n");
        }
    }
}

void simSceneGlowHandler::renderGlowSources() {
    if (!isActive() || !g_scene) return;
    simRenderer* r = simSceneRenderTarget::renderer();
    if (!r || !r->getDevice() || !g_services.sceneRenderer) return;
    gfxDevice* device = r->getDevice();
    // The glow passes' states and transforms stay with them.
    simRendererStateBlock glowing(r->state);
    // The map is bound with its own depth surface, so the hiding of glows is worked out afresh in
    // _glowPass, apart from the scene's depth.
    auto previous = simSceneRenderTarget::bind(device, glowSurface, glowDepthSurface);
    r->setViewportFromCamera(nullptr);
    // The stencil is cleared with the depth, as the reflection pass does.
    device->clear(gfxClear::target | gfxClear::zBuffer | gfxClear::stencil, 0xFF000000u, 1.0f, 0);
    // The map has been cleared once for all cameras; clearing inside the loop could wipe what an
    // earlier camera drew. The loop runs over a copy, so a change to the scene's camera list
    // during the pass cannot upset it.
    passCameras.assign(g_scene->cameras.cameras.begin(), g_scene->cameras.cameras.end());
    for (size_t i = 0; i < passCameras.size(); ++i) {
        g_services.sceneRenderer->setCurrentCamera(passCameras[i], static_cast<int>(i));
        passCameras[i]->applyToRenderer();
        _glowPass();
    }
    simSceneRenderTarget::restore(device, previous);
    // The scene's drawing ends here when the composite cannot run: leave the whole render area
    // as the viewport, as the camera passes did.
    r->setViewportFromCamera(nullptr);
}

void simSceneGlowHandler::_glowPass() {
    simShaderEffect* glowEffect = cached(glowName);
    // Without the glow effect the other leaves are not drawn either, and the map keeps its cleared
    // colour for this camera.
    if (!glowEffect) return;
    simRenderer* r = simSceneRenderTarget::renderer();
    simRendererState* st = r->state;
    // Depth writing has to be on for the first loop: the depth it leaves behind is what covers the
    // glows drawn later.
    st->setState(simRenderState_depthWrite, 1);
    st->setState(simRenderState_depthFunction, 4);
    st->setState(simRenderState_alphaBlend, 0);
    st->setState(simRenderState_fogEnable, 0);
    st->setState(simRenderState_textureFactorMode, 0);
    r->getDevice()->setRenderState(gfxRS::lighting, 0);
    simMatrix identity;
    r->setTransform(simTransform_world, &identity);
    st->setState(simRenderState_texture0, 0);
    st->setState(simRenderState_alphaBlend, 1);
    simShaderEffect* highlighter = cached(highlighterName);
    // The other leaves hide the glows behind them (the highlighter draws them dark, or lit when
    // their colour asks for it).
    if (highlighter) {
        for (simSceneLeaf* leaf : g_scene->glowOthers) {
            // Only leaves with full alpha take part; one at 254 is already skipped and hides
            // nothing here.
            if (leaf->colour.alpha != 255 || !leaf->renderable) continue;
            r->setTransform(simTransform_world, &leaf->finalMatrix);
            st->setState(simRenderState_material, leaf->material);
            // The colour differs from leaf to leaf, so each leaf gets a pass of its own, with the
            // value set before the pass begins.
            highlighter->setVector("gColourMultiplier", simVector4(leaf->colourFloats[0], leaf->colourFloats[1],
                                                                   leaf->colourFloats[2], leaf->colourFloats[3]));
            highlighter->applyRendererState();
            highlighter->beginPass(0);
            leaf->renderable->renderRange();
            highlighter->endPass();
            highlighter->end();
        }
    }
    // Set once more, since the highlighter's own states may have replaced those chosen at the top.
    st->setState(simRenderState_blendMode, 0);
    st->setState(simRenderState_alphaBlend, 1);
    r->setTransform(simTransform_world, &identity);
    st->setState(simRenderState_depthWrite, 1);
    st->setState(simRenderState_depthFunction, 4);
    // This call and its counterpart at the end run whether or not default_glows is on. The option
    // holds back only the glowing leaves, so with it off the map contains just the leaves drawn
    // above.
    if (g_graphics) g_graphics->onGlowSourcesStart();
    if (g_options && g_options->default_glows) {
        glowEffect->applyRendererState();
        for (simSceneLeaf* leaf : g_scene->glowSources) {
            if (leaf->colour.alpha != 255 || !leaf->renderable) continue;
            r->setTransform(simTransform_world, &leaf->finalMatrix);
            st->setState(simRenderState_texture0, leaf->states[simRenderState_texture0]);
            // The effect reads the texture when the pass begins.
            glowEffect->applyRendererState();
            glowEffect->beginPass(0);
            leaf->renderable->renderRange();
            glowEffect->endPass();
        }
        glowEffect->end();
    }
    if (g_graphics) g_graphics->onGlowSourcesEnd();
}

void simSceneGlowHandler::composite() {
    simShaderEffect* blurX = cached(blurXName);
    simShaderEffect* blurY = cached(blurYName);
    // Everything is checked before the device is touched, so an absent effect or target leaves the
    // picture as it was, without glows.
    if (!glowMap || !glowSurface || !glowDepthSurface || !blurX || !blurY) return;
    if (!downSample[0] || !downSample[1] || !downSampleSurface[0] || !downSampleSurface[1]) return;
    simRenderer* r = simSceneRenderTarget::renderer();
    if (!r || !r->state || !r->getDevice()) return;
    gfxDevice* device = r->getDevice();
    simRendererState* st = r->state;
    simRendererStateBlock compositing(st);
    r->setViewportFromCamera(nullptr);
    st->setState(simRenderState_depthWrite, 0);
    st->setState(simRenderState_depthFunction, 8);
    st->setState(simRenderState_alphaBlend, 1);
    st->setState(simRenderState_blendMode, 0);
    // The shrunk picture goes into small map 1. The first blur then reads 1 and writes 0, the
    // second reads 0 and writes 1, so the finished glow is in map 1. Two maps are needed because a
    // pass cannot read the map it is drawing into.
    device->stretchRect(glowSurface, nullptr, downSampleSurface[1], nullptr, gfxTexF::linear);
    gfxSurface* savedTarget = nullptr;
    // getRenderTarget hands over a reference, which is released below once the target has been set
    // back.
    device->getRenderTarget(0, &savedTarget);
    // Both small maps were created with the same size, so the first one's size serves for either
    // target.
    float qw = static_cast<float>(downSample[0]->width), qh = static_cast<float>(downSample[0]->height);
    auto blur = [&](simShaderEffect* effect, int target, int source) {
        device->setRenderTarget(0, downSampleSurface[target]);
        gfxViewport v;
        v.width = static_cast<uint32_t>(qw), v.height = static_cast<uint32_t>(qh);
        device->setViewport(v);
        // The effect receives the size of one source pixel as a share of the map: a width of 320
        // gives 1 / 320 = 0.003125.
        effect->setFloat("g_pixelRatio_x", 1.0f / static_cast<float>(downSample[source]->width));
        effect->setFloat("g_pixelRatio_y", 1.0f / static_cast<float>(downSample[source]->height));
        st->setState(simRenderState_texture0, textureState(downSample[source]));
        // Blending is off because a blur has to replace its target. Map 1 still holds the
        // unblurred picture when the second blur writes to it, and that would otherwise mix in.
        st->setState(simRenderState_alphaBlend, 0);
        effect->applyRendererState();
        effect->beginPass(0);
        r->drawRectangle({0, 0}, {qw, qh}, 0xFFFFFFFFu, downSample[source]);
        effect->endPass();
        effect->end();
    };
    blur(blurX, 0, 1);
    blur(blurY, 1, 0);
    device->setRenderTarget(0, savedTarget);
    if (savedTarget) savedTarget->release();
    // The blurs left the viewport at quarter size, and the last rectangle has to cover the whole
    // render area.
    r->setViewportFromCamera(nullptr);
    // Blending is switched on again so that the glow is added to the scene instead of covering it.
    st->setState(simRenderState_alphaBlend, 1);
    st->setState(simRenderState_blendMode, 1);
    // Stretches the quarter-size map back to full size, which softens the glow further.
    r->drawRectangle({0, 0}, {static_cast<float>(width), static_cast<float>(height)}, 0xFFFFFFFFu, downSample[1]);
    st->setState(simRenderState_depthWrite, 1);
    st->setState(simRenderState_depthFunction, 4);
    st->setState(simRenderState_blendMode, 0);
}
