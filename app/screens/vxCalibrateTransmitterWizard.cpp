// "Calibrate Transmitter": the range capture of the set-up pilot's interface, begun when the
// sticks are centred (stage 3), taken over and saved on the last stage (5), with the bars and
// the connection watch on stages 2 to 5.
#include <lua.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/controls/vxUsbInterface.h"
#include "app/screens/vxConnectionWatch.h"
#include "app/screens/vxScreenParts.h"
#include "app/screens/vxWizard.h"
#include "app/screens/vxWizardDefinitions.h"
#include "app/screens/vxWizardList.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/gui/simGuiTextBox.h"

namespace {

const char* const wizardName = "Calibrate Transmitter";

const vxConnectionWatch& watch() {
    static const vxConnectionWatch w = [] {
        vxConnectionWatch c;
        c.firstStage = 2;
        c.lastStage = 5;
        c.backStage = [](int) { return 2; };
        c.cancelFunction = "func_calibrateTransmitterWizard_confirmCancel";
        c.hasQuestion = true;
        c.largeBoxes = true;
        c.transmitterTitleKey = "menu_editProfileError";
        c.transmitterTextKey = "menu_editProfileError_transmitter_text";
        c.interfaceTitleKey = "menu_calibrationError";
        c.interfaceTextKey = "menu_calibrationError_USB_text";
        return c;
    }();
    return w;
}

// The channels (1-8) of the capture whose range is too narrow to use: the calibration reads
// such a channel as one end only, so the stick or switch did not move.
std::vector<int> stillChannels(vxUsbInterface& usb) {
    std::vector<int> still;
    usb.lock();
    for (int c = 0; c < 8; ++c) {
        const vxUsbCalibration::range& r = usb.calibration.capture[c];
        if (r.min < 0 || r.max < 0 || std::llabs(int64_t(r.max) - int64_t(r.min)) < 3) still.push_back(c + 1);
    }
    usb.unlock();
    return still;
}

// The still channels the pilot was last told about; Next again without moving them keeps
// their earlier calibration. Cleared when a capture begins.
std::vector<int> reportedStill;

// Puts the wizard back on the switches' stage (the capture goes on) and tells the pilot on it
// which channels did not move.
void stayOnSwitchesStage(vxWizard* wizard, const std::vector<int>& still) {
    std::string list;
    for (int c : still) list += (list.empty() ? "" : ", ") + std::to_string(c);
    simLogLine("Calibrate Transmitter: nothing saved yet; channels that did not move: " + list);
    std::string message;
    if (still.size() == 8) {
        message = vxScreenParts::text("calibrateTransmitterWizard_nothingMoved");
    } else {
        message = vxScreenParts::text("calibrateTransmitterWizard_notMoved");
        const size_t at = message.find("%s");
        if (at != std::string::npos) message.replace(at, 2, list);
    }
    if (!wizard) return;
    wizard->setStage(4);
    auto* box = dynamic_cast<simGuiTextBox*>(g_guiManager ? g_guiManager->getElementIn(wizard->getDialog(), "calibrate_text")
                                                           : nullptr);
    if (!box) return;
    box->clear();
    simColour red;
    red.set(255, 190, 0, 0);
    box->addLine(simGuiTextLine(message, g_guiManager->getFontInSlot(0), red));
}

int onStageChanged(lua_State* L) {
    simScriptArguments args(L);
    const std::string name = args.getString(0);
    const int stage = static_cast<int>(args.getNumber(1));
    vxWizard* wizard = vxScreenParts::findWizard(name);
    vxUsbInterface* usb = vxScreenParts::setupInterface();
    if (wizard) wizard->setBackEnabled(stage < 2);
    // Stages 0 and 1 change nothing: the calibration shown on them is the one a cancel keeps.
    // Without an interface there is none yet: the one it brings is taken before the capture.
    if (stage <= 1) {
        if (usb) vxScreenParts::rememberCalibration(*usb);
        else vxScreenParts::forgetCalibration();
    }
    if (stage == 3 && usb) {
        vxScreenParts::rememberCalibrationOnce(*usb);
        usb->calibration.cancelCapture();
        usb->calibration.beginCapture();
        reportedStill.clear();
    }
    if (stage == 5 && usb) {
        // A channel that did not move would read one end only: nothing is saved while no
        // channel moved, and the pilot is told which did not before the others are saved.
        const std::vector<int> still = stillChannels(*usb);
        if (still.size() == 8 || (!still.empty() && still != reportedStill)) {
            reportedStill = still;
            stayOnSwitchesStage(wizard, still);
            return 0;
        }
        reportedStill.clear();
        usb->lock();
        for (int c : still) usb->calibration.capture[c - 1] = usb->calibration.active[c - 1];
        usb->unlock();
        // The capture is in use from now on even when the file cannot be written: the pilot is
        // told. A cancel from now on keeps it.
        if (!usb->calibration.acceptCapture()) vxScreenParts::showCalibrationSaveFailed();
        vxScreenParts::calibrationSaved(*usb);
    }
    return 0;
}

// The wizard's cancel function (its Cancel button and Yes on the question): the calibration it
// found when it opened is in use again, unless it has saved the new one since.
int calibrateOnCancel(lua_State*) {
    if (vxUsbInterface* usb = vxScreenParts::setupInterface()) vxScreenParts::restoreCalibration(*usb);
    return 0;
}

int update(lua_State* L) {
    simScriptArguments args(L);
    watch().run(args.getString(0), static_cast<int>(args.getNumber(1)));
    return 0;
}

int confirmCancel(lua_State*) {
    vxScreenParts::removeConnectionBoxes();
    const std::string collection = "currentMessageBoxCollection_confirmCancel";
    simGuiDialogBox* box = simGuiMessageBox::showMessageBox(
        nullptr, vxScreenParts::text("calibrateTransmitterWizard_confirmCancel"),
        vxScreenParts::text("calibrateTransmitterWizard_confirmCancelText"), nullptr, vxScreenParts::text("common_yes"),
        "func_calibrateTransmitterWizard_cancel", vxScreenParts::text("common_no"),
        simGuiMessageBox::closeSource(collection, false), "", "", collection);
    if (box) box->name = "messageBox_confirmCancel";
    return 0;
}

int cancel(lua_State*) {
    vxScreenParts::removeConnectionBoxes();
    if (g_resources) g_resources->destroyCollection("currentMessageBoxCollection_confirmCancel");
    if (vxWizard* wizard = vxScreenParts::findWizard(wizardName)) wizard->cancel();
    return 0;
}

int onRepeat(lua_State*) {
    if (vxWizard* wizard = vxScreenParts::findWizard(wizardName)) wizard->setStage(0);
    return 0;
}

int onAdvanced(lua_State*) {
    if (vxWizard* wizard = vxScreenParts::findWizard(wizardName)) wizard->safeDelete();
    vxWizardDefinitions::open("Advanced Transmitter Calibration");
    return 0;
}

const simScriptFunction calibrateFunctions[] = {
    {"func_calibrateTransmitterWizard_update", &update, 3},
    {"func_calibrateTransmitterWizard_cancel", &cancel, 0},
    {"func_calibrateTransmitterWizard_confirmCancel", &confirmCancel, 0},
    {"func_calibrateTransmitterWizard_onStageChanged", &onStageChanged, 3},
    {"func_calibrateTransmitterWizard_onRepeat", &onRepeat, 0},
    {"func_calibrateTransmitterWizard_onAdvanced", &onAdvanced, 0},
    {"func_calibrateTransmitterWizard_onCancel", &calibrateOnCancel, 3},
};

}  // namespace

simScriptFunctionTable vxCalibrateTransmitterWizardFunctions() { return simScriptFunctionTable(calibrateFunctions); }
