/*
 * Follows the renderer on a recording device from start-up through loss and recovery, mode
 * changes, screenshots and viewports to the main loop's presents. A test creates graphics through
 * the fixture, provokes a condition through the device, the setup or the window, and reads the
 * recorded calls, the log and the status. Loss is handled in two steps: a present notices it and
 * clears deviceValid, then a later redraw or handleLostDevice runs the hooks of the dependent
 * objects around the device reset. Setup values that affect device creation have to be set before
 * createGraphics.
 */
#include <gtest/gtest.h>

#include "engine/render/simDeviceDependantObject.h"
#include "tests/support/renderTestFixture.h"

using renderTest::fixture;

namespace {

// Records the order in which the renderer drives the hooks.
class hookRecorder : public simDeviceDependantObject {
public:
    explicit hookRecorder(std::vector<std::string>& l) : events(l) {}
    void onDeviceResetStart() override { events.push_back("resetStart"); }
    void onDeviceReset() override { events.push_back("reset"); }
    void onDeviceResetEnd() override { events.push_back("resetEnd"); }
    void onDeviceRestoreStart() override { events.push_back("restoreStart"); }
    void onDeviceRestore() override { events.push_back("restore"); }
    void onDeviceRestoreEnd() override { events.push_back("restoreEnd"); }
    // A reference, so that several recorders can write to one list and show how their calls
    // interleave. The list has to outlive them.
    std::vector<std::string>& events;
};

}  // namespace

TEST(SimRenderer, StartsUpAndPresentsOneClearedFrame) {
    fixture f;
    f.createGraphics(800, 600, 800, 600, 60, false, false, false, 2);
    ASSERT_TRUE(f.app->getStatus());
    // The shown window gets one black frame, whatever the back-buffer count: every present
    // writes the whole window.
    EXPECT_EQ(f.count("present"), 1u);
    EXPECT_EQ(f.count("clear 7 "), 1u);
    std::string log = f.log();
    EXPECT_NE(log.find("Initialising renderer:\n"), std::string::npos);
    EXPECT_NE(log.find("  Device: recording0\n  Driver: recording\n  Description: Recording adapter\n"), std::string::npos);
    EXPECT_NE(log.find("  Resolution: 800x600 @ 60Hz\n  windowed mode\n"), std::string::npos);
    // The available quality is logged even though this start-up did not ask for antialiasing.
    EXPECT_NE(log.find("  Antialiasing quality: 4\n"), std::string::npos);
    EXPECT_NE(log.find("Renderer initialised\n\n"), std::string::npos);
}

// The first four fields are what is asked for and what the device offers; the rest are the present
// parameters expected from them.
struct PresentCase {
    bool fullscreen, vsync, antialiasing;
    uint32_t capabilityQuality;
    bool windowed;
    uint32_t interval, multisample, quality, width, height, refresh;
};

TEST(SimRenderer, PresentParametersFollowTheWindow) {
    // The windowed rows take the window size and refresh 0, while the fullscreen row takes the
    // screen size and the asked rate. The antialiasing quality is one below the number of levels
    // offered and at most 3: 1 gives 0, 3 gives 2 and 10 gives 3. With 0 levels antialiasing is
    // dropped although it was asked for.
    const PresentCase cases[] = {
        {false, false, false, 4, true, gfxPresentInterval::immediate, gfxMultisample::none, 0, 800, 600, 0},
        {false, true, false, 4, true, gfxPresentInterval::one, gfxMultisample::none, 0, 800, 600, 0},
        {true, false, false, 4, false, gfxPresentInterval::immediate, gfxMultisample::none, 0, 1024, 768, 60},
        {false, false, true, 1, true, gfxPresentInterval::immediate, gfxMultisample::nonMaskable, 0, 800, 600, 0},
        {false, false, true, 10, true, gfxPresentInterval::immediate, gfxMultisample::nonMaskable, 3, 800, 600, 0},
        {false, false, true, 3, true, gfxPresentInterval::immediate, gfxMultisample::nonMaskable, 2, 800, 600, 0},
        {false, false, true, 0, true, gfxPresentInterval::immediate, gfxMultisample::none, 0, 800, 600, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fullscreen " << c.fullscreen << " vsync " << c.vsync << " aa "
                                        << c.antialiasing << " quality " << c.capabilityQuality);
        fixture f;
        // Both values are set so that a row need not care which one its window mode uses. They
        // have to be in place before the device is created.
        f.setup->multisampleQualityWindowed = f.setup->multisampleQualityFullscreen = c.capabilityQuality;
        f.createGraphics(800, 600, 1024, 768, 60, c.fullscreen, c.vsync, c.antialiasing);
        ASSERT_TRUE(f.app->getStatus());
        const gfxPresentParameters& p = f.renderer()->getPresentParameters();
        EXPECT_EQ(p.windowed, c.windowed);
        EXPECT_EQ(p.presentationInterval, c.interval);
        EXPECT_EQ(p.multiSampleType, c.multisample);
        EXPECT_EQ(p.multiSampleQuality, c.quality);
        EXPECT_EQ(p.backBufferWidth, c.width);
        EXPECT_EQ(p.backBufferHeight, c.height);
        EXPECT_EQ(p.fullscreenRefreshRate, c.refresh);
        EXPECT_EQ(p.backBufferCount, 1u);
        EXPECT_EQ(p.autoDepthStencilFormat, static_cast<uint32_t>(gfxFmt::d24s8));
    }
}

TEST(SimRenderer, FullscreenModeNotOfferedFallsBackToDesktop) {
    fixture f;
    f.createGraphics(800, 600, 1000, 700, 75, true);
    ASSERT_TRUE(f.app->getStatus());
    const gfxPresentParameters& p = f.renderer()->getPresentParameters();
    EXPECT_EQ(p.backBufferWidth, 1280u);
    EXPECT_EQ(p.backBufferHeight, 1024u);
    EXPECT_EQ(p.fullscreenRefreshRate, 75u);  // the asked rate stays
    // The substitute size must reach the options and the window as well, or they would go on
    // describing the 1000x700 mode that was never set.
    EXPECT_EQ(g_options->default_screenResolution_x, 1280);
    EXPECT_EQ(g_options->default_screenResolution_y, 1024);
    EXPECT_EQ(g_graphics->window->renderWidth, 1280.0f);
    EXPECT_EQ(g_graphics->window->renderHeight, 1024.0f);
}

TEST(SimRenderer, DisplayModesWithinBounds) {
    fixture f;
    f.createGraphics();
    std::vector<simDisplayMode> modes;
    // The bounds are inclusive, as 1024x768 is itself returned. Limiting the rate to 60 leaves one
    // entry per size, although 800x600 is offered at 75 as well.
    f.renderer()->getDisplayModes(modes, {700, 500}, {1024, 768}, 60, 60);
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].width, 800);
    EXPECT_EQ(modes[1].width, 1024);
    EXPECT_TRUE(f.renderer()->isDisplayModeSupported({800, 600, 75}));
    // Size and rate have to match together: the size is offered, but not at 70.
    EXPECT_FALSE(f.renderer()->isDisplayModeSupported({800, 600, 70}));
}

TEST(SimRenderer, LostDeviceRunsTheResetSequenceInOrder) {
    fixture f;
    f.createGraphics();
    std::vector<std::string> events;
    // Two objects are needed to show that a phase finishes for both before the next one starts.
    // With one, calling the whole sequence object by object would look the same.
    hookRecorder first(events), second(events);
    f.device()->simulateDeviceLoss();
    f.renderer()->present(nullptr);
    EXPECT_FALSE(f.state()->deviceValid);
    // Drops the present that met the lost device, so the single present counted below is the one
    // made after recovery.
    f.calls().clear();
    // One redraw both recovers the device and draws the frame.
    g_graphics->redraw();
    EXPECT_TRUE(f.state()->deviceValid);
    EXPECT_EQ(events, (std::vector<std::string>{"resetStart", "resetStart", "reset", "reset", "resetEnd", "resetEnd",
                                                "restoreStart", "restoreStart", "restore", "restore", "restoreEnd",
                                                "restoreEnd"}));
    // The reset succeeded (every default-pool resource was released by its hook) and the frame
    // was drawn and presented.
    EXPECT_EQ(f.count("reset 800x600"), 1u);
    EXPECT_EQ(f.count("reset refused"), 0u);
    EXPECT_EQ(f.count("present"), 1u);
    std::string log = f.log();
    EXPECT_NE(log.find("Handling lost device:\n  Resetting resources...  done\n  Changing display mode...  done\n"
                       "  Restoring resources...  done\nLost device handled\n"),
              std::string::npos);
    // The immediate buffers came back with their contents usable.
    f.renderer()->drawRectangle({1, 1}, {5, 5}, 0xFFFFFFFF, nullptr);
    // The rectangle is two triangles starting at vertex 0. It is the sole such draw since the
    // calls were cleared.
    EXPECT_EQ(f.count("drawPrimitive 4 0 2"), 1u);
}

TEST(SimRenderer, AHookThatKeepsAResourceMakesTheResetFailAndRetry) {
    fixture f;
    f.createGraphics();
    gfxVertexBuffer* leaked = nullptr;
    // No hook releases this buffer. A device cannot be reset while a default-pool resource is
    // still held, so the reset has to fail.
    ASSERT_EQ(f.device()->createVertexBuffer(64, gfxUsage::dynamic, 0, gfxPool::defaultPool, &leaked), gfxOk);
    f.device()->simulateDeviceLoss();
    f.renderer()->present(nullptr);
    EXPECT_FALSE(f.renderer()->handleLostDevice());
    EXPECT_NE(f.log().find("  Changing display mode...failed\n"), std::string::npos);
    leaked->release();
    // The failure does not stick: once the buffer is gone, calling again completes the recovery.
    EXPECT_TRUE(f.renderer()->handleLostDevice());
}

TEST(SimRenderer, NothingIsResetWhileMinimised) {
    fixture f;
    f.createGraphics();
    std::vector<std::string> events;
    hookRecorder recorder(events);
    f.device()->simulateDeviceLoss();
    f.renderer()->present(nullptr);
    // State 0 is minimised and state 1, set further down, brings the window back.
    g_graphics->window->setWindowState(0);
    f.calls().clear();
    g_graphics->redraw();  // minimised: no drawing, no recovery
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(f.calls().empty());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(f.renderer()->handleLostDevice());
    // Three attempts ran the reset hooks once. Resources already released must not be released
    // again while the recovery waits for the window.
    EXPECT_EQ(events, (std::vector<std::string>{"resetStart", "reset", "resetEnd"}));
    EXPECT_EQ(f.count("reset "), 0u);
    std::string log = f.log();
    size_t n = 0;
    // Counts the message in the log, searching on from one character past the last match. Unlike
    // the hooks, it appears for each of the three attempts.
    for (size_t at = log.find("  Window is minimised\n"); at != std::string::npos; at = log.find("  Window is minimised\n", at + 1)) ++n;
    EXPECT_EQ(n, 3u);
    g_graphics->window->setWindowState(1);
    g_graphics->redraw();
    EXPECT_EQ(f.count("reset "), 1u);
    // Three events from the minimised attempts plus three restore events. The reset hooks did not
    // run a second time when the recovery went on.
    EXPECT_EQ(events.size(), 6u);
    EXPECT_EQ(events.back(), "restoreEnd");
}

TEST(SimRenderer, ApplyChangesResetsOnlyForPendingChanges) {
    fixture f;
    f.createGraphics();
    f.calls().clear();
    // With no setting changed there is nothing to apply, and the device is left alone.
    g_graphics->window->applyChanges();
    EXPECT_EQ(f.count("reset "), 0u);
    g_graphics->window->setVsync(true);
    g_graphics->window->setAntialiasing(true);
    // Both changes are gathered into one reset, because a reset makes the dependent objects
    // release and rebuild their resources.
    g_graphics->window->applyChanges();
    ASSERT_EQ(f.count("reset "), 1u);
    EXPECT_EQ(f.renderer()->getPresentParameters().presentationInterval, static_cast<uint32_t>(gfxPresentInterval::one));
    EXPECT_NE(f.log().find("  800x600 @ 60Hz\n  windowed mode\n  Vsync: On\n  Antialiasing: On\n"), std::string::npos);
    EXPECT_TRUE(f.state()->deviceValid);
}

TEST(SimRenderer, FailedModeChangeLeavesRecoveryToTheNextFrame) {
    fixture f;
    f.createGraphics();
    // Makes one reset fail, so the change fails and the retry in the next redraw succeeds.
    f.setup->failingResets = 1;
    g_graphics->window->setVsync(true);
    g_graphics->window->applyChanges();
    // Clearing the flag is what makes the next redraw attempt the recovery.
    EXPECT_FALSE(f.state()->deviceValid);
    EXPECT_NE(f.log().find("  Resolution change failed\n"), std::string::npos);
    g_graphics->redraw();
    EXPECT_TRUE(f.state()->deviceValid);
}

TEST(SimRenderer, VsyncOffNeverReadsTheRasterStatus) {
    fixture f;
    f.createGraphics();
    f.renderer()->present(nullptr);
    EXPECT_EQ(f.count("getRasterStatus"), 0u);
    g_graphics->window->setVsync(true);
    // No applyChanges comes between, so present follows the window's current setting and not the
    // one the device was created with. The count is a minimum, since waiting may read the status
    // repeatedly.
    f.renderer()->present(nullptr);
    EXPECT_GE(f.count("getRasterStatus"), 1u);
}

TEST(SimRenderer, DeviceCreationFailureStopsStartUp) {
    fixture f;
    // Has to be set before createGraphics, where the device is made. The status reason then names
    // the step that failed.
    f.setup->createDeviceResult = gfxErrNotAvailable;
    f.createGraphics();
    EXPECT_FALSE(f.app->getStatus());
    EXPECT_EQ(f.app->getStatusReason(), "simRenderer::_createDevice - failed");
    ASSERT_FALSE(f.boxes.shown.empty());
    EXPECT_EQ(f.boxes.shown.back().text.rfind("Error initialising graphics hardware", 0), 0u);
}

TEST(SimRenderer, NoInterfaceStopsStartUp) {
    fixture f;
    // Leaves start-up with no way to obtain an interface, so it stops one step before device
    // creation, with a different reason.
    gfxSetInterfaceFactory(nullptr);
    f.createGraphics();
    EXPECT_FALSE(f.app->getStatus());
    EXPECT_EQ(f.app->getStatusReason(), "simRenderer::_createInterface - failed");
}

TEST(SimRenderer, ScreenshotWritesABitmap) {
    fixture f;
    f.createGraphics(64, 32, 800, 600);
    f.state()->setState(simRenderState_clearColour, 0xFF336699u);
    f.renderer()->beginScene(true, true, true);
    // The scene ends without a present, so the cleared colour is still in the back buffer when it
    // is captured.
    f.renderer()->endScene(false, nullptr);
    std::string file = f.folder.file("shot.bmp");
    f.renderer()->captureScreenshot(file);
    std::string bmp = testSupport::readFile(file);
    // The headers take 14 + 40 = 54 bytes. A row is 64 * 3 = 192 bytes, already a multiple of
    // four, so the format adds no padding; another width could change the sum.
    ASSERT_EQ(bmp.size(), 54u + 64 * 3 * 32);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<uint8_t>(bmp[54]), 0x99);  // blue, green, red
    EXPECT_EQ(static_cast<uint8_t>(bmp[55]), 0x66);
    EXPECT_EQ(static_cast<uint8_t>(bmp[56]), 0x33);
    ASSERT_GT(f.app->getMessageCount(), 0);
    EXPECT_EQ(f.app->getMessage(f.app->getMessageCount() - 1)->text, "Screenshot captured to: '" + file + "'");
    EXPECT_NE(f.log().find("Capturing screenshot to " + file + "...done\n"), std::string::npos);
}

TEST(SimRenderer, ScreenshotWithoutBackBufferOnlyLogs) {
    fixture f;
    f.createGraphics();
    // Switched off after start-up, so just the capture meets the missing surface.
    f.setup->backBufferAvailable = false;
    int messages = f.app->getMessageCount();
    f.renderer()->captureScreenshot(f.folder.file("none.bmp"));
    // A failed capture adds no message for the user; the log alone tells of it.
    EXPECT_EQ(f.app->getMessageCount(), messages);
    EXPECT_NE(f.log().find("ERROR: backbuffer surface not found\n"), std::string::npos);
}

TEST(SimRenderer, ScreenshotToAnUnwritablePlaceIsReported) {
    fixture f;
    f.createGraphics();
    int messages = f.app->getMessageCount();
    // The parent folders do not exist and are not created, so the failure comes when the surface
    // is saved.
    f.renderer()->captureScreenshot(f.folder.file("missing/folder/shot.bmp"));
    EXPECT_EQ(f.app->getMessageCount(), messages);
    EXPECT_NE(f.log().find("ERROR: surface not saved\n"), std::string::npos);
}

// A panel at the window's edge clips what it draws to a rectangle that reaches past the
// window (the message bar's list, 8 + 794 > 800): the rectangle is cut to the render area and
// drawn there, frame after frame, with nothing in the log and the status kept.
TEST(SimRenderer, AViewportPastTheRenderAreaIsCutToIt) {
    fixture f;
    f.createGraphics(800, 600, 800, 600, 60, false, false, false, 1);
    ASSERT_TRUE(f.app->getStatus());
    gfxDevice* device = f.renderer()->getDevice();
    ASSERT_NE(device, nullptr);
    struct cutCase {
        int x, y, width, height;
        uint32_t cutWidth, cutHeight;
    };
    // The size is cut and the origin kept: 8 + 794 = 802 passes the edge by 2 and leaves 792, and
    // from (700, 550) there remain 100 by 50. The last case fits exactly and is not changed.
    const cutCase cases[] = {{8, 33, 794, 97, 792, 97}, {700, 550, 300, 300, 100, 50}, {0, 0, 800, 600, 800, 600}};
    for (const cutCase& c : cases)
        for (int frame = 0; frame < 3; ++frame) {
            f.renderer()->setViewport(c.x, c.y, c.width, c.height);
            const gfxViewport& v = device->getViewport();
            EXPECT_EQ(v.x, uint32_t(c.x)) << c.x << "," << c.y;
            EXPECT_EQ(v.y, uint32_t(c.y)) << c.x << "," << c.y;
            EXPECT_EQ(v.width, c.cutWidth) << c.x << "," << c.y;
            EXPECT_EQ(v.height, c.cutHeight) << c.x << "," << c.y;
        }
    // Wholly outside: nothing to draw, the viewport stays as it was.
    f.renderer()->setViewport(900, 10, 50, 50);
    // The last case left the viewport at full width, which a rectangle starting at x 900 must not
    // alter.
    EXPECT_EQ(device->getViewport().width, 800u);
    EXPECT_TRUE(f.app->getStatus());
    EXPECT_EQ(f.log().find("failed"), std::string::npos) << f.log();
}

namespace {

// Graphics objects an application may install in place of the engine's own, each drawing its
// frame its own way inside the main loop's redraw.
class endsWithoutPresenting : public simGraphics {
public:
    using simGraphics::simGraphics;
    // Opens and closes the scene itself, so renderFrame is told to do neither, and the present is
    // left to the main loop.
    void redraw() override {
        renderer->beginScene(true, true, true);
        renderFrame(false, false);
        renderer->endScene(false, nullptr);
    }
};

class leavesTheSceneOpen : public simGraphics {
public:
    using simGraphics::simGraphics;
    // The scene is begun but not ended, so the main loop has to end it before it can present.
    void redraw() override { renderFrame(true, false); }
};

class presentsItself : public simGraphics {
public:
    using simGraphics::simGraphics;
    // The frame is complete and shown on return; a further present by the main loop would show it
    // twice.
    void redraw() override { renderFrame(true, true); }
};

// An instantiation for a class is a plain function of one common type, which lets the case table
// hold them side by side.
template <class T>
simGraphics* makeGraphics() {
    return new T(0, 0, 800, 600, 800, 600, 60, false, false, false, 1, 0, 1);
}

struct OnePresentCase {
    const char* name;
    simGraphics* (*create)();
};
const OnePresentCase onePresentCases[] = {
    {"the engine's own", &makeGraphics<simGraphics>},
    {"ends the scene without presenting", &makeGraphics<endsWithoutPresenting>},
    {"leaves the scene open", &makeGraphics<leavesTheSceneOpen>},
    {"presents in its own redraw", &makeGraphics<presentsItself>},
};

}  // namespace

TEST(SimGraphics, TheMainLoopShowsEachFrameWithOnePresent) {
    for (const auto& c : onePresentCases) {
        fixture f;
        // The returned pointer is not needed: constructing the object is enough for the
        // application and the fixture to use it.
        c.create();
        ASSERT_TRUE(f.app->getStatus()) << c.name;
        // Start-up presents a frame of its own, which must not count towards the five.
        f.calls().clear();
        // Goes through the application's redraw and not the graphics object's, since it is the
        // main loop that completes whatever an override left undone.
        for (int frame = 0; frame < 5; ++frame) f.app->redraw();
        EXPECT_EQ(f.count("present"), 5u) << c.name;
        EXPECT_EQ(f.count("beginScene"), 5u) << c.name;
        EXPECT_EQ(f.count("endScene"), 5u) << c.name;
        EXPECT_FALSE(f.renderer()->isSceneOpen()) << c.name;
    }
}

TEST(SimGraphics, AMinimisedWindowIsNeitherDrawnNorPresented) {
    fixture f;
    f.createGraphics();
    g_graphics->window->state = 0;
    f.calls().clear();
    // Going through the application's redraw shows that the main loop also holds back its own
    // present, not just the drawing.
    for (int frame = 0; frame < 3; ++frame) f.app->redraw();
    EXPECT_EQ(f.count("beginScene"), 0u);
    EXPECT_EQ(f.count("present"), 0u);
}
