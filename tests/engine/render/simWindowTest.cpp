/*
 * Checks how changes to a window's size, full screen setting and state reach the device and the
 * options. Size and full screen changes are first marked as pending, and applyChanges then carries
 * them out, which shows as a recorded reset or as new present parameters. The last two tests look
 * at the flags SDL reports for a real desktop window, so they start themselves again in a child
 * process under a virtual X server, and the parent only judges the child's result.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/platformWindow.h"
#include "tests/support/renderTestFixture.h"

using renderTest::fixture;

TEST(SimWindow, SizeIsLimitedToTheDesktop) {
    fixture f;
    f.createGraphics();
    float w = 4000, h = 3000;
    // Takes both values by reference and writes the limited size back: 4000x3000 becomes the
    // 1280x1024 of the desktop.
    g_graphics->window->setWindowSize(w, h);
    EXPECT_EQ(w, 1280.0f);
    EXPECT_EQ(h, 1024.0f);
    EXPECT_EQ(g_graphics->window->renderWidth, 1280.0f);
    EXPECT_TRUE(g_graphics->window->sizeChanged);
    // Drops the calls recorded during creation, so the one reset counted below comes from
    // applyChanges.
    f.calls().clear();
    g_graphics->window->applyChanges();
    EXPECT_EQ(f.count("reset 1280x1024"), 1u);
    EXPECT_FALSE(g_graphics->window->hasPendingChanges());
}

TEST(SimWindow, ScreenModeChangesMarkSizeOnlyWhenFullscreen) {
    fixture f;
    f.createGraphics();
    simWindow* w = g_graphics->window;
    // In a window the mode is only remembered: the render width stays 800 until setFullscreen
    // takes up the stored 1024.
    w->setScreenMode(1024, 768, 60);
    EXPECT_FALSE(w->sizeChanged);
    EXPECT_EQ(w->renderWidth, 800.0f);
    w->setFullscreen(true);
    EXPECT_TRUE(w->fullscreenChanged);
    EXPECT_EQ(w->renderWidth, 1024.0f);
    w->applyChanges();
    EXPECT_FALSE(f.device()->getPresentParameters().windowed);
    // Already in full screen, so a new mode counts as a size change at once.
    w->setScreenMode(800, 600, 60);
    EXPECT_TRUE(w->sizeChanged);
}

TEST(SimWindow, FullscreenFromMaximisedReturnsMaximised) {
    fixture f;
    f.createGraphics();
    simWindow* w = g_graphics->window;
    w->setWindowState(2);
    w->setFullscreen(true);
    // State 2 means maximised. Going to full screen sets it to 1, and wasMaximised keeps what has
    // to be brought back later.
    EXPECT_EQ(w->state, 1);
    EXPECT_TRUE(w->wasMaximised);
    w->applyChanges();
    w->setFullscreen(false);
    w->applyChanges();
    EXPECT_TRUE(f.device()->getPresentParameters().windowed);
    // The options end at 1 on this driver, whereas the same steps on the X desktop, tested further
    // down, end at 2.
    EXPECT_EQ(g_options->default_windowState, 1);
}

TEST(SimWindow, StateIsWrittenToTheOptions) {
    fixture f;
    f.createGraphics();
    g_graphics->window->setWindowState(0);
    EXPECT_EQ(g_options->default_windowState, 0);
    g_graphics->window->setWindowState(1);
    EXPECT_EQ(g_options->default_windowState, 1);
}

TEST(SimWindow, SizeMessageWithUnchangedSizeResetsNothing) {
    fixture f;
    f.createGraphics();
    f.calls().clear();
    g_graphics->window->onSizeChanged();
    EXPECT_EQ(f.count("reset "), 0u);
}

namespace {

// Only an X desktop shows a window's frame and keeps its state: without one, the running test
// runs again in a child under a virtual X server. True in the parent, which then has nothing
// more to do.
bool runAgainUnderX11() {
    // Set only on the child's command line, so the child goes on to the test body instead of
    // starting a child of its own.
    if (std::getenv("CORVANE_X11_CHILD")) return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    testSupport::tempFolder folder;
    const std::string log = folder.path() + "/child.log";
    // readlink adds no terminating zero; the zeroed array and the byte held back keep the path a
    // valid string.
    char self[4096] = {};
    EXPECT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    // Without the two display variables the child cannot open its window on the user's desktop,
    // and -a lets xvfb-run choose a free server number. The filter limits the child to the calling
    // test.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY CORVANE_X11_CHILD=1 xvfb-run -a '" +
                                std::string(self) + "' --gtest_filter=" + test->test_suite_name() + "." +
                                test->name() + " > '" + log + "' 2>&1";
    // The child exits with 0 only when its test passed. Its output went to the log, which is shown
    // here on a failure, before the temporary folder goes away.
    EXPECT_EQ(std::system(command.c_str()), 0) << testSupport::readFile(log);
    return true;
}

// Asks SDL itself and not the engine's own fields, so the tests see what the window really has.
Uint32 windowFlags(const fixture& f) {
    return SDL_GetWindowFlags(static_cast<SDL_Window*>(f.app->getWindow()->nativeHandle()));
}

}  // namespace

// The window's frame as the desktop shows it: style 0 (the engine's own window) keeps its size,
// style 1 (the simulator's) can be resized, style 2 and full screen have no frame at all.
TEST(SimWindowOnTheDesktop, TheStyleDecidesWhetherThePilotCanResizeTheWindow) {
    if (runAgainUnderX11()) return;
    struct styleCase {
        const char* name;
        std::function<void()> createGraphics;
        bool bordered, resizable;
    };
    // The returned function runs later, once the case's fixture exists. It captures by value
    // because references to these parameters would dangle by then.
    auto graphics = [](int style, bool fullscreen) {
        return [=] { new simGraphics(0, 0, 800, 600, 800, 600, 60, fullscreen, false, false, 2, style, 1); };
    };
    const std::vector<styleCase> cases = {
        {"the engine's own window (style 0)", [] { simCreateDefaultGraphics(); }, true, false},
        {"the simulator's window (style 1)", graphics(1, false), true, true},
        {"a borderless window (style 2)", graphics(2, false), false, false},
        {"the simulator's window in full screen", graphics(1, true), false, false},
    };
    for (const styleCase& c : cases) {
        SCOPED_TRACE(c.name);
        fixture f(fixture::recording, "x11");
        // On any other driver the flags below would prove nothing, so the test stops here.
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
        c.createGraphics();
        ASSERT_TRUE(f.app->getStatus());
        EXPECT_EQ((windowFlags(f) & SDL_WINDOW_BORDERLESS) == 0, c.bordered);
        EXPECT_EQ((windowFlags(f) & SDL_WINDOW_RESIZABLE) != 0, c.resizable);
        // Cases in a window end here; the full screen one goes on to check the way back.
        if (!g_graphics->window->fullscreen) continue;
        // Back from full screen, the window gets its frame again.
        g_graphics->window->setFullscreen(false);
        g_graphics->window->applyChanges();
        EXPECT_EQ(windowFlags(f) & SDL_WINDOW_BORDERLESS, 0u);
        EXPECT_NE(windowFlags(f) & SDL_WINDOW_RESIZABLE, 0u);
    }
}

// A window maximised before full screen is maximised again when full screen ends, and the
// options keep that state.
TEST(SimWindowOnTheDesktop, AMaximisedWindowIsMaximisedAgainAfterFullScreen) {
    if (runAgainUnderX11()) return;
    fixture f(fixture::recording, "x11");
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    new simGraphics(0, 0, 800, 600, 800, 600, 60, false, false, false, 2, 1, 1);
    simWindow* w = g_graphics->window;
    w->setWindowState(2);
    // If the desktop had not really maximised the window, full screen would have nothing to bring
    // back and the later checks would mean little.
    ASSERT_NE(windowFlags(f) & SDL_WINDOW_MAXIMIZED, 0u);
    w->setFullscreen(true);
    w->applyChanges();
    EXPECT_EQ(w->state, 1);
    w->setFullscreen(false);
    w->applyChanges();
    EXPECT_NE(windowFlags(f) & SDL_WINDOW_MAXIMIZED, 0u);
    EXPECT_EQ(w->state, 2);
    EXPECT_EQ(g_options->default_windowState, 2);
}
