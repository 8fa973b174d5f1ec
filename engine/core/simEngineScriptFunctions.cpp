/*
 * Provides the engine functions that scripts call by name. Each handler reads its arguments
 * through simScriptArguments, acts on a global service and returns how many results it pushed,
 * following the Lua convention for C functions. Handlers check that the application, resources,
 * input or network service exists before using it, but use g_scriptManager directly.
 * simRegisterEngineScriptFunctions installs the table together with the maths functions.
 */
#include "engine/core/simEngineScriptFunctions.h"

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simInput.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptMaths.h"
#include "engine/core/utils.h"
#include "platform/time/platformClock.h"

namespace {

// close, shutdown, pauseSystem and unpauseSystem: one operation of the application.
template <void (simApplication::*operation)()>
int scriptApplicationOperation(lua_State*) {
    // Calling through the member pointer still dispatches virtually, so an override of quit, pause
    // or unpause in a derived application is the one that runs.
    if (g_application) (g_application->*operation)();
    return 0;
}

int scriptDisconnectNetwork(lua_State*) {
    if (g_services.network) g_services.network->disconnect();
    return 0;
}

int scriptSetCollection(lua_State* L) {
    std::string name = simScriptArguments(L).getString(0);
    if (g_resources) g_resources->setCurrentCollection(name);
    return 0;
}

int scriptDestroyCollection(lua_State* L) {
    std::string name = simScriptArguments(L).getString(0);
    if (g_resources) g_resources->destroyCollection(name);
    return 0;
}

int scriptSeriousError(lua_State* L) {
    reportSeriousError(simScriptArguments(L).getString(0));
    return 0;
}

int scriptSystemTime(lua_State*) {
    g_scriptManager->pushNumber(platformClock::milliseconds());
    return 1;
}

int scriptDynamicsTime(lua_State*) {
    // Without an application the script still gets a number, 0.
    g_scriptManager->pushNumber(g_application ? g_application->getDynamicsTime() : 0.0);
    return 1;
}

int scriptConsole(lua_State* L) {
    simScriptArguments args(L);
    // An argument that is not a string is ignored. No line end is added, so the script has to
    // supply its own.
    if (args.isString(0)) simLog(args.getString(0));
    return 0;
}

int scriptTogglePauseSystem(lua_State*) {
    if (!g_application) return 0;
    // A held simulation counts as paused here, so during a hold the toggle calls unpause, not
    // pause.
    if (g_application->isPausedOrHeld()) g_application->unpause();
    else g_application->pause();
    return 0;
}

// runScript runs the file every time, runScriptResource at most once per name.
template <bool (simScriptManager::*run)(const std::string&, const std::string&, int)>
int scriptRunFile(lua_State* L) {
    simScriptArguments args(L);
    std::string folder = args.getString(0);
    std::string name = args.getString(1);
    (g_scriptManager->*run)(folder, name, 0);
    // The bool returned by the run is dropped, so the calling script gets no result telling it
    // whether the file ran.
    return 0;
}

// The key table entry named by the first character of the text (an empty text reads entry 0).
int keyCode(lua_State* L) {
    std::string key = simScriptArguments(L).getString(0);
    // The cast keeps characters above 127 from becoming negative indexes; codes run from 0 to 255.
    // Case matters: "A" reads entry 65 and "a" entry 97.
    return key.empty() ? 0 : static_cast<unsigned char>(key[0]);
}

int scriptKeyboardKeyDown(lua_State* L) {
    int code = keyCode(L);
    simKeyboard* k = g_input ? g_input->keyboard : nullptr;
    // Pushes 1 or 0, not a boolean. Lua treats 0 as true, so scripts must compare the result with
    // 1. Without input or a keyboard the answer is 0.
    g_scriptManager->pushNumber(k && k->down[code] ? 1 : 0);
    return 1;
}

int scriptKeyboardKeyPressed(lua_State* L) {
    int code = keyCode(L);
    simKeyboard* k = g_input ? g_input->keyboard : nullptr;
    g_scriptManager->pushNumber(k && k->pressed[code] ? 1 : 0);
    return 1;
}

// Each row holds the script name, the handler and the number of arguments that handler reads; keep
// the number in step when a handler changes.
const simScriptFunction engineFunctions[] = {
    {"close", scriptApplicationOperation<&simApplication::quit>, 0},
    {"shutdown", scriptApplicationOperation<&simApplication::stopRunning>, 0},
    {"disconnectNetwork", scriptDisconnectNetwork, 0},
    {"setCollection", scriptSetCollection, 1},
    {"destroyCollection", scriptDestroyCollection, 1},
    {"seriousError", scriptSeriousError, 1},
    {"systemTime", scriptSystemTime, 0},
    {"dynamicsTime", scriptDynamicsTime, 0},
    {"console", scriptConsole, 1},
    {"pauseSystem", scriptApplicationOperation<&simApplication::pause>, 0},
    {"unpauseSystem", scriptApplicationOperation<&simApplication::unpause>, 0},
    {"togglePauseSystem", scriptTogglePauseSystem, 0},
    {"runScript", scriptRunFile<&simScriptManager::executeFile>, 2},
    {"runScriptResource", scriptRunFile<&simScriptManager::runOnce>, 2},
    {"keyboard_keyDown", scriptKeyboardKeyDown, 1},
    {"keyboard_keyPressed", scriptKeyboardKeyPressed, 1},
};

}  // namespace

void simRegisterEngineScriptFunctions() {
    simRegisterScriptFunctions(engineFunctions);
    simRegisterScriptFunctions(simScriptMaths::scriptFunctionTable());
}

// Returns the engine functions alone; the maths functions are added only by the registration
// above.
simScriptFunctionTable simEngineScriptFunctionTable() { return engineFunctions; }
