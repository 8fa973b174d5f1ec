/*
 * Darkens the scene where casters block the first light, in one of two ways chosen by the map
 * size. With a size set, casters are drawn from the light into a depth texture that the lighting
 * effects look up; with a zero size, flattened casters mark the stencil and one rectangle darkens
 * the marked pixels. For the map, collectCasters must have filled the caster volumes before
 * renderShadowMap, which narrows them to the visible ones, fits the light's matrices to them and
 * to the camera's view, draws the map and binds it. Changed settings rebuild the map and switch
 * the scene's nodes to matching effects.
 */
#include "engine/scene/simSceneShadower.h"

#include <algorithm>
#include <cmath>

#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererCaps.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simRendererStateBlock.h"
#include "engine/render/simWindow.h"
#include "engine/scene/simCamera.h"
#include "engine/scene/simLight.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simSceneLeafRenderable.h"
#include "engine/scene/simSceneObject.h"
#include "engine/scene/simSceneRenderTarget.h"
#include "engine/scene/simShaderEffect.h"
#include "platform/gfx/gfxDevice.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxDevice.h"

namespace {

simShaderEffect* shadowEffectResource(const char* file, const char* technique) {
    return simSceneRenderTarget::effect(file, technique);
}

// Unlike shadowEffectResource this never loads anything, so it can be called on every frame. Null
// comes back for an empty name, which is how applySettings marks an effect as not in use, and for
// an effect that has not compiled.
simShaderEffect* cached(const std::string& file) {
    if (file.empty() || !g_resources) return nullptr;
    auto* e = dynamic_cast<simShaderEffect*>(g_resources->getResource(file, false));
    return e && e->hasCompiledEffect() ? e : nullptr;
}

// The cast to the binding base comes first because a base's address may differ from the object's.
// replaceNodeStateValue is given these values as plain numbers, so they must be formed the same
// way as the ones the nodes hold.
uintptr_t asState(simShaderEffect* e) {
    return reinterpret_cast<uintptr_t>(static_cast<simShaderEffectBinding*>(e));
}

// Right-handed orthographic projection mapping the depth range near..far to 0..1 for points in
// front of a left-handed view (positive z), so that casters lie inside the depth range.
simMatrix orthographic(float w, float h, float zn, float zf) { return simMatrixOrthoLH(w, h, zn, zf); }
}  // namespace

simSceneShadower::simSceneShadower() : simDeviceDependantObject(true) {
    simLog("Creating shadow handler...");
    // Loading may achieve nothing here when there is no device yet; applySettings asks for the
    // effects again by the same names.
    shadowEffectResource("lighting_high.fx", "tech_lighting_high");
    shadowEffectResource("lighting_low.fx", "tech_lighting_low");
    shadowEffectResource("lighting_env_high.fx", "tech_lighting_env_high");
    shadowEffectResource("lighting_env_low.fx", "tech_lighting_env_low");
    shadowEffectResource("shadow.fx", "tech_shadow");
    simLog("done\n");
}

simSceneShadower::~simSceneShadower() {
    simLog("Destroying shadow handler...");
    _release();
    simLog("done\n");
}

// An unknown name gets the last case, a 512 map with the low lighting effect. "Low" still has a
// size although it is off, so it gets a 256 map and not the planar shadows.
void simSceneShadower::settingsForQuality(const std::string& quality, float& size, bool& on, bool& high) {
    if (quality == "Lowest") {
        size = 0, on = false, high = false;
    } else if (quality == "Low") {
        size = 256, on = false, high = false;
    } else if (quality == "High") {
        size = 512, on = true, high = true;
    } else {
        size = 512, on = true, high = false;
    }
}

void simSceneShadower::setShadowSettings(float w, float h, bool on, bool high) {
    simRenderer* r = simSceneRenderTarget::renderer();
    // Without pixel shaders of version 2 or higher the size is forced to zero, which leaves the
    // shadows to renderPlanarShadows. This happens before the comparison below, so asking again
    // for a quality the hardware cannot give compares zeros with zeros and rebuilds nothing.
    if (!r || !r->caps || r->caps->pixelShaderMajor <= 1) {
        w = h = 0;
        on = high = false;
    }
    // The first settings are always applied: the lowest ones equal the start values and would
    // otherwise leave the scene without its lighting effect.
    if (settingsApplied && w == width && h == height && on == enabled && high == highQuality) return;
    settingsApplied = true;
    width = w, height = h, enabled = on, highQuality = high;
    applySettings();
}

void simSceneShadower::_release() { simSceneRenderTarget::release(*this, shadowMap, mapSurface, depthSurface); }

void simSceneShadower::onDeviceResetStart() { _release(); }

void simSceneShadower::applySettings() {
    _release();
    lightingEffect.clear(), environmentEffect.clear(), lowLightingEffect.clear(), shadowEffect.clear();
    simRenderer* r = simSceneRenderTarget::renderer();
    // The state cache may still hold the address of the map just released, so it is emptied before
    // anything can draw with it.
    if (r && r->state) r->state->setState(simRenderState_shadowMap, 0);
    shadowEffectResource("lighting_low.fx", "tech_lighting_low");
    lightingEffect = lowLightingEffect = "lighting_low.fx";
    // At zero size the shadow and environment names stay empty, so cached gives null for them, and
    // no map is made.
    if (width == 0 && height == 0) return;
    shadowEffectResource("shadow.fx", "tech_shadow");
    shadowEffect = "shadow.fx";

    simShaderEffect* high = shadowEffectResource("lighting_high.fx", "tech_lighting_high");
    simShaderEffect* low = shadowEffectResource("lighting_low.fx", "tech_lighting_low");
    simShaderEffect* envHigh = shadowEffectResource("lighting_env_high.fx", "tech_lighting_env_high");
    simShaderEffect* envLow = shadowEffectResource("lighting_env_low.fx", "tech_lighting_env_low");
    // Nodes already in the scene carry the address of the effect they were built with, so changing
    // the names alone would not reach them. A missing effect, or the same one on both sides,
    // leaves the nodes as they are.
    auto swap = [](simShaderEffect* from, simShaderEffect* to) {
        if (g_scene && from && to && from != to)
            g_scene->replaceNodeStateValue(simRenderState_shaderEffect, asState(from), asState(to));
    };
    // The flags choose effects only; whether a map is made depends on the size below. The three
    // cases pair lighting with environment as low and low, high and high, and low and high, and
    // each swaps away from the effect it does not use.
    if (!enabled) {
        lightingEffect = "lighting_low.fx", environmentEffect = "lighting_env_low.fx";
        swap(high, low), swap(envHigh, envLow);
    } else if (highQuality) {
        lightingEffect = "lighting_high.fx", environmentEffect = "lighting_env_high.fx";
        swap(low, high), swap(envLow, envHigh);
    } else {
        lightingEffect = "lighting_low.fx", environmentEffect = "lighting_env_high.fx";
        swap(high, low), swap(envLow, envHigh);
    }
    // Written as a negated comparison, the test also turns away negative sizes and NaN.
    if (!(width > 0) || !(height > 0) || !r || !r->getDevice()) {
        if (r && r->state) r->state->setState(simRenderState_shadowMap, 0);
        return;
    }
    using fault = simSceneRenderTarget::fault;
    switch (simSceneRenderTarget::create(*this, r->getDevice(), "simSceneShadower_shadowMap", static_cast<int>(width),
                                         static_cast<int>(height), gfxFmt::r32f, false, shadowMap, mapSurface,
                                         gfxFmt::d16, &depthSurface)) {
    case fault::none: break;
    // Each failure releases whatever was made before it, so no half-built target remains. The
    // effect names and the swapped nodes keep the new settings; only the map is absent.
    case fault::texture:
        simLog("ERROR (simSceneShadower): Shadow render texture not created. Shadowing disabled.\n");
        simSceneRenderTarget::keepStartupStatus();
        _release();
        return;
    case fault::depthSurface:
        simLog("ERROR (simSceneShadower): Shadow depth surface not attached. Shadowing disabled.\n");
        _release();
        return;
    case fault::renderSurface:
        simLog("ERROR (simSceneShadower): Shadow render surface not attached. Shadowing disabled.\n");
        _release();
        return;
    }
    r->state->setState(simRenderState_shadowMap, reinterpret_cast<uintptr_t>(static_cast<simTextureBinding*>(shadowMap)));
}

void simSceneShadower::collectCasters() {
    casterVolumes.clear();
    if (!g_scene) return;
    casterBoxes.clear();
    for (simSceneLeaf* leaf : g_scene->shadowCasters)
        if (leaf->castsShadow) casterVolumes.push_back(leaf->worldVolume);
    // The addresses are taken in a second loop because adding to casterVolumes can move its
    // elements. For the same reason they hold only until the insert at the end of this method, and
    // the hook must not keep them.
    for (const simBoundingBox& b : casterVolumes) casterBoxes.push_back(&b);
    const size_t own = casterBoxes.size();
    if (g_graphics) g_graphics->onShadowCastersCollected(casterBoxes);
    // The casters the application draws itself (after the scene's own in the list) count for
    // the map's extent as the scene's do: copied first, since adding to the volumes moves them.
    addedCasterVolumes.clear();
    // Entries from index own onwards came from the hook. With 5 scene casters and 2 added ones,
    // indices 5 and 6 are copied; null entries are passed over.
    for (size_t i = own; i < casterBoxes.size(); ++i)
        if (casterBoxes[i]) addedCasterVolumes.push_back(*casterBoxes[i]);
    casterVolumes.insert(casterVolumes.end(), addedCasterVolumes.begin(), addedCasterVolumes.end());
}

void simSceneShadower::computeVolumes() {
    simCamera* camera = g_services.sceneRenderer ? g_services.sceneRenderer->getCurrentCamera() : nullptr;
    if (!camera) return;
    visibleCasters.clear();
    const float limit = 10000.0f;
    float nearSq = limit * limit, farSq = 0;
    bool any = false;
    for (const simBoundingBox& v : casterVolumes) {
        // Distances stay squared through the loop and are compared with the squared limit, so the
        // root is taken only once for each end.
        float d2 = simVec3LengthSq(v.centre - camera->position);
        if (d2 < limit * limit && camera->isSphereInFrustum(v.centre, v.radius)) {
            // The first accepted volume is copied, not added, so the union does not depend on what
            // a cleared box contains.
            if (any) visibleCasters.addBox(v);
            else visibleCasters = v;
            any = true;
            farSq = std::max(farSq, d2 + v.radius * v.radius);
            nearSq = std::min(nearSq, d2 - v.radius * v.radius);
        }
    }
    // For a sphere of radius 6 whose centre is 10 away, the near value is the root of 100 - 36,
    // which is 8, and the far value the root of 100 + 36, about 11.7. A camera inside a caster's
    // sphere makes the near square negative; it is raised to 0 and the distance then to 1.
    nearDistance = std::max(1.0f, std::sqrt(std::max(0.0f, nearSq)));
    farDistance = std::min(limit, std::sqrt(farSq));
    receivers.clear();
    simVector3 f = simVec3Normalize(-camera->lookVector);
    simVector3 up = simVec3Normalize(camera->upVector);
    simVector3 right = simVec3Normalize(simVec3Cross(up, f));
    // Up is derived again from the other two axes, so the three are perpendicular even when the
    // camera's up vector leans towards its view.
    up = simVec3Cross(f, right);
    // The tangent gives half the view's height at distance 1, so the field of view is vertical and
    // in radians. With t = 1, an aspect of 2 and d = 10, the corners lie 10 above and below the
    // centre and 20 to each side.
    float t = std::tan(static_cast<float>(camera->fieldOfView) / 2);
    float a = static_cast<float>(camera->aspect);
    bool first = true;
    for (float d : {nearDistance, farDistance}) {
        simVector3 centre = camera->position + f * d;
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                simVector3 p = centre + right * (sx * t * d * a) + up * (sy * t * d);
                // The first corner sets the box to a single point, so the box encloses just the
                // eight corners of the view slice and not the origin as well.
                if (first) receivers.set(p.x, p.y, p.z, p.x, p.y, p.z);
                else receivers.addPoint(p);
                first = false;
            }
    }
}

void simSceneShadower::_computeLightMatrices() {
    simLight* light = g_scene ? g_scene->lights.getFirstLight() : nullptr;
    if (!light) return;
    simVector3 c = visibleCasters.centre;
    // The floor of 1 keeps the projection usable when the casters are tiny or absent: its far
    // plane is 2.5 radii away and has to lie beyond the near plane at 1.
    float radius = std::max(visibleCasters.radius, 1.0f);
    simVector3 d, eye;
    if (light->type == simLight::directionalLight) {
        d = simVec3Normalize(light->direction);
        eye = c - d * (2 * radius);
    } else {
        eye = c - simVec3Normalize(light->direction) * (1.5f * radius);
        d = simVec3Normalize(c - light->position);
    }
    simVector3 up(0, 1, 0);
    // A light shining almost straight up or down is parallel to the usual up vector, and the
    // look-at matrix could not build a side axis from the two.
    if (std::fabs(simVec3Dot(d, up)) > 0.999f) up = simVector3(0, 0, 1);
    simMatrix view = simMatrixTranslation(-eye.x, -eye.y, -eye.z) * simMatrixLookAtLH(simVector3(0, 0, 0), d, up);
    float s = 2.5f * radius;
    simMatrix p0 = orthographic(s, s, 1, s);
    simMatrix vp = view * p0;
    float maxX = -1e30f, maxY = -1e30f, minX = 1e30f, minY = 1e30f, maxZ = 0;
    for (const simVector3& corner : receivers.corners) {
        simVector4 q = simVec3Transform(corner, vp);
        float w = q.w != 0 ? q.w : 1;
        maxX = std::max(maxX, q.x / w), maxY = std::max(maxY, q.y / w);
        minX = std::min(minX, q.x / w), minY = std::min(minY, q.y / w);
        maxZ = std::max(maxZ, q.z);
    }
    // Clamping to -1..1 keeps the crop within the area fitted to the casters. The crop can
    // therefore only magnify: a view slice larger than that area leaves the scale at 1, a smaller
    // one gets more texels.
    auto limit = [](float v) { return std::min(1.0f, std::max(-1.0f, v)); };
    maxX = limit(maxX), maxY = limit(maxY), minX = limit(minX), minY = limit(minY);
    float farPlane = maxZ + 1.5f;
    // The cropped range is stretched over the whole map. With minX = -0.5 and maxX = 1, sx is 2 /
    // 1.5 = 1.33 and the offset below is -0.25 * 1.33 = -0.33, so -0.5 goes to -1 and 1 stays at
    // 1. The fallback of 1 avoids a division by zero when the box lies wholly to one side and both
    // limits clamp to the same value.
    float sx = maxX > minX ? 2 / (maxX - minX) : 1, sy = maxY > minY ? 2 / (maxY - minY) : 1;
    simMatrix crop = simMatrixScaling(sx, sy, 1);
    crop(3, 0) = -0.5f * (maxX + minX) * sx;
    crop(3, 1) = -0.5f * (maxY + minY) * sy;
    shadowerTransform = view * (p0 * crop);
    for (const std::string* name : {&shadowEffect, &environmentEffect, &lightingEffect, &lowLightingEffect})
        if (simShaderEffect* e = cached(*name)) e->setMatrix("g_shadowerTransform", shadowerTransform);
    for (const std::string* name : {&shadowEffect, &lightingEffect})
        if (simShaderEffect* e = cached(*name)) e->setFloat("g_light_farPlane", farPlane);
    // Turns clip positions of -1..1 into texture coordinates of 0..1, with y flipped because
    // texture rows run downwards. The half texel aims at texel centres: at width 512, x = -1 gives
    // 0.5 / 512, the middle of the first texel. Both offsets use the width, so the map has to be
    // square, as the sizes from settingsForQuality are.
    simMatrix texture = simMatrixScaling(0.5f, -0.5f, 1);
    texture(3, 0) = texture(3, 1) = 0.5f + 0.5f / width;
    simMatrix lookup = shadowerTransform * texture;
    // Both lighting effects look the map up, whichever the nodes were switched to: leaves drawn
    // outside the node tree (the site's ground) may still hold the other one. The names are
    // made once: a name this long would be built anew on every frame.
    static const std::string lightingEffects[2] = {"lighting_high.fx", "lighting_low.fx"};
    for (const std::string& name : lightingEffects)
        if (simShaderEffect* e = cached(name)) {
            e->setMatrix("g_mShadowMap", lookup);
            e->setMatrix("g_shadowerTransform", shadowerTransform);
        }
}

void simSceneShadower::renderShadowMap() {
    if (!isActive()) return;
    simRenderer* r = simSceneRenderTarget::renderer();
    if (!r || !r->state || !r->getDevice()) return;
    simRendererState* st = r->state;
    gfxDevice* device = r->getDevice();
    computeVolumes();
    _computeLightMatrices();
    // The map must not be bound for reading while it is the render target, so it is taken out of
    // the state cache before the bind.
    st->setState(simRenderState_shadowMap, 0);
    {
        // The casters' states stay with the map; the scene gets the map bound and its camera back.
        simRendererStateBlock casting(st);
        auto previous = simSceneRenderTarget::bind(device, mapSurface, depthSurface);
        gfxViewport whole;
        whole.x = whole.y = 0;
        whole.width = static_cast<uint32_t>(width);
        whole.height = static_cast<uint32_t>(height);
        whole.minZ = 0, whole.maxZ = 1;
        device->setViewport(whole);
        // White stores 1 in the map, the farthest depth, so texels that no caster covers shadow
        // nothing.
        device->clear(gfxClear::target | gfxClear::zBuffer, 0xFFFFFFFFu, 1.0f, 0);
        simShaderEffect* shadow = cached(shadowEffect);
        if (shadow && g_scene) {
            st->setState(simRenderState_depthWrite, 1);
            st->setState(simRenderState_depthFunction, 4);
            st->setState(simRenderState_texture0, 0);
            st->setState(simRenderState_alphaBlend, 0);
            st->setState(simRenderState_fogEnable, 0);
            st->setState(simRenderState_backfaceCullMode, 0);
            st->setState(simRenderState_shadeMode, 0);
            simMatrix identity;
            r->setTransform(simTransform_world, &identity);
            if (g_graphics) g_graphics->onShadowCastersStart();
            shadow->applyRendererState();
            for (simSceneLeaf* leaf : g_scene->shadowCasters) {
                // Leaves fading out stop casting below an alpha of 200; the planar shadows are
                // stricter and take only 255.
                if (leaf->colour.alpha <= 199 || !leaf->castsShadow || !leaf->renderable) continue;
                // The leaf's matrix is set before its pass begins, while one applyRendererState
                // and one end enclose the whole loop.
                r->setTransform(simTransform_world, &leaf->finalMatrix);
                shadow->beginPass(0);
                leaf->renderable->renderRange();
                shadow->endPass();
            }
            shadow->end();
            if (g_graphics) g_graphics->onShadowCastersEnd();
            st->setState(simRenderState_shadeMode, 1);
        }
        // The outermost texels hold the far value, so lookups clamped to the border find no caster.
        st->setState(simRenderState_depthFunction, 8);
        float w = width, h = height;
        simVector2 uv;
        r->drawLine({0, 0}, {w, 0}, 0xFFFFFFFFu, nullptr, uv, uv);
        r->drawLine({0, 0}, {0, h}, 0xFFFFFFFFu, nullptr, uv, uv);
        // The last column and row lie one texel inside the size: at 512 the lines run along x =
        // 511 and y = 511.
        r->drawLine({w - 1, 0}, {w - 1, h}, 0xFFFFFFFFu, nullptr, uv, uv);
        r->drawLine({0, h - 1}, {w, h - 1}, 0xFFFFFFFFu, nullptr, uv, uv);
        simSceneRenderTarget::restore(device, previous);
    }
    // Bound only after the state block has closed and the old target is back, so the map is no
    // longer being drawn into and the block's restoring cannot undo the binding.
    st->setState(simRenderState_shadowMap, reinterpret_cast<uintptr_t>(static_cast<simTextureBinding*>(shadowMap)));
    if (simCamera* camera = g_services.sceneRenderer ? g_services.sceneRenderer->getCurrentCamera() : nullptr) {
        r->setTransform(simTransform_view, &camera->view);
        r->setTransform(simTransform_projection, &camera->projection);
        // The viewport was set to the map's size above, so the camera's own has to be put back
        // before the scene is drawn.
        r->setViewportFromCamera(camera);
    }
    if (g_graphics) {
        g_graphics->setLightShaderGlobals();
        g_graphics->setObjectShaderGlobals();
    }
}

void simSceneShadower::renderPlanarShadows() {
    // Planar shadows stand in for the map, so they run only when a dimension is zero; otherwise
    // casters would be shadowed twice.
    if (width != 0 && height != 0) return;
    simLight* light = g_scene ? g_scene->lights.getFirstLight() : nullptr;
    simRenderer* r = simSceneRenderTarget::renderer();
    if (!light || !r || !r->state || !g_scene) return;
    simRendererState* st = r->state;
    // The marking and darkening states (stencil, blending, no depth) stay with the shadows.
    simRendererStateBlock marking(st);
    if (simCamera* camera = g_services.sceneRenderer ? g_services.sceneRenderer->getCurrentCamera() : nullptr) {
        r->setTransform(simTransform_view, &camera->view);
        r->setTransform(simTransform_projection, &camera->projection);
    }
    r->setViewportFromCamera(nullptr);
    st->setState(simRenderState_shadeMode, 0);
    simTexture* white = g_resources ? dynamic_cast<simTexture*>(g_resources->getResource("white.bmp", false)) : nullptr;
    st->setState(simRenderState_texture0, reinterpret_cast<uintptr_t>(static_cast<simTextureBinding*>(white)));
    st->setState(simRenderState_shaderEffect, 0);
    st->setState(simRenderState_depthWrite, 0);
    st->setState(simRenderState_depthFunction, 8);
    st->setState(simRenderState_stencilMode, 2);
    st->setState(simRenderState_backfaceCullMode, 0);
    st->setState(simRenderState_blendMode, 2);
    st->setState(simRenderState_alphaBlend, 1);
    gfxDevice* device = r->getDevice();
    // The count is taken before the casters and the hook, so draws from either one call for the
    // darkening. Without a device there is nothing to compare, and the rectangle is drawn
    // regardless.
    const uint64_t drawsBefore = device ? device->getDrawCount() : 0;
    for (simSceneLeaf* leaf : g_scene->shadowCasters) {
        if (leaf->colour.alpha != 255 || !leaf->castsShadow || !leaf->renderable) continue;
        simMatrix world = leaf->finalMatrix;
        // The leaf is placed in the world first and then flattened by its owner's matrix; the
        // reverse order would flatten it in its own space. A leaf without an owner is drawn as it
        // stands.
        if (leaf->owner) world = world * leaf->owner->planarShadowMatrix;
        r->setTransform(simTransform_world, &world);
        leaf->renderable->renderRange();
    }
    if (g_graphics) g_graphics->onPlanarShadowsMarked(light);
    st->setState(simRenderState_blendMode, 0);
    st->setState(simRenderState_stencilMode, 3);
    gfxColourValue ambient = light->getAmbient();
    float largest = std::max({ambient.r, ambient.g, ambient.b}) * 255.0f;
    // Brighter ambient light makes fainter shadows. A largest channel of 0.2 is 51, giving 255 -
    // 76.5 = 178.5, cut to an alpha of 178; from 170 upwards the result would be zero or negative
    // and is held at 0. The shift puts the alpha in the top byte over black.
    int alpha = std::max(0, static_cast<int>(255.0f - 1.5f * largest));
    float w = static_cast<float>(g_graphics && g_graphics->window ? g_graphics->window->renderWidth : 0);
    float h = static_cast<float>(g_graphics && g_graphics->window ? g_graphics->window->renderHeight : 0);
    // The darkening covers the whole view but only changes what the casters (or the graphics
    // hook) marked in the stencil: with nothing drawn since, there is nothing to darken, and the
    // full-view pass (a large part of a simple scene's fill cost) is left out.
    if (!device || device->getDrawCount() != drawsBefore)
        r->drawRectangle({0, 0}, {w, h}, static_cast<uint32_t>(alpha) << 24, white);
}
