/*
 * Controls one OpenAL source that its effect has already configured and started. The constructor
 * takes the source over, update() sends changed gain and pitch and notices when playback has
 * ended, and the destructor stops and deletes the source. The base class keeps the volume, pitch
 * and change flags that update() works from.
 */
#include "engine/sound/openal/simSoundeffectInstance_openAL.h"

#include <algorithm>

#include "engine/sound/openal/simSoundeffect_openAL.h"
#include "platform/audio/openal/platformOpenAL.h"

simSoundeffectInstance_openAL::simSoundeffectInstance_openAL(simSoundeffect_openAL* e, unsigned src, float vol, float pit,
                                                             bool looping, const simVector3& pos,
                                                             const simVector3& vel, simSoundHandle* h)
    : simSoundeffectInstance(e, h) {
    pitchFactor = 1.0f;
    fadeFactor = 1.0f;
    if (!systemOn()) return;
    // The source already holds the play position and velocity; the remembered ones start at zero.
    startPlaying(vol, pit, looping, simVector3(), simVector3());
    // Set before update(), which asks this source for its state. From here on the instance is
    // responsible for deleting it.
    source = src;
    update();
}

simSoundeffectInstance_openAL::~simSoundeffectInstance_openAL() {
    if (systemOn() && source) {
        platformOpenAL::stop(source);
        platformOpenAL::deleteSource(source);
    }
}

void simSoundeffectInstance_openAL::update() {
    if (!systemOn()) return;
    // No test for looping is needed, because a looping OpenAL source does not reach the stopped
    // state by itself. The code below still uses the object, so safeDelete() must not destroy it
    // on the spot.
    if (platformOpenAL::isStopped(source)) safeDelete();
    updateFade();
    if (volumeChanged) {
        volume = std::clamp(volume, 0.0f, 100.0f);
        // Squaring makes the lower half of the scale quieter: volume 50 gives a gain of 0.25
        // before the fade.
        platformOpenAL::setGain(source, (volume / 100.0f) * (volume / 100.0f) * fadeFactor);
    }
    if (pitchChanged)
        platformOpenAL::setPitch(source, std::max((pitch + 100.0f) / 200.0f * pitchFactor, minimumPitchRatio));
    volumeChanged = false;
    pitchChanged = false;
}

void simSoundeffectInstance_openAL::stop() {
    if (!systemOn()) return;
    // Playback ends at once, while the source itself lives until the destructor deletes it.
    platformOpenAL::stop(source);
    safeDelete();
}

void simSoundeffectInstance_openAL::setPosition(const simVector3& p, bool immediate) {
    // A sound without 3-D plays relative to the listener, so a world position would wrongly act as
    // an offset from it.
    if (!systemOn() || !source || p == position || !effect || !effect->is3D()) return;
    position = p;
    platformOpenAL::setPosition(source, {p.x / 100.0f, p.y / 100.0f, p.z / 100.0f});
}

void simSoundeffectInstance_openAL::setVelocity(const simVector3& v, bool immediate) {
    if (!systemOn() || !source || v == velocity || !effect || !effect->is3D()) return;
    velocity = v;
    platformOpenAL::setVelocity(source, {v.x / 100.0f, v.y / 100.0f, v.z / 100.0f});
}

void simSoundeffectInstance_openAL::setPlayPosition(float milliseconds) {
    if (!systemOn()) return;
    // OpenAL takes the offset in seconds, so 1500 ms becomes 1.5.
    platformOpenAL::setSecondOffset(source, milliseconds / 1000.0f);
}

float simSoundeffectInstance_openAL::getPlayPosition() {
    if (!effect) return 0.0f;
    float size = effect->getDataSize();
    // An effect with no data has no position to report, and this also avoids dividing by zero.
    if (size <= 0.0f) return 0.0f;
    // The share of bytes played times the duration: 22050 of 88200 bytes in a 2000 ms sound gives
    // 500 ms.
    return static_cast<float>(platformOpenAL::getByteOffset(source)) / size * effect->getDuration();
}
