#include "app/core/zarnOptions.h"

#include <lua.hpp>

#include "app/controls/vxControlProfileManager.h"
#include "engine/core/simConsole.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"

zarnOptions* g_zarnOptions = nullptr;

zarnOptions::zarnOptions() {
    g_zarnOptions = this;
    // The control-profile manager keeps the pilots' profile names here.
    vxControlProfileManager::readPilotProfileName = [](int pilot) {
        return g_zarnOptions && pilot >= 0 && pilot < 8 ? g_zarnOptions->mappingProfile[pilot] : std::string();
    };
    vxControlProfileManager::writePilotProfileName = [](int pilot, const std::string& name) {
        if (g_zarnOptions && pilot >= 0 && pilot < 8) g_zarnOptions->mappingProfile[pilot] = name;
    };
}

zarnOptions::~zarnOptions() {
    if (g_zarnOptions == this) g_zarnOptions = nullptr;
}

bool zarnOptions::load(const std::string& fileName) {
    if (!g_scriptManager) return false;
    // A missing or broken file keeps every default, as the engine's own load does.
    if (!runFile(fileName)) return false;
    lua_State* L = g_scriptManager->getState();
    lua_pushstring(L, "options");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_istable(L, -1)) {
        for (int i = 0; i < 4; ++i) {
            std::string key = utils::format("default_mappingProfile_Player%d", i + 1);
            lua_pushstring(L, key.c_str());
            lua_rawget(L, -2);
            if (lua_type(L, -1) == LUA_TSTRING) {
                size_t length = 0;
                const char* text = lua_tolstring(L, -1, &length);
                mappingProfile[i].assign(text, length);
            }
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return simOptions::load(std::string());
}

void zarnOptions::writeValues(std::string& out) {
    simOptions::writeValues(out);
    out += "--###########################\n--zarn Options\n\n";
    for (int i = 0; i < 4; ++i)
        out += utils::format("options.default_mappingProfile_Player%d = ", i + 1) +
               simScriptManager::quoteText(mappingProfile[i]) + "\n";
}
