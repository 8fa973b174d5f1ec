/*
 * Checks the sound behaviour that does not depend on a device: limits, update rate, fades,
 * pausing, handles, deletion and refusals. Tests change an instance, move the test clock with
 * world.step(), then read the recorded gains, write counts or handle. A step runs the system
 * update and then deletes queued instances, so an instance pointer must not be used after the step
 * that removes it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/sound/simSoundHandle.h"
#include "tests/engine/sound/recordingSound.h"
#include "tests/engine/sound/soundTestWorld.h"

// Behaviour that every back-end shares, on a back-end that records instead of playing.

namespace {
class soundBase : public ::testing::Test {
protected:
    void SetUp() override {
        sound.reset(new recordingSound());
        effect.reset(sound->createSoundeffect(nullptr, world.folder.file("beep.wav"), ""));
    }
    void TearDown() override {
        effect.reset();
        sound.reset();
    }
    // Moves the clock past the replay guard first, so consecutive plays of the one shared effect
    // are not refused as repeats.
    recordingInstance* play(simSoundHandle* handle, bool loop = false, float volume = 100, float pitch = 100) {
        world.clock.advanceMs(simSoundeffect::replayGuardMs);
        return static_cast<recordingInstance*>(effect->play(loop, volume, pitch, {}, {}, handle));
    }

    // Declared first and so destroyed last, which keeps the clock and application alive while the
    // sound and effect go away.
    soundTestWorld world;
    std::unique_ptr<recordingSound> sound;
    std::unique_ptr<simSoundeffect> effect;
};
}  // namespace

TEST_F(soundBase, VolumeAndPitchAreLimited) {
    struct limitCase {
        float given, volume, pitch;
    };
    // The same number goes to both setters: volume stays within 0 to 100, while pitch has a floor
    // of -100 and lets 1000 through. The order matters, because the NaN row expects the 50 left by
    // the row before it.
    const limitCase cases[] = {
        {150, 100, 150}, {-5, 0, -5}, {-150, 0, -100}, {1000, 100, 1000}, {50, 50, 50},
        {NAN, 50, 50},  // not a number: ignored
    };
    simSoundHandle handle;
    recordingInstance* instance = play(&handle);
    ASSERT_NE(instance, nullptr);
    for (const auto& c : cases) {
        instance->setVolume(c.given);
        instance->setPitch(c.given);
        EXPECT_EQ(instance->getVolume(), c.volume) << c.given;
        EXPECT_EQ(instance->getPitch(), c.pitch) << c.given;
    }
}

TEST_F(soundBase, ChangedFlagsSetOnlyByRealChanges) {
    simSoundHandle handle;
    recordingInstance* instance = play(&handle, false, 80, 100);
    EXPECT_EQ(instance->volumeWrites, 1);  // the first update applies both
    EXPECT_EQ(instance->pitchWrites, 1);
    instance->setVolume(40);
    // Repeating the value before an update must not clear the pending flag, and the two calls
    // together cost one write.
    instance->setVolume(40);
    instance->setPitch(100);  // unchanged
    EXPECT_TRUE(instance->isVolumeChanged());
    EXPECT_FALSE(instance->isPitchChanged());
    world.step();
    EXPECT_EQ(instance->volumeWrites, 2);
    EXPECT_EQ(instance->pitchWrites, 1);
    instance->setVolume(40);
    EXPECT_FALSE(instance->isVolumeChanged());
}

// One sixtieth of a second is about 16.7 ms, so with whole milliseconds an update is due at 17.
// The steps add up to 10 + 7 and then 16 + 1, which also shows that time from steps that came too
// early is kept.
TEST_F(soundBase, InstancesUpdateAtMostSixtyTimesPerSecond) {
    simSoundHandle handle;
    recordingInstance* instance = play(&handle, true);
    world.step(0);  // the system's own update runs now and restarts its stopwatch
    size_t updates = instance->gains.size();
    world.step(10);  // too early
    EXPECT_EQ(instance->gains.size(), updates);
    world.step(7);  // 17 ms since the last system update
    EXPECT_EQ(instance->gains.size(), updates + 1);
    world.step(16);
    EXPECT_EQ(instance->gains.size(), updates + 1);
    world.step(1);
    EXPECT_EQ(instance->gains.size(), updates + 2);
}

TEST_F(soundBase, FadeInRisesLinearlyAndFadeOutEndsSilent) {
    simSoundHandle handle;
    recordingInstance* instance = play(&handle, true, 100, 100);
    instance->startFade(simSoundeffectInstance::fadeIn, 500);
    for (int i = 1; i <= 5; ++i) {
        world.step(100);
        // Each step is a fifth of the 500 ms fade, giving 0.2, 0.4, 0.6 and 0.8; the fifth ends it
        // and is checked exactly below.
        if (i < 5) EXPECT_NEAR(instance->gains.back(), i * 0.2f, 1e-4) << i;
    }
    EXPECT_EQ(instance->gains.back(), 1.0f);  // the fade ended
    EXPECT_EQ(instance->getFadeMode(), simSoundeffectInstance::fadeNone);

    instance->startFade(simSoundeffectInstance::fadeOut, 500);
    // After 125 of 500 ms a quarter of the fade is gone, leaving 0.75. The next step overshoots
    // the end at 525 ms, which must give exactly zero and not a negative gain.
    world.step(125);
    EXPECT_NEAR(instance->gains.back(), 0.75f, 1e-4);
    world.step(400);
    EXPECT_EQ(instance->getVolume(), 0.0f);
    EXPECT_EQ(instance->gains.back(), 0.0f);
    world.step();
    EXPECT_TRUE(handle);  // still playing, silently
}

// With a length of 0 there is no elapsed share to compute, yet both directions must finish
// normally. The fade factor returns to 1 in either case, so a fade-out stays silent because the
// volume itself has become 0.
TEST_F(soundBase, ZeroLengthFadesEndAtTheNextUpdate) {
    simSoundHandle handle;
    recordingInstance* instance = play(&handle, true, 60, 100);
    instance->startFade(simSoundeffectInstance::fadeIn, 0);
    world.step();
    EXPECT_EQ(instance->getFadeFactor(), 1.0f);
    EXPECT_EQ(instance->getVolume(), 60.0f);
    instance->startFade(simSoundeffectInstance::fadeOut, 0);
    world.step();
    EXPECT_EQ(instance->getFadeFactor(), 1.0f);
    EXPECT_EQ(instance->getVolume(), 0.0f);
}

TEST_F(soundBase, PauseTwiceIsPauseOnce) {
    simSoundHandle handle;
    recordingInstance* instance = play(&handle, true, 70, 100);
    instance->resume();  // not paused: nothing
    EXPECT_EQ(instance->getVolume(), 70.0f);
    instance->playPosition = 250;
    instance->pause();
    // Moved between the two pauses to expose a second save: resume() must bring back 250 and
    // volume 70, not 400 and the 0 set by the first pause.
    instance->playPosition = 400;
    instance->pause();
    EXPECT_TRUE(instance->isPaused());
    EXPECT_EQ(instance->getVolume(), 0.0f);
    instance->resume();
    EXPECT_FALSE(instance->isPaused());
    EXPECT_EQ(instance->getVolume(), 70.0f);
    EXPECT_EQ(instance->playPosition, 250.0f);
}

TEST_F(soundBase, FinishedOneShotIsDeletedAfterTheUpdateAndItsHandleCleared) {
    simSoundHandle handle;
    recordingInstance* instance = play(&handle);
    world.step();
    EXPECT_TRUE(handle);
    instance->finished = true;
    world.clock.advanceMs(17);
    // Calls the system update directly instead of world.step(), so the instance can be seen queued
    // but not yet deleted. The 17 ms before it are needed for the update to reach the instance.
    sound->update();
    EXPECT_TRUE(instance->isQueued());
    EXPECT_EQ(handle.get(), instance);  // deletion waits for the end of the update
    world.application->deletePendingObjects();
    EXPECT_FALSE(handle);
    EXPECT_TRUE(sound->getInstances().empty());
    EXPECT_TRUE(effect->getInstances().empty());
}

TEST_F(soundBase, StoppedInstanceEndsEvenWhenLooping) {
    simSoundHandle handle;
    recordingInstance* instance = play(&handle, true);
    // Unlike the finished flag, stop() queues the deletion without looking at loop.
    instance->stop();
    world.step();
    EXPECT_FALSE(handle);
    EXPECT_TRUE(sound->getInstances().empty());
}

TEST_F(soundBase, HandleThatGoesFirstIsNeverWrittenAgain) {
    recordingInstance* instance = nullptr;
    {
        simSoundHandle handle;
        instance = play(&handle, true);
        EXPECT_TRUE(instance->hasHandle());
    }
    // The handle's destructor has to detach itself from the instance, which outlives it here.
    EXPECT_FALSE(instance->hasHandle());
    instance->stop();
    world.step();  // the deletion must not write through the gone handle (checked by the sanitizers too)
    EXPECT_TRUE(sound->getInstances().empty());
}

TEST_F(soundBase, ReusedHandleFollowsTheNewInstanceOnly) {
    simSoundHandle handle;
    recordingInstance* first = play(&handle, true);
    recordingInstance* second = play(&handle, true);
    EXPECT_EQ(handle.get(), second);
    EXPECT_FALSE(first->hasHandle());
    // Deleting the first instance must not clear the handle, since it now belongs to the second.
    first->stop();
    world.step();
    EXPECT_EQ(handle.get(), second);
}

TEST_F(soundBase, DestroyingAnEffectDeletesItsInstancesAtOnce) {
    simSoundHandle handles[3];
    for (auto& h : handles) ASSERT_NE(play(&h, true), nullptr);
    handles[1]->stop();  // one already queued: it must leave the queue too
    EXPECT_EQ(sound->getInstances().size(), 3u);
    effect.reset();
    for (auto& h : handles) EXPECT_FALSE(h);
    EXPECT_TRUE(sound->getInstances().empty());
    // Runs the deletion queue once more; an entry left behind for the stopped instance would be
    // deleted a second time here.
    world.step();
}

TEST_F(soundBase, PlayRefusals) {
    simSoundHandle handle;
    ASSERT_NE(play(&handle, true), nullptr);
    // The same effect again within 100 ms.
    world.clock.advanceMs(50);
    // Calls the effect directly because the play() helper would wait out the guard. The refusal
    // also empties the handle, which still referred to the looping instance.
    EXPECT_EQ(effect->play(false, 100, 100, {}, {}, &handle), nullptr);
    EXPECT_FALSE(handle);
    // No data.
    static_cast<recordingEffect*>(effect.get())->hasData = false;
    // The helper has already waited out the guard, so missing data is the reason for this refusal.
    EXPECT_EQ(play(&handle), nullptr);
    static_cast<recordingEffect*>(effect.get())->hasData = true;
    EXPECT_NE(play(&handle), nullptr);
    EXPECT_NE(play(nullptr), nullptr);  // no handle at all is fine
}

TEST(SoundSystem, OffSystemDoesNothing) {
    soundTestWorld world;
    recordingSound sound(false);
    std::unique_ptr<simSoundeffect> effect(sound.createSoundeffect(nullptr, "x.wav", ""));
    simSoundHandle handle;
    EXPECT_EQ(effect->play(false, 100, 100, {}, {}, &handle), nullptr);
    sound.setMasterVolume(50);
    // The master volume keeps its initial 1.0, because a system that is off ignores the setter.
    EXPECT_EQ(sound.getMasterVolume(), 1.0f);
}

TEST(SoundSystem, RegistersAsTheEngineService) {
    soundTestWorld world;
    {
        recordingSound sound;
        EXPECT_EQ(g_services.sound, &sound);
        EXPECT_EQ(g_sound, &sound);
        // Setters take percentages and getters return fractions: 250 reads back as 1.0 and 40 as
        // 0.4.
        sound.setMasterVolume(250);
        EXPECT_EQ(sound.getMasterVolume(), 1.0f);
        sound.setSecondaryVolume(40);
        EXPECT_FLOAT_EQ(sound.getSecondaryVolume(), 0.4f);
    }
    // The inner scope has destroyed the system, which must withdraw both global pointers.
    EXPECT_EQ(g_services.sound, nullptr);
    EXPECT_EQ(g_sound, nullptr);
}

// With no sound system constructed, the loader returns null, and this does not count as an
// application failure.
TEST(SoundSystem, NoBackEndMeansNoWavResource) {
    soundTestWorld world;
    EXPECT_EQ(simLoadSoundeffect(nullptr, world.folder.file("beep.wav"), ""), nullptr);
    EXPECT_TRUE(world.application->getStatus());
}
