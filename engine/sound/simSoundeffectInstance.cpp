/*
 * Keeps the part of a playing sound that does not depend on the device: volume, pitch, fade, pause
 * and the links to its handle, its effect and the sound system. The setters store values and mark
 * them as changed; the back-end's update calls updateFade and then turns the results into device
 * settings. A pause is silence plus a remembered play position, not a halted device, so resume has
 * to seek back.
 */
#include "engine/sound/simSoundeffectInstance.h"

#include <algorithm>
#include <cmath>

#include "engine/sound/simSound.h"
#include "engine/sound/simSoundHandle.h"
#include "engine/sound/simSoundeffect.h"

simSoundeffectInstance::simSoundeffectInstance(simSoundeffect* e, simSoundHandle* h) {
    savedVolume = 0.0f;
    savedPlayPosition = 0.0f;
    // attach sets the links on both sides, and a handle that was following another instance drops
    // that one here.
    if (h) h->attach(this);
    if (g_sound) g_sound->addInstance(this);
    if (e) {
        effect = e;
        effect->addInstance(this);
    }
}

simSoundeffectInstance::~simSoundeffectInstance() {
    clearHandle();
    if (g_sound) g_sound->removeInstance(this);
    if (effect) effect->removeInstance(this);
}

bool simSoundeffectInstance::systemOn() { return g_sound && g_sound->isOn(); }

void simSoundeffectInstance::clearHandle() {
    if (handle) handle->attach(nullptr);
}

void simSoundeffectInstance::startPlaying(float vol, float pit, bool looping, const simVector3& pos,
                                          const simVector3& vel) {
    volume = vol;
    pitch = pit;
    loop = looping;
    position = pos;
    velocity = vel;
    volumeChanged = true;
    pitchChanged = true;
    paused = false;
    mode = fadeNone;
    fadeDuration = 0.0f;
}

void simSoundeffectInstance::startFade(int fade, float milliseconds) {
    if (!systemOn()) return;
    mode = fade;
    fadeStopwatch.reset();
    fadeStopwatch.start();
    fadeDuration = milliseconds;
}

// Works out the fade factor for this update without touching the stored volume: 250 ms into a 1000
// ms fade, a fade-in gives 0.25 and a fade-out 0.75. A duration of 0 goes straight to the end
// branch, so nothing is divided by zero.
void simSoundeffectInstance::updateFade() {
    pitchFactor = 1.0f;
    fadeFactor = 1.0f;
    if (mode != fadeIn && mode != fadeOut) return;
    volumeChanged = true;
    double t = fadeStopwatch.getElapsed();
    if (t < fadeDuration) {
        float share = static_cast<float>(t / fadeDuration);
        fadeFactor = mode == fadeIn ? share : 1.0f - share;
    } else {
        // The factor is back at 1 once the fade is over, so without a volume of 0 the sound would
        // return at full strength. The instance itself is not stopped.
        if (mode == fadeOut) volume = 0.0f;
        mode = fadeNone;
    }
}

void simSoundeffectInstance::setVolume(float percent) {
    // A value that is not a finite number (a script's 0/0) changes nothing: no device takes it.
    if (!systemOn() || !std::isfinite(percent)) return;
    percent = std::clamp(percent, 0.0f, 100.0f);
    if (percent != volume) {
        volume = percent;
        volumeChanged = true;
    }
}

void simSoundeffectInstance::setPitch(float percent) {
    if (!systemOn() || !std::isfinite(percent)) return;
    percent = std::max(percent, -100.0f);
    if (percent != pitch) {
        pitch = percent;
        pitchChanged = true;
    }
}

void simSoundeffectInstance::pause() {
    // A second pause must not get past this point, or it would save the silenced volume of 0 and
    // resume would stay silent.
    if (paused) return;
    savedVolume = volume;
    paused = true;
    setVolume(0.0f);
    savedPlayPosition = getPlayPosition();
}

void simSoundeffectInstance::resume() {
    if (!paused) return;
    paused = false;
    // The volume comes first because the XAudio setPlayPosition restarts the voice and applies the
    // stored volume at once.
    setVolume(savedVolume);
    setPlayPosition(savedPlayPosition);
}
