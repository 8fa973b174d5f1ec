#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/engine/scene/particleTestFixture.h"

// The program's particle types: the ones it loads by name and the ones the models and flying
// sites use exist, read without a logged error, and name only textures the texture tool draws.
TEST(ParticleContent, EveryTypeReadsCleanlyWithTheToolsTextures) {
    particleTest::fixture f;
    std::set<std::string> drawn;
    for (const auto& entry : particleTextures::drawAll(8)) {
        drawn.insert(entry.first);
        f.texture(entry.first);
    }
    const std::string folder = std::string(CORVANE_SOURCE_DIR) + "/data/resources/particles";
    for (const char* name : {"rotorRipple.prt", "ripple_small.prt", "smoke.prt", "splash.prt", "wake.prt", "dust.prt"}) {
        SCOPED_TRACE(name);
        std::string text = testSupport::readFile(folder + "/" + name);
        ASSERT_FALSE(text.empty());
        simParticleType* t = f.type(text);
        EXPECT_FALSE(t->textures.empty());
        EXPECT_GE(t->frames.size(), 2u);
        EXPECT_GT(t->frames.back().time, 0.0f);
        EXPECT_EQ(t->frames.back().alpha <= 25.0f, true) << "fades out by its last key";
        EXPECT_NE(text.find("<END_OF_FILE>"), std::string::npos);
    }
    EXPECT_EQ(f.s.f.log().find("ERROR (simParticleType)"), std::string::npos) << f.s.f.log();
    EXPECT_EQ(f.lastBox(), "");
}

TEST(ParticleContent, TheToolDrawsSoftShapesThatFadeToTheEdge) {
    for (const auto& entry : particleTextures::drawAll(32)) {
        SCOPED_TRACE(entry.first);
        const auto& img = entry.second;
        ASSERT_EQ(img.pixels.size(), 32u * 32u);
        auto alpha = [&](int x, int y) { return static_cast<int>(img.pixels[static_cast<size_t>(y) * 32 + x] >> 24); };
        EXPECT_LT(alpha(0, 0), 8) << "corners are clear";
        int most = 0;
        for (uint32_t p : img.pixels) most = std::max(most, static_cast<int>(p >> 24));
        EXPECT_GT(most, 150) << "something is drawn";
        std::string tga = particleTextures::encodeTga(img);
        EXPECT_EQ(tga.size(), 18u + 32u * 32u * 4u);
    }
}
