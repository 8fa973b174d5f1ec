// What a model asks of the application while it steps: pause and hold, removal and rebuilding,
// its pilot's controls and interface, the options that shape crashes, training and failures,
// the weather's turbulence and the site's water.
#include <cmath>

#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnModelCameraTarget.h"
#include "app/model/zarnObject.h"
#include "app/core/zarnOptions.h"
#include "app/site/vxFlyingSite.h"
#include "app/site/vxFlyingSite_waterRipple.h"
#include "app/site/vxWeather.h"

using simDynamicMath::vec3;

namespace {

vxControlProfileMapping* mappingOf(int pilot, const std::string& name) {
    if (pilot < 0 || pilot > 7 || !g_controlProfileManager) return nullptr;
    vxControlProfile* profile = g_controlProfileManager->getPilotProfile(pilot);
    return profile ? profile->findMapping(name) : nullptr;
}

simVector3 toSimVector(const vec3& v) { return simVector3(float(v.x), float(v.y), float(v.z)); }

}  // namespace

void zarnApplication::setPaused(bool paused) {
    if (paused) pause();
    else unpause();
}

bool zarnApplication::getControlValue(int pilot, const std::string& name, bool smoothed, float& value) {
    vxControlProfileMapping* mapping = mappingOf(pilot, name);
    if (!mapping) return false;
    value = mapping->getValue(pilot, smoothed);
    return true;
}

bool zarnApplication::hasControlChangedSign(int pilot, const std::string& name) {
    vxControlProfileMapping* mapping = mappingOf(pilot, name);
    return mapping && mapping->hasChangedSign(pilot);
}

bool zarnApplication::isInterfaceReceiving(int pilot) const {
    return g_usbInterfaceManager && g_usbInterfaceManager->getDeviceState(pilot) == 2;
}

int zarnApplication::getCrashBehaviour() const { return g_zarnOptions ? g_zarnOptions->default_crashBehaviour : 2; }

int zarnApplication::getHoverInverted() const {
    return g_zarnOptions ? g_zarnOptions->default_training_hover_inverted : 0;
}

void zarnApplication::getFailureSetting(int slot, int& mode, float& value) const {
    mode = 0;
    value = 0;
    if (slot < 0 || slot >= 25) return;
    mode = failureSettings[slot][0];
    value = static_cast<float>(failureSettings[slot][1]);
}

float zarnApplication::getTurbulence(const vec3& point) { return weather ? weather->getTurbulence(toSimVector(point)) : 0.0f; }

void zarnApplication::emitWaterRipples(zarnObject* model, const vec3& point, const vec3& velocity) {
    if (!flyingSite || !flyingSite->water.hasWater) return;
    // The model's facing direction: a slow model's wake lies along its heading, whatever way
    // it drifts.
    vec3 direction = model ? model->forward : vec3(0, 0, 1);
    flyingSite->water.emitRipples(model, toSimVector(direction), toSimVector(point), toSimVector(velocity));
}

std::string zarnApplication::getWaterQuality() const {
    if (flyingSite) return flyingSite->water.currentQuality();
    return g_zarnOptions ? g_zarnOptions->default_waterQuality : std::string("Medium");
}

bool zarnApplication::waterDrawsItsOwnEffects() const {
    return flyingSite && flyingSite->water.hasWater && flyingSite->water.currentQuality() == "High" &&
           flyingSite->water.hasRippleResources();
}

void zarnApplication::addWaterRipple(zarnObject* model, const vec3& point, float size, float growth) {
    if (!flyingSite || !flyingSite->water.hasWater) return;
    const simVector3 at = toSimVector(point);
    auto* ripple = new vxFlyingSite_waterRipple(&flyingSite->water, model, at, size, growth);
    if (!flyingSite->water.addRipple(ripple)) return;
    // The recorder keeps it as the site's own ripples: the rotor's downwash is told apart in
    // playback by its upward second vector, which makes the larger, faster ripple again.
    if (auto cleanUp = recordWaterEffect(0, model, at, simVector3(0, 150, 0))) ripple->cleanUp = cleanUp;
}

void zarnApplication::removeParticlesOf(zarnObject* model) {
    zarnModelHost::removeParticlesOf(model);
    if (flyingSite) flyingSite->water.removeModelEffects(model);
}

// The instruments (one transmitter display, one variometer) show the model of the first camera:
// pilot 1's in split screen, the local pilot's (or the watched one's) in a session. The other
// pilots' cameras follow their models too, but their sticks are not pilot 1's.
bool zarnApplication::isCameraTarget(const zarnObject* model) const {
    return model && playerCameras[0] && cameraTargets[0] && cameraTargets[0]->getModel() == model;
}

void zarnApplication::feedInstruments(const zarnObject& model) {
    if (g_zarnServices.feedInstruments) g_zarnServices.feedInstruments(model);
}

void zarnApplication::addToFlightRecorder(zarnObject* model) {
    if (g_zarnServices.addToFlightRecorder) g_zarnServices.addToFlightRecorder(model);
}

void zarnApplication::removeFromFlightRecorder(zarnObject* model) {
    if (g_zarnServices.removeFromFlightRecorder) g_zarnServices.removeFromFlightRecorder(model);
}

void zarnApplication::recordSmokePuff(zarnObject* model, vxModelSmokeParticle* puff, const float numbers[4]) {
    if (g_zarnServices.recordSmokePuff) g_zarnServices.recordSmokePuff(model, puff, numbers);
}

std::function<void()> zarnApplication::recordWaterEffect(int kind, const void* model, const simVector3& point,
                                                         const simVector3& velocity) {
    if (!g_zarnServices.recordWaterEffect) return nullptr;
    // The site passes on the model that made the effect, which is always one of the application's.
    return g_zarnServices.recordWaterEffect(kind, static_cast<const zarnObject*>(model), point, velocity);
}

bool zarnApplication::hasFlightInformationWidget() const {
    return g_zarnServices.hasFlightInformationWidget && g_zarnServices.hasFlightInformationWidget();
}

void zarnApplication::setFlightInformation(const vxFlightInformationData& data) {
    if (g_zarnServices.setFlightInformation) g_zarnServices.setFlightInformation(data);
}

void zarnApplication::pointCameraAt(int camera, zarnObject* model) {
    followModel(camera, model);
}
