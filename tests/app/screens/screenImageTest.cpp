#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/controls/vxUsbInterface.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "engine/core/simScriptManager.h"
#include "platform/hid/platformHidScriptedBus.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/screens/screenTestSupport.h"

// The transmitter screen, a calibration stage and a connection box as the program draws them
// on OpenGL offscreen, against small references kept with the tests.
TEST(ScreenImages, TransmitterScreenCalibrationStageAndConnectionBox) {
    platformHidScriptedBus bus;
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    auto cable = bus.plug(0x1781, 0x0898, "hidraw0");
    sim.app->onDeviceChange();
    uint8_t raw[8] = {128, 60, 200, 128, 128, 128, 128, 128};
    bool sending = true;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            if (sending && cable) {
                cable->pushChannels(raw, i % 2 == 1);
                cable->waitUntilIdle();
            }
            sim.steps(1);
        }
    };
    screenMouse mouse(frames);
    frames(2);
    vxUsbInterface* usb = g_usbInterfaceManager->getInterface(0);
    ASSERT_NE(usb, nullptr);
    usb->lock();
    for (auto& r : usb->calibration.active) r = {28, 228, 128};
    usb->unlock();
    g_scriptManager->runString("func_menu_yourTransmitter('mainMenuBar', 'gui_menu_system_yourTransmitter')");
    frames(15);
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

    bus.unplug("hidraw0");
    cable.reset();
    sim.app->onDeviceChange();
    frames(5);
    ASSERT_NE(g_guiManager->getElement("messageBox_dialog_Usb"), nullptr);
    sim.app->redraw();
    frameCapture::expectNearReference(frameCapture::downsized(frameCapture::lastFrame(), 4), "connectionBox");
}
