#pragma once
#include <lua.hpp>

#include <vector>

#include "engine/core/simScriptFunction.h"

// The main menu's handlers whose work is the options' and the application's own: the display
// toggles, automatic zoom, the camera modes, the weather sources, the split-screen orientation,
// the recent models and flying sites, reset, throw and quit; and the stand-in for entries whose
// screen this program does not have yet. Every handler takes the bar's name and the entry's key.
namespace zarnMainMenuFunctions {

// The handlers above and those of the in-flight tuning panel, in registration order.
std::vector<simScriptFunction> table();
// Logs that the entry's screen is missing; the program goes on.
int missingScreen(lua_State* L);

}  // namespace zarnMainMenuFunctions
