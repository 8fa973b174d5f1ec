#include <gtest/gtest.h>

#include <string>

#include "app/controls/vxUsbCalibration.h"
#include "app/controls/vxUsbInterface.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiTextBox.h"
#include "platform/files/platformFiles.h"
#include "tests/app/screens/screenTestSupport.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

// "Calibrate Transmitter" end to end in the real program: a scripted transmitter holds its
// sticks centred, then sweeps them to their extents; a pilot clicks through the wizard from
// the transmitter screen.
namespace {

// Per channel: centre, minimum, maximum (channels 7 and 8 even: the cable drops their low bit).
const int centre[8] = {120, 131, 126, 135, 128, 122, 140, 110};
const int minimum[8] = {21, 30, 12, 40, 25, 60, 20, 16};
const int maximum[8] = {230, 221, 250, 200, 240, 190, 230, 236};

std::string line(int ms, const int v[8]) {
    return utils::format("%d %d %d %d %d %d %d %d %d\n", ms, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

// Centred until 6 s, then every stick and switch to its minimum, its maximum and back.
std::string sweepScript() {
    return "interval 10\n" + line(0, centre) + line(6000, minimum) + line(6500, maximum) + line(7000, centre);
}

struct calibrationRun : ::testing::Test {
    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    std::unique_ptr<flightSession> session;
    screenMouse mouse{[this](int n) { session->frames(n); }};

    // With damagedFile the user folder holds a calibration file of 100 bytes of noise, with
    // fileBefore a calibration file of these bytes.
    void start(bool damagedFile = false, const std::string& transmitter = sweepScript(),
               const std::string& fileBefore = std::string()) {
        flightRunOptions o;
        o.programFolder = CORVANE_PROGRAM_DIR;
        o.userFolder = folder.path();
        o.transmitter = transmitter;
        o.calibrated = false;
        o.drawEvery = 25;  // the wizard's logic does not wait for drawing
        if (damagedFile || !fileBefore.empty()) {
            ASSERT_TRUE(prepareFlightUserFolder(o));
            std::string bytes = fileBefore;
            for (int i = 0; damagedFile && i < 100; ++i) bytes += static_cast<char>((i * 37 + 11) & 0xFF);
            testSupport::writeFile(calibrationFile(), bytes);
            o.prepareUserFolder = false;
        }
        session = std::make_unique<flightSession>(o);
        ASSERT_TRUE(session->started());
        session->frames(10);
        g_scriptManager->runString("func_menu_yourTransmitter('mainMenuBar', 'gui_menu_system_yourTransmitter')");
        session->frames(1);
        ASSERT_TRUE(mouse.clickOn(g_guiManager->getElementIn(g_guiManager->getElement("dialog_yourTransmitter"),
                                                             "buttonCalibrate")));
        ASSERT_NE(wizard(), nullptr);
    }
    vxWizard* wizard() { return openWizardNamed("Calibrate Transmitter"); }
    void next(int expectedStage) {
        ASSERT_TRUE(mouse.clickWizard("Calibrate Transmitter", "next"));
        if (expectedStage < 0) return;
        ASSERT_NE(wizard(), nullptr);
        ASSERT_EQ(wizard()->getCurrentStage(), expectedStage);
    }
    void runUntil(double ms) {
        while (session->elapsedMs() < ms) session->frames(1);
    }
    // Next through the stages with the sweep script: the sticks still centred when the capture
    // begins, swept before the switches' stage; the last stage saves.
    void captureAndSave() {
        next(1);
        next(2);
        ASSERT_LT(session->elapsedMs(), 5500);
        next(3);
        runUntil(7500);
        next(4);
        next(5);
    }
    int count(const std::string& name) { return liveElementsNamed(name); }
    void walkThrough(bool damaged);
    std::string calibrationFile() { return folder.path() + "/CorvaneSim/Settings/controller_0.vxt"; }
};

std::string expectedCalibration() {
    vxUsbCalibration c(nullptr);
    for (int i = 0; i < 8; ++i) c.active[i] = {minimum[i], maximum[i], centre[i]};
    return c.write();
}

}  // namespace

TEST_F(calibrationRun, WritesTheCalibrationFromTheSticksCentreAndExtents) {
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "over a damaged calibration file" : "in a fresh folder");
        if (damaged) {
            session.reset();
            platformFiles::deleteFile(calibrationFile());
        }
        walkThrough(damaged);
    }
}

void calibrationRun::walkThrough(bool damaged) {
    start(damaged);
    captureAndSave();
    std::string written;
    ASSERT_TRUE(platformFiles::readFile(calibrationFile(), written));
    EXPECT_EQ(written, expectedCalibration());
    // The bars now show calibrated values: centred sticks give half-full bars.
    session->frames(12);
    for (int c = 1; c <= 8; ++c)
        EXPECT_NEAR(g_guiManager->getElementIn(wizard()->getDialog(), "progress_" + std::to_string(c))->getValue(), 0.5f,
                    0.01f)
            << c;
    next(-1);
    session->frames(1);
    EXPECT_EQ(wizard(), nullptr);
    EXPECT_EQ(count("messageBox_dialog"), 0);
}

TEST_F(calibrationRun, AnUnplugOnStageFourShowsOneBoxAndTheReplugReturnsToStageTwo) {
    start();
    next(1);
    next(2);
    next(3);
    next(4);
    session->unplugInterface();
    session->frames(5);
    EXPECT_EQ(count("messageBox_dialog_Usb"), 1);
    session->frames(5);
    EXPECT_EQ(count("messageBox_dialog_Usb"), 1);
    EXPECT_EQ(count("messageBox_dialog_Tx"), 0);
    session->plugInterface();
    session->frames(3);
    EXPECT_EQ(count("messageBox_dialog_Usb"), 0);
    EXPECT_EQ(wizard()->getCurrentStage(), 2);
}

TEST_F(calibrationRun, TheTransmitterOffOnStageThreeShowsItsBoxAfter250MsAndNoOnlyRemovesTheQuestion) {
    start();
    next(1);
    next(2);
    next(3);
    session->stopTransmitter();
    session->frames(20);
    EXPECT_EQ(count("messageBox_dialog_Tx"), 0);  // 200 ms: not yet
    session->frames(8);
    EXPECT_EQ(count("messageBox_dialog_Tx"), 1);
    // Cancel on the box asks; "No" removes only the question and the watch shows the box again.
    ASSERT_TRUE(mouse.clickOn(
        g_guiManager->getElementIn(g_guiManager->getElement("messageBox_dialog_Tx"), "messageBox_buttonA")));
    ASSERT_EQ(count("messageBox_confirmCancel"), 1);
    EXPECT_EQ(count("messageBox_dialog_Tx"), 0);
    ASSERT_TRUE(mouse.clickOn(
        g_guiManager->getElementIn(g_guiManager->getElement("messageBox_confirmCancel"), "messageBox_buttonB")));
    session->frames(2);
    EXPECT_EQ(count("messageBox_confirmCancel"), 0);
    EXPECT_EQ(count("messageBox_dialog_Tx"), 1);
    ASSERT_NE(wizard(), nullptr);
    session->startTransmitter();
    session->frames(3);
    EXPECT_EQ(count("messageBox_dialog_Tx"), 0);
    EXPECT_EQ(wizard()->getCurrentStage(), 2);
}

TEST_F(calibrationRun, ACalibrationThatCannotBeSavedIsToldAndStaysInUse) {
    start();
    // Nothing can be written where the calibration file belongs.
    platformFiles::createFolder(calibrationFile());
    captureAndSave();
    EXPECT_EQ(count("messageBox_dialog"), 1);
    EXPECT_NE(g_guiManager->getElement("messageBox_label")->getText().find("could not be saved"), std::string::npos);
    vxUsbInterface* usb = g_usbInterfaceManager->getInterface(0);
    ASSERT_NE(usb, nullptr);
    EXPECT_EQ(usb->calibration.active[2].max, maximum[2]);
    EXPECT_EQ(usb->calibration.active[2].centre, centre[2]);
}

namespace {

// The wizard's stage text, every line of it.
std::string stageText(vxWizard* w) {
    auto* box = dynamic_cast<simGuiTextBox*>(g_guiManager->getElementIn(w->getDialog(), "calibrate_text"));
    std::string all;
    for (size_t i = 0; box && i < box->lines.size(); ++i) all += box->lines[i]->text + " ";
    return all;
}

}  // namespace

// A transmitter that sends one constant on every channel: nothing is saved however often Next is clicked, and the wizard says why on
// its switches' stage. With channels 7 and 8 still, the wizard names them first; Next again
// saves the channels that moved and keeps the earlier calibration of the two.
TEST_F(calibrationRun, ChannelsThatDidNotMoveAreNamedAndNotSaved) {
    struct stillCase {
        const char* what;
        std::string transmitter;
        const char* told;
        bool savedOnSecondNext;
    };
    int partly[8], partlyMin[8], partlyMax[8];
    for (int c = 0; c < 8; ++c) {
        partly[c] = centre[c];
        partlyMin[c] = c < 6 ? minimum[c] : centre[c];
        partlyMax[c] = c < 6 ? maximum[c] : centre[c];
    }
    const stillCase cases[] = {
        {"one constant on every channel", "interval 10\n0 128 128 128 128 128 128 128 128\n", "no stick or switch moved", false},
        {"channels 7 and 8 still",
         "interval 10\n" + line(0, partly) + line(2500, partlyMin) + line(3000, partlyMax) + line(3500, partly),
         "did not move: 7, 8.", true},
    };
    for (const stillCase& c : cases) {
        SCOPED_TRACE(c.what);
        session.reset();
        platformFiles::deleteFile(calibrationFile());
        start(false, c.transmitter);
        next(1);
        next(2);
        next(3);
        ASSERT_LT(session->elapsedMs(), 2500);  // still centred when the capture begins
        runUntil(4000);
        next(4);
        next(4);  // stays: the channels that did not move are named
        EXPECT_NE(stageText(wizard()).find(c.told), std::string::npos) << stageText(wizard());
        EXPECT_FALSE(platformFiles::fileExists(calibrationFile()));
        vxUsbInterface* usb = g_usbInterfaceManager->getInterface(0);
        ASSERT_NE(usb, nullptr);
        EXPECT_TRUE(usb->calibration.capturing);
        next(c.savedOnSecondNext ? 5 : 4);
        EXPECT_EQ(platformFiles::fileExists(calibrationFile()), c.savedOnSecondNext);
        if (!c.savedOnSecondNext) continue;
        for (int ch = 0; ch < 8; ++ch) {
            const vxUsbCalibration::range& r = usb->calibration.active[ch];
            if (ch < 6) { EXPECT_EQ(r.max, maximum[ch]) << ch; }
            else { EXPECT_EQ(r.max - r.min, 0) << ch; }  // the earlier (empty) calibration, not the still capture
            if (ch >= 6) { EXPECT_EQ(r.centre, 0) << ch; }
        }
    }
}

// A transmitter switched off (255 on every channel) after the wizard opened: from the centring stage on
// the wizard says so in its box, and Next behind the box moves nothing; nothing is saved.
TEST_F(calibrationRun, ATransmitterThatIsOffIsShownAndNothingIsSaved) {
    start(false, "interval 10\n" + line(0, centre) + "2000 255 255 255 255 255 255 255 255\n");
    next(1);
    runUntil(2000);
    next(2);
    session->frames(30);
    ASSERT_EQ(count("messageBox_dialog_Tx"), 1);
    simGuiElement* label = g_guiManager->getElementIn(g_guiManager->getElement("messageBox_dialog_Tx"), "messageBox_label");
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->getText().find("Switch it on"), std::string::npos) << label->getText();
    ASSERT_TRUE(mouse.clickWizard("Calibrate Transmitter", "next"));
    EXPECT_EQ(wizard()->getCurrentStage(), 2);
    EXPECT_FALSE(platformFiles::fileExists(calibrationFile()));
}

// Cancel once the capture has begun keeps the calibration that was there before: no capture
// is left running, the centred sticks read their centre and the file is as it was.
TEST_F(calibrationRun, CancelKeepsTheCalibrationThatWasThereBefore) {
    walkThrough(false);
    std::string before;
    ASSERT_TRUE(platformFiles::readFile(calibrationFile(), before));
    vxUsbInterface& usb = *g_usbInterfaceManager->getInterface(0);
    ASSERT_EQ(usb.calibration.write(), before);
    if (!g_guiManager->getElement("dialog_yourTransmitter")) {
        g_scriptManager->runString("func_menu_yourTransmitter('mainMenuBar', 'gui_menu_system_yourTransmitter')");
        session->frames(1);
    }
    ASSERT_TRUE(mouse.clickOn(g_guiManager->getElementIn(g_guiManager->getElement("dialog_yourTransmitter"),
                                                         "buttonCalibrate")));
    next(1);
    next(2);
    next(3);
    session->frames(5);
    ASSERT_TRUE(usb.calibration.capturing);
    ASSERT_TRUE(mouse.clickWizard("Calibrate Transmitter", "cancel"));
    session->frames(12);
    EXPECT_EQ(wizard(), nullptr);
    EXPECT_FALSE(usb.calibration.capturing);
    EXPECT_EQ(usb.calibration.write(), before);
    std::string file;
    ASSERT_TRUE(platformFiles::readFile(calibrationFile(), file));
    EXPECT_EQ(file, before);
    for (int c = 0; c < 8; ++c) EXPECT_NEAR(usb.getSmoothedValue(c, false), 0.0f, 0.02f) << c + 1;
}

// The last page says the calibration is saved: Cancel there keeps it, in use and in the file,
// and does not put back the one the wizard found when it opened.
TEST_F(calibrationRun, CancelOnTheSavedPageKeepsTheNewCalibration) {
    vxUsbCalibration earlier(nullptr);
    for (int i = 0; i < 8; ++i) earlier.active[i] = {60, 200, 150};
    start(false, sweepScript(), earlier.write());
    vxUsbInterface& usb = *g_usbInterfaceManager->getInterface(0);
    ASSERT_EQ(usb.calibration.write(), earlier.write());
    captureAndSave();
    ASSERT_NE(stageText(wizard()).find("Your calibration is saved"), std::string::npos) << stageText(wizard());
    ASSERT_TRUE(mouse.clickWizard("Calibrate Transmitter", "cancel"));
    session->frames(12);
    EXPECT_EQ(wizard(), nullptr);
    EXPECT_FALSE(usb.calibration.capturing);
    EXPECT_EQ(usb.calibration.write(), expectedCalibration());
    std::string file;
    ASSERT_TRUE(platformFiles::readFile(calibrationFile(), file));
    EXPECT_EQ(file, expectedCalibration());
    // The centred sticks read their centre (under the earlier calibration channel 1 would read
    // (120 - 150) / 90, a third of the way down).
    for (int c = 0; c < 8; ++c) EXPECT_NEAR(usb.getSmoothedValue(c, false), 0.0f, 0.02f) << c + 1;
}

// A pilot sets up a new transmitter from the menu with the cable still unplugged: the calibration
// (or the advanced calibration chosen on its first stage) opens without an interface and the
// cable goes in when the wizard asks for it. A Cancel once the capture has begun keeps the
// calibration the interface brought from its file, not the one an earlier calibration found when
// it opened, and the mixing table that the capture cleared is back.
TEST_F(calibrationRun, CancelAfterTheCableCameInKeepsTheCalibrationItBrought) {
    struct cancelCase {
        const char* wizard;
        bool advanced;  // the advanced calibration, opened from the first stage
    };
    const cancelCase cases[] = {{"Calibrate Transmitter", false}, {"Advanced Transmitter Calibration", true}};
    for (const cancelCase& c : cases) {
        SCOPED_TRACE(c.wizard);
        if (session) {
            session.reset();
            platformFiles::deleteFile(calibrationFile());
        }
        walkThrough(false);
        // Then a stock helicopter's calibration, whose mixing table a capture clears.
        if (!g_guiManager->getElement("dialog_yourTransmitter")) {
            g_scriptManager->runString("func_menu_yourTransmitter('mainMenuBar', 'gui_menu_system_yourTransmitter')");
            session->frames(1);
        }
        ASSERT_TRUE(mouse.clickOn(g_guiManager->getElementIn(g_guiManager->getElement("dialog_yourTransmitter"),
                                                             "buttonCalibrate")));
        ASSERT_TRUE(mouse.clickOn(g_guiManager->getElementIn(wizard()->getDialog(), "calibrate_advanced")));
        session->frames(1);
        ASSERT_TRUE(mouse.clickWizard("Advanced Transmitter Calibration", "next"));
        g_scriptManager->runString("gui_setData('list_CcpmPresets', 1) func_calibrateTransmitterWizardCcpm_onPresetSelected()");
        ASSERT_TRUE(mouse.clickWizard("Advanced Transmitter Calibration", "next"));
        session->frames(1);
        ASSERT_EQ(openWizardNamed("Advanced Transmitter Calibration"), nullptr);
        std::string saved;
        ASSERT_TRUE(platformFiles::readFile(calibrationFile(), saved));
        ASSERT_TRUE(g_usbInterfaceManager->getInterface(0)->calibration.usesMixing());
        session->unplugInterface();
        session->frames(2);
        g_scriptManager->runString("func_menu_setupNewController()");
        session->frames(1);
        ASSERT_TRUE(mouse.clickWizard("Setup New Transmitter", "next"));
        ASSERT_TRUE(mouse.clickWizard("Setup New Transmitter", "next"));
        ASSERT_NE(wizard(), nullptr);
        if (c.advanced) {
            ASSERT_TRUE(mouse.clickOn(g_guiManager->getElementIn(wizard()->getDialog(), "calibrate_advanced")));
            session->frames(1);
        }
        vxWizard* open = openWizardNamed(c.wizard);
        ASSERT_NE(open, nullptr);
        ASSERT_TRUE(mouse.clickWizard(c.wizard, "next"));
        ASSERT_TRUE(mouse.clickWizard(c.wizard, "next"));
        ASSERT_EQ(open->getCurrentStage(), 2);
        session->frames(3);
        ASSERT_EQ(count("messageBox_dialog_Usb"), 1);
        session->plugInterface();
        session->frames(3);
        ASSERT_EQ(count("messageBox_dialog_Usb"), 0);
        ASSERT_TRUE(mouse.clickWizard(c.wizard, "next"));
        ASSERT_EQ(open->getCurrentStage(), 3);
        session->frames(5);
        vxUsbInterface* usb = g_usbInterfaceManager->getInterface(0);
        ASSERT_NE(usb, nullptr);
        ASSERT_TRUE(usb->calibration.capturing);
        ASSERT_TRUE(mouse.clickWizard(c.wizard, "cancel"));
        session->frames(2);
        EXPECT_EQ(openWizardNamed(c.wizard), nullptr);
        EXPECT_FALSE(usb->calibration.capturing);
        EXPECT_EQ(usb->calibration.write(), saved);
        std::string file;
        ASSERT_TRUE(platformFiles::readFile(calibrationFile(), file));
        EXPECT_EQ(file, saved);
    }
}
