#pragma once
#include <memory>

#include "engine/sound/simSound.h"

class platformWindow;

namespace platformXAudio {
class engine;
struct listener;
}

// The XAudio back-end: each effect holds its whole file in memory, each instance has a source
// voice of its own, and 3-D sounds are panned and Doppler-shifted over the output channels.
class simSound_xaudio : public simSound {
public:
    explicit simSound_xaudio(platformWindow* window);
    ~simSound_xaudio() override;

    void setMasterVolume(float percent) override;
    void setListener(const simVector3& position, const simVector3& direction) override;
    simSoundeffect* createSoundeffect(simResourceParent* parent, const std::string& path,
                                      const std::string& options) override;

    platformXAudio::engine& getEngine() { return *engine; }
    const platformXAudio::listener& getListener() const { return *listener; }
    int getOutputChannels() const;

    static constexpr float speedOfSound = 343.5f;

private:
    std::unique_ptr<platformXAudio::engine> engine;
    std::unique_ptr<platformXAudio::listener> listener;
};

extern simSound_xaudio* g_sound_xaudio;
