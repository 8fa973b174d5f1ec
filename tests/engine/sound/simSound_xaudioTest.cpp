/*
 * Checks the XAudio back-end by asking its voices for volume, ratio, output matrix and queued
 * buffers, since the dummy driver gives no mix to measure. The fixture builds a sound system in a
 * test world, keeps the loaded effects and hands out plain pointers to them. Two clocks are at
 * work: the audio thread consumes buffers in real time, while the manual clock moves only when a
 * test advances it. Tests of playback therefore wait or compare with bounds, then call
 * world.step() to have ended instances deleted. The last test works without the fixture, because
 * its engine must be refused from the start.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "engine/sound/simSoundHandle.h"
#include "engine/sound/xaudio/simSound_xaudio.h"
#include "engine/sound/xaudio/simSoundeffectInstance_xaudio.h"
#include "engine/sound/xaudio/simSoundeffect_xaudio.h"
#include "platform/audio/xaudio/platformXAudio.h"
#include "tests/engine/sound/soundTestWorld.h"

// The XAudio back-end on FAudio with SDL's dummy output driver.

namespace {
class xaudioBackEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when it opens its audio, so it has to be set before the system
        // is built; the 1 replaces a value already in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        sound.reset(new simSound_xaudio(nullptr));
        ASSERT_TRUE(sound->isOn());
    }
    void TearDown() override {
        // Effects belong to the vector and were made by the sound system, so they go first, while
        // the system still exists.
        effects.clear();
        sound.reset();
    }
    simSoundeffect_xaudio* load(const std::string& name, const std::string& bytes, const std::string& options = "") {
        // The vector owns the effect. It may grow later without harming the returned pointer,
        // because only the unique_ptr moves and not the effect.
        effects.emplace_back(sound->createSoundeffect(nullptr, world.writeWav(name, bytes), options));
        return static_cast<simSoundeffect_xaudio*>(effects.back().get());
    }
    simSoundeffectInstance_xaudio* play(simSoundeffect* e, simSoundHandle* h, bool loop, float volume, float pitch,
                                        simVector3 position = {}) {
        // Moves the clock past the replay guard, so that playing the same effect twice in a row,
        // as the mapping test does, is not refused.
        world.clock.advanceMs(simSoundeffect::replayGuardMs);
        return static_cast<simSoundeffectInstance_xaudio*>(e->play(loop, volume, pitch, position, {}, h));
    }

    soundTestWorld world;
    std::unique_ptr<simSound_xaudio> sound;
    std::vector<std::unique_ptr<simSoundeffect>> effects;
};
}  // namespace

TEST_F(xaudioBackEnd, VolumeAndRatioMapping) {
    struct mappingCase {
        float volume, pitch, gain, ratio;
    };
    // Same curves as (volume / 100) squared and (pitch + 100) / 200: 700 gives 800 / 200 = 4,
    // exactly the limit, while 5000 would give 25.5 and is cut to 4.
    const mappingCase cases[] = {
        {50, 100, 0.25f, 1.0f},
        {100, 0, 1.0f, 0.5f},
        {100, 700, 1.0f, 4.0f},  // the voice's maximum
        {100, 5000, 1.0f, 4.0f},
        {100, -100, 1.0f, simSoundeffectInstance::minimumPitchRatio},
        {NAN, NAN, 0.0f, 1.0f},  // not numbers (a script's 0/0): silent, at the own rate
    };
    auto* effect = load("tone.wav", wavWriter::file(1, 22050, 16, 2205));
    for (const auto& c : cases) {
        simSoundHandle handle;
        auto* instance = play(effect, &handle, true, c.volume, c.pitch);
        ASSERT_NE(instance, nullptr);
        EXPECT_FLOAT_EQ(instance->getVoice().getVolume(), c.gain) << c.volume;
        EXPECT_FLOAT_EQ(instance->getVoice().getFrequencyRatio(), c.ratio) << c.pitch;
    }
}

TEST_F(xaudioBackEnd, ListenerForACameraAlongZ) {
    sound->setListener({100, 0, 0}, {0, 0, 1});
    const platformXAudio::listener& l = sound->getListener();
    // Front is the negated view direction here, unlike in the OpenAL back-end. With left-handed
    // axes, top x front = (0,-1,0) x (0,0,-1) = (1,0,0), so positive x is still on the right.
    EXPECT_FLOAT_EQ(l.front.z, -1);
    EXPECT_FLOAT_EQ(l.top.y, -1);
    EXPECT_FLOAT_EQ(l.position.x, 1);
}

TEST_F(xaudioBackEnd, ThreeDSoundToTheRightFeedsTheRightChannel) {
    // The checks below read matrix[0] and matrix[1], which needs at least two output channels.
    ASSERT_GE(sound->getOutputChannels(), 2);
    sound->setListener({0, 0, 0}, {0, 0, 1});
    auto* effect = load("tone.wav", wavWriter::file(1, 22050, 16, 22050), "3D");
    simSoundHandle handle;
    auto* instance = play(effect, &handle, true, 100, 100, {300, 0, 0});
    ASSERT_NE(instance, nullptr);
    std::vector<float> matrix(size_t(sound->getOutputChannels()));
    // With one source channel the matrix holds one gain for each output, left first and right
    // second.
    instance->getVoice().getOutputMatrix(1, sound->getOutputChannels(), matrix.data());
    EXPECT_GT(matrix[1], matrix[0] * 2.0f);
    instance->setPosition({-300, 0, 0}, false);
    // An update runs between the move and the second reading, as it would in the application's
    // loop.
    world.step();
    instance->getVoice().getOutputMatrix(1, sound->getOutputChannels(), matrix.data());
    EXPECT_GT(matrix[0], matrix[1] * 2.0f);
}

TEST_F(xaudioBackEnd, OneShotIsDeletedAfterItEnds) {
    auto* effect = load("click.wav", wavWriter::file(1, 22050, 16, 100));
    simSoundHandle handle;
    auto* instance = play(effect, &handle, false, 100, 100);
    ASSERT_NE(instance, nullptr);
    // FAudio plays on its own thread: wait (bounded) until the voice has played its buffer.
    for (int i = 0; i < 3000 && instance->getVoice().queuedBuffers() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The step below may delete the instance only if its buffer is used up, so a timeout has to
    // stop the test here.
    ASSERT_EQ(instance->getVoice().queuedBuffers(), 0);
    world.step();
    EXPECT_FALSE(handle);
    EXPECT_TRUE(sound->getInstances().empty());
}

TEST_F(xaudioBackEnd, StoppedSoundEnds) {
    auto* effect = load("tone.wav", wavWriter::file(1, 22050, 16, 2205));
    simSoundHandle handle;
    // A looping sound has no end of its own, so the handle can turn false only because of stop().
    auto* instance = play(effect, &handle, true, 100, 100);
    instance->stop();
    world.step();
    EXPECT_FALSE(handle);
}

TEST_F(xaudioBackEnd, DamagedOrMissingFilesLogAndArePlayedByNoOne) {
    // The data chunk holds four bytes but is given the size 9000. Unlike the OpenAL back-end with
    // its unusable file, this one refuses to play the effect.
    auto* damaged = load("bad.wav", wavWriter::riff(wavWriter::chunk("fmt ", wavWriter::fmtBody(1, 22050, 16)) +
                                                    wavWriter::chunk("data", "abcd", 9000, false)));
    EXPECT_NE(world.log().find("Error reading wav file..."), std::string::npos);
    // Created directly, because load() would write the file first and it would not be missing.
    effects.emplace_back(sound->createSoundeffect(nullptr, world.folder.file("missing.wav"), ""));
    EXPECT_NE(world.log().find("Error opening wav file..."), std::string::npos);
    simSoundHandle handle;
    EXPECT_EQ(play(damaged, &handle, false, 100, 100), nullptr);
    EXPECT_EQ(play(effects.back().get(), &handle, false, 100, 100), nullptr);
    EXPECT_EQ(damaged->getDataSize(), 0.0f);
}

TEST_F(xaudioBackEnd, PlayPositionRestartsTheVoice) {
    auto* effect = load("tone.wav", wavWriter::file(1, 22050, 16, 22050));
    EXPECT_NEAR(effect->getDuration(), 1000.0f, 0.01);
    simSoundHandle handle;
    auto* instance = play(effect, &handle, true, 50, 100);
    instance->setPlayPosition(500);
    EXPECT_TRUE(instance->getVoice().exists());
    // The gain for volume 50 has to survive the jump; a restarted voice left at its default would
    // report 1.
    EXPECT_FLOAT_EQ(instance->getVoice().getVolume(), 0.25f);
    instance->setPlayPosition(5000);  // past the end: clamped into the data
    EXPECT_TRUE(instance->getVoice().exists());
}

// The play position counts from where the voice was started: a 10 s sound started at 5 s is past
// 5 s (however far the device has played it since), and a paused sound resumes where it was.
TEST_F(xaudioBackEnd, PlayPositionCountsFromWhereItStarted) {
    auto* effect = load("long.wav", wavWriter::file(1, 22050, 16, 22050 * 10));
    simSoundHandle handle;
    auto* instance = play(effect, &handle, false, 100, 100);
    instance->setPlayPosition(5000);
    // The audio thread keeps playing while this is read, so the test can only give bounds: the
    // start at 5000 ms and the full length of 10000 ms.
    const float at = instance->getPlayPosition();
    EXPECT_GE(at, 5000.0f);
    EXPECT_LT(at, 10000.0f);
    instance->pause();
    instance->resume();
    // The voice may play on between the reading and pause(), hence not an exact match. Counting
    // from zero again after resume() would fall below 5000.
    EXPECT_GE(instance->getPlayPosition(), at);
}

TEST(XAudioSystem, NoDeviceRunsSilentWithOneMessage) {
    soundTestWorld world;
    platformXAudio::refuseEngine(true);
    {
        simSound_xaudio sound(nullptr);
        EXPECT_FALSE(sound.isOn());
        std::unique_ptr<simSoundeffect> effect(sound.createSoundeffect(nullptr, world.writeWav("a.wav", wavWriter::file(1, 22050, 16, 100)), ""));
        simSoundHandle handle;
        world.clock.advanceMs(200);
        EXPECT_EQ(effect->play(false, 100, 100, {}, {}, &handle), nullptr);
        // Without an engine these calls must still return normally and show no second message; the
        // count is taken after the system is destroyed, so its destructor is covered too.
        sound.setMasterVolume(20);
        sound.update();
    }
    platformXAudio::refuseEngine(false);
    ASSERT_EQ(world.messageBoxes.shown.size(), 1u);
    EXPECT_NE(world.messageBoxes.shown[0].text.find("There was a problem creating the sound system"), std::string::npos);
    EXPECT_TRUE(world.application->getStatus());
}
