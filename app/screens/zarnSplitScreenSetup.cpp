/*
 * Runs the split-screen set-up: shows four pilots with model, control profile and USB interface,
 * switches pilots on and off, and opens a single pilot's screens. init fills the elements from the
 * options and managers, enablePilot changes the stored flags directly, and the four launchers go
 * through openPilotScreen, which puts the pilot into setupPilot before the next script runs. A
 * pilot's buttons work only while he has an interface and is enabled. splitScreenSetupActive is
 * set by init and cleared by finished, so it stays true while a launched screen is open.
 */
#include "app/screens/zarnSplitScreenSetup.h"

#include <lua.hpp>

#include <string>

#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "app/screens/vxScreenParts.h"
#include "app/screens/zarnScreens.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptArguments.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/scene/simTexture.h"

namespace zarnSplitScreenSetup {

namespace {

// Pilots count from 0 in the code and from 1 in element names: pilot 2 with "check_pilot%d_enable"
// finds "check_pilot3_enable".
simGuiElement* pilotElement(const char* format, int pilot) { return guiElement(utils::format(format, pilot + 1)); }

// Null when there is no resource manager, or when the resource found is not a texture.
simTexture* texture(const std::string& name) {
    return g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(name, false)) : nullptr;
}

bool hasInterface(int pilot) { return g_usbInterfaceManager && g_usbInterfaceManager->getInterface(pilot); }
bool enabled(int pilot) { return g_zarnOptions && g_zarnOptions->default_playerEnabled[pilot]; }
// Both conditions count: an enabled pilot whose interface is unplugged is not usable, though his
// stored flag stays set.
bool usable(int pilot) { return hasInterface(pilot) && enabled(pilot); }

const char* const pilotButtons[4] = {"button_pilot%d_selectAircraft", "button_pilot%d_editAircraft",
                                     "button_pilot%d_selectControlProfile", "button_pilot%d_calibrateTransmitter"};

// Must run again after any change of a pilot's flag, since the buttons keep the state last given
// to them.
void enableButtons(int pilot) {
    for (const char* format : pilotButtons)
        if (simGuiElement* b = pilotElement(format, pilot)) usable(pilot) ? b->enable() : b->disable();
}

// The cast of a missing element gives null too, so callers need not check what pilotElement found.
void setImage(simGuiElement* e, simTexture* image) {
    if (auto* b = dynamic_cast<simGuiButton*>(e)) b->image = image;
}

void setLabel(simGuiElement* e, const std::string& text) {
    if (!e) return;
    if (auto* label = dynamic_cast<simGuiLabel*>(e)) label->shortenToFit = true;
    e->setText(text);
}

// Expects an existing element; both callers check for null before.
void showFlag(simGuiElement* check, bool on) {
    check->setValue(on ? 1.0f : 0.0f);
    check->setText(on ? "enabled" : "disabled");
}

int init(lua_State*) {
    // Without the interface manager or the options nothing is filled and splitScreenSetupActive
    // keeps its value.
    if (!g_usbInterfaceManager || !g_zarnOptions) return 0;
    splitScreenSetupActive = true;
    // The shared icons are loaded before the loop, because texture() looks them up by name for the
    // pilots.
    if (g_resources)
        for (const char* icon : {"unknown_preview.bmp", "icon_controls_controlProfile.bmp", "icon_transmitter.bmp"})
            g_resources->loadResource(g_zarnApplication, "GUI/icons", icon, "noMipmaps | noCompression", false, true, 0);
    for (int i = 0; i < 4; ++i) {
        const zarnModelSelection& model = g_zarnOptions->default_model[i];
        std::string modelText = model.modelName;
        // The variant is shown only when it differs from "Default": model "Glider" with variant
        // "Red" reads "Glider - Red", with "Default" just "Glider".
        if (model.variantName != "Default") modelText += " - " + model.variantName;
        const std::string preview = model.modelName + "_preview.bmp";
        if (g_resources && !model.modelName.empty())
            g_resources->loadResource(g_zarnApplication, "objects/aircraft", preview, "noMipmaps | noCompression", false, true, 0);
        if (simGuiElement* check = pilotElement("check_pilot%d_enable", i)) {
            // The first pilot is shown as enabled and cannot be switched off here; his buttons
            // still depend on usable(0) below.
            if (i == 0) {
                check->setValue(1);
                check->setText("enabled");
                check->disable();
            } else if (!hasInterface(i)) {
                check->setText("Not Connected");
                check->disable();
            } else {
                showFlag(check, enabled(i));
                check->enable();
            }
        }
        // A model without a preview picture falls back to the unknown picture, as does a pilot
        // without a model.
        simTexture* image = model.modelName.empty() ? nullptr : texture(preview);
        setImage(pilotElement("button_pilot%d_selectAircraft", i), image ? image : texture("unknown_preview.bmp"));
        setLabel(pilotElement("label_pilot%d_aircraft", i), model.modelName.empty() ? "Not selected" : modelText);
        setImage(pilotElement("button_pilot%d_selectControlProfile", i), texture("icon_controls_controlProfile.bmp"));
        vxControlProfile* profile = g_controlProfileManager ? g_controlProfileManager->getPilotProfile(i) : nullptr;
        setLabel(pilotElement("label_pilot%d_controlProfile", i), profile ? profile->getName() : "Not selected");
        setImage(pilotElement("button_pilot%d_calibrateTransmitter", i), texture("icon_transmitter.bmp"));
        enableButtons(i);
    }
    if (simGuiElement* check = guiElement("check_showMenuAutomatically"))
        check->setValue(g_zarnOptions->default_showHelperDialogs[1] ? 1.0f : 0.0f);
    return 0;
}

int enablePilot(lua_State* L) {
    simScriptArguments args(L);
    const std::string name = args.getString(0);
    simGuiElement* check = guiElement(name);
    if (!g_usbInterfaceManager || !check || !g_zarnOptions) return 0;
    int i = 0;
    if (name == "check_pilot2_enable") i = 1;
    else if (name == "check_pilot3_enable") i = 2;
    else if (name == "check_pilot4_enable") i = 3;
    // A reference into the options, so the assignments below take effect at once, with no accept
    // step.
    bool& flag = g_zarnOptions->default_playerEnabled[i];
    // Keeps the enabled pilots in an unbroken row. With pilots 1 to 3 usable, a click on pilot 2
    // (i = 1) finds usable(2) true, so he stays on and a message explains why. A click on pilot 4
    // (i = 3) while pilot 3 is not usable is refused in the next branch. Pilot 2 needs no such
    // check, as pilot 1 cannot be switched off.
    if (i < 3 && usable(i + 1)) {
        flag = true;
        if (g_zarnApplication)
            g_zarnApplication->addMessage(simMessageLogEntry(zarnApplication::getText("splitScreen_cannotDisablePilot_higher"), 0));
    } else if (i >= 2 && !usable(i - 1)) {
        flag = false;
        if (g_zarnApplication)
            g_zarnApplication->addMessage(simMessageLogEntry(zarnApplication::getText("splitScreen_cannotEnablePilot_lower"), 0));
    } else {
        flag = !flag;
    }
    // Written back in the refused cases too, so that the check box shows the stored flag whatever
    // the click did to it.
    showFlag(check, flag);
    for (int p = 0; p < 4; ++p) enableButtons(p);
    return 0;
}

int finished(lua_State*) {
    splitScreenSetupActive = false;
    // The box is read before the collection is destroyed below; the launchers do not store it.
    if (simGuiElement* check = guiElement("check_showMenuAutomatically"))
        if (g_zarnOptions) g_zarnOptions->default_showHelperDialogs[1] = check->getValue() != 0;
    if (g_resources) g_resources->destroyCollection("setupSplitscreenCollection");
    return 0;
}

// The launcher's pilot from its button's name; then its screen replaces this one.
void openPilotScreen(lua_State* L, const char* suffix, const char* folder, const char* file) {
    // The name is copied into a string first, so it remains usable after the screen's collection
    // is destroyed.
    simScriptArguments args(L);
    const std::string name = args.getString(0);
    if (!guiElement(name)) return;
    // A name that matches none of pilots 2 to 4 means the first pilot.
    // "button_pilot3_editAircraft" with suffix "_editAircraft" matches at n = 3 and gives
    // setupPilot 2.
    setupPilot = 0;
    for (int n = 2; n <= 4; ++n)
        if (name == utils::format("button_pilot%d", n) + suffix) setupPilot = n - 1;
    // The controls screen also needs the profile selected, not just the pilot, so this is set
    // before its script runs.
    if (std::string(suffix) == "_selectControlProfile" && g_controlProfileManager)
        g_controlProfileManager->selectedProfile = g_controlProfileManager->getPilotProfile(setupPilot);
    if (g_resources) g_resources->destroyCollection("setupSplitscreenCollection");
    if (g_scriptManager) g_scriptManager->executeFile(folder, file, 0);
}

int selectAircraft(lua_State* L) {
    openPilotScreen(L, "_selectAircraft", "GUI/scripts/menus", "selectAircraft.sim");
    return 0;
}
int editAircraft(lua_State* L) {
    openPilotScreen(L, "_editAircraft", "GUI/scripts/menus", "editAircraft.sim");
    return 0;
}
int selectControlProfile(lua_State* L) {
    openPilotScreen(L, "_selectControlProfile", "GUI/scripts/system", "yourControls.sim");
    return 0;
}
int calibrateTransmitter(lua_State* L) {
    openPilotScreen(L, "_calibrateTransmitter", "GUI/scripts/system", "yourTransmitter.sim");
    return 0;
}

// The functions marked 1 read the clicked element's name as their first argument; those marked 0
// do not use the script state.
const simScriptFunction table[] = {
    {"func_splitScreenSetup_init", &init, 0},
    {"func_splitScreenSetup_finished", &finished, 0},
    {"func_splitScreenSetup_selectControlProfile", &selectControlProfile, 1},
    {"func_splitScreenSetup_selectAircraft", &selectAircraft, 1},
    {"func_splitScreenSetup_editAircraft", &editAircraft, 1},
    {"func_splitScreenSetup_enablePilot", &enablePilot, 1},
    {"func_splitScreenSetup_calibrateTransmitter", &calibrateTransmitter, 1},
};

}  // namespace

std::vector<simScriptFunction> screenFunctions() { return {std::begin(table), std::end(table)}; }

bool openForSeveralInterfaces() {
    // A missing manager counts as no second interface: the caller gets false and goes on with its
    // own screen.
    if (!g_usbInterfaceManager || g_usbInterfaceManager->getInterfaceCount() < 2) return false;
    vxScreenParts::openScreen("dialog_splitScreenSetup", "splitScreenSetup.sim");
    return true;
}

}  // namespace zarnSplitScreenSetup
