/*
 * Looks up a model's Lua type table by name and calls functions in it; call builds on push and
 * reports which stage stopped it.
 */
#include "app/model/zarnModelType.h"

#include <lua.hpp>

#include "engine/core/simScriptManager.h"

namespace zarnModelType {

bool push(lua_State* L, const std::string& model) {
    lua_getglobal(L, "objectType");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushlstring(L, model.data(), model.size());
    // Raw access bypasses metamethods, so an unknown model yields nil, not an __index result.
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (lua_istable(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

callResult call(lua_State* L, const std::string& model, const std::string& function,
                const std::vector<double>& arguments) {
    const int top = lua_gettop(L);
    // Returning here needs no stack clean-up, because a failed push leaves nothing behind.
    if (!g_scriptManager || !push(L, model)) return callResult::noType;
    lua_pushlstring(L, function.data(), function.size());
    lua_rawget(L, -2);
    callResult result = callResult::noFunction;
    if (lua_isfunction(L, -1)) {
        for (double a : arguments) lua_pushnumber(L, a);
        result = g_scriptManager->callFunction(static_cast<int>(arguments.size()), 0, model + "." + function)
                     ? callResult::done
                     : callResult::failed;
    }
    // Drops the type table and, after noFunction, the value that was no function.
    lua_settop(L, top);
    return result;
}

}  // namespace zarnModelType
