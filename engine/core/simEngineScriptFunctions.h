#pragma once
#include <string>
#include <vector>

#include "engine/core/simScriptManager.h"

// The engine's script functions, registered by simRegisterEngineScriptFunctions in the
// engine's order. Functions served by systems above the core (the particle system's
// createParticle, the GUI's gui_* and createGui* functions) are provided by those systems
// through simProvideEngineScriptFunction; until a system provides its function, the name is
// registered with a body that logs that the system is missing and returns nothing.
struct simEngineScriptFunction {
    const char* name;
    simScriptManager::nativeFunction function;  // null: provided by a system above the core
};

// The engine's table, in registration order.
const std::vector<simEngineScriptFunction>& simEngineScriptFunctionTable();

// Installs the body of one of the engine's provided functions (for example "createGuiButton").
// When the script host exists the global is (re)registered at once; later registrations of the
// engine table use it too. False for a name that is not in the engine's table.
bool simProvideEngineScriptFunction(const std::string& name, simScriptManager::nativeFunction function);
