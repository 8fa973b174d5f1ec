#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/simEngineServices.h"
#include "engine/core/simStopwatch.h"
#include "platform/gfx/math/simVector.h"

class simResourceParent;
class simSoundeffect;
class simSoundeffectInstance;

// The sound-system singleton: one back-end (OpenAL, DirectSound or XAudio) derives from it.
// It is "on" only when the back-end started without error; while off, every operation of the
// system, its effects and instances does nothing. It keeps the live instances and updates
// them at most 60 times per second. Sound code never changes the application's status.
class simSound : public simSoundService {
public:
    simSound();
    ~simSound() override;

    void update() override;
    virtual void setMasterVolume(float percent);
    virtual void setSecondaryVolume(float percent);
    // The camera's eye position (cm) and its forward unit vector.
    virtual void setListener(const simVector3& position, const simVector3& direction);
    // Builds the back-end's effect and loads the file; the effect is returned even when the
    // load failed.
    virtual simSoundeffect* createSoundeffect(simResourceParent* parent, const std::string& path,
                                              const std::string& options) = 0;

    bool isOn() const { return on; }
    float getMasterVolume() const { return masterVolume; }
    float getSecondaryVolume() const { return secondaryVolume; }
    const simVector3& getListenerPosition() const { return listenerPosition; }
    const simVector3& getListenerDirection() const { return listenerDirection; }
    const std::vector<simSoundeffectInstance*>& getInstances() const { return instances; }

    void addInstance(simSoundeffectInstance* instance) { instances.push_back(instance); }
    void removeInstance(simSoundeffectInstance* instance);

    // The option default_masterVolume (percent) as the back-ends read it; 100 without options.
    static float readMasterVolumeOption();
    // The address named in the messages shown when the sound device cannot be started.
    static const char* contactAddress;
    // The message shown when the back-end's output device cannot be started, the address
    // appended; the pilot sees it once and the program runs on without sound.
    static std::string startingProblemMessage();

    static constexpr double updateInterval = 1000.0 / 60.0;

protected:
    bool on = false;
    float masterVolume = 1.0f;
    float secondaryVolume = 1.0f;
    simVector3 listenerPosition;
    simVector3 listenerDirection;
    std::vector<simSoundeffectInstance*> instances;
    simStopwatch updateStopwatch;
};

extern simSound* g_sound;

// The resource cache's loader for ".wav" files: an effect of the current back-end, or none
// when no sound system exists.
simSoundeffect* simLoadSoundeffect(simResourceParent* parent, const std::string& path, const std::string& options);
