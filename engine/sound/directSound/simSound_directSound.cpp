/*
 * Runs sound output through a DirectSound manager and its 3-D listener, and converts engine gain
 * and pitch into DirectSound units. The constructor publishes the object in a global that effects
 * use to reach the manager, and sets the on flag only once the device, primary buffer and listener
 * are ready. The per-frame methods return at once while that flag is false, which also keeps them
 * away from a null listener. Listener changes are deferred and take effect together at the commit
 * in update().
 */
#include "engine/sound/directSound/simSound_directSound.h"

#include <algorithm>

#include "engine/core/simConsole.h"
#include "engine/core/utils.h"
#include "engine/sound/directSound/simSoundeffect_directSound.h"
#include "platform/audio/dsound/platformDirectSound.h"

simSound_directSound* g_sound_directSound = nullptr;

long simDirectSoundMapping::attenuation(float gain) {
    gain = std::clamp(gain, 0.0f, 1.0f);
    // Gain 1 gives 0, 0.5 gives -5000 and 0 gives -10000, the range DirectSound accepts for a
    // buffer volume.
    return static_cast<long>(-(1.0f - gain) * 10000.0f);
}

long simDirectSoundMapping::frequency(float pitch, float pitchFactor) {
    // Pitch 0 with factor 1 gives 100 * 220 + 75 = 22075 Hz, and pitch 100 gives 44075 Hz. Pitch
    // -100 gives 75 Hz, which the limit below raises to the minimum.
    float hz = (pitch + 100.0f) * 220.0f * pitchFactor + 75.0f;
    hz = std::clamp(hz, float(platformDirectSound::frequencyMin), float(platformDirectSound::frequencyMax));
    return static_cast<long>(hz);
}

simSound_directSound::simSound_directSound(platformWindow* window) {
    simLog("Creating DirectSound system...");
    g_sound_directSound = this;
    on = false;
    manager.reset(new platformDirectSound::manager());
    // A device or primary buffer that cannot be set up leaves the system off: the reason is
    // logged, the pilot is told once, as the other back-ends tell it, and start-up goes on
    // without sound (the application's status belongs to start-up, never to sound code).
    auto fail = [](const char* reason) {
        simLog(std::string("failed: ") + reason + "\n");
        reportSeriousError(startingProblemMessage());
    };
    if (!manager->initialise(window, platformDirectSound::priorityLevel)) {
        fail("simSound - Initialize failed");
        return;
    }
    if (!manager->setPrimaryBufferFormat(2, 22050, 16)) {
        fail("simSound - SetPrimaryBufferFormat failed");
        return;
    }
    listener = manager->get3DListener();
    if (!listener) {
        fail("simSound - Get3DListenerInterface failed");
        return;
    }
    // The distance factor is metres per engine unit, so 100 units make one metre. The three
    // deferred settings are applied by the one commit that follows.
    listener->setDistanceFactor(0.01f, false);
    listener->setDopplerFactor(0.5f, false);
    listener->setRolloffFactor(0.03f, false);
    listener->commitDeferredSettings();
    updateStopwatch.reset();
    updateStopwatch.start();
    on = true;
    // Must follow on = true, because setMasterVolume() does nothing while the system is off.
    setMasterVolume(readMasterVolumeOption());
    simLog("done\n");
}

simSound_directSound::~simSound_directSound() {
    simLog("Destroying DirectSound system...");
    // The listener came from the manager, so the pointer is dropped before the manager goes.
    listener = nullptr;
    manager.reset();
    simLog("done\n");
    // The test keeps the global intact if another system object has replaced this one.
    if (g_sound_directSound == this) g_sound_directSound = nullptr;
}

void simSound_directSound::update() {
    if (!on) return;
    simSound::update();
    // Committing last also picks up deferred changes made during the base update; in DirectSound
    // this call covers the 3-D buffers as well as the listener.
    listener->commitDeferredSettings();
}

void simSound_directSound::setMasterVolume(float percent) {
    if (!on) return;
    // No volume is sent to DirectSound here: effects and instances multiply the master volume
    // option into their own buffer volumes.
    simSound::setMasterVolume(percent);
}

void simSound_directSound::setListener(const simVector3& position, const simVector3& direction) {
    if (!on) return;
    simSound::setListener(position, direction);
    listener->setPosition({position.x, position.y, position.z}, false);
    listener->setOrientation({direction.x, direction.y, direction.z}, {0.0f, 1.0f, 0.0f}, false);
}

simSoundeffect* simSound_directSound::createSoundeffect(simResourceParent* parent, const std::string& path,
                                                        const std::string& options) {
    return new simSoundeffect_directSound(parent, path, options);
}
