#pragma once
#include <string>

#include "engine/core/simSafeDeleteObject.h"
#include "engine/core/simStopwatch.h"
#include "platform/gfx/math/simVector.h"

class simSoundeffect;
class simSoundHandle;

// One playing sound. Listed in the sound system and in its effect; callers drive it through a
// weak handle. A finished or stopped instance is queued for deletion and its handle cleared
// when it is deleted.
class simSoundeffectInstance : public simSafeDeleteObject {
public:
    enum fadeMode { fadeNone = 0, fadeIn = 1, fadeOut = 2 };

    simSoundeffectInstance(simSoundeffect* effect, simSoundHandle* handle);
    ~simSoundeffectInstance() override;
    std::string getTypeName() const override { return "simSoundeffectInstance"; }

    virtual void update() {}
    virtual void idle() {}
    // Ends the instance: it falls silent and is deleted after the current application update.
    virtual void stop() {}
    virtual void setPosition(const simVector3& position, bool immediate) {}
    virtual void setVelocity(const simVector3& velocity, bool immediate) {}
    virtual void setPlayPosition(float milliseconds) {}
    virtual float getPlayPosition() { return 0.0f; }

    void startFade(int mode, float milliseconds);
    void updateFade();
    // Volume limited to 0..100 and pitch to at least -100 (percent); a value that is not a
    // finite number is ignored.
    void setVolume(float percent);
    void setPitch(float percent);
    float getVolume() const { return volume; }
    float getPitch() const { return pitch; }
    void pause();
    void resume();

    bool isPaused() const { return paused; }
    bool isVolumeChanged() const { return volumeChanged; }
    bool isPitchChanged() const { return pitchChanged; }
    float getFadeFactor() const { return fadeFactor; }
    int getFadeMode() const { return mode; }
    simSoundeffect* getEffect() const { return effect; }
    bool hasHandle() const { return handle != nullptr; }

    // The effect is being destroyed and deletes this instance itself.
    void forgetEffect() { effect = nullptr; }

    // The lowest pitch ratio given to a device: a ratio of 0 is refused by the devices.
    static constexpr float minimumPitchRatio = 1.0f / 1024.0f;

protected:
    static bool systemOn();
    // Stores the play parameters: the common back-end part of construction.
    void startPlaying(float volume, float pitch, bool loop, const simVector3& position, const simVector3& velocity);
    // Clears the caller's handle now.
    void clearHandle();

    float volume = 0.0f;
    float pitch = 0.0f;
    float savedVolume = 0.0f;
    float fadeFactor = 1.0f;
    float pitchFactor = 1.0f;
    bool volumeChanged = false;
    bool pitchChanged = false;
    bool paused = false;
    bool loop = false;
    simSoundeffect* effect = nullptr;
    simVector3 position;
    simVector3 velocity;
    int mode = fadeNone;
    simStopwatch fadeStopwatch;
    float fadeDuration = 0.0f;
    float savedPlayPosition = 0.0f;

private:
    friend class simSoundHandle;
    simSoundHandle* handle = nullptr;
};
