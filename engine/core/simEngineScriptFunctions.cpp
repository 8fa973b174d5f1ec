#include "engine/core/simScriptManager.h"

void simRegisterEngineScriptFunctions() {}
