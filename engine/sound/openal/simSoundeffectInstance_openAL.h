/*
 * Declares the handle on one playing OpenAL source, which belongs to this instance alone and is
 * deleted with it, unlike the effect's buffer, which several instances can share.
 */
#pragma once
#include "engine/sound/simSoundeffectInstance.h"

class simSoundeffect_openAL;

// A playing sound of the OpenAL back-end: one OpenAL source.
class simSoundeffectInstance_openAL : public simSoundeffectInstance {
public:
    simSoundeffectInstance_openAL(simSoundeffect_openAL* effect, unsigned source, float volume, float pitch, bool loop,
                                  const simVector3& position, const simVector3& velocity, simSoundHandle* handle);
    ~simSoundeffectInstance_openAL() override;

    void update() override;
    void stop() override;
    void setPosition(const simVector3& position, bool immediate) override;
    void setVelocity(const simVector3& velocity, bool immediate) override;
    void setPlayPosition(float milliseconds) override;
    float getPlayPosition() override;

    unsigned getSource() const { return source; }

private:
    // 0 means no source, as when the system was off at construction; the destructor and the move
    // methods test for it.
    unsigned source = 0;
};
