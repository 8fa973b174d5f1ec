/*
 * Feeds window messages to the application and checks what reaches the window, the mouse, the
 * keyboard, the options and the running and paused states. A fake graphics service and a fake
 * network service register themselves in g_services and record the calls they get. The last two
 * tests call redraw twice on a manual clock and measure the time between presents, to check the
 * frame cap and how its wait spends the time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/simEngineServices.h"
#include "engine/core/simInput.h"
#include "engine/core/simOptions.h"
#include "platform/window/platformKeys.h"
#include "platform/window/platformMessage.h"
#include "tests/support/headlessHarness.h"

namespace {

// Records the calls that change the window, in order. Tests also set the fields directly, which
// leaves no entry in calls, so a scene can be arranged without disturbing the expected list. State
// 0 is the minimised one here.
struct fakeWindow : simWindowService {
    bool isFullscreen() const override { return fullscreen; }
    int getWindowState() const override { return state; }
    void setWindowState(int s) override {
        state = s;
        calls.push_back("setWindowState " + std::to_string(s));
    }
    void setFullscreen(bool f) override {
        fullscreen = f;
        calls.push_back(std::string("setFullscreen ") + (f ? "1" : "0"));
    }
    void applyChanges() override { calls.push_back("applyChanges"); }
    void onSizeChanged() override { calls.push_back("onSizeChanged"); }
    bool getVsync() const override { return vsync; }
    int getFullscreenRefreshRate() const override { return refresh; }
    bool fullscreen = false;
    int state = 1;
    bool vsync = false;
    int refresh = 60;
    std::vector<std::string> calls;
};

struct fakeGraphics : simGraphicsService {
    fakeGraphics() { g_services.graphics = this; }
    ~fakeGraphics() override {
        // Unregisters only itself, so a service that has taken its place since then stays
        // registered.
        if (g_services.graphics == this) g_services.graphics = nullptr;
    }
    void redraw() override {}
    simWindowService* getWindowObject() override { return &window; }
    bool hasRenderer() const override { return true; }
    void refreshDesktopMode() override { ++desktopRefreshes; }
    int getDesktopRefreshRate() const override { return desktopRate; }
    // Notes the time and restarts the frame limiter's stopwatch, so that the limiter measures from
    // the latest present. Without the restart, the second frame would have no fresh starting point
    // to wait from.
    void present() override {
        presentTimes.push_back(g_application->clockStopwatch.getElapsed());
        g_application->frameLimiterStopwatch.reset();
        g_application->frameLimiterStopwatch.start();
    }
    void updateCameras() override {}
    void drawLoadingScreen(const std::vector<simGuiElement*>&) override {}
    void createEngineFonts() override {}
    fakeWindow window;
    int desktopRefreshes = 0;
    int desktopRate = 75;
    std::vector<double> presentTimes;
};

struct fakeNetwork : simNetworkService {
    fakeNetwork() { g_services.network = this; }
    ~fakeNetwork() override {
        if (g_services.network == this) g_services.network = nullptr;
    }
    void update() override {
        ++updates;
        // Lets manual time move while the frame cap waits and serves the network. With no clock
        // set, an update takes no time.
        if (clock) clock->advanceNs(100000);  // a network update takes 0.1 ms here
    }
    void disconnect() override {}
    bool hasClient() const override { return client; }
    bool client = false;
    int updates = 0;
    platformManualClock* clock = nullptr;
};

platformMessage msg(uint32_t id, uintptr_t w = 0, intptr_t l = 0) {
    platformMessage m;
    m.id = id;
    m.wParam = w;
    m.lParam = l;
    return m;
}

// A frame with the fake systems registered; they are removed before the application goes.
struct windowFixture : ::testing::Test {
    testSupport::headlessHarness h;
    fakeGraphics graphics;
    fakeNetwork network;
    windowFixture() {
        // Runs after the harness and the fakes are built, so the application already exists.
        // simInput comes before the mouse and the keyboard, which the tests reach through g_input.
        new simOptions();
        new simInput();
        new simMouse();
        new simKeyboard();
    }
};

}  // namespace

TEST_F(windowFixture, CloseEndsTheLoopWithoutDestroyingAnything) {
    h.app().windowProc(msg(pmClose));
    EXPECT_FALSE(h.app().isRunning());
    EXPECT_TRUE(graphics.window.calls.empty());
}

TEST_F(windowFixture, CancelCommandQuitsOtherCommandsDoNot) {
    // Any command number other than the cancel one must leave the loop running.
    h.app().windowProc(msg(pmCommand, 5));
    EXPECT_TRUE(h.app().isRunning());
    h.app().windowProc(msg(pmCommand, pm::commandCancel));
    EXPECT_FALSE(h.app().isRunning());
}

TEST_F(windowFixture, AltEnterTogglesFullscreenAndPausesOnce) {
    struct altCase {
        bool paused;
        bool client;
        bool pausedAfter;
    };
    // A connected client keeps the application from pausing. An application that is already paused
    // stays paused, so the key combination sets the pause and does not toggle it.
    static const altCase cases[] = {{false, false, true}, {true, false, true}, {false, true, false}};
    for (const auto& c : cases) {
        graphics.window.calls.clear();
        // Back to windowed, so that each case switches to full screen and expects the same two
        // calls.
        graphics.window.fullscreen = false;
        network.client = c.client;
        if (c.paused) h.app().pause();
        else h.app().unpause();
        h.app().windowProc(msg(pmSysKeyDown, pk::ret));
        EXPECT_EQ(h.app().isPaused(), c.pausedAfter);
        EXPECT_EQ(graphics.window.calls, (std::vector<std::string>{"setFullscreen 1", "applyChanges"}));
        // The new mode is also stored in the options.
        EXPECT_TRUE(g_options->default_fullscreen);
    }
}

TEST_F(windowFixture, SystemKeysOtherThanEnterAndAltDoNothing) {
    // The letter must not reach the keyboard state through a system key message; the Alt key is
    // the one followed in both directions.
    h.app().windowProc(msg(pmSysKeyDown, 'F'));
    EXPECT_TRUE(graphics.window.calls.empty());
    EXPECT_FALSE(g_input->keyboard->isKeyDown('F'));
    h.app().windowProc(msg(pmSysKeyDown, pk::menu));
    EXPECT_TRUE(g_input->keyboard->altDown);
    h.app().windowProc(msg(pmSysKeyUp, pk::menu));
    EXPECT_FALSE(g_input->keyboard->altDown);
}

TEST_F(windowFixture, DeactivationMinimisesOnlyInFullscreen) {
    // Three steps: losing focus in a window does nothing, gaining it in full screen does nothing,
    // and only losing it in full screen minimises. The change is set first and then applied, and
    // calls keeps that order.
    h.app().windowProc(msg(pmActivate, pm::activeInactive));
    EXPECT_TRUE(graphics.window.calls.empty());
    graphics.window.fullscreen = true;
    h.app().windowProc(msg(pmActivate, pm::activeActive));
    EXPECT_TRUE(graphics.window.calls.empty());
    h.app().windowProc(msg(pmActivate, pm::activeInactive));
    EXPECT_EQ(graphics.window.calls, (std::vector<std::string>{"setWindowState 0", "applyChanges"}));
}

TEST_F(windowFixture, LeftWindowsKeyInFullscreenPausesAndMinimises) {
    graphics.window.fullscreen = true;
    // The reaction comes on release of the key, not on the press.
    h.app().windowProc(msg(pmKeyUp, pk::lwin));
    EXPECT_TRUE(h.app().isPaused());
    EXPECT_EQ(graphics.window.calls, (std::vector<std::string>{"setWindowState 0", "applyChanges"}));
}

TEST_F(windowFixture, SizeMessagesReachTheWindowWhenTheStateChanges) {
    struct sizeCase {
        bool fullscreen;
        int state;
        uintptr_t type;
        bool changed;
    };
    static const sizeCase cases[] = {
        {false, 1, pm::sizeRestored, false}, {false, 1, pm::sizeMinimized, true}, {false, 0, pm::sizeMaximized, true},
        {true, 1, pm::sizeMinimized, false},  // full screen and not minimised: ignored
        {true, 0, pm::sizeRestored, true},
    };
    for (const auto& c : cases) {
        graphics.window.calls.clear();
        graphics.window.fullscreen = c.fullscreen;
        graphics.window.state = c.state;
        h.app().windowProc(msg(pmSize, c.type));
        // Any recorded call counts as a change. In a window, the message matters when it differs
        // from the current state: restored at state 1 is no news, minimised at state 1 is.
        EXPECT_EQ(!graphics.window.calls.empty(), c.changed) << "type " << c.type << " state " << c.state;
    }
}

TEST_F(windowFixture, MouseMessagesReachTheMouse) {
    // Both coordinates share one lParam. The negative x checks that its half is read as signed;
    // taken as an unsigned 16-bit number, -5 would become 65531.
    h.app().windowProc(msg(pmMouseMove, 0, pm::makeLong(-5, 300)));
    EXPECT_EQ(g_input->mouse->x, -5);
    EXPECT_EQ(g_input->mouse->y, 300);
    h.app().windowProc(msg(pmRButtonDown));
    // Index 2 is the right button and index 1 the middle one.
    EXPECT_TRUE(g_input->mouse->held[2]);
    h.app().windowProc(msg(pmMButtonDown));
    EXPECT_TRUE(g_input->mouse->held[1]);
    h.app().windowProc(msg(pmMButtonUp));
    EXPECT_FALSE(g_input->mouse->held[1]);
}

TEST_F(windowFixture, DisplayChangeRefreshesTheDesktopMode) {
    h.app().windowProc(msg(pmDisplayChange));
    EXPECT_EQ(graphics.desktopRefreshes, 1);
}

TEST_F(windowFixture, FrameCapHoldsPresentsApartWithVsyncOnly) {
    struct capCase {
        bool vsync;
        bool fullscreen;
        int fullscreenRate, desktopRate;
        // In milliseconds, allowing a fifth more frames than the refresh rate: 1000 / (60 * 1.2) =
        // 13.89 and 1000 / (75 * 1.2) = 11.11. Without vsync, or with a rate of 0, there is no cap
        // and the gap may be 0.
        double minimumGap;
    };
    // Windowed uses the configured full-screen rate, full screen the desktop's rate.
    static const capCase cases[] = {
        {false, false, 60, 75, 0.0},
        {true, false, 60, 75, 1000.0 / (60 * 1.2f)},
        {true, true, 60, 75, 1000.0 / (75 * 1.2f)},
        {true, false, 0, 75, 0.0},
    };
    // Makes each network update cost 0.1 ms, so the wait moves on in small steps and can overshoot
    // the cap only slightly.
    network.clock = &h.clock();
    for (const auto& c : cases) {
        graphics.window.vsync = c.vsync;
        graphics.window.fullscreen = c.fullscreen;
        graphics.window.refresh = c.fullscreenRate;
        graphics.desktopRate = c.desktopRate;
        graphics.presentTimes.clear();
        // The first frame provides the starting present and the second has to keep its distance
        // from it.
        h.app().redraw();
        h.app().redraw();
        ASSERT_EQ(graphics.presentTimes.size(), 2u);
        double gap = graphics.presentTimes[1] - graphics.presentTimes[0];
        EXPECT_GE(gap, c.minimumGap - 1e-9);
        EXPECT_LT(gap, c.minimumGap + 0.5);
    }
    EXPECT_GT(network.updates, 0);  // the wait serves the network
}

// The frame cap's wait sleeps: it yields the processor only through the last part of a
// millisecond, with or without a network to serve, and still holds the presents apart.
TEST_F(windowFixture, FrameCapSleepsInsteadOfSpinning) {
    struct countingClock : platformManualClock {
        void sleep(uint32_t ms) override {
            // A sleep of 0 ms only yields the processor, so it is counted apart from real
            // sleeping. Both go on to the base class, which moves the manual time; without that
            // the wait would not end.
            if (ms) sleptMs += ms;
            else ++yields;
            platformManualClock::sleep(ms);
        }
        long yields = 0;
        uint32_t sleptMs = 0;
    };
    graphics.window.vsync = true;
    graphics.window.refresh = 60;
    const double cap = 1000.0 / (60 * 1.2f);
    for (bool withNetwork : {false, true}) {
        countingClock clock;
        // Carries on from the harness clock's time, so that stopwatches already running do not see
        // time jump.
        clock.now = h.clock().now;
        clock.yieldNanoseconds = 1000;  // a yield returns after a microsecond
        platformClock::install(&clock);
        // With no network registered, the wait gets no help from updates and has to pass the time
        // by sleeping and yielding alone.
        g_services.network = withNetwork ? &network : nullptr;
        network.clock = &clock;
        graphics.presentTimes.clear();
        h.app().redraw();
        h.app().redraw();
        // Hands the time back before the harness clock is installed again, so it does not run
        // backwards. The clock and network pointers must be restored within the loop body, because
        // the counting clock is destroyed at its end.
        h.clock().now = clock.now;
        platformClock::install(&h.clock());
        g_services.network = &network;
        network.clock = nullptr;
        ASSERT_EQ(graphics.presentTimes.size(), 2u);
        double gap = graphics.presentTimes[1] - graphics.presentTimes[0];
        EXPECT_GE(gap, cap - 1e-9) << withNetwork;
        EXPECT_LT(gap, cap + 0.5) << withNetwork;
        EXPECT_LT(clock.yields, 2000) << withNetwork;  // under a millisecond of yielding in each of the two frames
        // Each of the two waits lasts about 13.89 ms, so at least 12 ms of each must be spent in
        // real sleep.
        EXPECT_GE(clock.sleptMs, 24u) << withNetwork;
    }
}
