/*
 * Runs the transmitter screen inside a started program and feeds it reports from a scripted
 * interface. Each test changes the shared channels, the sending flag or the plugged interface,
 * lets the program step, and then reads the screen's elements back. The fixture opens the screen
 * from its menu function before a test body begins, so no test starts without it. Plugging and
 * unplugging must go through the helpers, because the bus, the program and the shared pointer have
 * to change together.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/controls/vxUsbInterface.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiDialogBox.h"
#include "platform/hid/platformHidScriptedBus.h"
#include "tests/app/screens/screenTestSupport.h"

// The transmitter screen in the running program, fed by a scripted interface on a test bus: a
// pilot plugs, unplugs and switches the transmitter off, and opens the calibration over it.
namespace {

struct transmitterScreen : ::testing::Test {
    platformHidScriptedBus bus;  // before the program: it finds its interfaces here
    // Members are built in the order they are declared and destroyed in reverse, so the bus exists
    // before the program starts and outlives it.
    screenSimulator sim;
    std::shared_ptr<platformHidScriptedDevice> cable;
    // 125 is the centre that plug() calibrates, so an untouched channel shows a half-full bar.
    uint8_t channels[8] = {125, 125, 125, 125, 125, 125, 125, 125};
    bool sending = false;
    // Every frame the transmitter, while on, sends the current channels.
    screenMouse mouse{[this](int n) { frames(n); }};

    void SetUp() override {
        ASSERT_TRUE(sim.started());
        g_scriptManager->runString("func_menu_yourTransmitter('mainMenuBar', 'gui_menu_system_yourTransmitter')");
        frames(1);
        ASSERT_NE(g_guiManager->getElement("dialog_yourTransmitter"), nullptr);
    }
    // The report is pushed and the device waited for before the step, so each step begins with its
    // own frame's report handed over. With sending off or no interface plugged, the program still
    // steps but gets no report.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (sending && cable) {
                cable->pushChannels(channels, false);
                cable->waitUntilIdle();
            }
            sim.steps(1);
        }
    }
    // The bus must hold the device before the program is told of the change, since the lookup of
    // interface 0 below depends on the program having found it.
    void plug() {
        cable = bus.plug(0x1781, 0x0898, "hidraw0");
        sim.app->onDeviceChange();
        // Calibrated from 20 to 230 around 125 on every channel.
        vxUsbInterface* usb = g_usbInterfaceManager->getInterface(0);
        // A failed assertion returns from this helper only; the calling test runs on with an
        // uncalibrated interface.
        ASSERT_NE(usb, nullptr);
        usb->lock();
        // The values stand in the order minimum, maximum, centre, and all channels are set while
        // the interface is locked.
        for (auto& r : usb->calibration.active) r = {20, 230, 125};
        usb->unlock();
    }
    // Dropping the pointer stops frames() from pushing even while sending stays true, so a later
    // plug() resumes the reports without touching the flag.
    void unplug() {
        bus.unplug("hidraw0");
        cable.reset();
        sim.app->onDeviceChange();
    }
    // The search is confined to this dialog because the calibration wizard, when open, has
    // progress elements of the same names.
    simGuiElement* screenElement(const std::string& name) {
        return g_guiManager->getElementIn(g_guiManager->getElement("dialog_yourTransmitter"), name);
    }
    // Bars count from 1 and the array from 0: channels[0] drives progress_1. A missing bar gives
    // -1, which matches none of the values the tests expect, so it fails the comparison.
    float bar(const simGuiElement* dialog, int channel) {
        simGuiElement* b = g_guiManager->getElementIn(dialog, "progress_" + std::to_string(channel));
        return b ? b->getValue() : -1.0f;
    }
    // The error line's text when it shows ("" when hidden), and whether the controls show.
    void expectState(const std::string& errorKey, bool controls) {
        simGuiElement* error = screenElement("label_EM_errorMessage");
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->isVisible(), !errorKey.empty());
        if (!errorKey.empty()) {
            EXPECT_EQ(error->getText(), zarnApplication::getText(errorKey));
        }
        EXPECT_EQ(screenElement("buttonCalibrate")->isEnabled(), controls);
        EXPECT_EQ(screenElement("labelCalibrateHelp")->isVisible(), controls);
        for (int c = 1; c <= 8; ++c) {
            EXPECT_EQ(screenElement("progress_" + std::to_string(c))->isVisible(), controls) << c;
            EXPECT_EQ(screenElement("textChannel_" + std::to_string(c))->isVisible(), controls) << c;
        }
    }
    int count(const std::string& name) { return liveElementsNamed(name); }
};

}  // namespace

TEST_F(transmitterScreen, TheErrorLineBarsAndButtonFollowTheConnection) {
    frames(2);
    expectState("message_connectInterface", false);
    plug();
    frames(2);
    expectState("message_connectTransmitter", false);
    sending = true;
    frames(12);
    expectState("", true);
    sending = false;  // switched off: the interface stays, its reports stop
    // Thirty steps without a report are enough for the screen to treat the transmitter as off,
    // although the interface is still plugged.
    frames(30);
    expectState("message_connectTransmitter", false);
    unplug();
    frames(2);
    expectState("message_connectInterface", false);
    EXPECT_EQ(count("messageBox_dialog"), 0);
}

TEST_F(transmitterScreen, BarsShowHalfAtTheCentreAndFullAtAndBeyondTheMaximum) {
    plug();
    sending = true;
    channels[1] = 20;   // minimum
    channels[2] = 230;  // maximum
    // On a straight line from 20 to 230 this value would give 230 / 210, about 1.1; the expected
    // 1.0 shows that the bar stops at full.
    channels[3] = 250;  // beyond the maximum
    frames(12);
    simGuiElement* dialog = g_guiManager->getElement("dialog_yourTransmitter");
    // Channel 1 was left at 125: (125 - 20) / 210 is exactly 0.5.
    EXPECT_FLOAT_EQ(bar(dialog, 1), 0.5f);
    EXPECT_FLOAT_EQ(bar(dialog, 2), 0.0f);
    EXPECT_FLOAT_EQ(bar(dialog, 3), 1.0f);
    EXPECT_FLOAT_EQ(bar(dialog, 4), 1.0f);
}

TEST_F(transmitterScreen, WithTheCalibrationOnTopBothBarsMoveAndAnUnplugShowsOneBox) {
    plug();
    sending = true;
    frames(12);
    ASSERT_TRUE(mouse.clickOn(screenElement("buttonCalibrate")));
    vxWizard* wizard = openWizardNamed("Calibrate Transmitter");
    ASSERT_NE(wizard, nullptr);
    // Stages count from 0, so two clicks on Next lead from stage 0 to stage 2.
    ASSERT_TRUE(mouse.clickWizard("Calibrate Transmitter", "next"));
    ASSERT_TRUE(mouse.clickWizard("Calibrate Transmitter", "next"));
    ASSERT_EQ(wizard->getCurrentStage(), 2);
    // Only the first channel moves. Bar 1 must fill in both dialogs, while the wizard's bar 2
    // stays at the centre.
    channels[0] = 230;
    frames(12);
    EXPECT_FLOAT_EQ(bar(g_guiManager->getElement("dialog_yourTransmitter"), 1), 1.0f);
    EXPECT_FLOAT_EQ(bar(wizard->getDialog(), 1), 1.0f);
    EXPECT_FLOAT_EQ(bar(wizard->getDialog(), 2), 0.5f);

    unplug();
    frames(5);
    EXPECT_EQ(count("messageBox_dialog_Usb"), 1);
    EXPECT_EQ(count("messageBox_dialog"), 0);  // the screen adds none of its own
    // Five more frames without the interface must not add a second box.
    frames(5);
    EXPECT_EQ(count("messageBox_dialog_Usb"), 1);
    // Plugging in again takes the box away by itself and leaves the wizard on the stage it had
    // reached.
    plug();
    frames(3);
    EXPECT_EQ(count("messageBox_dialog_Usb"), 0);
    EXPECT_EQ(wizard->getCurrentStage(), 2);

    // The box's Cancel asks first; "Yes" closes the wizard, the screen stays.
    unplug();
    frames(3);
    ASSERT_EQ(count("messageBox_dialog_Usb"), 1);
    ASSERT_TRUE(mouse.clickOn(g_guiManager->getElementIn(g_guiManager->getElement("messageBox_dialog_Usb"),
                                                         "messageBox_buttonA")));
    EXPECT_EQ(count("messageBox_dialog_Usb"), 0);
    ASSERT_EQ(count("messageBox_confirmCancel"), 1);
    ASSERT_TRUE(mouse.clickOn(
        g_guiManager->getElementIn(g_guiManager->getElement("messageBox_confirmCancel"), "messageBox_buttonA")));
    frames(2);
    EXPECT_EQ(openWizardNamed("Calibrate Transmitter"), nullptr);
    EXPECT_EQ(count("messageBox_confirmCancel"), 0);
    EXPECT_EQ(count("messageBox_dialog_Usb"), 0);
    EXPECT_NE(g_guiManager->getElement("dialog_yourTransmitter"), nullptr);
}

TEST_F(transmitterScreen, TheMenuRaisesTheOpenScreenInsteadOfASecondOne) {
    // SetUp has already opened the screen, so this is the second launch.
    g_scriptManager->runString("func_menu_yourTransmitter('mainMenuBar', 'gui_menu_system_yourTransmitter')");
    frames(1);
    EXPECT_EQ(count("dialog_yourTransmitter"), 1);
    ASSERT_TRUE(mouse.clickOn(screenElement("buttonClose")));
    EXPECT_EQ(count("dialog_yourTransmitter"), 0);
}

// In the split-screen set-up the title names the transmitter of the pilot being set up, and
// closing the screen returns to the set-up.
TEST_F(transmitterScreen, TheSplitScreenSetUpNamesThePilotsTransmitter) {
    // The pilot index counts from 0 and the title from 1, hence 2 here and "Transmitter 3" below.
    setupPilot = 2;
    splitScreenSetupActive = true;
    g_scriptManager->runString("func_yourTransmitter_init()");
    EXPECT_EQ(g_guiManager->getElement("dialog_yourTransmitter")->getText(),
              zarnApplication::getText("gui_transmitterCalibration") + " - Transmitter 3");
    g_scriptManager->runString("func_yourTransmitter_finished()");
    frames(1);
    EXPECT_EQ(count("dialog_yourTransmitter"), 0);
    EXPECT_NE(g_guiManager->getElement("dialog_splitScreenSetup"), nullptr);
    g_scriptManager->runString("func_splitScreenSetup_finished()");
    // These two variables lie outside the fixture, so they are put back by hand for the tests that
    // follow.
    splitScreenSetupActive = false;
    setupPilot = 0;
}
