#pragma once
#include <memory>

#include "engine/sound/simSoundeffect.h"

class platformWavReader;

// A sound of the XAudio back-end: the whole file's samples in one block that every instance
// plays from.
class simSoundeffect_xaudio : public simSoundeffect {
public:
    simSoundeffect_xaudio(simResourceParent* parent, const std::string& path, const std::string& options);
    ~simSoundeffect_xaudio() override;

    simSoundeffectInstance* play(bool loop, float volume, float pitch, const simVector3& position,
                                 const simVector3& velocity, simSoundHandle* handle) override;
    int getSampleRate() override;
    float getDataSize() override { return static_cast<float>(getData().size()); }
    float getDuration() override;

    bool hasData() const;
    const std::vector<uint8_t>& getData() const;
    const platformWavReader& getReader() const { return *reader; }

private:
    std::unique_ptr<platformWavReader> reader;
};
