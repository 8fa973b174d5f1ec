/*
 * Reads and writes weather set-ups as small Lua scripts that assign fields of the table
 * weatherSetup. Reading runs the script in a separate globals table, then copies the fields of the
 * expected type into the entry and limits them. Writing formats the entry with the same keys and
 * replaces the file in the settings folder. Both sides must agree on the key names, since a key
 * that is not found leaves the entry's value as it was.
 */
#include "app/site/vxWeatherSetup.h"

#include <lua.hpp>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "platform/files/platformFiles.h"

namespace {

// Fields are read raw: a metatable the file set on its table cannot run.
void readNumber(lua_State* L, const char* key, float& value) {
    // Expects the table on top of the stack and leaves it there: rawget swaps the key for its
    // value, and the pop removes that value.
    lua_pushstring(L, key);
    lua_rawget(L, -2);
    // The type is compared exactly because lua_isnumber would also accept text such as "5".
    if (lua_type(L, -1) == LUA_TNUMBER) value = float(lua_tonumber(L, -1));
    lua_pop(L, 1);
}

void readDirection(lua_State* L, const char* key, simVector3& v) {
    lua_pushstring(L, key);
    lua_rawget(L, -2);
    if (lua_type(L, -1) == LUA_TTABLE) {
        float* parts[3] = {&v.x, &v.y, &v.z};
        // Lua arrays count from 1, so x, y and z are elements 1 to 3. Elements are taken one by
        // one: { 1 } changes x and leaves y and z alone.
        for (int i = 0; i < 3; ++i) {
            lua_rawgeti(L, -1, i + 1);
            if (lua_type(L, -1) == LUA_TNUMBER) *parts[i] = float(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    // An empty folder gets no slash, which would otherwise turn a relative name into a path from
    // the root.
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

bool readWeatherSetup(const std::string& folder, const std::string& fileName, vxWeatherSetup& entry, bool isUser) {
    if (!g_scriptManager || !g_scriptManager->getState()) return false;
    std::string bytes;
    if (!simScriptManager::readScriptFile(folder, fileName, isUser ? 1 : 0, bytes)) return false;
    lua_State* L = g_scriptManager->getState();
    // The Lua state is shared with the rest of the program, so both ways out after this point put
    // the stack back to this height.
    const int top = lua_gettop(L);
    // The file runs with globals of its own that hold only an empty table weatherSetup: it
    // can set the set-up's values and nothing of the program's, and it is bounded.
    lua_newtable(L);
    lua_newtable(L);
    lua_setfield(L, -2, "weatherSetup");
    std::string message;
    if (!g_scriptManager->runInTable(bytes, fileName, vxWeatherSetup::runLimits(), message)) {
        lua_settop(L, top);
        simLog("ERROR: weather setup " + fileName + ": " + message + "\n");
        reportSeriousError("simScriptManager::executeFile - error running script: " + fileName);
        return false;
    }
    // The entry is first touched here, after the script has run, so a false result leaves it
    // unchanged.
    entry.fileName = fileName;
    entry.isUserSetup = isUser;
    lua_pushstring(L, "weatherSetup");
    lua_rawget(L, -2);
    // The script may have replaced weatherSetup with something else; then only the file name and
    // the user flag are set.
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "name");
        lua_rawget(L, -2);
        if (lua_type(L, -1) == LUA_TSTRING) {
            size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);
            // Copied before the pop, because Lua owns the text and may free it once it is off the
            // stack. The explicit length keeps embedded zero bytes.
            entry.name.assign(text, length);
        }
        lua_pop(L, 1);
        vxWeatherConditions& c = entry.conditions;
        readNumber(L, "weather_windspeed_base", c.baseSpeed);
        readNumber(L, "weather_windspeed_gust", c.gustSpeed);
        readNumber(L, "weather_base_randomness", c.baseRandomness);
        readNumber(L, "weather_gust_randomness", c.gustRandomness);
        readNumber(L, "weather_gust_frequency", c.gustFrequency);
        readNumber(L, "weather_turbulence", c.turbulence);
        readNumber(L, "weather_thermal_strength", c.thermalStrength);
        readNumber(L, "weather_thermal_duration", c.thermalDuration);
        readDirection(L, "weather_winddirection_base", c.baseDirection);
        readDirection(L, "weather_winddirection_gust", c.gustDirection);
        // Runs after the last field is read, since a Lua number can be infinite, negative or too
        // large: a base speed of 150 ends as 100.
        if (c.sanitise()) simLog("Weather setup " + fileName + ": values out of range limited\n");
    }
    lua_settop(L, top);
    return true;
}

std::string formatWeatherSetup(const vxWeatherSetup& e) {
    const vxWeatherConditions& c = e.conditions;
    std::string text = "weatherSetup.name = " + simScriptManager::quoteText(e.name) + "\n\n";
    text += utils::format("weatherSetup.weather_windspeed_base = %f\n", double(c.baseSpeed));
    text += utils::format("weatherSetup.weather_windspeed_gust = %f\n", double(c.gustSpeed));
    text += utils::format("weatherSetup.weather_base_randomness = %f\n", double(c.baseRandomness));
    text += utils::format("weatherSetup.weather_gust_randomness = %f\n", double(c.gustRandomness));
    text += utils::format("weatherSetup.weather_winddirection_base = { %f,%f,%f }\n", double(c.baseDirection.x),
                          double(c.baseDirection.y), double(c.baseDirection.z));
    text += utils::format("weatherSetup.weather_winddirection_gust = { %f,%f,%f }\n", double(c.gustDirection.x),
                          double(c.gustDirection.y), double(c.gustDirection.z));
    text += utils::format("weatherSetup.weather_gust_frequency = %f\n", double(c.gustFrequency));
    text += utils::format("weatherSetup.weather_turbulence = %f\n", double(c.turbulence));
    text += utils::format("weatherSetup.weather_thermal_strength = %f\n", double(c.thermalStrength));
    text += utils::format("weatherSetup.weather_thermal_duration = %f\n", double(c.thermalDuration));
    return text;
}

bool writeWeatherSetup(const std::string& folder, const std::string& fileName, const vxWeatherSetup& entry) {
    const std::string settings = g_application ? g_application->getSettingsFolder() : std::string();
    const std::string target = joinPath(settings, folder);
    const std::string path = joinPath(target, fileName);
    simLog("Saving weather setup: " + path + "...");
    // The name must be a single path component, so that the file lands directly in the target
    // folder: "a/b.vxw" and ".." are refused.
    bool plainName = !fileName.empty() && fileName.find('/') == std::string::npos &&
                     fileName.find('\\') == std::string::npos && fileName != "." && fileName != "..";
    // The checks run in this order and stop at the first failure, so a refused name or an unknown
    // settings folder creates nothing on disk.
    if (!plainName || settings.empty() || !platformFiles::createFolder(target) ||
        !platformFiles::writeFileAtomically(path, formatWeatherSetup(entry))) {
        simLog("ERROR: file not opened\n");
        return false;
    }
    simLog("done\n");
    return true;
}
