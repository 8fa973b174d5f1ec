#include "engine/core/simScriptManager.h"

#include <lua.hpp>

simScriptManager* g_scriptManager = nullptr;

simScriptManager::simScriptManager() {
    state = luaL_newstate();
    luaL_openlibs(state);
    g_scriptManager = this;
}

simScriptManager::~simScriptManager() {
    if (g_scriptManager == this) g_scriptManager = nullptr;
    if (state) lua_close(state);
}

void simScriptManager::registerFunction(const std::string& name, nativeFunction function) {
    lua_register(state, name.c_str(), function);
}

void simRegisterEngineScriptFunctions() {}
