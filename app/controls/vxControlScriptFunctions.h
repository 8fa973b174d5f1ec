#pragma once

// The control script functions of the model scripts: getControl (pilot, control name),
// isControlMapped (pilot, control name) and getDeviceState (pilot).
void registerControlScriptFunctions();
