#pragma once
#include <memory>

#include "engine/sound/simSoundeffectInstance.h"

class simSoundeffect_xaudio;
namespace platformXAudio {
class voice;
struct emitter;
}

// A playing sound of the XAudio back-end: its own source voice, and an emitter when 3-D.
class simSoundeffectInstance_xaudio : public simSoundeffectInstance {
public:
    simSoundeffectInstance_xaudio(simSoundeffect_xaudio* effect, bool loop, float volume, float pitch,
                                  const simVector3& position, const simVector3& velocity, simSoundHandle* handle);
    ~simSoundeffectInstance_xaudio() override;

    void update() override;
    void stop() override;
    void setPosition(const simVector3& position, bool immediate) override;
    void setVelocity(const simVector3& velocity, bool immediate) override;
    void setPlayPosition(float milliseconds) override;
    float getPlayPosition() override;

    const platformXAudio::voice& getVoice() const { return *voice; }
    const platformXAudio::emitter& getEmitter() const { return *emitter; }

    // The largest frequency ratio a voice is created for.
    static constexpr float maximumFrequencyRatio = 4.0f;

private:
    bool startVoice(uint32_t playBegin);

    std::unique_ptr<platformXAudio::voice> voice;
    std::unique_ptr<platformXAudio::emitter> emitter;
    bool threeD = false;
    // The frame of the data the voice was started at: the voice counts what it played from there.
    uint32_t beginFrame = 0;
};
