#pragma once
#include "engine/core/simScriptFunction.h"

// The controls screen: the pilot's choice of control profile, and copying, deleting, making
// and editing profiles.
namespace vxControlsScreen {

// Runs "yourControls.sim" for `setupPilot`; an open screen is raised instead.
void open();
// Its handlers (registered with the screen handlers) and its main-menu command.
simScriptFunctionTable screenFunctions();
simScriptFunctionTable menuFunctions();

}  // namespace vxControlsScreen
