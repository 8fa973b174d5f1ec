#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "engine/core/simConsole.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simOptions.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simWindow.h"
#include "platform/files/platformFiles.h"
#include "platform/gfx/gfxDevice.h"
#include "platform/window/platformMessage.h"
#include "platform/window/platformWindow.h"
#include "tests/support/testSupport.h"
#include "tests/app/core/languagePilot.h"

namespace {

struct startCase {
    const char* name;
    const char* options;     // appended to the program's default options
    bool resetExpected;      // applying the options after the device started resets it
};

// The program's default options plus the case's lines, in a fresh settings folder. The
// first-start set-up is still pending, so the language screen is shown and a pilot answers it.
void writeOptions(const testSupport::tempFolder& folder, const std::string& extra) {
    const std::string settings = folder.path() + "/CorvaneSim/Settings";
    platformFiles::createFolder(settings);
    std::string defaults;
    platformFiles::readFile(std::string(CORVANE_PROGRAM_DIR) + "/resources/defaultSettings/Settings/options.sim", defaults);
    testSupport::writeFile(settings + "/options.sim", defaults + "\noptions.language = \"English\"\n" + extra);
}

}  // namespace

// The graphics start at the window size, frame limiter and antialiasing of the options, so that
// applying the options afterwards resets no device (a reset restores every resource: a large
// part of the start-up). A window larger than the desktop is still brought within it.
TEST(startupWindowOptions, theDeviceStartsAsTheOptionsSayWithoutAReset) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::vector<startCase> cases = {
        {"1024 x 768 without frame limiter",
         "options.default_vsync = 0\noptions.default_windowSize_x = 1024\noptions.default_windowSize_y = 768\n", false},
        {"640 x 480 with frame limiter",
         "options.default_vsync = 1\noptions.default_windowSize_x = 640\noptions.default_windowSize_y = 480\n", false},
        {"larger than the desktop",
         "options.default_vsync = 0\noptions.default_windowSize_x = 20000\noptions.default_windowSize_y = 15000\n", true},
    };
    for (const startCase& c : cases) {
        SCOPED_TRACE(c.name);
        testSupport::tempFolder folder;
        testSupport::messageBoxRecorder boxes;
        writeOptions(folder, c.options);
        languagePilotFactory factory("English");
        zarnApplication* app = startWithLanguagePilot(folder.path(), factory);
        ASSERT_TRUE(app->getStatus());
        ASSERT_TRUE(factory.pilot && factory.pilot->seen);  // the language screen was answered
        EXPECT_EQ(g_zarnOptions->language, "English");
        ASSERT_TRUE(g_graphics && g_graphics->renderer && g_graphics->window);
        const simDisplayMode& desktop = g_graphics->renderer->getDesktopMode();
        const simWindow& w = *g_graphics->window;
        const gfxPresentParameters& p = g_graphics->renderer->getDevice()->getPresentParameters();
        if (c.resetExpected) {
            EXPECT_EQ(w.renderWidth, static_cast<float>(desktop.width));
            EXPECT_EQ(w.renderHeight, static_cast<float>(desktop.height));
        } else {
            EXPECT_EQ(w.renderWidth, g_options->default_windowSize_x);
            EXPECT_EQ(w.renderHeight, g_options->default_windowSize_y);
        }
        EXPECT_EQ(p.backBufferWidth, static_cast<uint32_t>(w.renderWidth));
        EXPECT_EQ(p.backBufferHeight, static_cast<uint32_t>(w.renderHeight));
        EXPECT_EQ(w.getVsync(), g_options->default_vsync);
        delete app;
        if (g_console) delete g_console;
        std::string log;
        platformFiles::readFile(folder.path() + "/CorvaneSim/diagnostic.log", log);
        EXPECT_EQ(log.find("Updating rendering device") != std::string::npos, c.resetExpected) << log;
    }
}

// The pilot moves the window: the window system tells the program (the message of a finished
// move), the place is read back from the window and kept in the options, and the next start
// opens the window there.
TEST(startupWindowOptions, aMovedWindowComesBackWhereThePilotLeftIt) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    writeOptions(folder, "options.default_windowPosition_x = 40\noptions.default_windowPosition_y = 30\n");
    {
        languagePilotFactory factory("English");
        zarnApplication* app = startWithLanguagePilot(folder.path(), factory);
        ASSERT_TRUE(app->getStatus());
        platformWindow* window = app->getWindow();
        ASSERT_NE(window, nullptr);
        window->setPosition(123, 77);
        platformMessage moved;
        moved.window = window;
        moved.id = pmExitSizeMove;
        app->windowProc(moved);
        EXPECT_EQ(g_options->default_windowPosition_x, 123);
        EXPECT_EQ(g_options->default_windowPosition_y, 77);
        EXPECT_EQ(g_options->default_windowState, 1);
        delete app;
        if (g_console) delete g_console;
    }
    std::string saved;
    platformFiles::readFile(folder.path() + "/CorvaneSim/Settings/options.sim", saved);
    EXPECT_NE(saved.find("options.default_windowPosition_x = 123\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("options.default_windowPosition_y = 77\n"), std::string::npos) << saved;
    languagePilotFactory factory("English");
    zarnApplication* app = startWithLanguagePilot(folder.path(), factory);
    ASSERT_TRUE(app->getStatus());
    int left = 0, top = 0, width = 0, height = 0;
    ASSERT_TRUE(app->getWindow()->getScreenRect(left, top, width, height));
    EXPECT_EQ(left, 123);
    EXPECT_EQ(top, 77);
    delete app;
    if (g_console) delete g_console;
}
