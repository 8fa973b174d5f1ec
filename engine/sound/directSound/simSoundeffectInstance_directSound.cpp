/*
 * Controls one playing DirectSound buffer from the moment its effect has started it until the
 * instance is destroyed. The constructor holds the buffer, update() sends changed volume and pitch
 * to it and notices when a sound has ended, and the destructor stops and releases it. With the
 * system off at construction the buffer stays null, and the methods that use it test for that.
 */
#include "engine/sound/directSound/simSoundeffectInstance_directSound.h"

#include <algorithm>
#include <cmath>

#include "engine/sound/directSound/simSound_directSound.h"
#include "engine/sound/directSound/simSoundeffect_directSound.h"
#include "platform/audio/dsound/platformDirectSound.h"

simSoundeffectInstance_directSound::simSoundeffectInstance_directSound(simSoundeffect_directSound* e,
                                                                       platformDirectSound::buffer* b,
                                                                       platformDirectSound::buffer3D* b3D, float vol,
                                                                       float pit, bool looping, const simVector3& at,
                                                                       const simVector3& moving, simSoundHandle* h)
    : simSoundeffectInstance(e, h) {
    pitchFactor = 1.0f;
    fadeFactor = 1.0f;
    if (!systemOn()) return;
    // The buffer received the play position and velocity: they are the remembered ones, so a
    // later move to any other place (the origin too) reaches the buffer.
    startPlaying(std::clamp(vol, 0.0f, 100.0f), std::max(pit, -100.0f), looping, at, moving);
    buffer = b;
    buffer3D = b3D;
    // The buffer is this sound's for as long as it lives: no later play takes it over.
    if (buffer) buffer->hold(true);
    // Needs the buffer set above, and needs it already started: for a sound that does not loop,
    // update() takes a silent buffer as finished.
    update();
}

simSoundeffectInstance_directSound::~simSoundeffectInstance_directSound() {
    if (systemOn()) {
        clearHandle();
        if (buffer) {
            // Stopped before the hold is lifted, so the buffer is quiet by the time another play
            // may take it.
            buffer->stop();
            buffer->hold(false);
        }
    }
}

void simSoundeffectInstance_directSound::update() {
    if (!systemOn() || !buffer) return;
    // The lines below still use this object, so safeDelete() must not destroy it on the spot. A
    // looping sound is never ended here.
    if (!loop && !buffer->isPlaying()) safeDelete();
    // Runs before the flag is tested, so that a volume change made by the fade can go out in the
    // same pass.
    updateFade();
    if (volumeChanged) {
        float g = std::sqrt(volume / 100.0f) * simSound::readMasterVolumeOption() / 100.0f * fadeFactor;
        buffer->setVolume(simDirectSoundMapping::attenuation(g));
    }
    if (pitchChanged) buffer->setFrequency(simDirectSoundMapping::frequency(pitch, pitchFactor));
    volumeChanged = false;
    pitchChanged = false;
}

void simSoundeffectInstance_directSound::stop() {
    if (!systemOn()) return;
    clearHandle();
    // Silences the sound at once; the buffer remains held until the destructor releases it.
    if (buffer) buffer->stop();
    safeDelete();
}

void simSoundeffectInstance_directSound::setPosition(const simVector3& p, bool immediate) {
    // An unchanged position is not sent again, and an effect without 3-D has no buffer3D. With
    // immediate false the move waits for the commit in simSound_directSound::update().
    if (!systemOn() || !buffer3D || p == position) return;
    position = p;
    buffer3D->setPosition({p.x, p.y, p.z}, immediate);
}

void simSoundeffectInstance_directSound::setVelocity(const simVector3& v, bool immediate) {
    if (!systemOn() || !buffer3D || v == velocity) return;
    velocity = v;
    buffer3D->setVelocity({v.x, v.y, v.z}, immediate);
}

void simSoundeffectInstance_directSound::setPlayPosition(float milliseconds) {
    if (!systemOn() || !buffer || !effect) return;
    float duration = effect->getDuration();
    if (duration <= 0.0f) return;
    // Scales time to a byte offset: with 88200 bytes lasting 2000 ms, 500 ms becomes 500 / 2000 *
    // 88200 = 22050. The duration test above prevents a division by zero.
    buffer->setCurrentPosition(static_cast<long>(milliseconds / duration * effect->getDataSize()));
}

float simSoundeffectInstance_directSound::getPlayPosition() {
    long cursor = 0;
    if (!buffer || !effect || !buffer->getCurrentPosition(&cursor)) return 0.0f;
    float size = effect->getDataSize();
    if (size <= 0.0f) return 0.0f;
    // The reverse of setPlayPosition(): byte 22050 of 88200 in a 2000 ms sound gives 500 ms.
    return static_cast<float>(cursor) / size * effect->getDuration();
}
