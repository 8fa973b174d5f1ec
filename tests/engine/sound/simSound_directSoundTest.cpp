/*
 * Plays generated WAV files through the DirectSound classes and checks the result at two levels:
 * the values held by each buffer or OpenAL source, and the energy of the rendered mix. The fixture
 * turns the loopback device on before it creates the sound system. Two clocks are involved:
 * world.step() drives updates and deletions, while renderLevels() moves the playback itself
 * forward. The last test builds its own world, because it needs a system that finds no device.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/simOptions.h"
#include "engine/sound/directSound/simSound_directSound.h"
#include "engine/sound/directSound/simSoundeffectInstance_directSound.h"
#include "engine/sound/directSound/simSoundeffect_directSound.h"
#include "engine/sound/simSoundHandle.h"
#include "platform/audio/dsound/platformDirectSound.h"
#include "platform/audio/openal/platformOpenAL.h"
#include "tests/engine/sound/loopbackBackEndFixture.h"

// The DirectSound back-end through its own layer, rendered by OpenAL Soft's loopback device.

using directSoundBackEnd =
    loopbackBackEndFixture<simSound_directSound, simSoundeffect_directSound, simSoundeffectInstance_directSound>;

TEST_F(directSoundBackEnd, AttenuationAndFrequencyMapping) {
    struct mappingCase {
        float volume, pitch;
        long attenuation, frequency;
    };
    // The expected frequencies fit 22075 + 220 * pitch, held between 100 and 200000: pitch 100
    // gives 44075, -100 gives 75 and is raised to 100, and 1000 gives 242075 and is cut to 200000.
    // Attenuation fits (level - 1) * 10000, where level is the square root of the volume fraction:
    // 25 percent becomes 0.5 and so -5000.
    const mappingCase cases[] = {
        {100, 100, 0, 44075},
        {25, 0, -5000, 22075},  // the update's square-root mapping applies at once
        {0, -100, -10000, 100},  // 75 Hz is raised to the lowest frequency
        {100, 1000, 0, 200000},
        {NAN, NAN, -10000, 44075},  // not numbers (a script's 0/0): silent, at the own rate
    };
    auto* effect = load("tone.wav", wavWriter::file(1, 22050, 16, 2205));
    for (const auto& c : cases) {
        simSoundHandle handle;
        auto* instance = play(effect, &handle, true, c.volume, c.pitch);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->getBuffer()->getVolume(), c.attenuation) << c.volume;
        EXPECT_EQ(instance->getBuffer()->getFrequency(), c.frequency) << c.pitch;
        // Ends this case's instance before the next row plays the same effect.
        instance->stop();
        world.step();
    }
    EXPECT_EQ(simDirectSoundMapping::attenuation(0.5f), -5000);
}

TEST_F(directSoundBackEnd, MasterVolumeOptionScalesEveryVolume) {
    simOptions options;
    // The option is set after the fixture has created the sound system, so it has to take effect
    // at play time. The factor 0.5 applies after the square root: full volume gives 1 * 0.5 and so
    // -5000, whereas a root taken over the product would give about 0.707 and -2929.
    options.default_masterVolume = 50.0f;
    auto* effect = load("tone.wav", wavWriter::file(1, 22050, 16, 2205));
    simSoundHandle handle;
    auto* instance = play(effect, &handle, true, 100, 100);
    EXPECT_EQ(instance->getBuffer()->getVolume(), -5000);
}

// One channel of 44100 frames at 2 bytes each makes 88200 bytes, and 88200 bytes per second gives
// 1000 ms. Dividing by the sample rate alone would report two seconds.
TEST_F(directSoundBackEnd, DurationUsesBytesPerSecond) {
    auto* effect = load("d.wav", wavWriter::file(1, 44100, 16, 44100));
    EXPECT_EQ(effect->getDataSize(), 88200.0f);
    EXPECT_EQ(effect->getSampleRate(), 44100);
    EXPECT_NEAR(effect->getDuration(), 1000.0f, 0.01);
}

TEST_F(directSoundBackEnd, ThreeDSoundCommittedAtUpdateIsLouderOnItsSide) {
    // The listener sits at the origin facing +z, so positive x is on its right.
    sound->setListener({0, 0, 0}, {0, 0, 1});
    auto* effect = load("tone.wav", wavWriter::file(1, 22050, 16, 22050), "3D");
    simSoundHandle handle;
    auto* instance = play(effect, &handle, true, 100, 100, {300, 0, 0});
    ASSERT_NE(instance, nullptr);
    world.step();
    stereoLevels l = renderLevels(4096);
    EXPECT_GT(l.right, 0.0);
    // The levels are sums of squares, so a factor of 2 in energy is about 1.4 in amplitude.
    EXPECT_GT(l.right, l.left * 2.0);
    instance->setPosition({-300, 0, 0}, false);  // deferred to the next commit
    world.step();
    // Discards a short stretch so that the change of side is not part of the measured one.
    renderLevels(1024);
    l = renderLevels(4096);
    EXPECT_GT(l.left, l.right * 2.0);
}

TEST_F(directSoundBackEnd, PositionCallsCompareWithTheRememberedValue) {
    auto* flat = load("flat.wav", wavWriter::file(1, 22050, 16, 2205));
    auto* spatial = load("spatial.wav", wavWriter::file(1, 22050, 16, 2205), "3D");
    simSoundHandle a, b;
    auto* flatInstance = play(flat, &a, true, 100, 100);
    flatInstance->setPosition({100, 0, 0}, true);  // no 3-D interface: nothing
    auto* spatialInstance = play(spatial, &b, true, 100, 100, {500, 0, 0});
    // The play position reaches the source without a step in between.
    EXPECT_EQ(platformOpenAL::getSourcePosition(spatialInstance->getBuffer()->getSource()).x, 500.0f);
    spatialInstance->setPosition({0, 0, 0}, true);  // the origin is a place like any other
    EXPECT_EQ(platformOpenAL::getSourcePosition(spatialInstance->getBuffer()->getSource()).x, 0.0f);
    // Where it already is: nothing to send (the remembered place is the play position).
    spatialInstance->setPosition({0, 0, 0}, true);
    EXPECT_EQ(platformOpenAL::getSourcePosition(spatialInstance->getBuffer()->getSource()).x, 0.0f);
}

// Here stop() empties the handle itself and does not leave that to the deletion. The instance
// object lives on until the next step, which is why its buffer can still be asked whether it
// plays.
TEST_F(directSoundBackEnd, StopClearsTheHandleAtOnceAndEnds) {
    auto* effect = load("tone.wav", wavWriter::file(1, 22050, 16, 2205));
    simSoundHandle handle;
    auto* instance = play(effect, &handle, true, 100, 100);
    instance->stop();
    EXPECT_FALSE(handle);
    EXPECT_FALSE(instance->getBuffer()->isPlaying());
    world.step();
    EXPECT_TRUE(sound->getInstances().empty());
}

TEST_F(directSoundBackEnd, OneShotIsDeletedAfterItEnds) {
    auto* effect = load("click.wav", wavWriter::file(1, 22050, 16, 200));
    simSoundHandle handle;
    ASSERT_NE(play(effect, &handle, false, 100, 100), nullptr);
    world.step();
    EXPECT_TRUE(handle);
    // The click has 200 frames and plays at about twice its own rate, so it lasts roughly 5 ms.
    // The earlier step left it alive because test time does not advance playback; rendering 2048
    // frames carries it past its end, and the following step can then delete it.
    renderLevels(2048);
    world.step();
    EXPECT_FALSE(handle);
}

// Five models play the same looping engine sound: the fifth gets a buffer of its own. When
// that model leaves (its sound stopped and deleted), the four others play on, each on its own
// buffer; a paused sound keeps its buffer too, so a later play never takes it over.
TEST_F(directSoundBackEnd, EveryPlayKeepsItsOwnBufferWhileItPlays) {
    auto* effect = load("tone.wav", wavWriter::file(1, 22050, 16, 22050));
    simSoundHandle handles[5];
    simSoundeffectInstance_directSound* instances[5] = {};
    for (int i = 0; i < 5; ++i) {
        instances[i] = play(effect, &handles[i], true, 100, 100);
        ASSERT_NE(instances[i], nullptr);
    }
    EXPECT_EQ(effect->getInstances().size(), 5u);
    // Compares all ten pairs, since two instances sharing a buffer would also share volume, pitch
    // and stopping.
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j) EXPECT_NE(instances[i]->getBuffer(), instances[j]->getBuffer()) << i << " " << j;
    instances[4]->stop();
    world.step();
    EXPECT_EQ(effect->getInstances().size(), 4u);
    // Removing the fifth instance must leave the other four with valid handles and running
    // buffers.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(handles[i]) << i;
        EXPECT_TRUE(instances[i]->getBuffer()->isPlaying()) << i;
    }
    EXPECT_GT(renderLevels(2048).left, 0.0);
    // A paused engine keeps its buffer: the next play gets another one.
    instances[0]->pause();
    simSoundHandle later;
    auto* next = play(effect, &later, false, 100, 100);
    ASSERT_NE(next, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_NE(next->getBuffer(), instances[i]->getBuffer()) << i;
}

TEST_F(directSoundBackEnd, DamagedFileIsRefusedAndLogged) {
    // The data chunk is given a size of 9000 but holds four bytes. Loading still yields an effect
    // object, so the failure shows in the log and in the refused play.
    auto* effect = load("bad.wav", wavWriter::riff(wavWriter::chunk("fmt ", wavWriter::fmtBody(1, 22050, 16)) +
                                                   wavWriter::chunk("data", "abcd", 9000, false)));
    EXPECT_NE(world.log().find("failed: soundManager()->Create - failed"), std::string::npos);
    simSoundHandle handle;
    EXPECT_EQ(play(effect, &handle, false, 100, 100), nullptr);
    EXPECT_TRUE(world.application->getStatus());
}

TEST(DirectSoundSystem, NoDeviceRunsSilentAndKeepsTheStatus) {
    soundTestWorld world;
    // Must come before the sound system is constructed, as that is when the device is opened.
    platformOpenAL::refuseDevices(true);
    {
        simSound_directSound sound(nullptr);
        EXPECT_FALSE(sound.isOn());
        ASSERT_EQ(world.messageBoxes.shown.size(), 1u);
        EXPECT_EQ(world.messageBoxes.shown[0].text, simSound::startingProblemMessage());
        std::unique_ptr<simSoundeffect> effect(sound.createSoundeffect(nullptr, world.writeWav("a.wav", wavWriter::file(1, 22050, 16, 100)), "3D"));
        simSoundHandle handle;
        // Moves past the replay guard, so the refusal below comes from the system being off.
        world.clock.advanceMs(200);
        EXPECT_EQ(effect->play(false, 100, 100, {}, {}, &handle), nullptr);
        sound.setListener({1, 2, 3}, {0, 0, 1});
        sound.update();
    }
    platformOpenAL::refuseDevices(false);
    // Counted again after the sound system is destroyed: neither the calls on the silent system
    // nor its destruction may show a second message.
    EXPECT_EQ(world.messageBoxes.shown.size(), 1u);
    EXPECT_TRUE(world.application->getStatus());
    std::string log = world.log();
    EXPECT_NE(log.find("failed: simSound - Initialize failed"), std::string::npos);
    // The first and last match being at the same place means the failure was logged exactly once.
    EXPECT_EQ(log.find("failed: simSound - Initialize failed"), log.rfind("failed: simSound - Initialize failed"));
}
