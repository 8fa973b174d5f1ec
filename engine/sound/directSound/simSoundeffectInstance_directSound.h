/*
 * Declares the handle on one playing DirectSound buffer. The buffer is borrowed from the effect's
 * sound and held for the life of the instance, so the effect must delete its instances before it
 * gives up the sound.
 */
#pragma once
#include "engine/sound/simSoundeffectInstance.h"

class simSoundeffect_directSound;
namespace platformDirectSound {
class buffer;
class buffer3D;
}

// A playing sound of the DirectSound back-end: one of its effect's buffers (and that buffer's
// 3-D interface for a 3-D effect).
class simSoundeffectInstance_directSound : public simSoundeffectInstance {
public:
    simSoundeffectInstance_directSound(simSoundeffect_directSound* effect, platformDirectSound::buffer* buffer,
                                       platformDirectSound::buffer3D* buffer3D, float volume, float pitch, bool loop,
                                       const simVector3& position, const simVector3& velocity, simSoundHandle* handle);
    ~simSoundeffectInstance_directSound() override;

    void update() override;
    void stop() override;
    void setPosition(const simVector3& position, bool immediate) override;
    void setVelocity(const simVector3& velocity, bool immediate) override;
    void setPlayPosition(float milliseconds) override;
    float getPlayPosition() override;

    platformDirectSound::buffer* getBuffer() const { return buffer; }

private:
    // Null if the system was off at construction; stopped and released by the destructor, never
    // deleted here.
    platformDirectSound::buffer* buffer = nullptr;
    // Null for an effect without the 3-D option, which turns setPosition() and setVelocity() into
    // no-ops.
    platformDirectSound::buffer3D* buffer3D = nullptr;
};
