/*
 * Runs a site's water: its surface, the ripples and wakes that models leave on it, and their
 * drawing. read sets up the plane, buffers, mask and textures. emitRipples turns a model's motion
 * into ripples, wakes and splashes; update ages the ripples and wakes and queues the expired ones
 * for deletion, and forgetRipple and forgetWake take them off the lists. In the drawing, ripples
 * are first painted into a texture that is bound for the "High" surface effect, whereas wakes are
 * drawn as strips of their own. The two vx helper functions also serve other site objects such as
 * the flag.
 */
#include "app/site/vxFlyingSite_water.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/site/vxCollisionObject.h"
#include "app/site/vxFlyingSite.h"
#include "app/site/vxFlyingSite_wakeParticle.h"
#include "app/site/vxFlyingSite_waterRipple.h"
#include "app/site/vxSiteFileReader.h"
#include "app/site/vxSiteHost.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/physics/simDynamics.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererCaps.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simRendererStateBlock.h"
#include "engine/render/simScreenVertex.h"
#include "engine/render/simVertexBuffer.h"
#include "engine/scene/simCamera.h"
#include "engine/scene/simEffectsHeader.h"
#include "engine/scene/simParticle.h"
#include "engine/scene/simParticleType.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneRenderTarget.h"
#include "engine/scene/simSceneRenderer.h"
#include "engine/scene/simShaderEffect.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxDevice.h"
#include "platform/random/platformRandom.h"

namespace {

const uint32_t fvf3d = gfxFvf::xyz | gfxFvf::normal | gfxFvf::diffuse | gfxFvf::tex3;
const uint32_t fvf2d = gfxFvf::xyzrhw | gfxFvf::diffuse | gfxFvf::tex1;

// Names the conversion to the binding type, so a texture pointer, null included, selects the
// texture form of setState.
const simTextureBinding* waterBinding(const simTexture* t) { return t; }

// An effect that is loaded but has no compiled form counts as missing, so callers have just the
// null check to make.
simShaderEffect* waterEffect(const char* name) {
    auto* e = g_resources ? dynamic_cast<simShaderEffect*>(g_resources->getResource(name, false)) : nullptr;
    return e && e->hasCompiledEffect() ? e : nullptr;
}

simTexture* findTexture(const std::string& name) {
    return g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(name, false)) : nullptr;
}

simParticleType* findParticleType(const char* name) {
    return g_resources ? dynamic_cast<simParticleType*>(g_resources->getResource(name, false)) : nullptr;
}

simVertexBuffer* makeBuffer(int vertices, int stride, uint32_t format) { return vxMakeSiteBuffer(vertices, stride, format); }

void drawWaterWithEffect(simShaderEffect* effect, simVertexBuffer* buffer, bool firstPassOnly = false) {
    vxDrawWithEffect(effect, buffer, buffer->getVertexCount(), firstPassOnly);
}

// The random whole offset -5 to 5 and the random -10.00 to 10.00 of the splashes.
float randomStep() { return static_cast<float>(static_cast<int>(platformRandom::next() % 11) - 5); }
float randomSpread() { return static_cast<float>(static_cast<int>(platformRandom::next() % 2001) - 1000) / 100.0f; }

// Each pair goes to loadResource in read; the drawing code asks for the first name, so the two
// must stay the same.
const char* const waterEffects[][2] = {
    {"water.fx", "tech_water"},
    {"water_low.fx", "tech_water_low"},
    {"lighting_water_high.fx", "tech_lighting_water_high"},
    {"lighting_water_low.fx", "tech_lighting_water_low"},
    {"waterRippleParticle.fx", "tech_waterRippleParticle"},
    {"blank_area.fx", "tech_blank_area"},
};

}  // namespace

// The caller owns the buffer and must cope with null, which is what comes back when there is no
// graphics device.
simVertexBuffer* vxMakeSiteBuffer(int vertices, int stride, uint32_t format) {
    if (!currentRenderer() || !currentRenderer()->getDevice()) return nullptr;
    return new simVertexBuffer(vertices, stride, format, true, false, true);
}

void vxDrawWithEffect(simShaderEffect* effect, simVertexBuffer* buffer, int vertexCount, bool firstPassOnly) {
    effect->applyRendererState();
    // Three vertices make one primitive here: 6 vertices draw 2, and a remainder would be dropped.
    // std::min keeps an effect without passes from being asked for pass 0.
    int passes = firstPassOnly ? std::min(1, effect->getPassCount()) : effect->getPassCount();
    for (int pass = 0; pass < passes; ++pass) {
        effect->beginPass(pass);
        buffer->render(4, true, vertexCount / 3, 0);
        effect->endPass();
    }
    effect->end();
}

vxFlyingSite_water::vxFlyingSite_water() : simDynamicReactionObject(1, 0, 0) {}

vxFlyingSite_water::~vxFlyingSite_water() {
    simLog("[~vxFlyingSite_water");
    releaseRippleTarget();
    _releaseGraphics();
    if (plane) dGeomDestroy(plane);
    plane = nullptr;
    material.reset();
    // Effects still queued or held no longer reach a water that is gone.
    for (vxFlyingSite_waterRipple* r : ripples) r->water = nullptr;
    for (vxFlyingSite_wakeParticle* w : wakes) w->water = nullptr;
    // The lists are emptied into local ones before anything is deleted, so no destructor can
    // change a list that is being walked.
    std::list<vxFlyingSite_waterRipple*> heldRipples;
    heldRipples.swap(ripples);
    std::list<vxFlyingSite_wakeParticle*> heldWakes;
    heldWakes.swap(wakes);
    for (vxFlyingSite_waterRipple* r : heldRipples)
        if (!r->isQueued()) r->safeDelete();
    for (vxFlyingSite_wakeParticle* w : heldWakes)
        if (!w->isQueued()) w->safeDelete();
    simLog("~vxFlyingSite_water]");
}

void vxFlyingSite_water::_releaseGraphics() {
    delete surfaceBuffer;
    delete rippleBuffer;
    delete wakeBuffer;
    surfaceBuffer = rippleBuffer = wakeBuffer = nullptr;
    // The mask is the site's child; at shut-down the resource cache may have deleted it already.
    if (maskTexture && site) {
        // Only the address is compared, so a texture that has already been deleted is not touched.
        // Without a site nothing is deleted and the pointer is just dropped.
        bool held = false;
        for (const simResourceParent* child : static_cast<simResourceParent*>(site)->getChildren())
            held |= child == maskTexture;
        if (held) delete maskTexture;
    }
    maskTexture = nullptr;
    caustics.clear();
}

std::vector<simGeometryVertex> vxFlyingSite_water::surfaceVertices(float y) {
    const float h = surfaceHalfSize;
    // The corners with their three tilings: 200 times, 5 times (-2 to 3) and 10 times (-4.5 to 5.5).
    auto corner = [y, h](float sx, float sz) {
        simGeometryVertex v{};
        v.x = sx * h, v.y = y, v.z = sz * h;
        v.nx = 0, v.ny = 1, v.nz = 0;
        v.colour = 0xFFFFFFFFu;
        float tx = (sx + 1) / 2, tz = (sz + 1) / 2;  // 0 at -x -z, 1 at +x +z
        v.u0 = 200 * tx, v.v0 = 200 * tz;
        v.u1 = -2 + 5 * tx, v.v1 = -2 + 5 * tz;
        v.u2 = -4.5f + 10 * tx, v.v2 = -4.5f + 10 * tz;
        return v;
    };
    // The corners go round the square, so the two triangles share the diagonal from a to c and
    // cover it once.
    simGeometryVertex a = corner(-1, -1), b = corner(1, -1), c = corner(1, 1), d = corner(-1, 1);
    return {a, b, c, a, c, d};
}

// Returns false just for data that cannot be read or is implausible. A site without water, a
// missing graphics device and an unusable mask all count as success.
bool vxFlyingSite_water::read(vxSiteFileReader& r) {
    uint8_t has = 0;
    if (!r.readByte(has)) return false;
    if (!has) return true;
    if (!r.readFloat3(waterPoint) || !r.readBlob(maskImage)) return false;
    if (!vxCollisionObject::isPlausible(waterPoint)) {
        r.fail();
        return false;
    }
    hasWater = true;
    waterPlane = simPlaneFromPointNormal(waterPoint, simVector3(0, 1, 0));
    rippleStopwatch.start();
    splashStopwatch.start();

    std::vector<simGeometryVertex> quad = surfaceVertices(waterPoint.y);
    if ((surfaceBuffer = makeBuffer(6, sizeof(simGeometryVertex), fvf3d))) {
        if (void* data = surfaceBuffer->lock(2, 0, -1)) {
            std::copy(quad.begin(), quad.end(), static_cast<simGeometryVertex*>(data));
            surfaceBuffer->unlock();
        } else {
            delete surfaceBuffer;
            surfaceBuffer = nullptr;
        }
    }

    float still[2] = {0, 0};
    material = std::make_unique<simDynamicMaterial>(still, 0.0f, 0.0f, 0.0f, 0.0f);
    material->isWater = true;
    if (g_dynamics && g_dynamics->getSpace()) {
        plane = dCreatePlane(g_dynamics->getSpace(), 0, 1, 0, waterPoint.y);
        // The pointer is stored as its base type because void* loses the type: code that reads it
        // back must cast to simDynamicReactionObject, not to this class.
        dGeomSetData(plane, static_cast<simDynamicReactionObject*>(this));
    }

    // The mask: an empty one means none (the water draws unmasked); one that cannot be made
    // ends the set-up here.
    if (!maskImage.empty() && currentRenderer() && currentRenderer()->getDevice()) {
        // A texture that fails can turn the application's status to an error. The earlier status
        // is kept so that the reset below clears that error and not one that was there before.
        bool wasOk = !g_application || g_application->getStatus();
        maskTexture = new simTexture(site, maskTextureName, maskImage.data(), maskImage.size());
        if ((g_application && !g_application->getStatus()) || !maskTexture->getD3DTexture()) {
            simLog("ERROR: Water mask not loaded\n");
            if (g_application && wasOk) g_application->setStatus(true, "success");
            delete maskTexture;
            maskTexture = nullptr;
            // From here on this stops switchReflections at its start and keeps createRippleTarget
            // from making a texture.
            maskFailed = true;
            return true;
        }
    }

    // addRipple refuses ripples while this is 0 or less.
    rippleCapacity = rippleVertexCapacity;
    rippleBuffer = makeBuffer(rippleVertexCapacity, sizeof(simScreenVertex), fvf2d);
    wakeBuffer = makeBuffer(wakeVertexCapacity, sizeof(simGeometryVertex), fvf3d);
    if (g_resources && currentRenderer()) {
        for (const auto& e : waterEffects) g_resources->loadResource(site, "effects", e[0], e[1], false, true, 0);
        // White has no detail to filter: without mip levels the rasteriser samples one level
        // and skips the level's choice, for the same white.
        g_resources->loadResource(site, "textures", "white.bmp", "noCompression | noMipmaps", false, true, 0);
        for (const char* t : {"rotorRipple.bmp", "wakeTexture_001.bmp"})
            g_resources->loadResource(site, "textures", t, "noCompression", false, true, 0);
        caustics.clear();
        for (int i = 0; i < causticTextureCount; ++i) {
            char name[32];
            // Number 7 becomes "caust07.tga". Textures that do not load are left out, and
            // causticCount below follows the number found, so the animation has no gaps.
            std::snprintf(name, sizeof(name), "caust%02d.tga", i);
            g_resources->loadResource(site, "textures/water", name, "forceMipmaps | noCompression", false, true, 0);
            if (simTexture* t = findTexture(name)) caustics.push_back(t);
        }
        if (!caustics.empty()) causticCount = static_cast<int>(caustics.size());
    }
    return true;
}

// The option holds only with pixel shaders of version 2 or higher and an active shadow map; "High"
// on a device of version 1 becomes "Low". So does "Disabled", and render treats those two alike.
std::string vxFlyingSite_water::effectiveQuality(const std::string& option, int pixelShaderMajor, bool shadowMap) {
    if (pixelShaderMajor < 2 || !shadowMap) return "Low";
    return option;
}

std::string vxFlyingSite_water::currentQuality() const {
    vxSiteHost* host = site ? site->getHost() : nullptr;
    std::string option = host ? host->getOptions().waterQuality : vxSiteOptions().waterQuality;
    simRenderer* r = currentRenderer();
    int major = r && r->caps ? r->caps->pixelShaderMajor : 0;
    return effectiveQuality(option, major, g_scene && g_scene->shadower.isActive());
}

// Reflection needs three things at once: water, the effective quality "High" and the reflections
// option.
void vxFlyingSite_water::switchReflections(const std::string& waterQuality) {
    if (!g_scene || maskFailed) return;
    vxSiteHost* host = site ? site->getHost() : nullptr;
    bool allowed = host ? host->getOptions().reflections : vxSiteOptions().reflections;
    g_scene->reflector.setEnabled(hasWater && waterQuality == "High" && allowed);
}

// Takes over the ripple: it ends up in the list or in the delete queue. The result tells whether
// it is still attached to the water.
bool vxFlyingSite_water::addRipple(vxFlyingSite_waterRipple* ripple) {
    if (!ripple) return false;
    if (rippleCapacity <= 0) {
        ripple->water = nullptr;
        ripple->safeDelete();
        return false;
    }
    ripples.push_back(ripple);
    // Each ripple takes 6 vertices and the total stays below the capacity, not at it: with room
    // for 60 vertices the tenth ripple pushes out the oldest, leaving 9. With very little room the
    // new ripple itself is dropped, and its null water reports that.
    while (!ripples.empty() && 6 * static_cast<int>(ripples.size()) >= rippleCapacity) {
        vxFlyingSite_waterRipple* oldest = ripples.front();
        ripples.pop_front();
        oldest->water = nullptr;
        oldest->safeDelete();
    }
    return ripple->water != nullptr;
}

// Takes over the particle. Unlike the ripples, the wakes may reach their limit exactly. A dropped
// wake has a null water, which emitRipples checks.
void vxFlyingSite_water::addWakeParticle(vxFlyingSite_wakeParticle* particle) {
    if (!particle) return;
    wakes.push_back(particle);
    while (static_cast<int>(wakes.size()) > maximumWakes) {
        vxFlyingSite_wakeParticle* oldest = wakes.front();
        wakes.pop_front();
        oldest->water = nullptr;
        oldest->safeDelete();
    }
}

// Marks the effects for deletion but leaves the lists alone: a wake takes itself off through
// forgetWake when it is destroyed. The owner pointer is just compared, so the model need not exist
// any more.
void vxFlyingSite_water::removeModelEffects(const void* model) {
    for (vxFlyingSite_waterRipple* r : ripples)
        if (r->owner == model && !r->isQueued()) r->safeDelete();
    for (vxFlyingSite_wakeParticle* w : wakes)
        if (w->owner == model && !w->isQueued()) w->safeDelete();
}

void vxFlyingSite_water::update(float dt, bool paused) {
    if (paused) return;
    if (hasWater) {
        for (vxFlyingSite_waterRipple* r : ripples) {
            if (!r->frozen) {
                r->age += dt * r->timeRate;
                r->size += dt * r->growth * r->timeRate;
            }
            // Queued instead of deleted, because a destructor that took the ripple off the list
            // would break this loop. The isQueued check keeps it from being queued again in each
            // update until it is gone.
            if (r->age > effectLife && !r->isQueued()) r->safeDelete();
        }
    }
    for (vxFlyingSite_wakeParticle* w : wakes) {
        w->advance(dt);
        if ((w->age > w->life || w->maximumAlpha <= 0) && !w->isQueued()) w->safeDelete();
    }
    time += dt;
    causticClock += dt;
    // One caustic image shows for 45 units of the clock. With 30 images it restarts at 1350, and a
    // clock of 100 gives image 2.
    if (causticClock >= 45.0f * static_cast<float>(causticCount)) causticClock = 0;
    causticFrame = std::min(std::max(0, static_cast<int>(causticClock / 45.0f)), causticCount - 1);
}

// Chooses the effects from the velocity v. p is a copy, so the shifts below do not reach the
// caller. Two stopwatches limit the rate: one for the ripples, one shared by both kinds of splash.
void vxFlyingSite_water::emitRipples(const void* model, const simVector3& modelDirection, simVector3 p,
                                     const simVector3& v) {
    if (!hasWater) return;
    vxSiteHost* host = site ? site->getHost() : nullptr;
    std::string quality = host ? host->getOptions().waterQuality : vxSiteOptions().waterQuality;

    if (quality == "High") {
        bool still = std::fabs(v.x) < 100 && std::fabs(v.y) < 100 && std::fabs(v.z) < 100;
        // Ripples come more than 350 apart when v is below 100 on all three axes, and more than 50
        // apart otherwise.
        if (rippleStopwatch.getElapsed() > (still ? 350.0 : 50.0)) {
            rippleStopwatch.reset();
            rippleStopwatch.start();
            bool falling = std::fabs(v.y) > 100;
            auto* ripple = new vxFlyingSite_waterRipple(this, model, p, falling ? 2.5f : 1.5f, falling ? 0.01f : 0.004f);
            // Just a ripple that stayed on the water is recorded; the function that
            // recordWaterEffect returns, if there is one, is kept as the ripple's clean-up.
            if (addRipple(ripple) && host)
                if (auto cleanUp = host->recordWaterEffect(0, model, p, v)) ripple->cleanUp = cleanUp;
        }
    }

    simVector3 direction = v;
    // Below 75 on both axes the velocity says little about the heading, so the model's own
    // direction is used. The random shift spreads the effects of a model that hardly moves.
    if (std::fabs(v.x) < 75 && std::fabs(v.z) < 75) {
        direction = modelDirection * 0.5f;
        p.x += randomStep();
        p.z += randomStep();
    }
    direction.y = 0;
    p.y = waterPoint.y + 1;
    float verticalSpeed = std::fabs(v.y);

    if (std::fabs(v.x) > 25 || std::fabs(v.z) > 25) {
        bool near = false;
        for (const vxFlyingSite_wakeParticle* w : wakes) {
            float dx = w->position.x - p.x, dz = w->position.z - p.z;
            // A wake within about 45 units (the square root of 2000) stops a new one: offsets of
            // 30 and 30 give 1800 and count as near, 40 and 30 give 2500 and do not. This spaces
            // the strips along the path by distance and not by time.
            if (dx * dx + dz * dz < 2000) {
                near = true;
                break;
            }
        }
        if (!near) {
            auto* wake = new vxFlyingSite_wakeParticle(this, model, p, direction);
            addWakeParticle(wake);
            if (host && wake->water)
                if (auto cleanUp = host->recordWaterEffect(1, model, p, v)) wake->cleanUp = cleanUp;
            // The new wake stands for this moment's splash as well, so the check at the end is
            // switched off.
            verticalSpeed = 0;
        }
    } else {
        simParticleType* type = findParticleType("ripple_small.prt");
        bool found = false;
        if (type && g_scene && g_scene->effectsHeader) {
            std::vector<simParticle*> live;
            g_scene->effectsHeader->getParticlesOfType(type, live);
            for (const simParticle* particle : live) {
                float dx = particle->position.x - p.x, dz = particle->position.z - p.z;
                if (dx * dx + dz * dz < 2500) found = true;
            }
        }
        // A splash is due after 100 on the stopwatch, or at once when no live small ripple lies
        // within 50 units of the point.
        if (splashStopwatch.getElapsed() > 100.0 || !found) {
            splashStopwatch.reset();
            splashStopwatch.start();
            float dx = randomSpread(), dz = randomSpread();
            if (type) createParticle(type, simVector3(p.x + dx, waterPoint.y + 2, p.z + dz), simVector3(0, 0, 0));
            lastSplashPoint = p;
        }
    }

    // A splash for fast vertical motion. The shared stopwatch keeps it from following a small
    // splash made in the same call, so it shows up mainly when a wake was already near.
    if (verticalSpeed > 100 && splashStopwatch.getElapsed() > 100.0) {
        splashStopwatch.reset();
        splashStopwatch.start();
        if (simParticleType* type = findParticleType("rotorRipple.prt"))
            createParticle(type, simVector3(p.x, waterPoint.y + 2, p.z), simVector3(0, 0, 0));
    }
}

// Starts by releasing the old target, so a repeated call does not leak it. Each step that fails
// releases what came before, and as releaseRippleTarget clears rippleTargetTried, the flag is set
// again afterwards; otherwise render would try anew in each frame.
void vxFlyingSite_water::createRippleTarget(simResourceParent* parent, const std::string& waterQuality) {
    releaseRippleTarget();
    simRenderer* r = currentRenderer();
    if (!hasWater || maskFailed || waterQuality != "High" || !r || !r->getDevice()) return;
    rippleTargetTried = true;
    rippleParent = parent;
    rippleTexture = new simTexture(parent, "vxFlyingSite_water_rippleTexture", 1024, 1024, gfxFmt::x8r8g8b8, true,
                                   false, false);
    if (!rippleTexture->texture) {
        simLog("ERROR (vxFlyingSite_water::onDeviceRestoreEnd): Ripple texture not created. Ripples will be disabled\n");
        if (g_application && !g_application->getStatus()) g_application->setStatus(true, "success");
        releaseRippleTarget();
        rippleTargetTried = true;
        return;
    }
    // getSurfaceLevel hands out a reference that releaseRippleTarget has to give back.
    if (rippleTexture->texture->getSurfaceLevel(0, 0, &rippleSurface) != gfxOk) {
        rippleSurface = nullptr;
        simLog("ERROR (vxFlyingSite_water::onDeviceRestoreEnd): Ripple surface not retrieved. Ripples will be disabled\n");
        releaseRippleTarget();
        rippleTargetTried = true;
        return;
    }
    if (r->getDevice()->createDepthStencilSurface(1024, 1024, gfxFmt::d24s8, 0, 0, true, &rippleDepthSurface) != gfxOk) {
        rippleDepthSurface = nullptr;
        simLog("ERROR (vxFlyingSite_water::onDeviceRestoreEnd): Ripple depth-surface not retrieved. Ripples will be disabled\n");
        releaseRippleTarget();
        rippleTargetTried = true;
    }
}

void vxFlyingSite_water::releaseRippleTarget() {
    rippleTargetTried = false;
    if (rippleSurface) rippleSurface->release();
    if (rippleDepthSurface) rippleDepthSurface->release();
    rippleSurface = rippleDepthSurface = nullptr;
    // At shut-down the resource cache may have deleted the texture already: it then is no
    // longer among its parent's children.
    bool held = false;
    if (rippleTexture && rippleParent)
        for (const simResourceParent* child : rippleParent->getChildren()) held |= child == rippleTexture;
    // Deleted when the parent still lists it, or when there was no parent that could have deleted
    // it.
    if (held || (rippleTexture && !rippleParent)) delete rippleTexture;
    rippleTexture = nullptr;
}

void vxFlyingSite_water::renderSurface() {
    simRenderer* r = currentRenderer();
    if (!surfaceBuffer || !r || !r->state) return;
    simShaderEffect* blank = waterEffect("blank_area.fx");
    if (!blank) return;
    simRendererState* st = r->state;
    const simMatrix identity;
    r->setTransform(simTransform_world, &identity);
    st->setState(simRenderState_depthWrite, 1);
    st->setState(simRenderState_depthFunction, 4);
    // Depth only: the colour is blended away. The first texture stage is put back afterwards,
    // so the ground drawn next keeps what it had there.
    st->saveState(simRenderState_texture0);
    st->setState(simRenderState_texture0, static_cast<const simTextureBinding*>(nullptr));
    st->setState(simRenderState_alphaBlend, 1);
    st->setState(simRenderState_blendMode, 2);
    drawWaterWithEffect(blank, surfaceBuffer);
    st->setState(simRenderState_blendMode, 0);
    st->restoreState(simRenderState_texture0);
}

void vxFlyingSite_water::rippleVertices(const vxFlyingSite_waterRipple& ripple, int w, int h, void* out) {
    auto* v = static_cast<simScreenVertex*>(out);
    // The texture covers 10000 units centred on the origin. With w = 1024, x = 0 lands on pixel
    // 512 and x = 2500 on 256 + 512 = 768.
    float u = std::trunc(static_cast<float>(w) * ripple.position.x / 10000.0f + static_cast<float>(w) / 2);
    float t = std::trunc(static_cast<float>(h) * ripple.position.z / 10000.0f + static_cast<float>(h) / 2);
    float s = 1.5f * ripple.size;
    // Fades with age: at half of effectLife the alpha is 0.5 * 255 = 127.5, cut to 127. The clamp
    // matters because a ripple past its life can still be drawn until the queue deletes it, and a
    // negative number cannot be converted to unsigned.
    float life = std::min(1.0f, std::max(0.0f, 1.0f - ripple.age / effectLife));
    uint32_t colour = (static_cast<uint32_t>(std::trunc(life * 255)) << 24) | 0xFFFFFFu;
    auto corner = [&](float dx, float dy, float cu, float cv) {
        // The vertices are already in pixels (xyzrhw), so no transform applies to them.
        return simScreenVertex{u + dx + 0.49f, t + dy + 0.49f, 0.1f, 10.0f, colour, cu, cv};
    };
    v[0] = corner(-s, -s, 0, 0);
    v[1] = corner(s, -s, 1, 0);
    v[2] = corner(s, s, 1, 1);
    v[3] = corner(-s, -s, 0, 0);
    v[4] = corner(s, s, 1, 1);
    v[5] = corner(-s, s, 0, 1);
}

void vxFlyingSite_water::updateRippleTexture() {
    simRenderer* r = currentRenderer();
    if (!rippleBuffer || !hasRippleResources() || !r || !r->state || !r->getDevice()) return;
    // When the last ripple has gone, one more pass runs to clear the texture; without it the last
    // picture would stay in it. After that ripplesDrawnLast is 0 and the work is skipped.
    if (ripples.empty() && ripplesDrawnLast == 0) return;
    ripplesDrawnLast = static_cast<int>(ripples.size());
    simRendererState* st = r->state;
    gfxDevice* device = r->getDevice();
    st->setState(simRenderState_blendMode, 0);
    st->setState(simRenderState_shaderEffect, 0);
    st->setState(simRenderState_texture0, waterBinding(findTexture("rotorRipple.bmp")));
    st->setState(simRenderState_depthWrite, 0);
    st->setState(simRenderState_depthFunction, 8);
    st->setState(simRenderState_alphaBlend, 1);
    st->setState(simRenderState_lighting, 0);
    // From here to the restore below, drawing goes into the ripple texture, so there must be no
    // return in between.
    auto previous = simSceneRenderTarget::bind(device, rippleSurface, rippleDepthSurface);
    const int w = rippleTexture->width, h = rippleTexture->height;
    r->setViewport(0, 0, w, h);
    device->clear(gfxClear::target | gfxClear::zBuffer | gfxClear::stencil, 0xFF000000u, 1.0f, 0);
    int count = std::min(static_cast<int>(ripples.size()), rippleCapacity / 6);
    if (count > 0) {
        if (auto* v = static_cast<simScreenVertex*>(rippleBuffer->lock(1, 0, count * 6))) {
            int i = 0;
            for (const vxFlyingSite_waterRipple* ripple : ripples) {
                if (i >= count) break;
                rippleVertices(*ripple, w, h, v + 6 * i++);
            }
            rippleBuffer->unlock();
            rippleBuffer->render(4, true, count * 2, 0);
        }
    }
    // The texture's border stays dark, so ripples clamped at its edge do not smear over the water.
    const float e = static_cast<float>(w - 1), f = static_cast<float>(h - 1);
    const uint32_t border = 0xFF000000u;
    r->drawLine({0, 0}, {e, 0}, border, nullptr, {0, 0}, {0, 0});
    r->drawLine({e, 0}, {e, f}, border, nullptr, {0, 0}, {0, 0});
    r->drawLine({e, f}, {0, f}, border, nullptr, {0, 0}, {0, 0});
    r->drawLine({0, f}, {0, 0}, border, nullptr, {0, 0}, {0, 0});
    simSceneRenderTarget::restore(device, previous);
    // setViewport above changed the viewport to the size of the texture, so the camera is applied
    // again once the old target is back.
    if (auto* camera = g_services.sceneRenderer ? g_services.sceneRenderer->getCurrentCamera() : nullptr)
        camera->applyToRenderer();
    st->setState(simRenderState_depthWrite, 1);
    st->setState(simRenderState_depthFunction, 4);
}

// Draws up to two layers over the same quad: the surface effect at "High" and "Medium", then the
// lighting pass. At "Low" and "Disabled" just the second is drawn.
void vxFlyingSite_water::render() {
    simRenderer* r = currentRenderer();
    if (!surfaceBuffer || !r || !r->state) return;
    simRendererState* st = r->state;
    // The water's effect, textures and blending stay with it.
    simRendererStateBlock waterStates(st);
    const std::string quality = currentQuality();
    // A shadow or device setting changed while the site is loaded takes the mirrored scene
    // away (or brings it back) from the next camera pass on.
    switchReflections(quality);
    const simMatrix identity;
    const simTextureBinding* none = nullptr;
    simTexture* caustic = caustics.empty() ? nullptr : caustics[std::min<size_t>(causticFrame, caustics.size() - 1)];
    simTexture* mask = maskTexture ? maskTexture : findTexture("white.bmp");
    st->setState(simRenderState_depthWrite, 1);
    st->setState(simRenderState_depthFunction, 4);
    simShaderEffect* effect = nullptr;
    if (quality == "High") {
        // A quality changed to "High" while the site is loaded brings the ripple target in at
        // its first frame; a target that could not be made is not tried again until the next
        // device reset or load.
        if (!rippleTargetTried) createRippleTarget(site, quality);
        // Comes before the textures are set, because it sets texture0 and the blending for itself.
        updateRippleTexture();
        st->setState(simRenderState_texture0, waterBinding(caustic));
        st->setState(simRenderState_texture1, waterBinding(mask));
        st->setState(simRenderState_texture2, rippleTexture ? waterBinding(rippleTexture) : none);
        bool reflecting = g_scene && g_scene->reflector.isActive();
        st->setState(simRenderState_texture3, reflecting ? waterBinding(g_scene->reflector.reflectionMap) : none);
        effect = waterEffect("water.fx");
    } else if (quality == "Medium") {
        st->setState(simRenderState_texture0, waterBinding(caustic));
        st->setState(simRenderState_texture1, waterBinding(mask));
        effect = waterEffect("water_low.fx");
    }
    if (effect) {
        effect->setFloat("g_currentTime", time);
        effect->setFloat("g_hasReflection", g_scene && g_scene->reflector.isActive() ? 1.0f : 0.0f);
        r->setTransform(simTransform_world, &identity);
        // Blended: the water is opaque (alpha 1), and where the mask ends dry the effect draws
        // alpha 0, which leaves the pixel as it was.
        st->setState(simRenderState_alphaBlend, 1);
        st->setState(simRenderState_blendMode, 0);
        drawWaterWithEffect(effect, surfaceBuffer);
    }
    // The ripple texture becomes a render target again in a later frame, so it must not stay bound
    // as a source. The loop relies on the four texture states having consecutive numbers.
    if (quality == "High" || quality == "Medium")
        for (int id = simRenderState_texture0; id <= simRenderState_texture3; ++id) st->setState(id, none);
    if (maskTexture)
        if (simShaderEffect* particles = waterEffect("waterRippleParticle.fx")) particles->setTexture("tex1", waterBinding(maskTexture));

    // The lighting pass: the sun's shadow and the caustic light on the water. At "Low" it is
    // the whole water. It is drawn without a shadow map too (the effect then leaves out the
    // shadow), so water never shows as a hole in the ground.
    bool low = quality == "Low" || quality == "Disabled";
    simShaderEffect* lighting = waterEffect(low ? "lighting_water_low.fx" : "lighting_water_high.fx");
    if (!lighting) return;
    bool shadowed = g_scene && g_scene->shadower.isActive();
    if (shadowed) lighting->setMatrix("g_shadowerTransform", g_scene->shadower.shadowerTransform);
    if (!shadowed) lighting->setFloat("g_shadow_mapSize", 0.0f);
    lighting->setFloat("g_currentTime", time);
    r->setTransform(simTransform_world, &identity);
    st->setState(simRenderState_depthWrite, 1);
    st->setState(simRenderState_depthFunction, 4);
    st->setState(simRenderState_texture0, waterBinding(caustic));
    st->setState(simRenderState_texture1, waterBinding(mask));
    st->setState(simRenderState_alphaBlend, 1);
    st->setState(simRenderState_blendMode, 0);
    drawWaterWithEffect(lighting, surfaceBuffer, true);
    st->setState(simRenderState_texture0, none);
    st->setState(simRenderState_texture1, none);
}

// Expects wake.direction to be flat and of length 1, as the wake's constructor leaves it; side is
// then perpendicular to it with the same length.
void vxFlyingSite_water::wakeVertices(const vxFlyingSite_wakeParticle& wake, simGeometryVertex* v) {
    const simVector3& d = wake.direction;
    float size = wake.sizes[0];
    simVector3 side(d.z, 0, -d.x);
    simVector3 back = wake.position - d * wake.length;
    // The strip reaches size beyond both ends: with length 65 and size 10 it is 85 long and 20
    // wide.
    simVector3 tail = back - d * size, head = wake.position + d * size;
    // Fades in over the first 250 and out over the rest: with a life of 2000, age 125 gives 0.5
    // and age 1125 gives 1 - 875 / 1750 = 0.5 too. The max avoids dividing by zero for a life of
    // 250.
    float a = wake.age < 250 ? wake.age / 250.0f : 1.0f - (wake.age - 250.0f) / std::max(1.0f, wake.life - 250.0f);
    float alpha = std::min(255.0f, std::max(0.0f, a * 255.0f));
    if (wake.maximumAlpha < 255) alpha = std::min(alpha, std::max(0.0f, wake.maximumAlpha));
    uint32_t colour = (static_cast<uint32_t>(alpha) << 24) | 0xFFFFFFu;
    auto corner = [&](const simVector3& p, float u, float t) {
        simGeometryVertex g{};
        g.x = p.x, g.y = p.y, g.z = p.z;
        g.ny = 1;
        g.colour = colour;
        g.u0 = u, g.v0 = t;
        return g;
    };
    // u across the strip, v from the back (0) to the head (1).
    simGeometryVertex a0 = corner(tail - side * size, 0, 0), a1 = corner(tail + side * size, 1, 0);
    simGeometryVertex b1 = corner(head + side * size, 1, 1), b0 = corner(head - side * size, 0, 1);
    v[0] = a0, v[1] = a1, v[2] = b1, v[3] = a0, v[4] = b1, v[5] = b0;
}

void vxFlyingSite_water::renderWakes() {
    simRenderer* r = currentRenderer();
    if (!wakeBuffer || wakes.empty() || !r || !r->state) return;
    simRendererState* st = r->state;
    const simMatrix identity;
    r->setTransform(simTransform_world, &identity);
    if (const simCameraBinding* camera = g_graphics->currentCamera) {
        simMatrix view = camera->getViewMatrix();
        r->setTransform(simTransform_view, &view);
    }
    st->setState(simRenderState_shaderEffect, 0);
    st->setState(simRenderState_texture0, waterBinding(findTexture("wakeTexture_001.bmp")));
    st->setState(simRenderState_textureFactorMode, 0);
    st->setState(simRenderState_lighting, 0);
    st->setState(simRenderState_depthFunction, 4);
    // Wakes overlap and are translucent; without depth writing, one strip does not hide parts of
    // the next.
    st->setState(simRenderState_depthWrite, 0);
    st->setState(simRenderState_alphaBlend, 1);
    st->setState(simRenderState_blendMode, 0);
    st->setState(simRenderState_shadeMode, 0);
    int count = std::min(static_cast<int>(wakes.size()), wakeVertexCapacity / 6);
    if (auto* v = static_cast<simGeometryVertex*>(wakeBuffer->lock(1, 0, count * 6))) {
        int i = 0;
        for (const vxFlyingSite_wakeParticle* wake : wakes) {
            // The list runs from oldest to newest, so a full buffer would leave out the newest
            // wakes.
            if (i >= count) break;
            wakeVertices(*wake, v + 6 * i++);
        }
        wakeBuffer->unlock();
        wakeBuffer->render(4, true, count * 2, 0);
    }
    st->setState(simRenderState_depthWrite, 1);
    st->setState(simRenderState_shadeMode, 1);
}

void vxFlyingSite_water::forgetRipple(vxFlyingSite_waterRipple* ripple) { ripples.remove(ripple); }

// remove compares pointers and does nothing when the wake is not listed. Since the wake's
// destructor calls this, code walking wakes must queue a wake and not delete it directly.
void vxFlyingSite_water::forgetWake(vxFlyingSite_wakeParticle* particle) { wakes.remove(particle); }
