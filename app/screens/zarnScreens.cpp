#include "app/screens/zarnScreens.h"

#include <lua.hpp>

#include "app/core/zarnApplicationServices.h"
#include "app/screens/vxColourPicker.h"
#include "app/screens/vxTransmitterScreen.h"
#include "app/screens/vxWizardDefinitions.h"
#include "app/screens/vxWizard.h"
#include "app/screens/vxWizardList.h"
#include "app/screens/zarnMenuCommands.h"
#include "app/screens/zarnFailuresScreen.h"
#include "app/screens/zarnSceneryScreen.h"
#include "app/screens/zarnSplitScreenSetup.h"
#include "app/screens/zarnSystemSettings.h"
#include "app/screens/zarnUserManual.h"

int setupPilot = 0;
bool splitScreenSetupActive = false;
bool reopenEditAircraftAfterSettings = false;

namespace {

const simScriptFunction menuScreens[] = {
    {"func_menu_yourTransmitter", &vxTransmitterScreen::openForFirstPilot, 2},
};

void registerScreenFunctions() {
    const std::vector<simScriptFunction> menuScreens = zarnMenuCommands::screenFunctions();
    simRegisterScriptFunctions(simScriptFunctionTable(menuScreens.data(), menuScreens.size()));
    const std::vector<simScriptFunction> settings = zarnSystemSettings::screenFunctions();
    simRegisterScriptFunctions(simScriptFunctionTable(settings.data(), settings.size()));
    const std::vector<simScriptFunction> scenery = zarnSceneryScreen::screenFunctions();
    simRegisterScriptFunctions(simScriptFunctionTable(scenery.data(), scenery.size()));
    const std::vector<simScriptFunction> failures = zarnFailuresScreen::screenFunctions();
    simRegisterScriptFunctions(simScriptFunctionTable(failures.data(), failures.size()));
    const std::vector<simScriptFunction> splitScreen = zarnSplitScreenSetup::screenFunctions();
    simRegisterScriptFunctions(simScriptFunctionTable(splitScreen.data(), splitScreen.size()));
    simRegisterScriptFunctions(vxTransmitterScreen::screenFunctions());
    simRegisterScriptFunctions(vxWizardDefinitions::screenLaunchers());
}

void registerWizardFunctions() {
    const std::vector<simScriptFunction> all = vxWizardDefinitions::wizardFunctions();
    simRegisterScriptFunctions(simScriptFunctionTable(all.data(), all.size()));
}

void registerMenuFunctions() {
    simRegisterScriptFunctions(menuScreens);
    simRegisterScriptFunctions(vxWizardDefinitions::menuLaunchers());
    const std::vector<simScriptFunction> commands = zarnMenuCommands::menuFunctions();
    simRegisterScriptFunctions(simScriptFunctionTable(commands.data(), commands.size()));
    const std::vector<simScriptFunction> manual = zarnUserManual::menuFunctions();
    simRegisterScriptFunctions(simScriptFunctionTable(manual.data(), manual.size()));
}

void registerColourPickerFunctions() {
    const std::vector<simScriptFunction> picker = vxColourPicker::scriptFunctions();
    simRegisterScriptFunctions(simScriptFunctionTable(picker.data(), picker.size()));
}

// The wizards still open when the application ends go with it.
void closeWizards() {
    if (!g_wizardList) return;
    while (!g_wizardList->all().empty()) delete g_wizardList->all().back();
}

}  // namespace

void installScreenSystems() {
    static vxWizardList wizards;
    // Installed once: a second call (or one after the services were restored) finds them.
    using step = void (*)();
    auto& registrars = g_zarnServices.scriptRegistrars;
    for (const auto& r : registrars)
        if (const step* target = r.target<step>(); target && *target == &registerScreenFunctions) return;
    registrars.insert(registrars.begin(), {&registerScreenFunctions, &registerWizardFunctions, &registerMenuFunctions});
    registrars.push_back(&registerColourPickerFunctions);
    g_zarnServices.shutdownSteps.push_back(&closeWizards);
}
