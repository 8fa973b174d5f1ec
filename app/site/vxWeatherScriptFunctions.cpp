/*
 * Connects the set-up screen's handlers to Lua: a table pairs each script name with a generated
 * function that forwards to the registered screen.
 */
#include <lua.hpp>

#include "app/site/vxWeatherScriptFunctions.h"
#include "app/site/vxWeatherSetupScreen.h"
#include "engine/core/simScriptFunction.h"

namespace {

// Not owned here; registering again replaces it, and while it is null the script functions do
// nothing.
vxWeatherSetupScreen* g_weatherSetupScreen = nullptr;

// The handler is a template argument, so each instance is a plain function Lua can call. Returning
// 0 tells Lua there are no results.
template <void (vxWeatherSetupScreen::*handler)()>
int call(lua_State*) {
    if (g_weatherSetupScreen) (g_weatherSetupScreen->*handler)();
    return 0;
}

const simScriptFunction weatherSetupFunctions[] = {
    {"func_setupWeather_init", &call<&vxWeatherSetupScreen::init>, 0},
    {"func_setupWeather_setupSelected", &call<&vxWeatherSetupScreen::setupSelected>, 0},
    {"func_setupWeather_wheelChanged", &call<&vxWeatherSetupScreen::wheelChanged>, 0},
    {"func_setupWeather_saveSetup", &call<&vxWeatherSetupScreen::saveSetup>, 0},
    {"func_setupWeather_saveSetup_confirmed", &call<&vxWeatherSetupScreen::saveSetupConfirmed>, 0},
    {"func_setupWeather_deleteSetup", &call<&vxWeatherSetupScreen::deleteSetup>, 0},
    {"func_setupWeather_deleteSetup_confirmed", &call<&vxWeatherSetupScreen::deleteSetupConfirmed>, 0},
    {"func_setupWeather_finished", &call<&vxWeatherSetupScreen::finished>, 0},
};

}  // namespace

void registerWeatherSetupScriptFunctions(vxWeatherSetupScreen* screen) {
    g_weatherSetupScreen = screen;
    simRegisterScriptFunctions(weatherSetupFunctions);
}
