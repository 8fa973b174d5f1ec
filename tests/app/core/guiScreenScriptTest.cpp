#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "app/core/zarnApplication.h"
#include "engine/core/simInput.h"
#include "engine/core/simMouse.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/scene/simTexture.h"
#include "platform/files/platformFiles.h"
#include "tests/app/core/returningPilot.h"
#include "tests/support/testSupport.h"

namespace {

const char* screenScript =
    "-- A screen built only with the GUI's script functions.\n"
    "presses = 0\n"
    "function onFly(name) presses = presses + 1 pressedBy = name end\n"
    "function onBroken(name) error('this handler fails') end\n"
    "createGuiDialogBox('screen', 100, 100, 300, 200, 'Test screen', 'floating', '')\n"
    "gui_setCurrentDialogForm('screen')\n"
    "createGuiLabel('screen_label', 110, 140, 200, 20, 'simGuiFontId_main', 'Ready to fly', 'left')\n"
    "createGuiImage('screen_image', 320, 140, 64, 64, 'icon_warning_large.bmp')\n"
    "createGuiButton('screen_fly', 110, 250, 100, 26, 'Fly', 'onFly')\n"
    "createGuiButton('screen_broken', 220, 250, 100, 26, 'Broken', 'onBroken')\n"
    "gui_setCurrentDialogForm('')\n";

double luaNumber(const char* name) {
    lua_State* L = g_scriptManager->getState();
    lua_getglobal(L, name);
    double v = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return v;
}

}  // namespace

// The simulator itself, headless on a manual clock: a screen script builds a dialog with a
// label, buttons and an image; synthetic clicks call its Lua handlers, and a handler that
// raises an error is reported while the program goes on.
TEST(GuiScreenScript, RunsInTheSimulatorAndClicksCallItsHandlers) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    testSupport::manualClock clock;
    const std::string user = folder.path() + "/CorvaneSim";
    platformFiles::createFolder(user + "/screens");
    testSupport::writeFile(user + "/screens/testScreen.sim", screenScript);
    writeReturningPilotOptions(user);

    installEngineSystems();
    simApplication::setProcessCommandLine("\"" + std::string(CORVANE_PROGRAM_DIR) + "/CorvaneSim\" -SETTINGSPATH " +
                                          folder.path());
    auto* app = new zarnApplication(simVersion(2, 0, 'n'), nullptr);
    simApplication::setProcessCommandLine("");
    ASSERT_TRUE(app->getStatus());
    ASSERT_NE(g_guiManager, nullptr);
    // The default theme and the warning pictures were loaded at start-up.
    ASSERT_NE(g_guiManager->getSkin(), nullptr);
    ASSERT_NE(g_guiManager->fonts[0], nullptr);
    ASSERT_NE(g_guiManager->fonts[2], nullptr);
    // Warning, error and message boxes sound the program's beep.
    ASSERT_NE(g_guiManager->messageSound, nullptr);
    EXPECT_EQ(g_guiManager->warningSound, g_guiManager->messageSound);
    EXPECT_EQ(g_guiManager->errorSound, g_guiManager->messageSound);

    ASSERT_TRUE(g_scriptManager->executeFile("screens", "testScreen.sim", 1));
    simGuiElement* dialog = g_guiManager->getElement("screen");
    ASSERT_NE(dialog, nullptr);
    for (const char* child : {"screen_label", "screen_image", "screen_fly", "screen_broken"}) {
        ASSERT_NE(g_guiManager->getElement(child), nullptr) << child;
        EXPECT_EQ(g_guiManager->getElement(child)->getParent(), dialog) << child;
    }

    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            clock.advanceMs(10);
            app->update();
            app->redraw();
        }
    };
    auto clickAt = [&](int x, int y) {
        simMouse* m = g_input->mouse;
        simInputEvent move;
        move.type = simInputEvent::mouseMove;
        move.dx = x - m->x;
        move.dy = y - m->y;
        m->x = move.x = x;
        m->y = move.y = y;
        g_input->postEvent(move);
        m->setButton(0, true);
        frames(2);
        m->setButton(0, false);
        frames(2);
    };
    frames(40);  // past the controls' 250 ms guard
    clickAt(160, 263);
    EXPECT_EQ(luaNumber("presses"), 1);
    boxes.shown.clear();
    clickAt(270, 263);
    EXPECT_FALSE(boxes.shown.empty());  // the failing handler is reported
    EXPECT_TRUE(app->isRunning());
    clickAt(160, 263);
    EXPECT_EQ(luaNumber("presses"), 2);
    frames(5);
    EXPECT_TRUE(app->isRunning());
    delete app;
}
