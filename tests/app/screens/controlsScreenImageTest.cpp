#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/controls/vxUsbInterface.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "platform/hid/platformHidScriptedBus.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/screens/screenTestSupport.h"

// The profile editor's detailed table with its live bars and an open input list, the curve
// editor on the "25% expo curve" and the keys screen, as the program draws them on OpenGL
// offscreen, against small references kept with the tests.
TEST(ScreenImages, ProfileEditorCurveEditorAndKeysScreen) {
    scriptedTransmitter transmitter;
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    // The profile folders as the first start lays them out, "Mode 2" for the first pilot.
    layOutShippedProfiles();
    const uint8_t raw[8] = {223, 60, 200, 128, 128, 128, 128, 128};
    std::copy(raw, raw + 8, transmitter.raw);
    ASSERT_TRUE(transmitter.plugInto(sim));
    auto frames = [&](int n) { transmitter.frames(n); };
    screenMouse mouse(frames);

    g_scriptManager->runString("func_menu_yourControls('mainMenuBar', 'gui_menu_system_yourControls')");
    frames(2);
    auto* tree = static_cast<simGuiTreeViewBox*>(g_guiManager->getElement("list_profiles"));
    ASSERT_NE(tree, nullptr);
    tree->setSelectedItem(tree->findItem("Mode 2"), true, true);
    ASSERT_TRUE(mouse.clickOn("button_editProfile"));
    ASSERT_TRUE(mouse.clickOn("check_detailedControls"));
    ASSERT_TRUE(mouse.clickOn("mapping_comboInput_2"));
    mouse.moveTo(5, 5);
    frames(15);
    sim.app->redraw();
    frameCapture::expectNearReference(frameCapture::downsized(frameCapture::lastFrame(), 4), "profileEditorDetailed",
                                      "tests/app/screens/reference");

    // The list closed again, the curve editor on the 25 % expo curve.
    ASSERT_TRUE(mouse.clickOn("mapping_comboInput_2"));
    g_scriptManager->runString("func_editControlProfile_onClickedCurve('button_curve_2')");
    frames(2);
    g_scriptManager->runString("destroyCollection('cannotEditStockMessageBoxCollection')");
    g_scriptManager->runString("func_editControlProfile_curve_onClickedPreset('button_curve_expo25')");
    mouse.moveTo(5, 5);
    frames(15);
    sim.app->redraw();
    frameCapture::expectNearReference(frameCapture::downsized(frameCapture::lastFrame(), 4), "curveEditor",
                                      "tests/app/screens/reference");

    g_scriptManager->runString("destroyCollection('curve_dialog') func_editControlProfile_cancel() "
                               "destroyCollection('yourControlsCollection')");
    g_scriptManager->runString("func_menu_yourKeys('mainMenuBar', 'gui_menu_system_yourKeys')");
    frames(15);
    sim.app->redraw();
    frameCapture::expectNearReference(frameCapture::downsized(frameCapture::lastFrame(), 4), "keysScreen",
                                      "tests/app/screens/reference");
}
