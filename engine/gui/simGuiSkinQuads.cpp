/*
 * Pushes a float or a string, passed as an untyped pointer, onto the script manager's Lua stack,
 * or nothing when there is no manager.
 */
#include "engine/gui/simGuiSkinQuads.h"

#include <lua.hpp>

#include "engine/core/simScriptManager.h"

void pushGuiNumber(void* context) {
    if (g_scriptManager) lua_pushnumber(g_scriptManager->getState(), *static_cast<float*>(context));
}

#include "engine/core/simInputEvent.h"

void pushGuiString(void* context) {
    if (!g_scriptManager) return;
    const std::string& s = *static_cast<const std::string*>(context);
    lua_pushlstring(g_scriptManager->getState(), s.data(), s.size());
}
