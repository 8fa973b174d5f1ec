#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sound/simSoundHandle.h"
#include "engine/sound/simSoundeffect.h"
#include "platform/audio/openal/platformOpenAL.h"
#include "tests/engine/sound/soundTestWorld.h"

// Energy of each channel of a stretch of the mix rendered by OpenAL Soft's loopback device.
struct stereoLevels {
    double left = 0, right = 0;
};

inline stereoLevels renderLevels(int frames) {
    std::vector<float> out(size_t(frames) * 2);
    platformOpenAL::device* d = platformOpenAL::currentDevice();
    if (!d || !d->render(out.data(), frames)) return {};
    stereoLevels l;
    for (int i = 0; i < frames; ++i) {
        l.left += out[2 * i] * out[2 * i];
        l.right += out[2 * i + 1] * out[2 * i + 1];
    }
    return l;
}

// A back-end whose output is OpenAL Soft's loopback device (the OpenAL back-end, and the
// DirectSound layer that plays through OpenAL): the mix is rendered into memory.
template <class Sound, class Effect, class Instance>
class loopbackBackEndFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platformOpenAL::useLoopback(true, 22050);
        sound.reset(new Sound(nullptr));
        ASSERT_TRUE(sound->isOn());
    }
    void TearDown() override {
        effects.clear();
        sound.reset();
        platformOpenAL::useLoopback(false);
    }
    Effect* load(const std::string& name, const std::string& bytes, const std::string& options = "") {
        effects.emplace_back(sound->createSoundeffect(nullptr, world.writeWav(name, bytes), options));
        return static_cast<Effect*>(effects.back().get());
    }
    Instance* play(simSoundeffect* e, simSoundHandle* h, bool loop, float volume, float pitch, simVector3 position = {}) {
        world.clock.advanceMs(simSoundeffect::replayGuardMs);
        return static_cast<Instance*>(e->play(loop, volume, pitch, position, {}, h));
    }

    soundTestWorld world;
    std::unique_ptr<Sound> sound;
    std::vector<std::unique_ptr<simSoundeffect>> effects;
};
