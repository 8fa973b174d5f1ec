#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/simResource.h"
#include "platform/gfx/math/simVector.h"

class simSoundeffectInstance;
class simSoundHandle;

// A loaded ".wav" sound, shared by name through the resource cache. Only play creates
// instances; destroying the effect deletes its live instances at once.
class simSoundeffect : public simResource {
public:
    simSoundeffect(simResourceParent* parent, const std::string& path, const std::string& options);
    ~simSoundeffect() override;
    std::string getTypeName() const override { return "simSoundeffect"; }

    // Starts a new instance, or refuses (none returned and written into the handle) when the
    // system is off, the effect has nothing to play, or the same effect started less than
    // 100 ms ago.
    virtual simSoundeffectInstance* play(bool loop, float volume, float pitch, const simVector3& position,
                                         const simVector3& velocity, simSoundHandle* handle) = 0;
    virtual int getSampleRate() = 0;
    virtual float getDataSize() = 0;
    virtual float getDuration() = 0;

    bool is3D() const { return threeD; }
    const std::vector<simSoundeffectInstance*>& getInstances() const { return instances; }
    void addInstance(simSoundeffectInstance* instance) { instances.push_back(instance); }
    void removeInstance(simSoundeffectInstance* instance);

    static constexpr uint32_t replayGuardMs = 100;

protected:
    // The common checks of play; on refusal the handle is cleared. Records the play time.
    bool beginPlay(bool hasData, simSoundHandle* handle);
    // What a play gives the device of a volume or pitch that is not a finite number (a script's
    // 0/0): silence, at the sound's own rate.
    static void playableValues(float& volume, float& pitch);
    // Deletes every live instance now; back-ends call it before freeing what instances use.
    void deleteInstances();

    bool threeD = false;
    std::vector<simSoundeffectInstance*> instances;
    uint32_t lastPlayTime = 0;
    bool played = false;
};
