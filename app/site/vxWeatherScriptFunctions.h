#pragma once

class vxWeatherSetupScreen;

// The weather set-up screen's handlers as script functions: func_setupWeather_init,
// _setupSelected, _wheelChanged, _saveSetup, _saveSetup_confirmed, _deleteSetup,
// _deleteSetup_confirmed and _finished, each calling the screen's handler (nothing without a
// screen).
void registerWeatherSetupScriptFunctions(vxWeatherSetupScreen* screen);
