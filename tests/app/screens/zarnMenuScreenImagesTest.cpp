/*
 * Opens screens by the script commands behind the menus, steps the simulated program until they
 * have settled, then redraws and compares the last frame, reduced by downsized with 4, with a
 * stored reference. The full-size frame is kept under a name ending in "_full" before its
 * comparison, so it is there to look at when the comparison fails. The order is open, step,
 * redraw, read: lastFrame shows the state of the latest redraw.
 */
#include <gtest/gtest.h>

#include "app/screens/zarnAttributeDialog.h"
#include "engine/core/simScriptManager.h"
#include "platform/hid/platformHidScriptedBus.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/screens/screenTestSupport.h"

// The settings screen's Display page, the scenery screen and the about box as the program draws them on OpenGL
// offscreen, against small references kept with the tests.
TEST(MenuScreenImages, DisplayPageAndAboutBox) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    // The lambda refers to sim, so the mouse is declared after it and is gone before it.
    screenMouse mouse([&sim](int n) { sim.steps(n); });
    sim.steps(screenSimulator::framesUntilSettled);
    g_scriptManager->runString("func_menu_systemSettings('mainMenuBar', 'gui_menu_system_programSetup')");
    sim.steps(2);
    mouse.moveTo(5, 5);
    sim.steps(10);
    sim.app->redraw();
    // The first page is kept for viewing and has no reference to match.
    frameCapture::keep(frameCapture::lastFrame(), "settingsGeneralPage_full");
    // Value 1 with notification switches the page as a user's choice would; were the list missing,
    // the picture comparison below would have to show it.
    if (simGuiElement* list = g_guiManager->getElement("list_settingsGroups")) list->setValueAndNotify(1, true);
    mouse.moveTo(5, 5);
    sim.steps(10);
    EXPECT_EQ(loadingScreenDrawn(*sim.app), std::vector<std::string>());
    sim.app->redraw();
    frameCapture::keep(frameCapture::lastFrame(), "settingsDisplayPage_full");
    frameCapture::expectNearReference(frameCapture::downsized(frameCapture::lastFrame(), 4), "settingsDisplayPage",
                                      "tests/app/screens/reference");
    g_scriptManager->runString("func_systemSettings_cancel()");
    g_scriptManager->runString("func_menu_selectScenery('mainMenuBar', 'gui_menu_flyingsite_change')");
    // The preview turns by itself, so the step count is part of the picture: 100 steps are 1000
    // ms, about 0.25 radian at 0.00025 per ms.
    sim.steps(100);
    sim.app->redraw();
    frameCapture::keep(frameCapture::lastFrame(), "scenery_full");
    frameCapture::expectNearReference(frameCapture::downsized(frameCapture::lastFrame(), 4), "sceneryScreen",
                                      "tests/app/screens/reference");
    // The scenery screen is taken down by its two collections, so that it is not in the about
    // box's picture.
    g_scriptManager->runString("destroyCollection('selectionScreen_sceneryPreview') destroyCollection('selectionScreen')");
    g_scriptManager->runString("func_menu_about('mainMenuBar', 'gui_menu_help_about')");
    sim.steps(10);
    sim.app->redraw();
    frameCapture::keep(frameCapture::lastFrame(), "aboutBox_full");
    frameCapture::expectNearReference(frameCapture::downsized(frameCapture::lastFrame(), 4), "aboutBox",
                                      "tests/app/screens/reference");
}

// The split-screen set-up with two scripted interfaces: pilot 2 can be switched, 3 and 4 are
// not connected.
TEST(MenuScreenImages, SplitScreenSetUp) {
    platformHidScriptedBus bus;
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    auto first = bus.plug(0x1781, 0x0898, "hidraw0");
    auto second = bus.plug(0x1781, 0x0898, "hidraw1");
    // Both interfaces were plugged in after the start, so the program is told to look again before
    // the menu command runs.
    sim.app->onDeviceChange();
    screenMouse mouse([&sim](int n) { sim.steps(n); });
    g_scriptManager->runString("func_menu_selectAircraft('mainMenuBar', 'gui_menu_model_change')");
    mouse.moveTo(5, 5);
    sim.steps(100);
    sim.app->redraw();
    frameCapture::keep(frameCapture::lastFrame(), "splitScreen_full");
    frameCapture::expectNearReference(frameCapture::downsized(frameCapture::lastFrame(), 4), "splitScreenSetup",
                                      "tests/app/screens/reference");
    // The set-up is still open here and the flag is global: left set, it would carry over into the
    // next test.
    splitScreenSetupActive = false;
}

// The aircraft editor on "pittsSpecial" with its wing-section list open: the shipped airfoils
// with their pictures.
TEST(MenuScreenImages, AircraftEditorWingSections) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    screenMouse mouse([&sim](int n) { sim.steps(n); });
    openPittsEditorSettled(sim, mouse);
    // The combo box's element name ends in its row's index, so row 7 would be
    // "attributeComboBox_7"; -1 means not found and stops the test before a name is built.
    int row = -1;
    const auto& rows = zarnAttributeDialog::rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].name == "Airfoil_COMBO") row = int(i);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(mouse.clickOn("attributeComboBox_" + std::to_string(row)));
    sim.steps(10);
    EXPECT_EQ(loadingScreenDrawn(*sim.app), std::vector<std::string>());
    sim.app->redraw();
    frameCapture::keep(frameCapture::lastFrame(), "editAircraftAirfoils_full");
    frameCapture::expectNearReference(frameCapture::downsized(frameCapture::lastFrame(), 4), "editAircraftAirfoils",
                                      "tests/app/screens/reference");
    g_scriptManager->runString("func_editAircraft_cancel()");
}
