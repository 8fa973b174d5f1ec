/*
 * Installs native functions as Lua globals with raw stores, so a metatable on the globals table is
 * not consulted.
 */
#include "engine/core/simScriptFunction.h"

#include <lua.hpp>

void simRegisterScriptFunctions(simScriptFunctionTable table) {
    if (!g_scriptManager) return;
    lua_State* L = g_scriptManager->getState();
    for (const simScriptFunction& row : table) {
        lua_pushstring(L, row.name);
        lua_pushnumber(L, row.argumentCount);
        lua_pushcclosure(L, row.function, 1);
        lua_rawset(L, LUA_GLOBALSINDEX);
    }
}
