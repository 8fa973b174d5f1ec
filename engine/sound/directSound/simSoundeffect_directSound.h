/*
 * Declares an effect that turns play requests into instances on the buffers of one DirectSound
 * sound, and reports that sound's rate, size and duration.
 */
#pragma once
#include "engine/sound/simSoundeffect.h"

namespace platformDirectSound { class sound; }

// A sound of the DirectSound back-end: the manager's sound with its four buffers.
class simSoundeffect_directSound : public simSoundeffect {
public:
    simSoundeffect_directSound(simResourceParent* parent, const std::string& path, const std::string& options);
    ~simSoundeffect_directSound() override;

    simSoundeffectInstance* play(bool loop, float volume, float pitch, const simVector3& position,
                                 const simVector3& velocity, simSoundHandle* handle) override;
    int getSampleRate() override;
    float getDataSize() override;
    float getDuration() override;

    platformDirectSound::sound* getSound() const { return sound; }

private:
    // Created and deleted through the system's manager, never with delete. It stays null when the
    // system is off at construction, and the getters then return 0.
    platformDirectSound::sound* sound = nullptr;
};
