#include "engine/gui/simGuiSkinQuads.h"

#include <lua.hpp>

#include "engine/core/simScriptManager.h"

void pushGuiNumber(void* context) {
    if (g_scriptManager) lua_pushnumber(g_scriptManager->getState(), *static_cast<float*>(context));
}
