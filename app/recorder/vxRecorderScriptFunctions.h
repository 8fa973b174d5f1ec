#pragma once
#include "engine/core/simScriptFunction.h"

// The 25 flightRecorder_* script functions of the recorder's panel, tuition bar and menu icons.
simScriptFunctionTable recorderScriptFunctions();
void registerRecorderScriptFunctions();

// The transmitter display's show option as it was when the tuition-video browser opened; the
// recorder's stop in tuition mode puts it back.
extern bool g_savedShowController;
