/*
 * Checks the program's particle types together with the tool that draws their textures. The type
 * files are first read as text from the source folder, the drawn images are then examined on their
 * own, and at the end the staged program folder is loaded by name through the resource system.
 * That last test builds a whole application on a recording device, so it also has to set up and
 * clear the process-wide hooks that a fixture otherwise looks after.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/engine/scene/particleTestFixture.h"
#include "tests/engine/scene/sceneFixtures.h"

// The program's particle types: the ones it loads by name and the ones the models and flying
// sites use exist, read without a logged error, and name only textures the texture tool draws.
TEST(ParticleContent, EveryTypeReadsCleanlyWithTheToolsTextures) {
    particleTest::fixture f;
    std::set<std::string> drawn;
    // Only the names matter in this test, so images of 8 pixels a side are enough.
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
        // Two keys are the least that can describe a change, and a last key later than 0 makes
        // them span some time.
        EXPECT_GE(t->frames.size(), 2u);
        EXPECT_GT(t->frames.back().time, 0.0f);
        EXPECT_EQ(t->frames.back().alpha <= 25.0f, true) << "fades out by its last key";
        EXPECT_NE(text.find("<END_OF_FILE>"), std::string::npos);
    }
    // Looked at once after the loop, as the log gathers the errors of all the files.
    EXPECT_EQ(f.s.f.log().find("ERROR (simParticleType)"), std::string::npos) << f.s.f.log();
    EXPECT_EQ(f.lastBox(), "");
}

TEST(ParticleContent, TheToolDrawsSoftShapesThatFadeToTheEdge) {
    for (const auto& entry : particleTextures::drawAll(32)) {
        SCOPED_TRACE(entry.first);
        const auto& img = entry.second;
        // The loops and the alpha lookup below rely on this size, so a mismatch ends the test
        // before anything is indexed.
        ASSERT_EQ(img.pixels.size(), 32u * 32u);
        // Alpha is the top byte of a pixel: 0x96FFFFFF >> 24 gives 150.
        auto alpha = [&](int x, int y) { return static_cast<int>(img.pixels[static_cast<size_t>(y) * 32 + x] >> 24); };
        EXPECT_LT(alpha(0, 0), 8) << "corners are clear";
        int most = 0;
        for (uint32_t p : img.pixels) most = std::max(most, static_cast<int>(p >> 24));
        EXPECT_GT(most, 150) << "something is drawn";
        std::string tga = particleTextures::encodeTga(img);
        // An 18-byte header and 4 bytes a pixel, with no compression: 18 + 4096 = 4114.
        EXPECT_EQ(tga.size(), 18u + 32u * 32u * 4u);
    }
}

// The staged program folder: each type is found by name below "resources", and its textures
// (drawn into the folder by the texture tool at build time) are found and loaded with it.
TEST(ParticleContent, TheStagedTypesLoadWithTheirTexturesByName) {
    testSupport::tempFolder folder;
    testSupport::manualClock clock;
    testSupport::messageBoxRecorder boxes;
    // Has to be set before the window is created, as SDL picks its video driver when that starts;
    // this one needs no display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    simApplication::setProcessCommandLine(std::string("\"") + CORVANE_PROGRAM_DIR + "/CorvaneSim\" -SETTINGSPATH \"" +
                                          folder.path() + "\"");
    auto* app = new simApplication(simVersion(1, 0, 'a'), "CorvaneParticleContent", nullptr, true, 100.0f);
    simApplication::setProcessCommandLine("");
    new simConsole(false, "diagnostic.log");
    new simOptions();
    app->createWindow(nullptr);
    auto setup = std::make_shared<gfxRecordingSetup>();
    // Installed before simGraphics is made, so that its device is the recording one.
    gfxRecordingInterface::install(setup);
    registerSceneLoaders();
    sceneFixtures::sceneSystemScope scenes;
    new simGraphics(0, 0, 320, 240, 320, 240, 60, false, false, false, 1, 0, 1);
    ASSERT_TRUE(app->getStatus());
    ASSERT_NE(g_resources, nullptr);
    for (const char* name : {"rotorRipple.prt", "ripple_small.prt", "smoke.prt", "splash.prt", "wake.prt", "dust.prt"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(g_resources->loadResource(nullptr, "", name, "", true, true, 0));
        // The cast gives null if the name led to a resource of another kind, which the next check
        // catches.
        auto* type = dynamic_cast<simParticleType*>(g_resources->getResource(name, false));
        ASSERT_NE(type, nullptr);
        EXPECT_FALSE(type->textures.empty());
        EXPECT_EQ(createParticle(type, simVector3(), simVector3()) != nullptr, true);
    }
    EXPECT_TRUE(boxes.shown.empty());
    delete app;
    delete g_console;
    // The device factory, the material hook and the loaders outlive the application, so they are
    // cleared for the tests that run after this one in the same process.
    gfxSetInterfaceFactory(nullptr);
    simGeometry::onMaterialRead = nullptr;
    for (const char* e : {"geo", "anm", "fx", "prt", "bmp", "dds", "png", "jpg", "tga"}) simResources::registerLoader(e, nullptr);
}
