/*
 * Feeds short texts to the particle type reader and inspects the type that comes out, mostly
 * through a table that pairs each text with a check function. One fixture serves the whole table,
 * with two textures and one effect made beforehand, so a name in a row is found or not as the row
 * wants. Separate tests cover what a row cannot show: the log, the order of the random draws,
 * reading from disk and the odds of an alternate texture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/engine/scene/particleTestFixture.h"

using particleTest::fixture;

// The ".prt" reader: every keyword, the defaults, unknown words, the end marker and damaged
// values, with textures and an effect cached under their names beforehand.
namespace {

// One row: what labels a failure, text goes to the reader, and check inspects the type. The
// fixture is passed along for rows that also look at the message boxes.
struct keywordCase {
    const char* what;
    const char* text;
    std::function<void(const simParticleType&, fixture&)> check;
};

// Shared by the empty text and the file that does not exist, which must leave a type in the same
// state.
void expectDefaults(const simParticleType& t) {
    EXPECT_TRUE(t.textures.empty());
    EXPECT_TRUE(t.alternateTextures.empty());
    EXPECT_EQ(t.geometry, nullptr);
    EXPECT_EQ(t.trailTexture, nullptr);
    EXPECT_EQ(t.effect, nullptr);
    EXPECT_TRUE(t.frames.empty());
    EXPECT_FALSE(t.spin || t.gravity || t.trail || t.loop || t.glow || t.motionBlur || t.planar);
    EXPECT_EQ(t.randomTiming, 0.0f);
    EXPECT_FLOAT_EQ(t.trailWidth, 0.05f);
    EXPECT_FLOAT_EQ(t.trailFade, 0.002f);
    EXPECT_FLOAT_EQ(t.trailRefresh, 500.0f);
    EXPECT_EQ(t.deceleration, 0.0f);
}

const char* const minimalEffect =
    "@effect 1\n@technique tech_glowy_20_20\n@pass\n@vertex\n"
    "void main() { gl_Position = gfxClipPosition(g_worldViewProjMatrix * vec4(inPosition, 1.0)); }\n"
    "@fragment\nout vec4 c; void main() { c = vec4(1.0); }\n";

const keywordCase keywordCases[] = {
    {"empty file keeps every default", "", [](const simParticleType& t, fixture&) { expectDefaults(t); }},
    {"TEXTURE appends a cached texture", "TEXTURE smoke.tga TEXTURE wake.tga",
     [](const simParticleType& t, fixture&) {
         // ASSERT leaves only this lambda, so the indexing below is not reached with too few
         // entries and the following rows still run.
         ASSERT_EQ(t.textures.size(), 2u);
         EXPECT_EQ(t.textures[0]->getName(), "smoke.tga");
         EXPECT_EQ(t.textures[1]->getName(), "wake.tga");
     }},
    {"TEXTURE NULL and a missing texture are left out silently", "TEXTURE NULL TEXTURE nowhere.tga GLOW",
     [](const simParticleType& t, fixture& f) {
         EXPECT_TRUE(t.textures.empty());
         EXPECT_TRUE(t.glow);
         EXPECT_EQ(f.lastBox(), "");
     }},
    {"ALTERNATETEXTURE", "ALTERNATETEXTURE wake.tga",
     [](const simParticleType& t, fixture&) {
         ASSERT_EQ(t.alternateTextures.size(), 1u);
         EXPECT_TRUE(t.textures.empty());
     }},
    {"SHADER looks up a cached effect", "SHADER glowy.fx",
     [](const simParticleType& t, fixture&) {
         ASSERT_NE(t.effect, nullptr);
         EXPECT_EQ(t.effect->getName(), "glowy.fx");
     }},
    {"SHADER NULL and an unknown effect", "SHADER NULL SHADER other.fx",
     [](const simParticleType& t, fixture&) { EXPECT_EQ(t.effect, nullptr); }},
    {"GEOMETRY NULL and a missing geometry", "GEOMETRY NULL GEOMETRY rock.geo",
     [](const simParticleType& t, fixture&) { EXPECT_EQ(t.geometry, nullptr); }},
    {"ADDFRAME: seconds to milliseconds, colours within 25 of the file", "ADDFRAME 1.5 2 100 110 120 130",
     [](const simParticleType& t, fixture&) {
         ASSERT_EQ(t.frames.size(), 1u);
         EXPECT_FLOAT_EQ(t.frames[0].time, 1500.0f);
         EXPECT_FLOAT_EQ(t.frames[0].size, 2.0f);
         // The reader adds a random offset from -25 to 25 to each channel, so alpha 100 may come
         // out anywhere from 75 to 125. Time and size get no offset and are compared directly.
         EXPECT_NEAR(t.frames[0].alpha, 100, 25);
         EXPECT_NEAR(t.frames[0].red, 110, 25);
         EXPECT_NEAR(t.frames[0].green, 120, 25);
         EXPECT_NEAR(t.frames[0].blue, 130, 25);
     }},
    {"ADDFRAME clamps the channels to 0..255", "ADDFRAME 0 1 300 -50 255 0",
     [](const simParticleType& t, fixture&) {
         ASSERT_EQ(t.frames.size(), 1u);
         // The offset cannot hide the clamp: 300 - 25 is 275, still above 255, and -50 + 25 is
         // -25, still below 0. Alpha and red therefore have one possible result.
         EXPECT_EQ(t.frames[0].alpha, 255.0f);
         EXPECT_EQ(t.frames[0].red, 0.0f);
         // Green starts on the limit, so 255 - 25 = 230 is its lowest result and upward offsets
         // are cut back to 255. Blue mirrors this, from 0 up to 25.
         EXPECT_GE(t.frames[0].green, 230.0f);
         EXPECT_LE(t.frames[0].blue, 25.0f);
     }},
    {"RANDOMTIMING", "RANDOMTIMING 500", [](const simParticleType& t, fixture&) { EXPECT_EQ(t.randomTiming, 500.0f); }},
    {"the flags", "GRAVITY GLOW PLANAR MOTIONBLUR LOOP SPIN",
     [](const simParticleType& t, fixture&) {
         EXPECT_TRUE(t.gravity && t.glow && t.planar && t.motionBlur && t.loop && t.spin);
         EXPECT_FALSE(t.trail);
     }},
    {"TRAIL with its settings", "TRAIL smoke.tga TRAILWIDTH 0.2 TRAILFADE 0.01 TRAILREFRESH 250 DECCELERATION 0.5",
     [](const simParticleType& t, fixture&) {
         EXPECT_TRUE(t.trail);
         ASSERT_NE(t.trailTexture, nullptr);
         EXPECT_EQ(t.trailTexture->getName(), "smoke.tga");
         EXPECT_FLOAT_EQ(t.trailWidth, 0.2f);
         EXPECT_FLOAT_EQ(t.trailFade, 0.01f);
         EXPECT_FLOAT_EQ(t.trailRefresh, 250.0f);
         EXPECT_FLOAT_EQ(t.deceleration, 0.5f);
     }},
    {"TRAIL with a missing texture is a serious error", "TRAIL gone.tga",
     [](const simParticleType& t, fixture& f) {
         // The flag is set even though the texture was not found, so trail being true does not
         // promise a trailTexture.
         EXPECT_TRUE(t.trail);
         EXPECT_EQ(t.trailTexture, nullptr);
         EXPECT_EQ(f.lastBox(), "simParticleType--trailTexture not found(gone.tga)");
     }},
    {"unknown words are skipped", "COLOUR 12 red GRAVITY # comment LOOP",
     [](const simParticleType& t, fixture&) { EXPECT_TRUE(t.gravity && t.loop); }},
    {"reading stops at <END_OF_FILE>", "GRAVITY\n<END_OF_FILE>\nGLOW",
     [](const simParticleType& t, fixture&) {
         EXPECT_TRUE(t.gravity);
         EXPECT_FALSE(t.glow);
     }},
    {"without <END_OF_FILE> the file is read to its end", "GLOW\r\n\tPLANAR",
     [](const simParticleType& t, fixture&) { EXPECT_TRUE(t.glow && t.planar); }},
    {"a missing value leaves the default", "RANDOMTIMING",
     [](const simParticleType& t, fixture&) { EXPECT_EQ(t.randomTiming, 0.0f); }},
    {"a negative RANDOMTIMING leaves the default", "RANDOMTIMING -40 GLOW",
     [](const simParticleType& t, fixture&) {
         EXPECT_EQ(t.randomTiming, 0.0f);
         EXPECT_TRUE(t.glow);
     }},
    {"NaN and infinity are refused", "RANDOMTIMING nan TRAILWIDTH inf ADDFRAME 1 nan 3 4 5 6 DECCELERATION 1e39",
     [](const simParticleType& t, fixture&) {
         // 1e39 is a plain number in the text but lies above the largest float, about 3.4e38, so
         // it counts as infinite. A single nan among the six ADDFRAME numbers drops the whole
         // keyframe.
         EXPECT_EQ(t.randomTiming, 0.0f);
         EXPECT_FLOAT_EQ(t.trailWidth, 0.05f);
         EXPECT_TRUE(t.frames.empty());
         EXPECT_EQ(t.deceleration, 0.0f);
     }},
    {"a keyframe time too large for milliseconds is refused", "ADDFRAME 1e36 1 3 4 5 6 ADDFRAME 2 1 3 4 5 6",
     [](const simParticleType& t, fixture&) {
         // 1e36 fits in a float, but times 1000 it is 1e39 and does not, so the refusal depends on
         // the converted value. The second keyframe, at 2 seconds, is still added.
         ASSERT_EQ(t.frames.size(), 1u);
         EXPECT_FLOAT_EQ(t.frames[0].time, 2000.0f);
     }},
    {"a short ADDFRAME adds nothing and the next keyword still counts", "ADDFRAME 1 2 GRAVITY ADDFRAME 0.5",
     [](const simParticleType& t, fixture&) {
         // ADDFRAME needs six numbers. The first one gets two and then meets GRAVITY, which must
         // not be swallowed as a value; the last one runs out of text after one.
         EXPECT_TRUE(t.frames.empty());
         EXPECT_TRUE(t.gravity);
     }},
    {"a keyword without its name at the end", "GLOW TEXTURE",
     [](const simParticleType& t, fixture&) {
         EXPECT_TRUE(t.glow);
         EXPECT_TRUE(t.textures.empty());
     }},
};

}  // namespace

TEST(ParticleType, KeywordTable) {
    fixture f;
    f.texture("smoke.tga");
    f.texture("wake.tga");
    std::unique_ptr<simShaderEffect> effect(f.s.effectFromText("glowy.fx", minimalEffect, "tech_glowy"));
    for (const keywordCase& c : keywordCases) {
        SCOPED_TRACE(c.what);
        // Has to come before f.type below: reading the text is what raises a box, and the check
        // may see only those of its own row.
        f.s.f.boxes.shown.clear();
        c.check(*f.type(c.text), f);
    }
}

TEST(ParticleType, DamagedValuesAreLogged) {
    fixture f;
    simParticleType* t = f.type("RANDOMTIMING -5 ADDFRAME 1 2");
    EXPECT_TRUE(t->frames.empty());
    std::string log = f.s.f.log();
    EXPECT_NE(log.find("RANDOMTIMING has a missing or invalid value"), std::string::npos) << log;
    EXPECT_NE(log.find("ADDFRAME has a missing or invalid value"), std::string::npos) << log;
}

TEST(ParticleType, ColourOffsetsAreDrawnOnceWhenTheTypeIsRead) {
    fixture f;
    platformRandom::seed(7);
    // 128 stays between 103 and 153 after the offset, so clamping cannot disguise a difference.
    // Type a is still read after b is made, so both have to stay alive.
    simParticleType* a = f.type("ADDFRAME 0 1 128 128 128 128");
    platformRandom::seed(7);
    simParticleType* b = f.type("ADDFRAME 0 1 128 128 128 128");
    ASSERT_EQ(a->frames.size(), 1u);
    EXPECT_EQ(a->frames[0].red, b->frames[0].red);
    // Draws in the order alpha, red, green, blue: each (random % 51) - 25.
    platformRandom::seed(7);
    float expected[4];
    // Replays the generator from the same seed: a remainder of 0 gives 103 and one of 50 gives
    // 153. An extra or reordered draw in the reader would shift these values.
    for (float& e : expected) e = 128.0f + static_cast<float>(platformRandom::next() % 51 - 25);
    EXPECT_EQ(a->frames[0].alpha, expected[0]);
    EXPECT_EQ(a->frames[0].red, expected[1]);
    EXPECT_EQ(a->frames[0].green, expected[2]);
    EXPECT_EQ(a->frames[0].blue, expected[3]);
}

TEST(ParticleType, ReadsItsFileAndKeepsDefaultsWhenTheFileIsMissing) {
    fixture f;
    testSupport::writeFile(f.s.f.folder.file("spray.prt"), "GRAVITY\nADDFRAME 0.25 1 255 255 255 255\n<END_OF_FILE>\n");
    simParticleType fromFile(nullptr, f.s.f.folder.file("spray.prt"), "");
    EXPECT_TRUE(fromFile.gravity);
    ASSERT_EQ(fromFile.frames.size(), 1u);
    EXPECT_FLOAT_EQ(fromFile.frames[0].time, 250.0f);
    EXPECT_EQ(fromFile.getName(), "spray.prt");
    simParticleType missing(nullptr, f.s.f.folder.file("none.prt"), "");
    expectDefaults(missing);
}

TEST(ParticleType, GetTextureChoosesAlternatesFiveTimesInEleven) {
    fixture f;
    f.texture("smoke.tga");
    f.texture("wake.tga");
    f.texture("dust.tga");
    simParticleType* t = f.type("TEXTURE smoke.tga TEXTURE dust.tga ALTERNATETEXTURE wake.tga");
    // Two textures make 0 and 1 the valid indices; one below and one past them give null.
    EXPECT_EQ(t->getTexture(-1), nullptr);
    EXPECT_EQ(t->getTexture(2), nullptr);
    int alternates = 0;
    const int draws = 11000;
    for (int i = 0; i < draws; ++i)
        if (t->getTexture(0) == t->alternateTextures[0]) ++alternates;
    // Expects 11000 * 5 / 11 = 5000, give or take 220. The generator is not seeded in this test,
    // but 220 is about four standard deviations (some 52 each), so a chance failure is rare.
    EXPECT_NEAR(alternates, draws * 5 / 11, draws / 50);
    // Index 1 has no alternate.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(t->getTexture(1), t->textures[1]);
}
