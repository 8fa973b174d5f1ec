#include <gtest/gtest.h>

#include <string>

#include "engine/core/simInput.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/scene/simTexture.h"
#include "tests/app/core/headlessSimulator.h"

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

}  // namespace

// The simulator itself, headless on a manual clock: a screen script builds a dialog with a
// label, buttons and an image; synthetic clicks call its Lua handlers, and a handler that
// raises an error is reported while the program goes on.
TEST(GuiScreenScript, RunsInTheSimulatorAndClicksCallItsHandlers) {
    headlessSimulator sim("testScreen.sim", screenScript);
    ASSERT_TRUE(sim.started());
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

    auto clickAt = [&](int x, int y) {
        sim.postMouseMove(x, y);
        g_input->mouse->setButton(0, true);
        sim.frames(2);
        g_input->mouse->setButton(0, false);
        sim.frames(2);
    };
    sim.frames(40);  // past the controls' 250 ms guard
    clickAt(160, 263);
    EXPECT_EQ(screenLuaNumber("presses"), 1);
    sim.boxes.shown.clear();
    clickAt(270, 263);
    EXPECT_FALSE(sim.boxes.shown.empty());  // the failing handler is reported
    EXPECT_TRUE(sim.app->isRunning());
    clickAt(160, 263);
    EXPECT_EQ(screenLuaNumber("presses"), 2);
    sim.frames(5);
    EXPECT_TRUE(sim.app->isRunning());
}
