#pragma once
#include <vector>

#include "engine/core/simScriptFunction.h"

// The transmitter screen ("yourTransmitter.sim", dialog "dialog_yourTransmitter", collection
// "transmitterCalibration"): the eight channels of the set-up pilot's interface as bars, the
// error line asking to plug in the interface or switch on the transmitter, and the button
// that starts the calibration wizard.
namespace vxTransmitterScreen {

// The screen's handlers, registered with the other screen handlers.
simScriptFunctionTable screenFunctions();
// Opens the screen for the first pilot (the main menu's entry), or raises the open one.
int openForFirstPilot(struct lua_State* L);
// The bars, help text and button shown and enabled, or hidden and disabled.
void showTransmitterControls(bool show);

}  // namespace vxTransmitterScreen
