#pragma once
#include "engine/core/simScriptFunction.h"

// The engine's own script functions (program control, collections, errors, time, console,
// pause, scripts and keyboard), one family registered by the application after its script
// host exists. The GUI toolkit and the particle system register their families themselves
// when they are created; until then a script that calls one of them calls nil, which the host
// reports as the script's error.
simScriptFunctionTable simEngineScriptFunctionTable();

// Registers the engine's family and then the maths family (simScriptMaths), in that order.
void simRegisterEngineScriptFunctions();
