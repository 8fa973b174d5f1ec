#include <gtest/gtest.h>

#include "engine/core/simOptions.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnCamera.h"
#include "app/core/zarnGraphics.h"
#include "app/model/vxModelSmokeList.h"
#include "app/model/vxModelSmokeParticle.h"
#include "app/site/vxFlyingSite.h"
#include "engine/core/simResources.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simShaderEffect.h"
#include "engine/scene/simTexture.h"
#include "platform/random/platformRandom.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/core/headlessSimulator.h"
#include "tests/engine/scene/effectTestFixture.h"

// The simulator's graphics object on the recording device: the frame's clearing, the
// split-screen viewports and the smoke puffs, stepped on the manual clock and drawn in one batch.
namespace {

class graphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platformRandom::seed(7);
        vxModelSmokeList::current().clear();
        s = std::make_unique<effectTest::sceneFixture>(renderTest::fixture::recording, 800.0f, 600.0f,
                                                       [](float w, float h) {
                                                           // The graphics object starts at the options' size.
                                                           if (g_options) {
                                                               g_options->default_windowSize_x = decltype(g_options->default_windowSize_x)(w);
                                                               g_options->default_windowSize_y = decltype(g_options->default_windowSize_y)(h);
                                                           }
                                                           return new zarnGraphics();
                                                       });
        ASSERT_TRUE(s->f.app->getStatus()) << s->f.log();
        graphics = g_zarnGraphics;
        ASSERT_NE(graphics, nullptr);
    }
    void TearDown() override {
        g_zarnServices = zarnApplicationServices();
        vxModelSmokeList::current().clear();
        s.reset();
        EXPECT_EQ(g_zarnGraphics, nullptr);
    }
    // A puff of the given age and life, white, at p, streaking along d.
    static std::unique_ptr<vxModelSmokeParticle> puff(const void* owner, simVector3 p, simVector3 d, float minHeight = -1e9f) {
        const float pp[3] = {p.x, p.y, p.z}, dd[3] = {d.x, d.y, d.z}, v[3] = {0, 0, 0};
        simColour white;
        white.set(255, 255, 255, 255);
        return std::make_unique<vxModelSmokeParticle>(owner, pp, dd, v, minHeight, 4000, 2, 1, white);
    }
    std::unique_ptr<effectTest::sceneFixture> s;
    zarnGraphics* graphics = nullptr;
};

struct viewportCase {
    int cameras;
    bool sideBySide;
    float expected[4][4];  // x, y, width, height in pixels of an 800 x 600 render
};
const viewportCase viewportCases[] = {
    {1, false, {{0, 0, 800, 600}}},
    {2, false, {{0, 0, 800, 300}, {0, 300, 800, 300}}},
    {2, true, {{0, 0, 400, 600}, {400, 0, 400, 600}}},
    {3, false, {{0, 0, 800, 300}, {0, 300, 400, 300}, {400, 300, 400, 300}}},
    {4, false, {{0, 0, 400, 300}, {400, 0, 400, 300}, {0, 300, 400, 300}, {400, 300, 400, 300}}},
};

}  // namespace

TEST_F(graphicsTest, SplitScreenCamerasShareTheRenderAreaAsTheTableSays) {
    for (const viewportCase& c : viewportCases) {
        std::vector<std::unique_ptr<effectTest::eyeCamera>> cameras;
        for (int i = 0; i < c.cameras; ++i) cameras.push_back(std::make_unique<effectTest::eyeCamera>(simVector3(0, 160, 0)));
        // The orientation option is read through the options; without one, split screen is
        // one above the other, so the side-by-side case sets the viewports by hand.
        if (c.sideBySide) {
            for (int i = 0; i < c.cameras; ++i) {
                float v[4];
                ASSERT_TRUE(zarnGraphics::splitScreenViewport(i, c.cameras, true, 800, 600, v));
                cameras[size_t(i)]->setViewport(v[0], v[1], v[2], v[3]);
            }
        } else {
            graphics->arrangeViewports();
        }
        for (int i = 0; i < c.cameras; ++i) {
            int x, y, w, h;
            cameras[size_t(i)]->getViewportRect(x, y, w, h);
            EXPECT_EQ(x, c.expected[i][0]) << c.cameras << " cameras, camera " << i;
            EXPECT_EQ(y, c.expected[i][1]) << c.cameras << " cameras, camera " << i;
            EXPECT_EQ(w, c.expected[i][2]) << c.cameras << " cameras, camera " << i;
            EXPECT_EQ(h, c.expected[i][3]) << c.cameras << " cameras, camera " << i;
        }
    }
    float v[4];
    EXPECT_FALSE(zarnGraphics::splitScreenViewport(0, 5, false, 800, 600, v));
}

// Only a panorama with all six pictures covers the view: without a site, and with a site whose
// pictures are missing (here none loaded), the colour target is cleared with depth and stencil.
TEST_F(graphicsTest, TheColourTargetIsClearedUnlessThePanoramaCoversTheView) {
    effectTest::eyeCamera camera(simVector3(0, 160, 0));
    vxFlyingSite site;
    ASSERT_FALSE(site.panoramaCoversView());
    for (bool loaded : {false, true}) {
        g_zarnServices.getFlyingSite = [&]() { return loaded ? &site : nullptr; };
        s->f.calls().clear();
        graphics->redraw();
        graphics->present();
        EXPECT_EQ(s->f.count("clear 7 "), 1u) << "site loaded " << loaded;
        EXPECT_EQ(s->f.count("clear 6 "), 0u) << "site loaded " << loaded;
        EXPECT_EQ(s->f.count("present"), 1u) << "site loaded " << loaded;
    }
}

TEST_F(graphicsTest, PuffsStepOnTheClockAndStandStillWhilePausedOrHeld) {
    vxModelSmokeParticle* p = graphics->addSmokeParticle(puff(this, {0, 500, 0}, {0, 0, 0}).release());
    ASSERT_NE(p, nullptr);
    p->velocity[0] = 1000;  // 1000 cm/s, slowing by 1 cm/s per ms
    graphics->update();     // starts the step clock
    s->f.clock.advanceMs(10);
    graphics->update();
    EXPECT_NEAR(p->age, 10, 1e-3);
    EXPECT_NEAR(p->position[0], 10, 1e-3);  // 1000 cm/s for 10 ms, no wind
    EXPECT_NEAR(p->velocity[0], 990, 1e-3);
    s->f.app->pause();
    s->f.clock.advanceMs(10);
    graphics->update();
    EXPECT_NEAR(p->age, 10, 1e-3);
    EXPECT_NEAR(p->position[0], 10, 1e-3);
    s->f.app->unpause();
    // A puff past its life leaves the list at its step.
    s->f.clock.advanceMs(100);
    for (int i = 0; i < 60 && !graphics->smokeParticles().getPuffs().empty(); ++i) {
        s->f.clock.advanceMs(100);
        graphics->update();
    }
    EXPECT_TRUE(graphics->smokeParticles().getPuffs().empty());
}

TEST_F(graphicsTest, DisabledParticlesKeepNoPuffAndAnOwnersPuffsGoWithIt) {
    int a = 0, b = 0;
    g_options->default_particleQuality = "Disabled";
    EXPECT_EQ(graphics->addSmokeParticle(puff(&a, {0, 0, 0}, {0, 0, 0}).release()), nullptr);
    EXPECT_TRUE(graphics->smokeParticles().getPuffs().empty());
    g_options->default_particleQuality = "High";
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(graphics->addSmokeParticle(puff(&a, {0, 0, 0}, {0, 0, 0}).release()), nullptr);
        ASSERT_NE(graphics->addSmokeParticle(puff(&b, {0, 0, 0}, {0, 0, 0}).release()), nullptr);
    }
    graphics->removeParticlesOf(&a);
    ASSERT_EQ(graphics->smokeParticles().getPuffs().size(), 3u);
    for (const auto& p : graphics->smokeParticles().getPuffs()) EXPECT_EQ(p->owner, &b);
}

struct fadeCase {
    float age;
    bool dark;
    int alpha;  // of a white puff of full opacity
    int red;
};
const fadeCase fadeCases[] = {
    {0, false, 0, 255},
    {50, false, 127, 255},    // half way through the fade-in
    {100, false, 255, 255},   // fully in
    {100, true, 63, 63},      // a dark site draws at a quarter
};

TEST_F(graphicsTest, PuffVerticesFadeInAndDarkSitesDrawThemDimmer) {
    simMatrix view = simMatrixTranslation(0, 0, -1000), inverse = simMatrixTranslation(0, 0, 1000);
    for (const fadeCase& c : fadeCases) {
        auto p = puff(nullptr, {0, 0, 0}, {0, 0, 0});
        p->age = c.age;
        zarnGraphics::smokeVertex v[6];
        zarnGraphics::buildSmokeVertices(*p, view, inverse, c.dark, v);
        for (const auto& vertex : v) {
            EXPECT_EQ(int(vertex.colour >> 24), c.alpha) << "age " << c.age << " dark " << c.dark;
            EXPECT_EQ(int((vertex.colour >> 16) & 0xFF), c.red) << "age " << c.age << " dark " << c.dark;
            EXPECT_FALSE(std::isnan(vertex.x) || std::isnan(vertex.y)) << "a puff without direction is a square";
        }
    }
}

TEST_F(graphicsTest, APuffStreaksFromTailToHeadAndNeverDipsBelowItsHeight) {
    // The camera looks along -z from z = 1000: view space is world space moved by -1000 in z.
    simMatrix view = simMatrixTranslation(0, 0, -1000), inverse = simMatrixTranslation(0, 0, 1000);
    // Moving down: the head at 100, the tail 40 behind it at 140.
    auto p = puff(nullptr, {0, 100, 0}, {0, -40, 0}, 95.0f);
    float k = p->currentSize;
    zarnGraphics::smokeVertex v[6];
    zarnGraphics::buildSmokeVertices(*p, view, inverse, false, v);
    // Corners in the order A B C A C D: A and D at the tail, B and C at the head.
    EXPECT_EQ(v[0].x, v[3].x);
    EXPECT_EQ(v[2].y, v[4].y);
    float lowest = 1e9f, highest = -1e9f;
    for (const auto& vertex : v) {
        lowest = std::min(lowest, vertex.y);
        highest = std::max(highest, vertex.y);
        EXPECT_NEAR(vertex.z, -1000, 1e-3);
        EXPECT_EQ(vertex.ny, 1.0f);
    }
    EXPECT_NEAR(lowest, 95.0f, 1e-3);  // the head's lower corners, at 100 - k, are raised to 95
    EXPECT_NEAR(highest, 140 + k, 1e-3);
    EXPECT_NEAR(std::fabs(v[1].x - v[2].x), 2 * k, 1e-3);
}

TEST_F(graphicsTest, AllPuffsAreDrawnInOneBatchWithTheSmokeTexture) {
    effectTest::eyeCamera camera(simVector3(0, 160, -1000));
    for (int i = 0; i < 5; ++i) graphics->addSmokeParticle(puff(this, {float(i) * 50, 160, 0}, {10, 0, 0}).release());
    s->f.calls().clear();
    graphics->redraw();
    // No texture: nothing drawn.
    EXPECT_EQ(s->f.count("drawPrimitive 4 0 10"), 0u);
    simTexture smoke(nullptr, "smoke.bmp", 4, 16, gfxFmt::a8r8g8b8, false, false, true);
    s->f.calls().clear();
    graphics->redraw();
    EXPECT_EQ(s->f.count("drawPrimitive 4 0 10"), 1u);  // 5 puffs, 2 triangles each, one call
    graphics->present();
}

TEST(GraphicsOverlay, LogMessagesFadeAfterFiveSecondsAndTheChatNoticeFadesInAndOut) {
    const std::pair<double, float> fades[] = {{0, 1}, {4999, 1}, {5500, 0.5f}, {6000, 0}, {60000, 0}};
    for (const auto& c : fades) EXPECT_NEAR(zarnGraphics::messageLogFade(c.first), c.second, 1e-6) << c.first;
    const std::pair<double, int> chat[] = {{0, 0}, {250, 127}, {500, 255}, {5000, 255}, {9750, 127}, {10000, 0}, {12000, 0}};
    for (const auto& c : chat) EXPECT_EQ(zarnGraphics::chatAlpha(c.first), c.second) << c.first;
}

TEST(GraphicsOverlay, TheNewestSixMessagesStackUpFromTheBottomInTheirKindsColours) {
    std::vector<std::pair<std::string, std::pair<int, double>>> messages;
    for (int i = 0; i < 8; ++i) messages.push_back({"message " + std::to_string(i), {i % 5, 10000.0 + i * 1000}});
    // now = 17600: the newest (17000) is 600 ms old, message 2 (12000) 5600 ms old.
    std::vector<zarnGraphics::logLine> lines = zarnGraphics::messageLogLayout(messages, 17600, 768);
    ASSERT_EQ(lines.size(), 6u);
    const uint32_t colours[5] = {0xFF6464, 0xFFC864, 0xFFFFFF, 0xFFFF00, 0x64FF64};
    for (size_t k = 0; k < lines.size(); ++k) {
        int i = 7 - int(k);
        EXPECT_EQ(lines[k].text, "message " + std::to_string(i));
        EXPECT_EQ(lines[k].y, 768 - 5 - 22.0f * float(k + 1));
        EXPECT_EQ(lines[k].colour, colours[i % 5]) << i;
        EXPECT_EQ(lines[k].secondFont, i % 5 == 2) << i;
    }
    EXPECT_NEAR(lines[5].textAlpha, 255 * 0.4f, 1e-3);  // 5600 ms old
    EXPECT_NEAR(lines[5].boxAlpha, 150 * 0.4f, 1e-3);
    EXPECT_EQ(lines[0].textAlpha, 255);
}

TEST(GraphicsOverlay, AChatLineIsCutToItsFieldAtWholeCharacters) {
    // Every character 10 pixels wide.
    auto width = [](const std::string& t, int n) { return 10.0f * float(n < 0 ? int(t.size()) : std::min(n, int(t.size()))); };
    const struct {
        const char* text;
        float field;
        const char* shown;
    } cases[] = {
        {"short", 100, "short"},
        {"exactly ten", 110, "exactly ten"},
        {"a line from a peer that is far too long", 95, "a line fr"},
        {"anything", 5, ""},
        {"", 50, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(zarnGraphics::cutToField(c.text, c.field, width), c.shown) << c.text;
}

TEST(GraphicsOverlay, TheConnectionPromptAsksForWhatIsMissingFirst) {
    using link = zarnGraphics::pilotLink;
    const link none{false, false, 0}, ready{true, true, 2}, noProfile{true, false, 2}, silent{true, true, 1};
    const struct {
        const char* what;
        link pilots[8];
        zarnGraphics::connectionPromptKind expected;
    } cases[] = {
        {"pilot 1 without an interface", {none}, zarnGraphics::connectInterface},
        {"pilot 1 without a profile", {noProfile}, zarnGraphics::selectControlProfile},
        {"a second interface without a profile", {ready, noProfile}, zarnGraphics::selectControlProfile},
        {"pilot 1's transmitter silent", {silent}, zarnGraphics::connectTransmitter},
        {"a second pilot's transmitter silent", {ready, silent}, zarnGraphics::connectTransmitter},
        {"everyone flying", {ready, ready}, zarnGraphics::noPrompt},
        {"pilot 1 alone, flying", {ready}, zarnGraphics::noPrompt},
    };
    for (const auto& c : cases) EXPECT_EQ(zarnGraphics::connectionPrompt(c.pilots), c.expected) << c.what;
}

TEST(GraphicsInTheProgram, TheProgramDrawsWithTheSimulatorsGraphicsObject) {
    headlessSimulator sim("empty.sim", "-- nothing to show\n");
    ASSERT_TRUE(sim.started());
    ASSERT_NE(g_zarnGraphics, nullptr);
    EXPECT_EQ(static_cast<simGraphics*>(g_zarnGraphics), g_graphics);
    EXPECT_NE(g_zarnGraphics->smokeVertexBuffer, nullptr);
    sim.frames(3);
}

// The site lights its ground (and lets the models' shadows fall on it) with the effect the
// scene's shadow pass uses for the chosen shadow quality; the program hands it over.
TEST(GraphicsInTheProgram, TheSiteIsGivenTheShadowPassesLightingEffect) {
    headlessSimulator sim("empty.sim", "-- nothing to show\n");
    ASSERT_TRUE(sim.started());
    ASSERT_NE(g_scene, nullptr);
    ASSERT_FALSE(g_scene->shadower.lightingEffect.empty());
    simShaderEffect* effect = sim.app->getLightingEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(static_cast<simResource*>(effect), g_resources->getResource(g_scene->shadower.lightingEffect, false));
    EXPECT_TRUE(effect->hasCompiledEffect());
    // Without a named effect the site draws no lit ground.
    const std::string name = g_scene->shadower.lightingEffect;
    g_scene->shadower.lightingEffect.clear();
    EXPECT_EQ(sim.app->getLightingEffect(), nullptr);
    g_scene->shadower.lightingEffect = name;
}


namespace {

// The pixels of the sky part of a frame that are one thin line darker than the sky a
// pixel or two above and below them (a seam along an edge of the panorama's cube), left of the
// connection prompt and right of it, below the menu bar.
int thinDarkLinePixels(const frameCapture::picture& f) {
    int n = 0;
    auto sum = [&](int x, int y) {
        const uint8_t* p = f.at(x, y);
        return int(p[0]) + p[1] + p[2];
    };
    for (int y = 40; y < f.height - 3; ++y)
        for (int x = 0; x < f.width; ++x) {
            if (x > 340 && x < 680 && y > 420 && y < 500) continue;  // the prompt
            const int here = sum(x, y), above = std::min(sum(x, y - 2), sum(x, y - 3)),
                      below = std::min(sum(x, y + 2), sum(x, y + 3));
            if (here + 12 < above && here + 12 < below) ++n;
        }
    return n;
}

}  // namespace

// The panorama's faces are drawn with clamped addressing, so that no face's far row is mixed
// into its edge: the sky above the pilot shows no thin line along the cube's top edges, in the
// first frame looked at and in every frame after one that drew the GUI (the menu bar, the
// prompt) over it.
TEST(GraphicsInTheProgram, ThePanoramaSkyShowsNoSeamAlongTheCubesEdges) {
    headlessSimulator sim;
    ASSERT_TRUE(sim.started());
    sim.frames(60);
    // The pilot drags the held view up with the right button, from the ground in front of him
    // to the sky above the far edge of the panorama (the held view looks down 68 degrees; each
    // pixel turns it 0.0025 radians).
    auto dragUp = [&sim](int from, int to) {
        sim.moveMouse(512, from);
        postWindowButton(windowButton::right, true);
        sim.frames(2);
        sim.moveMouse(512, to);
        sim.frames(2);
        postWindowButton(windowButton::right, false);
        sim.frames(1);
    };
    dragUp(700, 100);
    dragUp(500, 300);
    sim.moveMouse(1000, 760);
    for (int frame = 0; frame < 3; ++frame) {
        sim.frames(1);
        const frameCapture::picture f = frameCapture::lastFrame();
        ASSERT_FALSE(f.rgb.empty());
        frameCapture::keep(f, "panoramaSky" + std::to_string(frame));
        const uint8_t* middle = f.at(512, 300);
        ASSERT_GT(middle[2], middle[1]) << "the view shows the sky";
        EXPECT_LT(thinDarkLinePixels(f), 10) << "frame " << frame;
    }
}
