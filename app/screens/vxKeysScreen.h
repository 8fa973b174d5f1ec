#pragma once
#include "engine/core/simScriptFunction.h"

// The keys screen's handlers (registered with the screen handlers) and its main-menu command.
simScriptFunctionTable vxKeysScreenFunctions();
simScriptFunctionTable vxKeysScreenMenuFunctions();
