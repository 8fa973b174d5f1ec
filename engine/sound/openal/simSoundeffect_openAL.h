#pragma once
#include "engine/sound/simSoundeffect.h"

// A sound of the OpenAL back-end: one OpenAL buffer shared by all of its sources. A sound played
// without the 3-D option is made relative to the listener (it plays at the listener, wherever the
// camera is), as the other two back-ends play it; see the README's "Differences".
class simSoundeffect_openAL : public simSoundeffect {
public:
    simSoundeffect_openAL(simResourceParent* parent, const std::string& path, const std::string& options);
    ~simSoundeffect_openAL() override;

    simSoundeffectInstance* play(bool loop, float volume, float pitch, const simVector3& position,
                                 const simVector3& velocity, simSoundHandle* handle) override;
    int getSampleRate() override { return 0; }
    float getDataSize() override { return static_cast<float>(dataSize); }
    float getDuration() override;

    unsigned getBuffer() const { return buffer; }

private:
    unsigned buffer = 0;
    unsigned dataSize = 0;
};
