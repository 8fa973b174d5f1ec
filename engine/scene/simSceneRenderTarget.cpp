/*
 * Makes, binds and drops the off-screen targets that the scene's effect passes draw into, and
 * finds the effects and the render size those passes need. A pass creates its target once, wraps
 * its drawing in bind and restore, and calls release when the target is no longer wanted or
 * creation failed part way. Nothing is stored here: the pointers belong to the caller, which
 * passes them by reference so that they can be nulled.
 */
#include "engine/scene/simSceneRenderTarget.h"

#include "engine/core/simApplication.h"
#include "engine/core/simResourceParent.h"
#include "engine/core/simResources.h"
#include "engine/scene/simShaderEffect.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simWindow.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxDevice.h"

simRenderer* simSceneRenderTarget::renderer() { return g_graphics ? g_graphics->renderer : nullptr; }

simShaderEffect* simSceneRenderTarget::effect(const char* file, const char* technique) {
    if (!g_resources) return nullptr;
    auto* e = dynamic_cast<simShaderEffect*>(g_resources->getResource(file, false));
    simRenderer* r = renderer();
    // An effect that is already loaded is returned even without a device; only loading needs one.
    // The lookup after the load can still give null, so callers have to check.
    if (!e && (!r || !r->getDevice())) return nullptr;
    if (!e) {
        g_resources->loadResource(nullptr, "effects", file, technique, false, true, 0);
        e = dynamic_cast<simShaderEffect*>(g_resources->getResource(file, false));
    }
    return e;
}

int simSceneRenderTarget::renderWidth() {
    return g_graphics && g_graphics->window ? static_cast<int>(g_graphics->window->renderWidth) : 0;
}

int simSceneRenderTarget::renderHeight() {
    return g_graphics && g_graphics->window ? static_cast<int>(g_graphics->window->renderHeight) : 0;
}

simSceneRenderTarget::fault simSceneRenderTarget::create(simResourceParent& owner, gfxDevice* device,
                                                         const char* name, int width, int height, uint32_t format,
                                                         bool hasAlpha, simTexture*& texture, gfxSurface*& surface,
                                                         uint32_t depthFormat, gfxSurface** depth) {
    if (!device) return fault::texture;
    texture = new simTexture(&owner, name, width, height, format, true, hasAlpha, false);
    // The texture object exists here although its device texture does not. It stays in the
    // caller's pointer, and the caller's release deletes it.
    if (!texture->texture) return fault::texture;
    if (depth && device->createDepthStencilSurface(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                                   depthFormat, 0, 0, true, depth) != gfxOk) {
        *depth = nullptr;
        return fault::depthSurface;
    }
    if (texture->texture->getSurfaceLevel(0, 0, &surface) != gfxOk) {
        surface = nullptr;
        return fault::renderSurface;
    }
    return fault::none;
}

void simSceneRenderTarget::releaseSurface(gfxSurface*& surface) {
    if (surface) surface->release();
    surface = nullptr;
}

void simSceneRenderTarget::releaseTexture(simResourceParent& owner, simTexture*& texture) {
    if (texture) {
        // The pointer may be stale, so it is only compared with the owner's children and not
        // followed until a match shows that the texture still lives. The loop ends right after the
        // delete, since the deletion changes the list being walked.
        for (const simResourceParent* child : owner.getChildren()) {
            if (child == texture) {
                delete texture;
                break;
            }
        }
    }
    texture = nullptr;
}

void simSceneRenderTarget::release(simResourceParent& owner, simTexture*& texture, gfxSurface*& surface,
                                   gfxSurface*& depth) {
    // The surface is a level of the texture, so it is let go before the texture itself.
    releaseSurface(surface);
    releaseSurface(depth);
    releaseTexture(owner, texture);
}

void simSceneRenderTarget::keepStartupStatus() {
    if (g_application && !g_application->getStatus()) g_application->setStatus(true, "success");
}

simSceneRenderTarget::previousTargets simSceneRenderTarget::bind(gfxDevice* device, gfxSurface* surface,
                                                                 gfxSurface* depth) {
    previousTargets previous;
    // Both getters hand over a reference, so each bind needs exactly one restore, or the previous
    // surfaces leak.
    device->getRenderTarget(0, &previous.target);
    device->getDepthStencilSurface(&previous.depth);
    device->setRenderTarget(0, surface);
    device->setDepthStencilSurface(depth);
    return previous;
}

void simSceneRenderTarget::restore(gfxDevice* device, previousTargets& previous) {
    // The device gets its old surfaces back before the kept references are dropped. The drop also
    // nulls them, so a second restore with the same record would set null targets.
    device->setRenderTarget(0, previous.target);
    device->setDepthStencilSurface(previous.depth);
    releaseSurface(previous.target);
    releaseSurface(previous.depth);
}
