// "Calibrate Transmitter": the range capture of the set-up pilot's interface, begun when the
// sticks are centred (stage 3), taken over and saved on the last stage (5), with the bars and
// the connection watch on stages 2 to 5.
#include <lua.hpp>

#include "app/controls/vxUsbInterface.h"
#include "app/screens/vxConnectionWatch.h"
#include "app/screens/vxScreenParts.h"
#include "app/screens/vxWizard.h"
#include "app/screens/vxWizardDefinitions.h"
#include "app/screens/vxWizardList.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiMessageBox.h"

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

int onStageChanged(lua_State* L) {
    simScriptArguments args(L);
    const std::string name = args.getString(0);
    const int stage = static_cast<int>(args.getNumber(1));
    vxWizard* wizard = vxScreenParts::findWizard(name);
    vxUsbInterface* usb = vxScreenParts::setupInterface();
    if (wizard) wizard->setBackEnabled(stage < 2);
    if (stage == 3 && usb) {
        usb->calibration.cancelCapture();
        usb->calibration.beginCapture();
    }
    // The capture is in use from now on even when the file cannot be written: the pilot is told.
    if (stage == 5 && usb && !usb->calibration.acceptCapture()) vxScreenParts::showCalibrationSaveFailed();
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

const simScriptFunction functions[] = {
    {"func_calibrateTransmitterWizard_update", &update, 3},
    {"func_calibrateTransmitterWizard_cancel", &cancel, 0},
    {"func_calibrateTransmitterWizard_confirmCancel", &confirmCancel, 0},
    {"func_calibrateTransmitterWizard_onStageChanged", &onStageChanged, 3},
    {"func_calibrateTransmitterWizard_onRepeat", &onRepeat, 0},
    {"func_calibrateTransmitterWizard_onAdvanced", &onAdvanced, 0},
};

}  // namespace

simScriptFunctionTable vxCalibrateTransmitterWizardFunctions() { return simScriptFunctionTable(functions); }
