#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/controls/vxUsbCalibration.h"
#include "app/controls/vxUsbInterface.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiDialogBox.h"
#include "platform/files/platformFiles.h"
#include "platform/hid/platformHidScriptedBus.h"
#include "tests/app/screens/screenTestSupport.h"

// "Advanced Transmitter Calibration" in the running program: a helicopter transmitter whose
// channels 1-3 carry swash-plate mixing, walked through by a pilot, or one of the presets.
namespace {

struct swashPlate : ::testing::Test {
    platformHidScriptedBus bus;
    screenSimulator sim;
    std::shared_ptr<platformHidScriptedDevice> cable;
    uint8_t raw[8] = {128, 128, 128, 128, 128, 128, 128, 128};
    screenMouse mouse{[this](int n) { frames(n); }};

    // Through the preset list (none chosen) and the range stages to the swash-plate stages.
    void walkToStage9() {
        next(1);
        next(2);
        next(3);
        for (uint8_t v : {28, 228, 128}) {
            for (uint8_t& c : raw) c = v;
            frames(5);
        }
        for (int stage = 4; stage <= 9; ++stage) next(stage);
    }
    void SetUp() override {
        ASSERT_TRUE(sim.started());
        cable = bus.plug(0x1781, 0x0898, "hidraw0");
        sim.app->onDeviceChange();
        frames(12);
        g_scriptManager->runString("func_yourTransmitter_onCalibrate()");
        ASSERT_NE(openWizardNamed("Calibrate Transmitter"), nullptr);
        ASSERT_TRUE(mouse.clickOn("calibrate_advanced"));
        frames(1);
        ASSERT_EQ(openWizardNamed("Calibrate Transmitter"), nullptr);
        ASSERT_NE(wizard(), nullptr);
    }
    vxWizard* wizard() { return openWizardNamed("Advanced Transmitter Calibration"); }
    vxUsbInterface& usb() { return *g_usbInterfaceManager->getInterface(0); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            cable->pushChannels(raw, i % 2 == 1);
            cable->waitUntilIdle();
            sim.steps(1);
        }
    }
    void next(int expectedStage) {
        ASSERT_TRUE(mouse.clickWizard("Advanced Transmitter Calibration", "next"));
        if (expectedStage >= 0) { ASSERT_EQ(wizard()->getCurrentStage(), expectedStage); }
    }
    // The helicopter's sticks (elevator, aileron, collective pitch, -1..1) through the
    // transmitter's swash-plate mixing into channels 1-3, 100 counts either side of 128.
    void sticks(float elevator, float aileron, float pitch) {
        const float mixed[3] = {aileron + 0.4f * elevator, elevator, pitch - 0.3f * elevator + 0.2f * aileron};
        for (int c = 0; c < 3; ++c) raw[c] = static_cast<uint8_t>(std::lround(128 + 100 * mixed[c]));
    }
    // The stick alone through both ends, then a little further through both again.
    void sweep(int stick) {
        for (float v : {0.4f, 0.8f, 0.0f, -0.4f, -0.8f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f}) {
            sticks(stick == 0 ? v : 0, stick == 1 ? v : 0, stick == 2 ? v : 0);
            frames(3);
        }
    }
    simGuiElement* nextButton() { return wizard()->getNextButton(); }
};

}  // namespace

TEST_F(swashPlate, TheWalkedThroughMixingLeavesEachStickMovingItsOwnChannel) {
    walkToStage9();
    EXPECT_EQ(usb().calibration.active[0].min, 28);
    EXPECT_EQ(usb().calibration.active[0].max, 228);
    for (int k = 0; k < 3; ++k) {  // elevator, aileron, pitch on stages 9, 10, 11
        frames(3);
        EXPECT_FALSE(nextButton()->isEnabled()) << "stage " << 9 + k;
        sweep(k);
        frames(2);
        EXPECT_TRUE(nextButton()->isEnabled()) << "stage " << 9 + k;
        next(10 + k);
    }
    EXPECT_TRUE(usb().calibration.usesMixing());
    // Each stick alone moves its own channel; the others stay within 0.05.
    const int channelOf[3] = {1, 0, 2};  // elevator on channel 2, aileron on 1, pitch on 3
    for (int stick = 0; stick < 3; ++stick) {
        sticks(stick == 0 ? 0.8f : 0, stick == 1 ? 0.8f : 0, stick == 2 ? 0.8f : 0);
        frames(12);
        for (int c = 0; c < 3; ++c) {
            const float v = usb().getSmoothedValue(c, true);
            if (c == channelOf[stick]) EXPECT_NEAR(v, 0.8f, 0.05f) << "stick " << stick;
            else EXPECT_NEAR(v, 0.0f, 0.05f) << "stick " << stick << " channel " << c + 1;
        }
    }
    next(-1);
    frames(1);
    EXPECT_EQ(wizard(), nullptr);
    std::string file;
    ASSERT_TRUE(platformFiles::readFile(usb().getCalibrationPath(), file));
    EXPECT_EQ(file, usb().calibration.write());
}

TEST_F(swashPlate, EachPresetWritesItsTableAndCloses) {
    for (int item : {1, 2}) {
        SCOPED_TRACE(item);
        if (item == 2) {
            g_scriptManager->runString("func_yourTransmitter_onCalibrate()");
            ASSERT_TRUE(mouse.clickOn("calibrate_advanced"));
        }
        ASSERT_NE(wizard(), nullptr);
        const vxUsbCalibration::range keep7 = usb().calibration.active[6];
        next(1);
        g_scriptManager->runString("gui_setData('list_CcpmPresets', " + std::to_string(item) +
                                   ") func_calibrateTransmitterWizardCcpm_onPresetSelected()");
        next(-1);
        frames(1);
        EXPECT_EQ(wizard(), nullptr);
        vxUsbCalibration expected(nullptr);
        const vxUsbCalibration::range preset[6] = {{110, 159, 137}, {116, 161, 137}, {79, 153, 118},
                                                   {75, 174, 121},  {97, 177, 176},  {72, 121, 98}};
        for (int c = 0; c < 6; ++c) expected.active[c] = preset[c];
        expected.active[6] = keep7;
        expected.active[7] = usb().calibration.active[7];
        expected.mixing[0][1] = 0.454545f;
        expected.mixing[0][2] = -0.636364f;
        expected.mixing[1][2] = -0.625f;
        std::string file;
        ASSERT_TRUE(platformFiles::readFile(usb().getCalibrationPath(), file));
        EXPECT_EQ(file, expected.write());
        EXPECT_FLOAT_EQ(usb().calibration.mapRawValue(0, 110), -1.0f);
        EXPECT_FLOAT_EQ(usb().calibration.mapRawValue(0, 137), 0.0f);
        EXPECT_FLOAT_EQ(usb().calibration.mapRawValue(0, 159), 1.0f);
    }
}

TEST_F(swashPlate, AnEarlierAxisDoesNotCountAndALostTransmitterReturnsToStageEight) {
    walkToStage9();
    sweep(0);
    next(10);
    sweep(0);  // the elevator again: the first stage's axis
    EXPECT_FALSE(nextButton()->isEnabled());
    // The transmitter goes silent: its box; back, the wizard shows stage 8 with Next usable.
    sim.steps(30);
    EXPECT_NE(g_guiManager->getElement("messageBox_dialog_Tx"), nullptr);
    frames(3);
    EXPECT_EQ(g_guiManager->getElement("messageBox_dialog_Tx"), nullptr);
    EXPECT_EQ(wizard()->getCurrentStage(), 8);
    EXPECT_TRUE(nextButton()->isEnabled());
    next(9);
    EXPECT_FALSE(nextButton()->isEnabled());
}

// A preset whose calibration cannot be written is still in use; the pilot is told.
TEST_F(swashPlate, APresetThatCannotBeSavedIsToldAndStaysInUse) {
    platformFiles::createFolder(usb().getCalibrationPath());
    next(1);
    g_scriptManager->runString("gui_setData('list_CcpmPresets', 1) func_calibrateTransmitterWizardCcpm_onPresetSelected()");
    next(-1);
    frames(1);
    EXPECT_EQ(wizard(), nullptr);
    ASSERT_NE(g_guiManager->getElement("messageBox_label"), nullptr);
    EXPECT_NE(g_guiManager->getElement("messageBox_label")->getText().find("could not be saved"), std::string::npos);
    EXPECT_EQ(usb().calibration.active[3].max, 174);
    EXPECT_TRUE(usb().calibration.usesMixing());
}

// Cancel keeps the calibration the wizard found while the new one is not saved: after the
// centring stage (a range capture running) and through a connection box's Cancel the channels
// read as before, nothing is captured and the file holds what it held. Once the wizard has
// saved (the range on entering stage 8, the mixing on entering the completed page) Cancel keeps
// what it saved, in use and in the file.
TEST_F(swashPlate, CancelKeepsTheCalibrationThatWasThereBeforeUntilTheNewOneIsSaved) {
    // A calibration in use and saved: the first preset.
    next(1);
    g_scriptManager->runString("gui_setData('list_CcpmPresets', 1) func_calibrateTransmitterWizardCcpm_onPresetSelected()");
    next(-1);
    frames(1);
    ASSERT_EQ(wizard(), nullptr);
    std::string before = usb().calibration.write();
    std::string file;
    ASSERT_TRUE(platformFiles::readFile(usb().getCalibrationPath(), file));
    ASSERT_EQ(file, before);

    struct cancelCase {
        const char* how;
        int stage;        // the stage the pilot cancels on
        bool throughBox;  // the transmitter goes silent and its box's Cancel is clicked
        bool saved;       // the wizard has saved a new calibration by then
    };
    const cancelCase cases[] = {{"after centring", 3, false, false},
                                {"after the range was saved", 9, false, true},
                                {"on the completed page", 12, false, true},
                                {"through the box", 4, true, false}};
    for (const cancelCase& c : cases) {
        SCOPED_TRACE(c.how);
        g_scriptManager->runString("func_yourTransmitter_onCalibrate()");
        ASSERT_TRUE(mouse.clickOn("calibrate_advanced"));
        frames(1);
        ASSERT_NE(wizard(), nullptr);
        if (c.stage >= 9) {
            walkToStage9();
            for (int stage = 9; stage < c.stage; ++stage) {
                sweep(stage - 9);
                frames(2);
                next(stage + 1);
            }
        } else {
            for (int stage = 1; stage <= c.stage; ++stage) next(stage);
            for (uint8_t v : {28, 228, 128}) {
                for (uint8_t& r : raw) r = v;
                frames(5);
            }
        }
        if (c.throughBox) {
            sim.steps(30);
            ASSERT_NE(g_guiManager->getElement("messageBox_dialog_Tx"), nullptr);
            // The transmitter stays silent while the pilot's hand reaches the box.
            screenMouse silent{[this](int n) { sim.steps(n); }};
            ASSERT_TRUE(silent.clickOn(g_guiManager->getElementIn(g_guiManager->getElement("messageBox_dialog_Tx"),
                                                                  "messageBox_buttonA")));
        } else {
            ASSERT_TRUE(mouse.clickWizard("Advanced Transmitter Calibration", "cancel"));
        }
        frames(3);
        EXPECT_EQ(wizard(), nullptr);
        EXPECT_FALSE(usb().calibration.capturing);
        EXPECT_EQ(usb().calibration.ccpmStage, 0);
        ASSERT_TRUE(platformFiles::readFile(usb().getCalibrationPath(), file));
        EXPECT_EQ(usb().calibration.write(), file) << "the calibration in use is the saved one";
        if (!c.saved) {
            EXPECT_EQ(file, before);
            // The sticks centred on the preset's centre of channel 1 read the centre, not an end.
            raw[0] = 137;
            frames(12);
            EXPECT_NEAR(usb().getSmoothedValue(0, false), 0.0f, 0.01f);
            raw[0] = 128;
            continue;
        }
        // The range the pilot swept (28..228 on every channel), and the mixing once it is computed.
        EXPECT_EQ(usb().calibration.active[0].min, 28);
        EXPECT_EQ(usb().calibration.active[0].max, 228);
        EXPECT_EQ(usb().calibration.usesMixing(), c.stage == 12);
        raw[0] = 128;
        frames(12);
        EXPECT_NEAR(usb().getSmoothedValue(0, false), 0.0f, 0.01f);
        // The next case starts from the preset again.
        g_scriptManager->runString("func_yourTransmitter_onCalibrate()");
        ASSERT_TRUE(mouse.clickOn("calibrate_advanced"));
        frames(1);
        next(1);
        g_scriptManager->runString("gui_setData('list_CcpmPresets', 1) func_calibrateTransmitterWizardCcpm_onPresetSelected()");
        next(-1);
        frames(1);
        ASSERT_EQ(wizard(), nullptr);
        before = usb().calibration.write();  // channels 7 and 8 keep the swept range
        ASSERT_TRUE(platformFiles::readFile(usb().getCalibrationPath(), file));
        ASSERT_EQ(file, before);
    }
}

// A pilot whose helicopter transmitter has its mixing calibrated opens the advanced calibration
// with the cable unplugged and plugs it in when the wizard asks for it. The range capture clears
// the mixing table; a Cancel once it has begun puts back the calibration the cable brought from
// its file, not an earlier calibration's record.
TEST_F(swashPlate, AWizardOpenedWithoutTheCableCancelsBackToTheCalibrationTheCableBrought) {
    next(1);
    g_scriptManager->runString("gui_setData('list_CcpmPresets', 1) func_calibrateTransmitterWizardCcpm_onPresetSelected()");
    next(-1);
    frames(1);
    ASSERT_EQ(wizard(), nullptr);
    const std::string before = usb().calibration.write();
    ASSERT_TRUE(usb().calibration.usesMixing());

    bus.unplug("hidraw0");
    sim.app->onDeviceChange();
    sim.steps(2);
    ASSERT_EQ(g_usbInterfaceManager->getInterface(0), nullptr);
    g_scriptManager->runString("func_yourTransmitter_onCalibrate()");
    ASSERT_TRUE(mouse.clickOn("calibrate_advanced"));
    sim.steps(1);
    ASSERT_NE(wizard(), nullptr);
    screenMouse unplugged{[this](int n) { sim.steps(n); }};
    for (int stage : {1, 2}) {
        ASSERT_TRUE(unplugged.clickWizard("Advanced Transmitter Calibration", "next"));
        ASSERT_EQ(wizard()->getCurrentStage(), stage);
    }
    sim.steps(3);
    ASSERT_NE(g_guiManager->getElement("messageBox_dialog_Usb"), nullptr);

    cable = bus.plug(0x1781, 0x0898, "hidraw0");
    sim.app->onDeviceChange();
    frames(12);
    ASSERT_EQ(g_guiManager->getElement("messageBox_dialog_Usb"), nullptr);
    ASSERT_EQ(usb().calibration.write(), before);
    next(3);
    frames(3);
    ASSERT_TRUE(usb().calibration.capturing);
    ASSERT_FALSE(usb().calibration.usesMixing());
    ASSERT_TRUE(mouse.clickWizard("Advanced Transmitter Calibration", "cancel"));
    frames(3);
    EXPECT_EQ(wizard(), nullptr);
    EXPECT_FALSE(usb().calibration.capturing);
    EXPECT_TRUE(usb().calibration.usesMixing());
    EXPECT_EQ(usb().calibration.write(), before);
    std::string file;
    ASSERT_TRUE(platformFiles::readFile(usb().getCalibrationPath(), file));
    EXPECT_EQ(file, before);
}
