/*
 * Turns a wizard's name into a running vxWizard. open() looks the name up in one static table,
 * raises the wizard if it is open already, and otherwise constructs it, runs its script, hands
 * over function names and stage titles, and starts it. The launchers are thin Lua handlers around
 * open(); some menu entries also set setupPilot back to the first pilot, while the screen
 * launchers keep the pilot being set up. wizardFunctions() joins the handler tables of the
 * separate wizards into one list.
 */
#include "app/screens/vxWizardDefinitions.h"

#include <lua.hpp>

#include "app/screens/vxScreenParts.h"
#include "app/screens/vxWizard.h"
#include "app/screens/vxWizardList.h"
#include "app/screens/zarnScreens.h"
#include "engine/core/simConsole.h"

namespace {

struct definition {
    // Serves as lookup key, and vxWizard derives its dialog and collection names from it, so no
    // two entries may share a name.
    const char* name;
    const char* script;
    // Looked up as a Lua global when a stage is shown. For the two set-up wizards it lacks the
    // "func_" prefix of the native handlers, so the native name alone does not satisfy it.
    const char* stageChanged;
    // An empty string here, or in the two names below, means that there is nothing to call;
    // vxWizard::_call() returns at once.
    const char* update;
    const char* cancel;
    const char* finish;
    const char* icon;
    // The position is the stage number that handlers test, so inserting a title shifts the later
    // ones. "Setup Controls", for example, retitles index 7 of "Create new profile", the "Retract
    // Gear Function" stage.
    std::vector<const char*> stages;
};

const std::vector<definition>& definitions() {
    // Built on the first call and kept until the program ends, so the pointers that find() returns
    // stay valid.
    static const std::vector<definition> all = {
        {"Setup New Transmitter", "setupTransmitter.sim", "setupTransmitterWizard_onStageChanged", "", "", "",
         "icon_setupTransmitter.bmp",
         {"Setup new transmitter", "Preparing your transmitter", "Setting your controls", "Completed"}},
        {"Calibrate Transmitter", "calibrateTransmitter.sim", "calibrateTransmitterWizard_onStageChanged",
         "func_calibrateTransmitterWizard_update", "func_calibrateTransmitterWizard_onCancel", "",
         "icon_setupTransmitter.bmp",
         {"Calibrating your transmitter", "Calibrating your transmitter", "Centre all controls",
          "Move all sticks to extents", "Move all switches to extents", "Check calibration"}},
        {"Advanced Transmitter Calibration", "calibrateTransmitterCcpm.sim",
         "calibrateTransmitterWizardCcpm_onStageChanged", "func_calibrateTransmitterWizardCcpm_onUpdate",
         "func_calibrateTransmitterWizardCcpm_onCancel", "",
         "icon_setupTransmitter.bmp",
         {"Advanced calibration", "Select a preset", "Centre all controls",
          "Move Throttle stick to extents - then recentre", "Move Rudder stick to extents - then recentre",
          "Move Elevator stick to extents - then recentre", "Move Aileron stick to extents - then recentre",
          "Move Switches to extents", "Re-centre all controls", "Move Elevator stick to extents - then recentre",
          "Move Aileron stick to extents - then recentre", "Move Throttle stick to extents - then recentre",
          "Completed"}},
        {"Setup Controls", "setupControls.sim", "setupControlsWizard_onStageChanged", "", "", "",
         "icon_setupTransmitter.bmp", {"Setting up your controls", "", "Creating a custom profile", ""}},
        {"Create new profile", "createProfile.sim", "createProfileWizard_onStageChanged",
         "func_createProfileWizard_onUpdate", "func_createProfileWizard_onCancel", "", "icon_setupTransmitter.bmp",
         {"Choose profile name", "Centre all controls", "Engine Control", "Collective Pitch Control",
          "Rudder/Tail-rotor Control", "Elevator/Cyclic-pitch Control", "Aileron/Cyclic-roll Control",
          "Retract Gear Function", "Flaps Function", "Setup complete"}},
        {"Initial Setup", "initialSetup.sim", "initialSetupWizard_onStageChanged", "func_initialSetupWizard_onUpdate",
         "", "func_initialSetupWizard_onFinish", "icon_edit.bmp",
         {"Welcome to Corvane", "Choose graphics quality", "Choose measurement units", "Setup completed"}},
    };
    return all;
}

const definition* find(const std::string& name) {
    for (const definition& d : definitions())
        if (name == d.name) return &d;
    return nullptr;
}

int yourControlsNewProfile(lua_State*) {
    // The finish function given here replaces the empty one in the definition.
    vxWizardDefinitions::open("Create new profile", "func_yourControls_refresh");
    return 0;
}

int yourTransmitterOnCalibrate(lua_State*) {
    vxWizardDefinitions::open("Calibrate Transmitter");
    return 0;
}

int menuCreateNewProfile(lua_State*) {
    // Set before open(), because start() already runs the stage 0 function, which may ask for the
    // pilot.
    setupPilot = 0;
    vxWizardDefinitions::open("Create new profile");
    return 0;
}

int menuSetupNewController(lua_State*) {
    setupPilot = 0;
    vxWizardDefinitions::open("Setup New Transmitter");
    return 0;
}

int menuInitialSetup(lua_State*) {
    vxWizardDefinitions::open("Initial Setup");
    return 0;
}

const simScriptFunction screenLauncherTable[] = {
    {"func_yourControls_newProfile", &yourControlsNewProfile, 0},
    {"func_yourTransmitter_onCalibrate", &yourTransmitterOnCalibrate, 0},
};

const simScriptFunction menuLauncherTable[] = {
    {"func_menu_setupNewController", &menuSetupNewController, 0},
    {"func_menu_createNewProfile", &menuCreateNewProfile, 0},
    {"func_menu_initialSetup", &menuInitialSetup, 0},
};

}  // namespace

namespace vxWizardDefinitions {

vxWizard* open(const std::string& name, const std::string& finishFunction) {
    const definition* d = find(name);
    if (!d) {
        simLogLine("ERROR (vxWizardDefinitions::open): there is no wizard \"" + name + "\"");
        return nullptr;
    }
    // A wizard that is already open keeps its stage and its finish function; the finishFunction
    // argument applies to a new one only.
    if (vxWizard* already = vxScreenParts::openWizard(name)) {
        already->bringToFront();
        return already;
    }
    auto* wizard = new vxWizard(d->name, 600, 450, vxScreenParts::texture(d->icon));
    // The script runs before start(), so that the functions it defines exist when stage 0 calls
    // them.
    wizard->setScript(d->script);
    wizard->setStageChangedFunction(d->stageChanged);
    wizard->setUpdateFunction(d->update);
    wizard->setCancelFunction(d->cancel);
    wizard->setFinishFunction(finishFunction.empty() ? std::string(d->finish) : finishFunction);
    // Must precede start(): with no stages the title would be blank, and Next would finish the
    // wizard at once.
    for (const char* title : d->stages) wizard->stages.emplace_back(title);
    wizard->start();
    return wizard;
}

std::vector<std::string> stageTitles(const std::string& name) {
    const definition* d = find(name);
    return d ? std::vector<std::string>(d->stages.begin(), d->stages.end()) : std::vector<std::string>();
}

simScriptFunctionTable screenLaunchers() { return simScriptFunctionTable(screenLauncherTable); }
simScriptFunctionTable menuLaunchers() { return simScriptFunctionTable(menuLauncherTable); }

std::vector<simScriptFunction> wizardFunctions() {
    std::vector<simScriptFunction> all;
    // A new wizard's handler table has to be added here to be part of the list; the order here is
    // the registration order.
    for (simScriptFunctionTable t : {vxSetupTransmitterWizardFunctions(), vxCalibrateTransmitterWizardFunctions(),
                                     vxCcpmWizardFunctions(), vxInitialSetupWizardFunctions(),
                                     vxCreateProfileWizardFunctions()})
        all.insert(all.end(), t.begin(), t.end());
    return all;
}

}  // namespace vxWizardDefinitions
