#include <gtest/gtest.h>

#include <memory>

#include "engine/core/simResources.h"
#include "engine/sound/openal/simSound_openAL.h"
#include "engine/sound/simSoundFactory.h"
#include "engine/sound/simSoundHandle.h"
#include "engine/sound/simSoundeffect.h"
#include "engine/sound/simSoundeffectInstance.h"
#include "platform/audio/openal/platformOpenAL.h"
#include "tests/engine/sound/soundTestWorld.h"

// ".wav" files through the resource cache: effects of the current back-end, and none at all
// without a sound system.

TEST(SoundResources, WavBecomesACachedEffectOnlyWithASoundSystem) {
    soundTestWorld world;
    simRegisterSoundLoaders();
    world.writeWav("beep.wav", wavWriter::file(1, 22050, 16, 2205));
    simResources* cache = g_resources;  // the application's cache
    ASSERT_NE(cache, nullptr);

    EXPECT_TRUE(cache->loadResource(nullptr, "", "beep.wav", "3D", true, true, 1));
    EXPECT_EQ(cache->getResource("beep.wav", false), nullptr);  // no sound system: no resource

    platformOpenAL::useLoopback(true, 22050);
    auto sound = std::make_unique<simSound_openAL>(nullptr);
    ASSERT_TRUE(cache->loadResource(nullptr, "", "beep.wav", "3D", true, true, 1));
    auto* effect = dynamic_cast<simSoundeffect*>(cache->getResource("beep.wav", false));
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->is3D());
    EXPECT_EQ(effect->getDataSize(), 4410.0f);

    // The cache goes before the sound system, taking the effects and their instances along.
    simSoundHandle handle;
    world.clock.advanceMs(200);
    ASSERT_NE(effect->play(true, 100, 100, {}, {}, &handle), nullptr);
    delete cache;
    EXPECT_EQ(g_resources, nullptr);
    EXPECT_FALSE(handle);
    EXPECT_TRUE(sound->getInstances().empty());
    sound.reset();
    platformOpenAL::useLoopback(false);
    EXPECT_TRUE(world.application->getStatus());
}
