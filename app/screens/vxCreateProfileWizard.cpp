// "Create new profile": a profile of the pilot's own, made by watching the transmitter. For
// each of seven basic functions the pilot moves the matching stick or switch (or holds a digit
// key for the two switch functions); the channel that moved becomes the function's input. The
// last stage copies the seven simple mappings onto the controls the models ask for, saves the
// profile in "Custom", lists it and gives it to the first pilot. The advanced mode hands an
// empty profile to the profile editor instead.
#include <lua.hpp>

#include <cmath>
#include <memory>

#include "app/controls/vxControlInputText.h"
#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileFolder.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/controls/vxUsbInterface.h"
#include "app/screens/vxConnectionWatch.h"
#include "app/screens/vxControlGroups.h"
#include "app/screens/vxCustomProfiles.h"
#include "app/screens/vxScreenParts.h"
#include "app/screens/vxWizard.h"
#include "app/screens/vxWizardDefinitions.h"
#include "app/screens/zarnScreens.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInput.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"

namespace {

const char* const createProfileWizardName = "Create new profile";
const char* const quickMode = "radio_quick_mode";
const char* const advancedMode = "radio_advanced_mode";

std::unique_ptr<vxControlProfile> profile;  // the profile under construction
std::string profileName = "New Profile";
std::string setupMode = quickMode;
float reference[8] = {};

// What each detection stage (2..8) maps and where it looks.
struct detection {
    const char* control;
    int channels;         // channels 1..n are searched
    bool keysFirst;       // the digit keys are tried before the channels
    bool reverseWhenAbove;  // the reverse flag for a channel that moved above its reference
};

const detection detections[7] = {
    {"simple_engine", 4, false, false},       {"simple_collective_pitch", 6, false, false},
    {"simple_rudder", 4, false, false},       {"simple_elevator", 4, false, true},
    {"simple_aileron", 4, false, false},      {"simple_functions", 8, true, false},
    {"simple_flaps", 8, true, false},
};

const detection* detectionOf(int stage) { return stage >= 2 && stage <= 8 ? &detections[stage - 2] : nullptr; }

const vxConnectionWatch& createProfileWatch() {
    static const vxConnectionWatch w = [] {
        vxConnectionWatch c;
        c.firstStage = 1;
        c.lastStage = 8;
        c.backStage = [](int) { return -1; };  // the wizard stays on its stage
        c.cancelFunction = "func_createProfileWizard_onCancel";
        c.transmitterTitleKey = "menu_editProfileError";
        c.transmitterTextKey = "menu_editProfileError_transmitter_text";
        c.interfaceTitleKey = "menu_editProfileError";
        c.interfaceTextKey = "menu_editProfileError_USB_text";
        return c;
    }();
    return w;
}

void setVisible(const char* name, bool visible) {
    if (simGuiElement* e = guiElement(name)) e->setVisible(visible);
}

void unmap(const char* control) {
    if (!profile) return;
    if (vxControlProfileMapping* m = profile->findMapping(control)) {
        m->inputType = vxControlProfileMapping::unmapped;
        m->a = 0;
        m->b = 0;
    }
}

void storeMapping(const char* control, int type, int a, int b, bool reverse) {
    vxControlProfileMapping m(control, "Unmapped", false, 0, 100, vxControlCurve());
    m.inputType = type;
    m.a = a;
    m.b = b;
    m.reverse = reverse;
    profile->setMapping(m);
}

void showFound(bool found, const std::string& inputText) {
    setVisible("label_channelNotFound", !found);
    setVisible("frame_channelFound", found);
    setVisible("label_channelFound", found);
    if (simGuiElement* e = guiElement("label_channelFound2")) {
        e->setVisible(found);
        // A channel shows as "channel" and its number.
        e->setText(inputText.find("Controller channel") != std::string::npos && inputText.size() >= 11
                       ? inputText.substr(11)
                       : inputText);
    }
    setVisible("progress_channelFound", found);
    setVisible("label_channelFound3", found);
    setVisible("button_channelFound4", found);
    if (simGuiElement* next = guiElement("Create new profile_button_next")) next->setText(found ? "Next >>" : "Skip");
}

// Whether some mapping of the profile already takes its input from this channel (0-based).
bool channelTaken(int channel) {
    for (const vxControlProfileMapping& m : profile->mappings)
        if (m.inputType == vxControlProfileMapping::channel && m.a == channel) return true;
    return false;
}

bool moved(vxUsbInterface& usb, int channel) {
    return std::fabs(usb.getCalibratedValue(channel, true) - reference[channel]) >= 0.5f;
}

// The digit keys of the two switch functions: a held key gives the function that key, or the
// pair it forms ("2"/"8", "4"/"6"). Later keys win.
bool detectKeys(const detection& d) {
    simKeyboard* keyboard = g_input ? g_input->keyboard : nullptr;
    if (!keyboard) return false;
    auto down = [&](char c) { return keyboard->isKeyDown(c); };
    int k = 0, k2 = 0;
    if (down('1')) k = '1';
    if (down('2') || down('8')) k = '2', k2 = '8';
    if (down('3')) k = '3', k2 = 0;
    if (down('4') || down('6')) k = '4', k2 = '6';
    if (down('5')) k = '5', k2 = 0;
    if (down('7')) k = '7', k2 = 0;
    if (down('9')) k = '9', k2 = 0;
    if (!k) return false;
    storeMapping(d.control, k2 ? vxControlProfileMapping::keyPair : vxControlProfileMapping::oneKey, k, k2, false);
    return true;
}

void detect(int stage) {
    const detection& d = *detectionOf(stage);
    vxUsbInterface* usb = vxScreenParts::setupInterface();
    if (d.keysFirst) detectKeys(d);
    const vxControlProfileMapping* mapping = profile->findMapping(d.control);
    if (mapping && mapping->inputType != vxControlProfileMapping::unmapped) {
        showFound(true, displayInputText(mapping->inputType, mapping->a, mapping->b));
        if (simGuiElement* bar = guiElement("progress_channelFound")) {
            const float v = std::fmax(-1.0f, std::fmin(1.0f, mapping->getValue(0, true)));
            bar->setValue((v + 1.0f) * 0.5f);
        }
        return;
    }
    bool found = false;
    for (int c = 0; c < d.channels && !found; ++c) {
        if (channelTaken(c) || !moved(*usb, c)) continue;
        const bool above = usb->getCalibratedValue(c, true) > reference[c];
        storeMapping(d.control, vxControlProfileMapping::channel, c, 0, above == d.reverseWhenAbove);
        found = true;
    }
    // One stick may drive both engine and collective: moving it again maps the collective too.
    if (!found && stage == 3)
        if (const vxControlProfileMapping* engine = profile->findMapping("simple_engine"))
            if (engine->inputType == vxControlProfileMapping::channel && engine->a >= 0 && engine->a < 8 &&
                moved(*usb, engine->a))
                storeMapping(d.control, vxControlProfileMapping::channel, engine->a, 0, engine->reverse);
    showFound(false, std::string());
}

void expand() {
    for (const vxControlGroup& g : vxControlGroup::all()) {
        const vxControlProfileMapping* simple = profile->findMapping(g.simple);
        if (!simple) continue;
        const vxControlProfileMapping source(*simple);
        for (const char* target : g.detailed) {
            vxControlProfileMapping copy(source);
            copy.controlName = target;
            if (vxControlGroup::invertsReverse(target)) copy.reverse = !copy.reverse;
            profile->setMapping(copy);
        }
    }
}

// Saves the finished profile under a free name in "Custom" (made when missing), lists it and
// gives it to the first pilot. A profile that cannot be written is reported and the wizard goes
// on: the pilot flies with it in this run (the options keep naming the profile they named, whose
// file exists). Only when every free name is taken does it stay with the wizard: it cannot be
// listed beside the profile whose name it holds.
void complete() {
    vxControlProfileFolder* folder = g_controlProfileManager ? g_controlProfileManager->listFolder("Custom") : nullptr;
    const std::string name = vxCustomProfiles::freeName(profile->getName());
    if (!folder || name.empty()) {
        vxCustomProfiles::showSaveFailed(profile->getName());
        return;
    }
    if (name != profile->getName()) {
        simLogLine("Create new profile: the name \"" + profile->getName() + "\" is taken; the profile is saved as \"" +
                   name + "\"");
        profile->setName(name);
    }
    if (!profile->save()) vxCustomProfiles::showSaveFailed(profile->getName());
    vxControlProfile* done = profile.release();
    folder->addProfile(done);
    g_controlProfileManager->setPilotProfile(0, done);
    g_controlProfileManager->selectedProfile = done;
}

// Hands an empty profile to the profile editor, which owns it from now on.
void openEditor(vxWizard* wizard) {
    if (g_controlProfileManager) g_controlProfileManager->selectedProfile = profile.release();
    if (wizard) wizard->finish();
    if (!g_resources || !g_scriptManager) return;
    const std::string saved = g_resources->getCurrentCollection();
    g_resources->setCurrentCollection("general");
    g_scriptManager->executeFile("GUI/scripts/system", "editControlProfile.sim", 0);
    g_resources->setCurrentCollection(saved);
}

int createProfileOnStageChanged(lua_State* L) {
    simScriptArguments args(L);
    const int stage = static_cast<int>(args.getNumber(1));
    vxWizard* wizard = vxScreenParts::findWizard(args.getString(0));
    if (!wizard) return 0;
    wizard->setBackEnabled(true);
    if (stage == 0) {
        profile.reset();
        setupMode = quickMode;
        profileName = vxCustomProfiles::freeName("New Profile");
        if (simGuiElement* box = guiElement("createProfileWizard_profileName")) box->setText(profileName);
        if (simGuiElement* quick = guiElement(quickMode)) quick->setValue(1);
    } else if (stage == 1) {
        profile = std::make_unique<vxControlProfile>();
        profile->setName(profileName);
        profile->setFolder("Custom");
        if (simGuiElement* next = guiElement("Create new profile_button_next")) next->setText("Next >>");
        if (setupMode == advancedMode) openEditor(wizard);
    } else if (const detection* d = detectionOf(stage); d && profile) {
        if (stage == 2) {
            if (vxUsbInterface* usb = vxScreenParts::setupInterface(); usb && usb->active)
                for (int c = 0; c < 8; ++c) reference[c] = usb->getCalibratedValue(c, true);
        }
        unmap(d->control);
    } else if (stage == 9 && profile) {
        wizard->setBackEnabled(false);
        expand();
        complete();
    } else if (stage == 9) {
        wizard->setBackEnabled(false);
    }
    return 0;
}

int createProfileOnUpdate(lua_State* L) {
    simScriptArguments args(L);
    const int stage = static_cast<int>(args.getNumber(1));
    if (stage < 1 || stage > 8) return 0;
    createProfileWatch().run(args.getString(0), stage);
    vxUsbInterface* usb = vxScreenParts::setupInterface();
    if (!usb || !usb->active || stage == 1 || !profile) return 0;
    detect(stage);
    return 0;
}

int onProfileNameChanged(lua_State* L) {
    simScriptArguments args(L);
    if (args.count() >= 2 && args.isString(1)) profileName = args.getString(1);
    return 0;
}

int onSetupModeChanged(lua_State* L) {
    simScriptArguments args(L);
    if (args.count() >= 2 && args.isString(1)) setupMode = args.getString(1);
    return 0;
}

int onRetry(lua_State*) {
    if (vxWizard* wizard = vxScreenParts::findWizard(createProfileWizardName)) wizard->setStage(wizard->getCurrentStage());
    return 0;
}

// The wizard's cancel function and the connection boxes' Cancel: it releases the wizard rather
// than cancelling it, so that it runs once whichever way the pilot cancels.
int createProfileOnCancel(lua_State*) {
    vxScreenParts::removeConnectionBoxes();
    profile.reset();
    if (vxWizard* wizard = vxScreenParts::findWizard(createProfileWizardName)) wizard->safeDelete();
    return 0;
}

const simScriptFunction createProfileFunctions[] = {
    {"func_createProfileWizard_onStageChanged", &createProfileOnStageChanged, 3},
    {"func_createProfileWizard_onProfileNameChanged", &onProfileNameChanged, 2},
    {"func_createProfileWizard_onSetupModeChanged", &onSetupModeChanged, 2},
    {"func_createProfileWizard_onCancel", &createProfileOnCancel, 0},
    {"func_createProfileWizard_onUpdate", &createProfileOnUpdate, 3},
    {"func_createProfileWizard_onRetry", &onRetry, 0},
};

}  // namespace

simScriptFunctionTable vxCreateProfileWizardFunctions() { return simScriptFunctionTable(createProfileFunctions); }
