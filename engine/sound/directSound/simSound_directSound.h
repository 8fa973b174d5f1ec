#pragma once
#include <memory>

#include "engine/sound/simSound.h"

class platformWindow;

namespace platformDirectSound {
class manager;
class listener;
}

// The DirectSound back-end: each effect is a sound with four buffers (so at most four of its
// instances sound at once), volumes are attenuations in hundredths of a decibel, pitch is a
// playback frequency, and 3-D settings are deferred and committed once per frame.
class simSound_directSound : public simSound {
public:
    explicit simSound_directSound(platformWindow* window);
    ~simSound_directSound() override;

    void update() override;
    void setMasterVolume(float percent) override;
    void setListener(const simVector3& position, const simVector3& direction) override;
    simSoundeffect* createSoundeffect(simResourceParent* parent, const std::string& path,
                                      const std::string& options) override;

    platformDirectSound::manager* getManager() { return manager.get(); }
    platformDirectSound::listener* getListener() { return listener; }

    static constexpr int buffersPerSound = 4;

private:
    std::unique_ptr<platformDirectSound::manager> manager;
    platformDirectSound::listener* listener = nullptr;
};

extern simSound_directSound* g_sound_directSound;

// Mappings of the DirectSound back-end, shared by its effects and instances.
namespace simDirectSoundMapping {
// Attenuation in hundredths of a decibel for a linear gain (limited to 0..1 first).
long attenuation(float gain);
// Playback frequency for a pitch in percent, limited to 100..200000 Hz.
long frequency(float pitch, float pitchFactor);
}
