/*
 * Joins the screens' script functions to the application: one call puts registrars into the
 * service list, and each registrar hands function tables to the script engine when it is run.
 * Screens come first, then wizards, then menus, ahead of registrars already in the list; the
 * colour picker goes to the end. The same call adds the shutdown steps that close wizards,
 * settings and aircraft editor. The three variables below are state the screens share.
 */
#include "app/screens/zarnScreens.h"

#include <lua.hpp>

#include "app/core/zarnApplicationServices.h"
#include "app/screens/vxControlsScreen.h"
#include "app/screens/vxKeysScreen.h"
#include "app/screens/vxProfileEditor.h"
#include "app/screens/vxQuickMenu.h"
#include "app/screens/vxColourPicker.h"
#include "app/screens/vxTransmitterScreen.h"
#include "app/screens/vxWizardDefinitions.h"
#include "app/screens/vxWizard.h"
#include "app/screens/vxWizardList.h"
#include "app/screens/zarnMenuCommands.h"
#include "app/screens/zarnAircraftEditor.h"
#include "app/screens/zarnAircraftSelection.h"
#include "app/screens/zarnFailuresScreen.h"
#include "app/screens/zarnSceneryScreen.h"
#include "app/screens/zarnSplitScreenSetup.h"
#include "app/screens/zarnSystemSettings.h"
#include "app/screens/zarnUserManual.h"
#include "app/screens/zarnWeatherScreen.h"

int setupPilot = 0;
bool splitScreenSetupActive = false;
int reopenEditAircraftForPilot = -1;

namespace {

// The table is built from the vector's data pointer and size, so that pointer holds only until
// this call returns; callers pass temporaries.
void registerAll(const std::vector<simScriptFunction>& functions) {
    simRegisterScriptFunctions(simScriptFunctionTable(functions.data(), functions.size()));
}

const simScriptFunction menuScreens[] = {
    {"func_menu_yourTransmitter", &vxTransmitterScreen::openForFirstPilot, 2},
};

void registerScreenFunctions() {
    registerAll(zarnMenuCommands::screenFunctions());
    registerAll(zarnSystemSettings::screenFunctions());
    registerAll(zarnSceneryScreen::screenFunctions());
    registerAll(zarnAircraftSelection::screenFunctions());
    registerAll(zarnFailuresScreen::screenFunctions());
    registerAll(zarnSplitScreenSetup::screenFunctions());
    zarnWeatherScreen::registerFunctions();
    simRegisterScriptFunctions(vxTransmitterScreen::screenFunctions());
    simRegisterScriptFunctions(vxWizardDefinitions::screenLaunchers());
    simRegisterScriptFunctions(vxControlsScreen::screenFunctions());
    simRegisterScriptFunctions(vxProfileEditor::functions());
    simRegisterScriptFunctions(vxProfileEditor::keyFunctions());
    simRegisterScriptFunctions(vxCurveEditorFunctions());
    simRegisterScriptFunctions(vxKeysScreenFunctions());
}

// The vector is a named local because the table takes a pointer into it, which must stay valid
// during the registration.
void registerWizardFunctions() {
    const std::vector<simScriptFunction> all = vxWizardDefinitions::wizardFunctions();
    simRegisterScriptFunctions(simScriptFunctionTable(all.data(), all.size()));
}

void registerMenuFunctions() {
    simRegisterScriptFunctions(menuScreens);
    simRegisterScriptFunctions(vxWizardDefinitions::menuLaunchers());
    simRegisterScriptFunctions(vxControlsScreen::menuFunctions());
    simRegisterScriptFunctions(vxKeysScreenMenuFunctions());
    registerAll(zarnMenuCommands::menuFunctions());
    registerAll(zarnUserManual::menuFunctions());
}

void registerColourPickerFunctions() {
    registerAll(vxColourPicker::scriptFunctions());
}

// The wizards still open when the application ends go with it.
void closeWizards() {
    // Deletes from the back until the list is empty, so the loop ends only if a deleted wizard
    // also leaves the list.
    if (!g_wizardList) return;
    while (!g_wizardList->all().empty()) delete g_wizardList->all().back();
}

}  // namespace

void installScreenSystems() {
    static vxWizardList wizards;
    // Installed once: a second call (or one after the services were restored) finds them.
    using step = void (*)();
    auto& registrars = g_zarnServices.scriptRegistrars;
    // An earlier installation is recognised by the address of registerScreenFunctions among the
    // registrars; target() gives null for an entry holding another kind of callable, which is
    // skipped.
    for (const auto& r : registrars)
        if (const step* target = r.target<step>(); target && *target == &registerScreenFunctions) return;
    // Inserted as one block at the front, which keeps these three in the order written.
    registrars.insert(registrars.begin(), {&registerScreenFunctions, &registerWizardFunctions, &registerMenuFunctions});
    registrars.push_back(&registerColourPickerFunctions);
    g_zarnServices.shutdownSteps.push_back(&closeWizards);
    g_zarnServices.shutdownSteps.push_back(&zarnSystemSettings::closeAtShutdown);
    installQuickMenu();
    g_zarnServices.shutdownSteps.push_back(&zarnAircraftEditor::closeAtShutdown);
}
