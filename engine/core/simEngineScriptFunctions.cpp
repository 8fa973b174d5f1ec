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

int scriptClose(lua_State*) {
    if (g_application) g_application->quit();
    return 0;
}

int scriptShutdown(lua_State*) {
    if (g_application) g_application->stopRunning();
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
    g_scriptManager->pushNumber(g_application ? g_application->getDynamicsTime() : 0.0);
    return 1;
}

int scriptConsole(lua_State* L) {
    simScriptArguments args(L);
    if (args.isString(0)) simLog(args.getString(0));
    return 0;
}

int scriptPauseSystem(lua_State*) {
    if (g_application) g_application->pause();
    return 0;
}

int scriptUnpauseSystem(lua_State*) {
    if (g_application) g_application->unpause();
    return 0;
}

int scriptTogglePauseSystem(lua_State*) {
    if (!g_application) return 0;
    if (g_application->isPausedOrHeld()) g_application->unpause();
    else g_application->pause();
    return 0;
}

int scriptRunScript(lua_State* L) {
    simScriptArguments args(L);
    std::string folder = args.getString(0);
    std::string name = args.getString(1);
    g_scriptManager->executeFile(folder, name, 0);
    return 0;
}

int scriptRunScriptResource(lua_State* L) {
    simScriptArguments args(L);
    std::string folder = args.getString(0);
    std::string name = args.getString(1);
    g_scriptManager->runOnce(folder, name, 0);
    return 0;
}

// The key table entry named by the first character of the text (an empty text reads entry 0).
int keyCode(lua_State* L) {
    std::string key = simScriptArguments(L).getString(0);
    return key.empty() ? 0 : static_cast<unsigned char>(key[0]);
}

int scriptKeyboardKeyDown(lua_State* L) {
    int code = keyCode(L);
    simKeyboard* k = g_input ? g_input->keyboard : nullptr;
    g_scriptManager->pushNumber(k && k->down[code] ? 1 : 0);
    return 1;
}

int scriptKeyboardKeyPressed(lua_State* L) {
    int code = keyCode(L);
    simKeyboard* k = g_input ? g_input->keyboard : nullptr;
    g_scriptManager->pushNumber(k && k->pressed[code] ? 1 : 0);
    return 1;
}

const simScriptFunction engineFunctions[] = {
    {"close", scriptClose, 0},
    {"shutdown", scriptShutdown, 0},
    {"disconnectNetwork", scriptDisconnectNetwork, 0},
    {"setCollection", scriptSetCollection, 1},
    {"destroyCollection", scriptDestroyCollection, 1},
    {"seriousError", scriptSeriousError, 1},
    {"systemTime", scriptSystemTime, 0},
    {"dynamicsTime", scriptDynamicsTime, 0},
    {"console", scriptConsole, 1},
    {"pauseSystem", scriptPauseSystem, 0},
    {"unpauseSystem", scriptUnpauseSystem, 0},
    {"togglePauseSystem", scriptTogglePauseSystem, 0},
    {"runScript", scriptRunScript, 2},
    {"runScriptResource", scriptRunScriptResource, 2},
    {"keyboard_keyDown", scriptKeyboardKeyDown, 1},
    {"keyboard_keyPressed", scriptKeyboardKeyPressed, 1},
};

}  // namespace

simScriptFunctionTable simEngineScriptFunctionTable() { return simScriptFunctionTable(engineFunctions); }

void simRegisterEngineScriptFunctions() {
    simRegisterScriptFunctions(engineFunctions);
    simRegisterScriptFunctions(simScriptMaths::scriptFunctionTable());
}
