#pragma once
#include <string>
#include <vector>

#include "engine/core/simScriptFunction.h"

class vxWizard;

// The system's wizards (name, script, function names, icon, stage titles), how they are
// opened, their launchers and the registration of their native handlers.
namespace vxWizardDefinitions {

// Opens the wizard of that name in the current collection: icon, script, function names,
// stages, start. A wizard of that name that is open already is raised instead (and returned).
// finishFunction replaces the definition's finish function when not empty. None for a name
// that is no wizard of this program.
vxWizard* open(const std::string& name, const std::string& finishFunction = std::string());
// The stage titles of a wizard, in stage order (empty for an unknown name).
std::vector<std::string> stageTitles(const std::string& name);

// Launchers registered with the screen handlers, and with the menu handlers.
simScriptFunctionTable screenLaunchers();
simScriptFunctionTable menuLaunchers();
// Every native wizard handler, in registration order.
std::vector<simScriptFunction> wizardFunctions();

}  // namespace vxWizardDefinitions

// The handler tables of the individual wizards.
simScriptFunctionTable vxSetupTransmitterWizardFunctions();
simScriptFunctionTable vxCalibrateTransmitterWizardFunctions();
simScriptFunctionTable vxCcpmWizardFunctions();
simScriptFunctionTable vxInitialSetupWizardFunctions();
simScriptFunctionTable vxCreateProfileWizardFunctions();
