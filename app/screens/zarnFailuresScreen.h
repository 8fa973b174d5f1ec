#pragma once
#include <vector>

#include "engine/core/simScriptFunction.h"

// The failures screen ("setupFailures.sim"): when the engine and the four control surfaces
// fail and how, kept in the application's failure settings (pairs 0-4 of frequency and option
// codes) for the models created after it closes.
namespace zarnFailuresScreen {

std::vector<simScriptFunction> screenFunctions();

}  // namespace zarnFailuresScreen
