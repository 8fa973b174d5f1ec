#pragma once
#include <vector>

#include "engine/core/simScriptFunction.h"

// The split-screen set-up ("splitScreenSetup.sim"): the four pilots with their transmitters,
// models and control profiles; pilots 2-4 are switched on in order and off in reverse order,
// and each pilot's model, editing, controls and transmitter screens open from here.
namespace zarnSplitScreenSetup {

std::vector<simScriptFunction> screenFunctions();

// With more than one USB interface the main menu's pilot screens (model, controls, transmitter)
// are reached through the set-up, which opens (or comes to the front) instead: true then.
bool openForSeveralInterfaces();

}  // namespace zarnSplitScreenSetup
