#pragma once
#include <lua.hpp>

#include <string>

#include "engine/core/simScriptManager.h"

// The bytes of a precompiled Lua chunk of that source, made by the program's own interpreter
// (string.dump), for tests that a script loader refuses it.
inline std::string precompiledChunk(const std::string& source) {
    lua_State* L = g_scriptManager->getState();
    const int top = lua_gettop(L);
    std::string bytes;
    if (luaL_loadstring(L, source.c_str()) == 0) {
        lua_getglobal(L, "string");
        lua_getfield(L, -1, "dump");
        lua_pushvalue(L, -3);
        if (lua_pcall(L, 1, 1, 0) == 0) {
            size_t size = 0;
            const char* data = lua_tolstring(L, -1, &size);
            if (data) bytes.assign(data, size);
        }
    }
    lua_settop(L, top);
    return bytes;
}
