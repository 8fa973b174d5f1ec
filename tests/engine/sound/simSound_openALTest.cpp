/*
 * Plays generated wav files through the OpenAL back-end and compares gains, pitches, positions and
 * rendered levels with numbers worked out by hand. A typical fixture test loads an effect, plays
 * it through a handle and then queries the source or renders a block and measures both channels.
 * Rendering moves the mix on, while world.step() moves the manual clock, updates the system and
 * runs queued deletions, so a sound that plays out needs both before its handle turns false. The
 * last three tests build their own world, because they need a refused device, the factory or
 * another command line.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/sound/openal/simSound_openAL.h"
#include "engine/sound/openal/simSoundeffectInstance_openAL.h"
#include "engine/sound/openal/simSoundeffect_openAL.h"
#include "engine/sound/simSoundFactory.h"
#include "engine/sound/simSoundHandle.h"
#include "platform/audio/openal/platformOpenAL.h"
#include "tests/engine/sound/loopbackBackEndFixture.h"

// The OpenAL back-end on OpenAL Soft's loopback device: the mix is rendered into memory.

using openALBackEnd = loopbackBackEndFixture<simSound_openAL, simSoundeffect_openAL, simSoundeffectInstance_openAL>;

TEST_F(openALBackEnd, GainAndPitchMapping) {
    struct mappingCase {
        float volume, pitch, gain, alPitch;
    };
    // Volume is limited to 0..100 and squared: 50 gives 0.5 * 0.5 = 0.25, 150 gives 1. Pitch
    // follows (pitch + 100) / 200, so 100 is the own rate and 300 gives 2.
    const mappingCase cases[] = {
        {50, 100, 0.25f, 1.0f},
        {100, 0, 1.0f, 0.5f},
        {100, 300, 1.0f, 2.0f},
        {150, -100, 1.0f, simSoundeffectInstance::minimumPitchRatio},  // never 0: the device refuses it
        {-10, -300, 0.0f, simSoundeffectInstance::minimumPitchRatio},
        {NAN, NAN, 0.0f, 1.0f},  // not numbers (a script's 0/0): silent, at the own rate
    };
    auto* effect = load("tone.wav", wavWriter::file(1, 22050, 16, 2205));
    for (const auto& c : cases) {
        simSoundHandle handle;
        auto* instance = play(effect, &handle, true, c.volume, c.pitch);
        ASSERT_NE(instance, nullptr);
        EXPECT_FLOAT_EQ(platformOpenAL::getGain(instance->getSource()), c.gain) << c.volume;
        EXPECT_FLOAT_EQ(platformOpenAL::getPitch(instance->getSource()), c.alPitch) << c.pitch;
    }
}

TEST_F(openALBackEnd, DurationUsesTheRealFrameSize) {
    struct durationCase {
        int channels, rate, bits, frames;
        float dataSize, ms;
    };
    // Size is frames * channels * bits / 8 and time is frames / rate: the second case has 11025 *
    // 2 * 2 = 44100 bytes and lasts 11025 / 22050 s = 500 ms. The mixed frame sizes catch a
    // duration that assumes a fixed number of bytes per frame.
    const durationCase cases[] = {
        {1, 44100, 16, 44100, 88200, 1000},
        {2, 22050, 16, 11025, 44100, 500},
        {1, 22050, 8, 22050, 22050, 1000},
        {2, 11025, 8, 11025, 22050, 1000},
    };
    for (const auto& c : cases) {
        auto* effect = load("d.wav", wavWriter::file(c.channels, c.rate, c.bits, c.frames));
        EXPECT_EQ(effect->getDataSize(), c.dataSize);
        EXPECT_NEAR(effect->getDuration(), c.ms, 0.01) << c.channels << "ch " << c.bits << " bit";
        // 0 is expected for all the file rates above, so code that needs a length should ask
        // getDuration() and not divide by this value.
        EXPECT_EQ(effect->getSampleRate(), 0);
    }
}

TEST_F(openALBackEnd, UnusableFileLogsAndLeavesTheStatusAlone) {
    // 300 bytes are exactly 100 frames of 3 bytes, so it is the 24-bit depth that is refused and
    // not a cut frame.
    auto* effect = load("deep.wav", wavWriter::riff(wavWriter::chunk("fmt ", wavWriter::fmtBody(1, 22050, 24)) +
                                                    wavWriter::chunk("data", std::string(300, '\x10'))));
    EXPECT_NE(world.log().find("failed: simSoundeffect()->Create - failed"), std::string::npos);
    EXPECT_TRUE(world.application->getStatus());
    EXPECT_EQ(effect->getDataSize(), 0.0f);
    // The effect has an empty buffer: play is not refused, the instance is silent and ends.
    simSoundHandle handle;
    ASSERT_NE(play(effect, &handle, false, 100, 100), nullptr);
    EXPECT_EQ(renderLevels(512).right, 0.0);
    world.step();
    EXPECT_FALSE(handle);
}

TEST_F(openALBackEnd, ListenerPlacement) {
    // The device gets world units divided by 100, and the up vector of a level view is -y.
    sound->setListener({1000, 200, -500}, {0, 0, 1});
    platformOpenAL::vec3 p = platformOpenAL::getListenerPosition();
    EXPECT_FLOAT_EQ(p.x, 10);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_FLOAT_EQ(p.z, -5);
    platformOpenAL::vec3 at, up;
    platformOpenAL::getListenerOrientation(&at, &up);
    EXPECT_FLOAT_EQ(at.z, 1);
    EXPECT_FLOAT_EQ(up.y, -1);
    // A view along the vertical axis is parallel to the usual up vector; their cross product is
    // zero, and normalising it would give NaN.
    sound->setListener({0, 0, 0}, {0, -1, 0});  // straight down: still a valid orientation
    platformOpenAL::getListenerOrientation(&at, &up);
    EXPECT_FALSE(std::isnan(up.x) || std::isnan(up.y) || std::isnan(up.z));
    // Master volume is linear, unlike an instance's squared volume, where 40 would give 0.16.
    sound->setMasterVolume(40);
    EXPECT_FLOAT_EQ(platformOpenAL::getListenerGain(), 0.4f);
}

TEST_F(openALBackEnd, SourceToTheRightIsLouderInTheRightChannel) {
    // OpenAL's right-hand side is at x up = (0,0,1) x (0,-1,0) = (1,0,0), so positive x must be
    // heard on the right. A wrong sign in one of the two vectors would swap the channels.
    sound->setListener({0, 0, 0}, {0, 0, 1});
    // The file is mono because OpenAL does not place multi-channel buffers in space.
    auto* effect = load("tone.wav", wavWriter::file(1, 22050, 16, 22050), "3D");
    EXPECT_TRUE(effect->is3D());
    simSoundHandle handle;
    auto* instance = play(effect, &handle, true, 100, 100, {300, 0, 0});
    ASSERT_NE(instance, nullptr);
    stereoLevels l = renderLevels(4096);
    EXPECT_GT(l.right, 0.0);
    EXPECT_GT(l.right, l.left * 2.0);
    instance->setPosition({-300, 0, 0}, false);
    // This block is rendered and thrown away, so that the levels measured next hold nothing from
    // the change of position.
    renderLevels(1024);
    l = renderLevels(4096);
    EXPECT_GT(l.left, l.right * 2.0);
}

TEST_F(openALBackEnd, FlatSoundPlaysAtTheListener) {
    sound->setListener({500000, 0, 0}, {0, 0, 1});  // far from the origin
    auto* effect = load("tone.wav", wavWriter::file(1, 22050, 16, 22050));
    simSoundHandle handle;
    auto* instance = play(effect, &handle, true, 100, 100, {0, 0, 0});
    // Neither this position nor the distant listener may affect a flat sound: the source stays at
    // 0 and both channels agree within 1 percent.
    instance->setPosition({100, 0, 0}, true);
    platformOpenAL::vec3 p = platformOpenAL::getSourcePosition(instance->getSource());
    EXPECT_EQ(p.x, 0.0f);
    stereoLevels l = renderLevels(4096);
    EXPECT_GT(l.left, 1.0);
    EXPECT_NEAR(l.left, l.right, l.left * 0.01);
}

TEST_F(openALBackEnd, OneShotIsDeletedAfterItEndsAndLoopsOnlyWhenStopped) {
    // 200 frames last about 9 ms of rendered sound. The first step passes 17 ms on the clock but
    // renders nothing, so the one-shot must survive it: its end depends on what the source has
    // played, not on the clock.
    auto* effect = load("click.wav", wavWriter::file(1, 22050, 16, 200));
    simSoundHandle oneShot, looping;
    ASSERT_NE(play(effect, &oneShot, false, 100, 100), nullptr);
    ASSERT_NE(play(effect, &looping, true, 100, 100), nullptr);
    world.step();
    EXPECT_TRUE(oneShot);
    renderLevels(2048);  // both play past the end of the samples
    world.step();
    EXPECT_FALSE(oneShot);
    EXPECT_TRUE(looping);
    looping->stop();
    world.step();
    EXPECT_FALSE(looping);
    EXPECT_TRUE(sound->getInstances().empty());
}

TEST(OpenALSystem, NoDeviceRunsSilentWithOneMessage) {
    soundTestWorld world;
    // Set before the constructor, which is where the device is opened, and reset only after the
    // block has destroyed the effect and then the system.
    platformOpenAL::refuseDevices(true);
    {
        simSound_openAL sound(nullptr);
        EXPECT_FALSE(sound.isOn());
        ASSERT_EQ(world.messageBoxes.shown.size(), 1u);
        EXPECT_NE(world.messageBoxes.shown[0].text.find("There was a problem starting the sound system"), std::string::npos);
        std::unique_ptr<simSoundeffect> effect(simLoadSoundeffect(nullptr, world.writeWav("a.wav", wavWriter::file(1, 22050, 16, 100)), ""));
        ASSERT_NE(effect, nullptr);
        simSoundHandle handle;
        // Time passes first so that the null from play() comes from the missing device and not
        // from the guard against quick replays.
        world.clock.advanceMs(200);
        EXPECT_EQ(effect->play(false, 100, 100, {}, {}, &handle), nullptr);
        sound.setListener({1, 2, 3}, {0, 0, 1});
        sound.update();
    }
    platformOpenAL::refuseDevices(false);
    EXPECT_EQ(world.messageBoxes.shown.size(), 1u);
    EXPECT_TRUE(world.application->getStatus());
}

TEST(SoundFactory, CreatesTheNamedBackEndOnly) {
    soundTestWorld world;
    platformOpenAL::useLoopback(true, 22050);
    // Names must match exactly, including case and spaces; a refused name leaves no system behind.
    for (const char* name : {"openal", "OpenAl ", "", "DirectSound3D", "Xaudio"}) {
        EXPECT_FALSE(simCreateSoundSystem(name, nullptr)) << name;
        EXPECT_EQ(g_sound, nullptr) << name;
    }
    EXPECT_TRUE(simCreateSoundSystem("OpenAL", nullptr));
    ASSERT_NE(dynamic_cast<simSound_openAL*>(g_sound), nullptr);
    // The caller deletes the created system, and its destructor has to clear the global pointer,
    // or later users would reach a dead object.
    delete g_sound;
    EXPECT_EQ(g_services.sound, nullptr);
    platformOpenAL::useLoopback(false);
}

TEST(SoundFactory, DirectSoundSwitchForcesTheLibrary) {
    std::string library = "OpenAL";
    {
        // The command line is process-wide and is cleared by the world's destructor, so this world
        // has to be gone before the next one sets its own.
        soundTestWorld world;
        EXPECT_FALSE(simApplySoundCommandLine(library));
        EXPECT_EQ(library, "OpenAL");
    }
    soundTestWorld world("-DIRECTSOUND");
    EXPECT_TRUE(simApplySoundCommandLine(library));
    EXPECT_EQ(library, "DirectSound");
    EXPECT_NE(world.log().find("Forcing DirectSound-mode..."), std::string::npos);
}
