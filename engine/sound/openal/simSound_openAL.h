#pragma once
#include <memory>

#include "engine/sound/simSound.h"

namespace platformOpenAL { class device; }
class platformWindow;
class platformWavReader;

// The OpenAL back-end: one buffer per effect, one source per instance; positions in metres;
// the inverse-distance model with a reference distance of 25.
class simSound_openAL : public simSound {
public:
    explicit simSound_openAL(platformWindow* window);
    ~simSound_openAL() override;

    void setMasterVolume(float percent) override;
    void setListener(const simVector3& position, const simVector3& direction) override;
    simSoundeffect* createSoundeffect(simResourceParent* parent, const std::string& path,
                                      const std::string& options) override;

    // Loads a WAV file into the reader; false, without a message, when the system is off or the
    // file cannot be used (a depth other than 8 or 16 bits included).
    bool loadFile(const std::string& path);
    platformWavReader& getReader() { return *reader; }
    void dropFile();

private:
    std::unique_ptr<platformOpenAL::device> device;
    std::unique_ptr<platformWavReader> reader;
};

extern simSound_openAL* g_sound_openAL;
