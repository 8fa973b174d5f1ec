/*
 * Loads a sound file into a DirectSound sound with several buffers and starts playback on one of
 * them. The constructor picks the buffer abilities from the options, play() asks the manager for a
 * buffer, places it in space for a 3-D effect and wraps it in an instance. Instances use buffers
 * that belong to the sound, so they are destroyed before it. The manager is reached through the
 * global system pointer, and with the system off at construction the sound stays null.
 */
#include "engine/sound/directSound/simSoundeffect_directSound.h"

#include <algorithm>

#include "engine/core/simConsole.h"
#include "engine/sound/directSound/simSound_directSound.h"
#include "engine/sound/directSound/simSoundeffectInstance_directSound.h"
#include "engine/sound/simSoundHandle.h"
#include "platform/audio/dsound/platformDirectSound.h"

simSoundeffect_directSound::simSoundeffect_directSound(simResourceParent* parent, const std::string& path,
                                                       const std::string& options)
    : simSoundeffect(parent, path, options) {
    simSound_directSound* system = g_sound_directSound;
    if (!system || !system->isOn()) return;
    threeD = hasOption("3D");
    namespace ds = platformDirectSound;
    // DirectSound does not allow pan control together with 3-D control, so a 3-D sound gives up
    // ctrlPan.
    unsigned flags = threeD ? (ds::locDefer | ds::ctrlVolume | ds::ctrlFrequency | ds::ctrl3D)
                            : (ds::locDefer | ds::ctrlVolume | ds::ctrlPan | ds::ctrlFrequency);
    int result = system->getManager()->createSound(&sound, path, flags, 0, simSound_directSound::buffersPerSound);
    // The application's status is left alone: a sound that cannot be loaded stays silent.
    if (!ds::succeeded(result)) simLog("failed: soundManager()->Create - failed\n");
}

simSoundeffect_directSound::~simSoundeffect_directSound() {
    simLog("[~simSoundeffect_directSound-");
    // Has to come first: the instance destructors stop and release buffers of the sound deleted
    // below.
    deleteInstances();
    // When the system has been destroyed before this effect there is no manager to ask, and the
    // pointer is simply dropped.
    if (sound && g_sound_directSound && g_sound_directSound->getManager())
        g_sound_directSound->getManager()->deleteSound(sound);
    sound = nullptr;
    simLog("-~simSoundeffect_directSound]");
}

int simSoundeffect_directSound::getSampleRate() { return sound ? sound->getSampleRate() : 0; }
// Size in bytes, and 0 without a sound; getPlayPosition() of the instance tests for that before
// dividing.
float simSoundeffect_directSound::getDataSize() { return sound ? static_cast<float>(sound->getDataSize()) : 0.0f; }

float simSoundeffect_directSound::getDuration() {
    // Without a sound, or with a rate or frame size of zero, the result is 0, which callers treat
    // as unknown length. For example, 88200 bytes at 22050 Hz with 2 bytes per frame last 2000 ms.
    if (!sound || sound->getSampleRate() <= 0 || sound->getBytesPerFrame() <= 0) return 0.0f;
    // Bytes over bytes per second: a 16-bit or stereo file has more than one byte per sample.
    return static_cast<float>(sound->getDataSize()) /
           (static_cast<float>(sound->getSampleRate()) * static_cast<float>(sound->getBytesPerFrame())) * 1000.0f;
}

simSoundeffectInstance* simSoundeffect_directSound::play(bool loop, float volume, float pitch, const simVector3& position,
                                                         const simVector3& velocity, simSoundHandle* handle) {
    if (!beginPlay(sound != nullptr, handle)) return nullptr;
    playableValues(volume, pitch);
    namespace ds = platformDirectSound;
    float g = (volume / 100.0f) * (volume / 100.0f) * simSound::readMasterVolumeOption() / 100.0f;
    long attenuation = simDirectSoundMapping::attenuation(g);
    long frequency = simDirectSoundMapping::frequency(std::max(pitch, -100.0f), 1.0f);
    int index = -1;
    // The manager starts the buffer itself and reports through index which one it used; that index
    // is needed to fetch the matching 3-D interface.
    ds::buffer* buffer = g_sound_directSound->getManager()->play(sound, 0xFFFFFFFFu, loop ? ds::playLooping : 0u,
                                                                 attenuation, frequency, 0, &index);
    if (!buffer) {
        simLog("failed: simSoundeffect::play - failed: " + getName() + "\n");
        // On failure the caller's handle is reset, so it does not go on referring to a sound that
        // never started.
        if (handle) handle->reset();
        return nullptr;
    }
    ds::buffer3D* threeDBuffer = nullptr;
    if (threeD) {
        threeDBuffer = sound->get3DBuffer(index);
        if (!threeDBuffer) {
            simLog("failed: simSoundeffect::play 3D - failed: " + getName() + "\n");
            // The buffer is already running at this point, so giving up has to silence it too.
            buffer->stop();
            if (handle) handle->reset();
            return nullptr;
        }
        ds::buffer3DParameters p;
        p.position = {position.x, position.y, position.z};
        p.velocity = {velocity.x, velocity.y, velocity.z};
        // Cones of 360 degrees make the source equally loud in every direction, so the orientation
        // has no audible effect.
        p.insideConeAngle = 360;
        p.outsideConeAngle = 360;
        p.coneOrientation = {0, 1, 0};
        p.coneOutsideVolume = 0;
        // Distance attenuation starts beyond 100 engine units, which is one metre with the
        // listener's distance factor of 0.01.
        p.minDistance = 100.0f;
        p.maxDistance = 5000000.0f;
        p.mode = ds::modeNormal;
        // Applied immediately, not deferred: the buffer is already sounding and would otherwise
        // keep its previous place until the next commit.
        threeDBuffer->setAllParameters(p, true);
    }
    return new simSoundeffectInstance_directSound(this, buffer, threeDBuffer, volume, pitch, loop, position, velocity,
                                                  handle);
}
