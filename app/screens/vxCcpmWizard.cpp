// "Advanced Transmitter Calibration": the range capture (stages 3-8) and the three-stage
// swash-plate capture (stages 9-11) that fills the mixing table, or one of two stock presets
// that set the whole calibration at once.
#include <lua.hpp>

#include "app/controls/vxUsbInterface.h"
#include "app/screens/vxConnectionWatch.h"
#include "app/screens/vxScreenParts.h"
#include "app/screens/vxWizard.h"
#include "app/screens/vxWizardDefinitions.h"
#include "app/screens/vxWizardList.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"

namespace {

const char* const ccpmWizardName = "Advanced Transmitter Calibration";

// The preset list's current text, kept for the rest of the run.
std::string selectedPreset;

bool isPreset(const std::string& name) { return name == "Esky 0406a" || name == "Esky 0906a"; }

// The stock helicopters' calibration: channels 1-6 (7 and 8 keep theirs) and the mixing that
// takes their swash-plate mixing out. Saved; false when the file could not be written.
bool applyPreset(vxUsbInterface& usb) {
    static const vxUsbCalibration::range ranges[6] = {
        {110, 159, 137}, {116, 161, 137}, {79, 153, 118}, {75, 174, 121}, {97, 177, 176}, {72, 121, 98}};
    usb.lock();
    vxUsbCalibration& c = usb.calibration;
    c.clearMixing();
    c.mixing[0][1] = 0.454545f;
    c.mixing[0][2] = -0.636364f;
    c.mixing[1][2] = -0.625f;
    for (int i = 0; i < 6; ++i) c.active[i] = ranges[i];
    usb.unlock();
    return usb.saveCalibration();
}

int backStage(int stage) {
    if (stage <= 8) return 2;
    if (stage <= 11) return 8;
    return -1;
}

const vxConnectionWatch& ccpmWatch() {
    static const vxConnectionWatch w = [] {
        vxConnectionWatch c;
        c.firstStage = 2;
        c.lastStage = 12;
        c.backStage = &backStage;
        c.cancelFunction = "func_calibrateTransmitterWizardCcpm_cancel";
        c.transmitterTitleKey = "menu_calibrationError";
        c.transmitterTextKey = "menu_calibrationError_transmitter_text";
        c.interfaceTitleKey = "menu_calibrationError";
        c.interfaceTextKey = "menu_calibrationError_USB_text";
        return c;
    }();
    return w;
}

int onPresetSelected(lua_State*) {
    if (simGuiElement* list = g_guiManager ? g_guiManager->getElement("list_CcpmPresets") : nullptr)
        selectedPreset = list->getText();
    return 0;
}

int ccpmOnStageChanged(lua_State* L) {
    simScriptArguments args(L);
    const int stage = static_cast<int>(args.getNumber(1));
    vxWizard* wizard = vxScreenParts::findWizard(args.getString(0));
    vxUsbInterface* usb = vxScreenParts::setupInterface();
    if (wizard) wizard->setBackEnabled(stage < 2);
    // Next is held only on the swash-plate stages until their stick is swept: a return to an
    // earlier stage (a lost connection) must not leave it disabled.
    if (simGuiElement* next = wizard ? wizard->getNextButton() : nullptr)
        if (stage < 9 || stage > 11) next->enable();
    // Stages 0 and 1 change nothing: the calibration shown on them is the one a cancel keeps.
    // Opened by "Calibrate Transmitter" in the middle of its capture, the calibration that one
    // found is kept.
    if (stage <= 1 && usb && !usb->calibration.capturing) vxScreenParts::rememberCalibration(*usb);
    // Without an interface there is none yet: the one it brings is taken before the first change.
    if (stage <= 1 && !usb) vxScreenParts::forgetCalibration();
    if (stage >= 2 && usb) vxScreenParts::rememberCalibrationOnce(*usb);
    bool saved = true;
    if (stage == 2 && isPreset(selectedPreset)) {
        if (usb) saved = applyPreset(*usb);
        if (wizard) wizard->safeDelete();
    } else if (usb) {
        vxUsbCalibration& c = usb->calibration;
        if (stage == 3) {
            c.cancelCapture();
            c.beginCapture();
        } else if (stage == 8) {
            saved = c.acceptCapture();
            vxScreenParts::calibrationSaved(*usb);
        } else if (stage == 9) {
            c.endCcpmCapture();
            c.beginCcpmCapture();
        } else if (stage == 10 || stage == 11) {
            c.nextCcpmStage();
        } else if (stage == 12) {
            saved = c.finishCcpmCapture();
            vxScreenParts::calibrationSaved(*usb);
        }
    }
    // The values are in use even when the file could not be written: the pilot is told.
    if (!saved) vxScreenParts::showCalibrationSaveFailed();
    return 0;
}

int ccpmOnUpdate(lua_State* L) {
    simScriptArguments args(L);
    const std::string name = args.getString(0);
    const int stage = static_cast<int>(args.getNumber(1));
    vxWizard* wizard = vxScreenParts::findWizard(name);
    if (stage >= 9 && stage <= 11) {
        vxUsbInterface* usb = vxScreenParts::setupInterface();
        if (simGuiElement* next = wizard ? wizard->getNextButton() : nullptr) {
            if (usb && usb->calibration.isCcpmAxisFound()) next->enable();
            else next->disable();
        }
    }
    ccpmWatch().run(name, stage);
    return 0;
}

int ccpmCancel(lua_State*) {
    vxScreenParts::removeConnectionBoxes();
    if (vxWizard* wizard = vxScreenParts::findWizard(ccpmWizardName)) wizard->cancel();
    return 0;
}

// The wizard's cancel function (its Cancel button and a connection box's Cancel): the
// calibration it found when it opened is in use again, unless it has saved a new one since (the
// range on entering stage 8, the mixing on entering stage 12).
int ccpmOnCancel(lua_State*) {
    if (vxUsbInterface* usb = vxScreenParts::setupInterface()) vxScreenParts::restoreCalibration(*usb);
    return 0;
}

const simScriptFunction ccpmFunctions[] = {
    {"func_calibrateTransmitterWizardCcpm_onUpdate", &ccpmOnUpdate, 3},
    {"func_calibrateTransmitterWizardCcpm_cancel", &ccpmCancel, 0},
    {"func_calibrateTransmitterWizardCcpm_onStageChanged", &ccpmOnStageChanged, 3},
    {"func_calibrateTransmitterWizardCcpm_onPresetSelected", &onPresetSelected, 0},
    {"func_calibrateTransmitterWizardCcpm_onCancel", &ccpmOnCancel, 3},
};

}  // namespace

simScriptFunctionTable vxCcpmWizardFunctions() { return simScriptFunctionTable(ccpmFunctions); }
