#include "app/site/vxFlyingSite_water.h"

#include <algorithm>
#include <vector>

#include "app/site/vxCollisionObject.h"
#include "app/site/vxFlyingSite_wakeParticle.h"
#include "app/site/vxFlyingSite_waterRipple.h"
#include "app/site/vxSiteFileReader.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxDevice.h"

vxFlyingSite_water::~vxFlyingSite_water() {
    releaseRippleTarget();
    // Effects still queued or held no longer reach a water that is gone.
    for (vxFlyingSite_waterRipple* r : ripples) r->water = nullptr;
    for (vxFlyingSite_wakeParticle* w : wakes) w->water = nullptr;
    std::list<vxFlyingSite_waterRipple*> heldRipples;
    heldRipples.swap(ripples);
    std::list<vxFlyingSite_wakeParticle*> heldWakes;
    heldWakes.swap(wakes);
    for (vxFlyingSite_waterRipple* r : heldRipples)
        if (!r->isQueued()) r->safeDelete();
    for (vxFlyingSite_wakeParticle* w : heldWakes)
        if (!w->isQueued()) w->safeDelete();
}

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
    rippleCapacity = rippleVertexCapacity;
    return true;
}

std::string vxFlyingSite_water::effectiveQuality(const std::string& option, int pixelShaderMajor, bool shadowMap) {
    if (pixelShaderMajor < 2 || !shadowMap) return "Low";
    return option;
}

bool vxFlyingSite_water::addRipple(vxFlyingSite_waterRipple* ripple) {
    if (!ripple) return false;
    if (rippleCapacity <= 0) {
        ripple->water = nullptr;
        ripple->safeDelete();
        return false;
    }
    ripples.push_back(ripple);
    while (!ripples.empty() && 6 * static_cast<int>(ripples.size()) >= rippleCapacity) {
        vxFlyingSite_waterRipple* oldest = ripples.front();
        ripples.pop_front();
        oldest->water = nullptr;
        oldest->safeDelete();
    }
    return ripple->water != nullptr;
}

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
            if (r->age > effectLife && !r->isQueued()) r->safeDelete();
        }
    }
    for (vxFlyingSite_wakeParticle* w : wakes) {
        w->advance(dt);
        if ((w->age > w->life || w->maximumAlpha <= 0) && !w->isQueued()) w->safeDelete();
    }
    time += dt;
    causticClock += dt;
    if (causticClock >= 45.0f * static_cast<float>(causticCount)) causticClock = 0;
    causticFrame = std::min(std::max(0, static_cast<int>(causticClock / 45.0f)), causticCount - 1);
}

void vxFlyingSite_water::createRippleTarget(simResourceParent* parent, const std::string& waterQuality) {
    releaseRippleTarget();
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    if (!hasWater || waterQuality != "High" || !r || !r->getDevice()) return;
    rippleParent = parent;
    rippleTexture = new simTexture(parent, "vxFlyingSite_water_rippleTexture", 1024, 1024, gfxFmt::x8r8g8b8, true,
                                   false, false);
    if (!rippleTexture->texture) {
        simLog("ERROR (vxFlyingSite_water::onDeviceRestoreEnd): Ripple texture not created. Ripples will be disabled\n");
        if (g_application && !g_application->getStatus()) g_application->setStatus(true, "success");
        releaseRippleTarget();
        return;
    }
    if (rippleTexture->texture->getSurfaceLevel(0, 0, &rippleSurface) != gfxOk) {
        rippleSurface = nullptr;
        simLog("ERROR (vxFlyingSite_water::onDeviceRestoreEnd): Ripple surface not retrieved. Ripples will be disabled\n");
        releaseRippleTarget();
        return;
    }
    if (r->getDevice()->createDepthStencilSurface(1024, 1024, gfxFmt::d24s8, 0, 0, true, &rippleDepthSurface) != gfxOk) {
        rippleDepthSurface = nullptr;
        simLog("ERROR (vxFlyingSite_water::onDeviceRestoreEnd): Ripple depth surface not created. Ripples will be disabled\n");
        releaseRippleTarget();
    }
}

void vxFlyingSite_water::releaseRippleTarget() {
    if (rippleSurface) rippleSurface->release();
    if (rippleDepthSurface) rippleDepthSurface->release();
    rippleSurface = rippleDepthSurface = nullptr;
    // At shut-down the resource cache may have deleted the texture already: it then is no
    // longer among its parent's children.
    bool held = false;
    if (rippleTexture && rippleParent)
        for (const simResourceParent* child : rippleParent->getChildren()) held |= child == rippleTexture;
    if (held || (rippleTexture && !rippleParent)) delete rippleTexture;
    rippleTexture = nullptr;
}

void vxFlyingSite_water::forgetRipple(vxFlyingSite_waterRipple* ripple) { ripples.remove(ripple); }

void vxFlyingSite_water::forgetWake(vxFlyingSite_wakeParticle* particle) { wakes.remove(particle); }
