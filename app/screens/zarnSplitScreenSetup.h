#pragma once
#include <vector>

#include "engine/core/simScriptFunction.h"

// The split-screen set-up ("splitScreenSetup.sim"): the four pilots with their transmitters,
// models and control profiles; pilots 2-4 are switched on in order and off in reverse order,
// and each pilot's model, editing, controls and transmitter screens open from here.
namespace zarnSplitScreenSetup {

std::vector<simScriptFunction> screenFunctions();

}  // namespace zarnSplitScreenSetup
