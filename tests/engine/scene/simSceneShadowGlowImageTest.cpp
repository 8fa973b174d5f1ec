/*
 * Renders small scenes on a real device and checks the pixels that come back. The fixture creates
 * the device, effects and a white texture; the tests build boxes, place them in the scene as
 * leaves, draw a frame and read the back buffer. Two tests first compare the brightness of a few
 * chosen points, which explains a failure better than a whole image does, and then compare the
 * picture with its reference. The last one counts allocations during a frame. Quality options are
 * written to the shared options and take effect through applyQualityOptions, so that call comes
 * before the draw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/core/simOptions.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/scene/simLight.h"
#include "engine/scene/simMaterial.h"
#include "engine/scene/simParticle.h"
#include "engine/scene/simParticleType.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simTexture.h"
#include "tests/engine/scene/effectTestFixture.h"
#include "tests/engine/scene/sceneFixtures.h"
#include "tests/support/countingAllocator.h"
#include "tools/particleTextures/particleTextures.h"

using effectTest::eyeCamera;
using effectTest::plainObject;
using effectTest::sceneFixture;

// Image tests of the shadow, glow and blur passes on the OpenGL backend (offscreen SDL, Mesa's
// software rasteriser): a lit ground with a box above it at every shadow quality, and a
// glowing leaf with its blur, compared with small reference images kept beside the tests.
// CORVANE_WRITE_REFERENCES=1 writes the references instead.
namespace {

// The view, the read-back and the reference files share this size: 96 * 64 = 6144 pixels. After a
// change readTga refuses the old references, and they have to be written again.
const int glowW = 96, glowH = 64;

std::string glowReference(const std::string& name) {
    return std::string(CORVANE_SOURCE_DIR) + "/tests/engine/scene/reference/" + name;
}

// Accepts just what the tests need: an uncompressed true-colour TGA with 32 bits per pixel and
// exactly the size of the view. Anything else, including an empty string, gives false and leaves
// the output untouched.
bool readTga(const std::string& path, std::vector<uint32_t>& out) {
    std::string bytes = testSupport::readFile(path);
    if (bytes.size() < 18 || bytes[2] != 2 || static_cast<uint8_t>(bytes[16]) != 32) return false;
    // The header stores sizes with the low byte first. The casts keep a byte of 128 or more from
    // turning negative where char is signed.
    int width = static_cast<uint8_t>(bytes[12]) | (static_cast<uint8_t>(bytes[13]) << 8);
    int height = static_cast<uint8_t>(bytes[14]) | (static_cast<uint8_t>(bytes[15]) << 8);
    // The pixel loop below reads 18 + 6144 * 4 = 24594 bytes without further checks, so a shorter
    // file has to be refused here.
    if (width != glowW || height != glowH || bytes.size() < 18 + static_cast<size_t>(glowW * glowH * 4)) return false;
    out.resize(static_cast<size_t>(glowW) * glowH);
    for (size_t i = 0; i < out.size(); ++i) {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + 18 + i * 4);
        // The file stores blue, green, red, alpha; the result is ARGB. The bytes 10 20 30 FF (hex)
        // become 0xFF302010.
        out[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    return true;
}

std::string glowRect(const std::vector<uint32_t>& pixels) {
    particleTextures::image img;
    img.size = glowW;
    img.pixels = pixels;
    std::string bytes = particleTextures::encodeTga(img);
    // The image type has a single size, used here for the width, so the height in the header is
    // overwritten: 64 in the low byte and 0 in the high one, as readTga expects.
    bytes[14] = static_cast<char>(glowH);
    bytes[15] = 0;
    return bytes;
}

// A grey material: the three colour channels get the same value, so one channel is enough to judge
// brightness. The texture name is that of the white texture made in SetUp. The lamp, with 0, 1, 0,
// has emissive light and neither diffuse nor ambient.
geoWriter::material glowSurface(const char* name, float diffuse, float emissive, float ambient) {
    geoWriter::material m;
    m.name = name;
    m.textures = {"white.bmp"};
    for (int i = 0; i < 3; ++i) {
        m.diffuse[i] = diffuse;
        m.emissive[i] = emissive;
        m.ambient[i] = ambient;
    }
    return m;
}

// Draws the ground at the start of each camera pass, before the planar shadows, as the flying
// site draws its own: its leaves are of the kind the scene's node pass leaves out.
class groundGraphics : public simGraphics {
public:
    groundGraphics(float w, float h) : simGraphics(0, 0, w, h, 800, 600, 60, false, false, false, 1, 0, 1) {}
    void onCameraPassStart(const simMatrix*) override {
        for (simSceneLeaf* leaf : ground) {
            // The leaf is drawn outside the scene's own passes, so its recorded states have to be
            // handed to the scene renderer here before it renders.
            for (int id = 0; id < simSceneRenderer::recordedStates; ++id) g_services.sceneRenderer->setState(id, leaf->states[id]);
            leaf->render(nullptr);
        }
    }
    // Borrowed leaves, copied from the floor object by buildShadowScene. The list is empty in a
    // test that has no ground, and the hook then draws nothing.
    std::vector<simSceneLeaf*> ground;
};

class shadowGlowImage : public ::testing::Test {
protected:
    void SetUp() override {
        s = std::make_unique<sceneFixture>(renderTest::fixture::opengl, static_cast<float>(glowW), static_cast<float>(glowH),
                                           [](float w, float h) { return new groundGraphics(w, h); });
        ASSERT_TRUE(s->f.app->getStatus()) << s->f.log();
        // Opaque black, so that the glow test can expect almost no green where nothing is drawn.
        s->f.state()->setState(simRenderState_clearColour, 0xFF000000u);
        for (const char* name : {"lighting_high.fx", "lighting_low.fx", "shadow.fx", "glow.fx", "glowblur_x.fx",
                                 "glowblur_y.fx", "glowhighlighter.fx"}) {
            std::string file(name);
            // Drops the three characters of ".fx": "shadow.fx" gives "tech_shadow". The two blur
            // files need their own lines because their technique names have a capital B.
            std::string base = "tech_" + file.substr(0, file.size() - 3);
            if (file == "glowblur_x.fx") base = "tech_glowBlur_x";
            if (file == "glowblur_y.fx") base = "tech_glowBlur_y";
            effects.emplace_back(s->effectFromData(name, base));
            ASSERT_TRUE(effects.back()->hasCompiledEffect()) << name << ": " << s->lastBox();
        }
        white = new simTexture(nullptr, "white.bmp", 4, 4, gfxFmt::a8r8g8b8, false, false, true);
        gfxLockedRect r;
        ASSERT_EQ(white->texture->lockRect(0, 0, r, nullptr, 0), gfxOk);
        // Rows are r.pitch bytes apart, which may be more than the 16 bytes that four pixels take.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.bits) + y * r.pitch + x * 4) = 0xFFFFFFFFu;
        white->texture->unlockRect(0, 0);
    }
    // Users go before what they use: objects, then geometries, effects and the texture, and the
    // fixture with its device last. This also runs when an assertion stopped SetUp early; the
    // texture pointer is then still null, which delete accepts.
    void TearDown() override {
        objects.clear();
        geometries.clear();
        effects.clear();
        delete white;
        s.reset();
    }
    // Returns a borrowed pointer, or null for an unknown name. The name includes the ".fx" ending.
    simShaderEffect* effect(const std::string& name) {
        for (auto& e : effects)
            if (e->getName() == name) return e.get();
        return nullptr;
    }
    // Moves the vertices themselves to the wanted place instead of giving the node a transform,
    // and computes the bounds after that. Returns null when the encoded model cannot be read, so
    // callers assert the result. The geometry belongs to the fixture, and its address stays the
    // same when the vector grows.
    simGeometry* box(const simVector3& at, const simVector3& size, const geoWriter::material& material,
                     uint32_t kind = 0) {
        geoWriter::model m;
        m.materials.push_back(material);
        std::vector<geoWriter::vertex> tris = geoWriter::boxTriangles(size.x, size.y, size.z);
        for (auto& v : tris) {
            v.position[0] += at.x;
            v.position[1] += at.y;
            v.position[2] += at.z;
        }
        m.roots.push_back(geoWriter::makeMeshNode(m, material.name, tris, 0));
        m.roots.back().kind = kind;
        geoWriter::computeBounds(m);
        auto g = std::make_unique<simGeometry>(nullptr, "", "");
        if (!g->readFromMemory(geoWriter::encodeGeometry(m))) return nullptr;
        geometries.push_back(std::move(g));
        return geometries.back().get();
    }
    plainObject* add(simGeometry* g, simShaderEffect* e, bool castsShadow, bool glows) {
        objects.push_back(std::make_unique<plainObject>());
        // The cast to the binding type comes before the cast to an integer, because a base class
        // may lie at another address than the whole object. The integer then holds the address of
        // the binding itself. No effect gives 0.
        uintptr_t state = e ? reinterpret_cast<uintptr_t>(static_cast<simShaderEffectBinding*>(e)) : 0;
        g->createSceneLeaves(g_scene, objects.back().get(), nullptr, state, castsShadow, glows);
        return objects.back().get();
    }
    // Gives the pixels row by row from the top of the locked surface, or an empty vector when the
    // back buffer cannot be fetched or locked. Callers therefore check the size before they index
    // into it.
    std::vector<uint32_t> draw() {
        s->graphics->redraw();
        std::vector<uint32_t> pixels;
        gfxSurface* back = nullptr;
        if (s->f.device()->getBackBuffer(0, &back) != gfxOk) return pixels;
        gfxLockedRect r;
        if (back->lockRect(r, nullptr, gfxLock::readOnly) == gfxOk) {
            for (int y = 0; y < glowH; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(r.bits) + y * r.pitch);
                // The alpha left in the back buffer is replaced by 255, so written references are
                // opaque.
                for (int x = 0; x < glowW; ++x) pixels.push_back(row[x] | 0xFF000000u);
            }
            back->unlockRect();
        }
        back->release();
        return pixels;
    }
    // Does no range check: x and y must lie inside the image.
    static int green(const std::vector<uint32_t>& p, int x, int y) { return (p[static_cast<size_t>(y) * glowW + x] >> 8) & 0xFF; }
    void compare(const std::vector<uint32_t>& got, const std::string& name) {
        ASSERT_EQ(got.size(), static_cast<size_t>(glowW * glowH));
        // When writing, the function returns before any comparison, so such a run says nothing
        // about whether the pictures still match.
        if (const char* write = std::getenv("CORVANE_WRITE_REFERENCES"); write && *write == '1') {
            testSupport::writeFile(glowReference(name), glowRect(got));
            return;
        }
        std::vector<uint32_t> expected;
        ASSERT_TRUE(readTga(glowReference(name), expected)) << glowReference(name);
        int off = 0, worst = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            int most = 0;
            for (int shift : {0, 8, 16})
                most = std::max(most, std::abs(static_cast<int>((got[i] >> shift) & 0xFF) -
                                               static_cast<int>((expected[i] >> shift) & 0xFF)));
            worst = std::max(worst, most);
            // A pixel counts by its worst channel: differences of 3, 15 and 4 give 15, which is
            // over 12. Up to 6144 / 100 = 61 such pixels are accepted; the worst difference is
            // just reported.
            if (most > 12) ++off;
        }
        EXPECT_LE(off, glowW * glowH / 100) << name << ": " << off << " pixels differ, worst by " << worst;
    }
    // The ground (its top at y = 0) and a box floating above it, lit from above and a little to
    // the side, seen from above at an angle.
    void buildShadowScene(simShaderEffect* lighting) {
        auto* camera = new eyeCamera({0, 7, 9});
        camera->lookAt({0, 0, 0});
        simVector3 direction = simVec3Normalize(simVector3(0.3f, -1, 0.2f));
        simColour white, ambient;
        white.set(255, 255, 255, 255);
        ambient.set(255, 60, 60, 60);
        new simLight("sun", simLight::directionalLight, nullptr, &direction, 5000, 1, &white, nullptr, &ambient);
        simGeometry* ground = box({0, -0.1f, 0}, {16, 0.2f, 16}, glowSurface("ground", 0.7f, 0, 0.5f), 4);
        simGeometry* caster = box({0, 1.5f, 0}, {1.5f, 1.5f, 1.5f}, glowSurface("caster", 0.8f, 0, 1));
        ASSERT_TRUE(ground && caster);
        plainObject* floor = add(ground, lighting, false, false);
        // The cast relies on SetUp having created a groundGraphics.
        static_cast<groundGraphics*>(s->graphics)->ground = floor->leaves;
        plainObject* owner = add(caster, lighting, true, false);
        // Planar shadows: the box flattened onto y = 0 along the light.
        simMatrix flatten;
        // Each point slides along the light in proportion to its height. The ratios here are 0.3
        // for x and 0.2 for z, so the box's centre at (0, 1.5, 0) lands at x = 0.45, z = 0.3.
        flatten(1, 0) = -direction.x / direction.y;
        flatten(1, 1) = 0;
        flatten(1, 2) = -direction.z / direction.y;
        // Lifts the flattened box slightly above the ground's top, so that the two do not compete
        // at equal depth.
        flatten(3, 1) = 0.01f;
        owner->planarShadowMatrix = flatten;
    }

    std::unique_ptr<sceneFixture> s;
    std::vector<std::unique_ptr<simShaderEffect>> effects;
    std::vector<std::unique_ptr<simGeometry>> geometries;
    std::vector<std::unique_ptr<plainObject>> objects;
    // Owned, but a raw pointer: TearDown has to delete it while the device still exists.
    simTexture* white = nullptr;
};

}  // namespace


TEST_F(shadowGlowImage, TheBoxShadowsTheGroundAtEveryShadowQuality) {
    struct quality {
        const char* option;
        const char* reference;
        bool map;
    };
    const quality qualities[] = {{"Lowest", "shadowLowest.tga", false},
                                 {"Low", "shadowLow.tga", true},
                                 {"Medium", "shadowMedium.tga", true},
                                 {"High", "shadowHigh.tga", true}};
    // The ground's leaves start on the high effect; each quality switches them as it needs.
    buildShadowScene(effect("lighting_high.fx"));
    g_options->default_reflections = false;
    // Straight below the box, shifted along the light; and a corner of the ground far from it.
    simCamera* camera = g_scene->cameras.cameras[0];
    simViewport viewport{0, 0, static_cast<float>(glowW), static_cast<float>(glowH), 0, 1};
    for (const quality& q : qualities) {
        SCOPED_TRACE(q.option);
        g_options->default_shadowQuality = q.option;
        // The same scene is kept for the whole loop, so this call also has to switch it from one
        // shadow method to the next.
        g_scene->applyQualityOptions();
        EXPECT_EQ(g_scene->shadower.isActive(), q.map);
        std::vector<uint32_t> image = draw();
        ASSERT_EQ(image.size(), static_cast<size_t>(glowW * glowH));
        // This point is in shadow: going back against the light, at height 2 the ray is at x =
        // 0.6, z = 0.5, inside the box, which reaches 0.75 to each side and from 0.75 to 2.25 in
        // height.
        simVector3 shade = simVec3Project({1.2f, 0, 0.9f}, viewport, camera->projection, camera->view, simMatrix());
        simVector3 lit = simVec3Project({-4, 0, 4}, viewport, camera->projection, camera->view, simMatrix());
        int inShadow = green(image, static_cast<int>(shade.x), static_cast<int>(shade.y));
        int inLight = green(image, static_cast<int>(lit.x), static_cast<int>(lit.y));
        EXPECT_GT(inLight, 150);
        EXPECT_LT(inShadow, inLight - 60) << "shadow " << inShadow << " against light " << inLight;
        compare(image, q.reference);
    }
}

TEST_F(shadowGlowImage, AGlowingLeafShinesWithItsBlurAroundIt) {
    auto* camera = new eyeCamera({0, 0, 6});
    (void)camera;
    simVector3 direction(0, 0, -1);
    simColour whiteLight;
    whiteLight.set(255, 255, 255, 255);
    new simLight("sun", simLight::directionalLight, nullptr, &direction, 5000, 1, &whiteLight, nullptr, nullptr);
    geoWriter::material lamp = glowSurface("lamp", 0, 1, 0);
    lamp.glow = 1;
    simGeometry* leaf = box({0, 0, 0}, {1, 1, 0.2f}, lamp);
    ASSERT_TRUE(leaf);
    g_options->default_reflections = false;
    g_options->default_shadowQuality = "Lowest";

    // Without glows the glow map holds nothing, so the lamp's surroundings stay black.
    add(leaf, effect("lighting_high.fx"), false, true);
    ASSERT_EQ(g_scene->glowSources.size(), 1u);
    g_options->default_glows = false;
    g_scene->applyQualityOptions();
    // Switched on by hand after the options are applied, so that the picture without glows is also
    // drawn with an active handler and the two pictures differ by the option alone.
    g_scene->glowHandler.setEnabled(true);
    ASSERT_TRUE(g_scene->glowHandler.isActive());
    std::vector<uint32_t> plain = draw();
    ASSERT_EQ(plain.size(), static_cast<size_t>(glowW * glowH));

    g_options->default_glows = true;
    std::vector<uint32_t> glowing = draw();
    ASSERT_EQ(glowing.size(), static_cast<size_t>(glowW * glowH));
    // The lamp covers the middle; just outside it the blur lights the background.
    int cx = glowW / 2, cy = glowH / 2;
    // The lamp is 1 wide, so its side is at x = 0.5 and its front at z = 0.1. This point lies 0.2
    // beyond the side, where light can come from the blur but not from the lamp's surface.
    simVector3 edge = simVec3Project({0.7f, 0, 0.1f}, simViewport{0, 0, glowW, glowH, 0, 1},
                                     g_scene->cameras.cameras[0]->projection, g_scene->cameras.cameras[0]->view,
                                     simMatrix());
    int ex = static_cast<int>(edge.x);
    EXPECT_LT(green(plain, ex, cy), 5);
    EXPECT_GT(green(glowing, ex, cy), green(plain, ex, cy) + 10);
    // Not strictly brighter, because the middle of the lamp may already be at full brightness
    // without the glow.
    EXPECT_GE(green(glowing, cx, cy), green(plain, cx, cy));
    // Far from the lamp nothing glows.
    EXPECT_LT(green(glowing, 2, 2), 5);
    compare(glowing, "glowLeaf.tga");
}

// Once the scene is set up, drawing a frame allocates nothing, whichever way shadows are drawn:
// the shadow casters' list, the glow pass, the particle pass and the effects they look up are
// all kept from frame to frame.
TEST_F(shadowGlowImage, AFrameOfTheSceneAllocatesNothing) {
    buildShadowScene(effect("lighting_high.fx"));
    geoWriter::material lamp = glowSurface("lamp", 0, 1, 0);
    lamp.glow = 1;
    simGeometry* light = box({2, 1, -1}, {0.5f, 0.5f, 0.1f}, lamp);
    ASSERT_TRUE(light);
    add(light, effect("lighting_high.fx"), true, true);
    effects.emplace_back(s->effectFromData("standardParticle.fx", "tech_standardParticle"));
    particleTextures::image spark;
    spark.size = 4;
    spark.pixels.assign(16, 0xFFFFFFFFu);
    const std::string sparkBytes = particleTextures::encodeTga(spark);
    // The name matches the TEXTURE entry in the particle type's text, so the texture is created
    // before that text is read.
    auto sparkTexture = std::make_unique<simTexture>(nullptr, "spark.tga", sparkBytes.data(), sparkBytes.size());
    auto puff = std::make_unique<simParticleType>(nullptr, "", "");
    puff->readFromText("TEXTURE spark.tga ADDFRAME 0 0.5 255 255 255 255 ADDFRAME 100 0.5 255 255 255 255");
    simParticle* particle = createParticle(puff.get(), simVector3(-1, 1, 1), simVector3());
    ASSERT_NE(particle, nullptr);
    g_options->default_reflections = false;
    g_options->default_glows = true;
    for (const char* quality : {"Lowest", "Medium", "High"}) {
        SCOPED_TRACE(quality);
        g_options->default_shadowQuality = quality;
        g_scene->applyQualityOptions();
        g_scene->glowHandler.setEnabled(true);
        ASSERT_TRUE(g_scene->glowHandler.isActive());
        draw();  // the first frames prepare the device's programs
        draw();
        countingAllocator::allocations = 0;
        countingAllocator::counting = true;
        // Calls redraw directly, because draw() fills a vector with the pixels and its allocations
        // would be counted.
        s->graphics->redraw();
        // Counting stops before the checks, since the test framework may allocate memory itself.
        countingAllocator::counting = false;
        EXPECT_EQ(countingAllocator::allocations, 0u);
        // Shows that the measured frame really drew the particle; a skipped pass would also
        // allocate nothing.
        EXPECT_EQ(s->f.renderer()->stats.counters[simRenderStats::particlesDrawn], 1);
    }
    // Deleted here, while its type and texture, which are locals of this test, still exist.
    delete particle;
}
