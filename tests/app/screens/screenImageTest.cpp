#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/vxUsbInterface.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "engine/core/simScriptManager.h"
#include "platform/hid/platformHidScriptedBus.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/screens/screenTestSupport.h"

// The transmitter screen, a calibration stage and a connection box as the program draws them
// on OpenGL offscreen, against small references kept with the tests.
TEST(ScreenImages, TransmitterScreenCalibrationStageAndConnectionBox) {
    scriptedTransmitter transmitter;
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    const uint8_t raw[8] = {128, 60, 200, 128, 128, 128, 128, 128};
    std::copy(raw, raw + 8, transmitter.raw);
    ASSERT_TRUE(transmitter.plugInto(sim));
    auto frames = [&](int n) { transmitter.frames(n); };
    screenMouse mouse(frames);
    frames(screenSimulator::framesUntilSettled);
    g_scriptManager->runString("func_menu_yourTransmitter('mainMenuBar', 'gui_menu_system_yourTransmitter')");
    frames(15);
    EXPECT_EQ(loadingScreenDrawn(*sim.app), std::vector<std::string>());
    sim.app->redraw();
    frameCapture::expectNearReference(frameCapture::downsized(frameCapture::lastFrame(), 4), "transmitterScreen");

    ASSERT_TRUE(mouse.clickOn(g_guiManager->getElementIn(g_guiManager->getElement("dialog_yourTransmitter"),
                                                         "buttonCalibrate")));
    ASSERT_TRUE(mouse.clickWizard("Calibrate Transmitter", "next"));
    ASSERT_TRUE(mouse.clickWizard("Calibrate Transmitter", "next"));
    mouse.moveTo(5, 5);
    frames(15);
    sim.app->redraw();
    frameCapture::expectNearReference(frameCapture::downsized(frameCapture::lastFrame(), 4), "calibrationStage");

    transmitter.bus.unplug("hidraw0");
    transmitter.cable.reset();
    sim.app->onDeviceChange();
    frames(5);
    ASSERT_NE(g_guiManager->getElement("messageBox_dialog_Usb"), nullptr);
    sim.app->redraw();
    frameCapture::expectNearReference(frameCapture::downsized(frameCapture::lastFrame(), 4), "connectionBox");
}

// The controls screen with its profile buttons, each name under its icon, opened once the
// program has settled: the profiles a fresh install ships are listed, and the loading screen
// is gone from behind it.
TEST(ScreenImages, ControlsScreen) {
    scriptedTransmitter transmitter;
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    layOutShippedProfiles();
    ASSERT_TRUE(transmitter.plugInto(sim));
    transmitter.frames(screenSimulator::framesUntilSettled);
    g_scriptManager->runString("func_menu_yourControls('mainMenuBar', 'gui_menu_system_yourControls')");
    transmitter.frames(15);
    const std::vector<std::string> listed = textsDrawnBy(*sim.app, "list_profiles");
    for (const char* shipped : {"Stock", "Mode 2", "Mode 2 Helicopter"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), shipped), listed.end()) << shipped;
    EXPECT_EQ(loadingScreenDrawn(*sim.app), std::vector<std::string>());
    sim.app->redraw();
    frameCapture::keep(frameCapture::lastFrame(), "yourControlsScreen_full");
    frameCapture::expectNearReference(frameCapture::downsized(frameCapture::lastFrame(), 4), "yourControlsScreen");
}
