/*
 * Fills the simulator's settings from a Lua options file and writes them back as one. Loading runs
 * the file, which leaves a global `options` table; the engine's base class reads its keys from
 * that table first, the application's key table then reads its own, and command-line switches are
 * applied last so that they win. Saving builds the whole text in memory, engine block before
 * application block, and hands it to an atomic write. The constructor publishes the object as
 * g_zarnOptions, and loading needs the script manager to exist.
 */
#include "app/core/zarnOptions.h"

#include <lua.hpp>

#include <cfloat>
#include <cmath>

#include "app/controls/vxControlProfileManager.h"
#include "app/core/zarnApplication.h"
#include "app/core/zarnOptionKeys.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simOptionsReader.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "platform/files/platformFiles.h"
#include "platform/random/platformRandom.h"

zarnOptions* g_zarnOptions = nullptr;

namespace {

// An entry's position is the action's index, shared with defaultHotkeys and hotkeys and returned
// by findHotkey, so reordering the rows would give actions each other's keys.
const zarnHotkey builtIn[zarnHotkey::count] = {
    {19, false, false}, {84, false, false}, {32, false, false}, {67, false, false}, {123, false, false},
    {66, false, false}, {49, true, false},  {50, true, false},  {51, true, false},  {52, true, false},
    {80, true, false},  {79, true, false},  {88, true, false},  {81, true, false},  {84, true, false},
    {67, true, false},  {75, true, false},  {78, true, false},  {77, true, false},  {69, true, false},
    {70, true, false},  {87, true, false},
};

}  // namespace

const zarnHotkey* zarnOptions::builtInHotkeys() { return builtIn; }

zarnOptions::zarnOptions() {
    g_zarnOptions = this;
    for (int i = 0; i < 8; ++i) default_modelStart[i].name = utils::format("default %d", i + 1);
    for (auto& m : default_model) m.modelName = "pittsSpecial";
    // These numbers count from 1 while the array counts from 0: 3 turns on element 2 and 17 turns
    // on element 16.
    for (int p : {3, 4, 5, 6, 7, 15, 17}) default_flightInfo_showData[p - 1] = true;
    for (int i = 0; i < zarnHotkey::count; ++i) defaultHotkeys[i] = builtIn[i];
    for (int i = 0; i < zarnHotkey::count; ++i) hotkeys[i] = defaultHotkeys[i];
    for (auto& c : savedColours) c.set(255, 150, 150, 150);
}

namespace {
// The pilot (0..7) whose profile name the key holds, -1 for any other key.
int pilotOfKey(const std::string& key) {
    // Key names count pilots from 1: "default_mappingProfile_Player1" gives 0 and
    // "default_mappingProfile_Player8" gives 7, while a key ending in 0 or 9 matches nothing and
    // gives -1.
    for (int i = 0; i < 8; ++i)
        if (key == utils::format("default_mappingProfile_Player%d", i + 1)) return i;
    return -1;
}
}  // namespace

bool zarnOptions::getApplicationText(const std::string& key, std::string& value) const {
    int pilot = pilotOfKey(key);
    if (pilot < 0) return false;
    value = default_mappingProfile_Player[pilot];
    return true;
}

bool zarnOptions::setApplicationText(const std::string& key, const std::string& value) {
    int pilot = pilotOfKey(key);
    if (pilot < 0) return false;
    default_mappingProfile_Player[pilot] = value;
    return true;
}

zarnOptions::~zarnOptions() {
    // A newer object may have taken over the pointer in its constructor; clearing it without this
    // test would unregister that object.
    if (g_zarnOptions == this) g_zarnOptions = nullptr;
}

vxWeatherConditions zarnOptions::getUserWeather() const {
    vxWeatherConditions c;
    c.baseSpeed = weather_windspeed_base;
    c.gustSpeed = weather_windspeed_gust;
    c.baseRandomness = weather_base_randomness;
    c.gustRandomness = weather_gust_randomness;
    c.baseDirection = simVector3(weather_winddirection_base[0], weather_winddirection_base[1], weather_winddirection_base[2]);
    c.gustDirection = simVector3(weather_winddirection_gust[0], weather_winddirection_gust[1], weather_winddirection_gust[2]);
    c.gustFrequency = weather_gust_frequency;
    c.turbulence = weather_turbulence;
    c.thermalStrength = weather_thermal_strength;
    c.thermalDuration = weather_thermal_duration;
    return c;
}

// Writes back what getUserWeather reads. weather_currentSetup and the two weather_use switches are
// not part of the record and keep their values.
void zarnOptions::setUserWeather(const vxWeatherConditions& c) {
    weather_windspeed_base = c.baseSpeed;
    weather_windspeed_gust = c.gustSpeed;
    weather_base_randomness = c.baseRandomness;
    weather_gust_randomness = c.gustRandomness;
    // The two arrays pair up by index, base first and gust second, so both must keep the same
    // order; elements 0, 1 and 2 take x, y and z, as getUserWeather expects.
    const simVector3 directions[2] = {c.baseDirection, c.gustDirection};
    float* fields[2] = {weather_winddirection_base, weather_winddirection_gust};
    for (int i = 0; i < 2; ++i) {
        fields[i][0] = directions[i].x;
        fields[i][1] = directions[i].y;
        fields[i][2] = directions[i].z;
    }
    weather_gust_frequency = c.gustFrequency;
    weather_turbulence = c.turbulence;
    weather_thermal_strength = c.thermalStrength;
    weather_thermal_duration = c.thermalDuration;
}

// With the built-in bindings, 84 gives 1, because entry 14 has the same key code but needs a
// modifier, and 80 gives -1, because its single entry needs one.
int zarnOptions::findHotkey(int keyCode) const {
    for (int i = 0; i < zarnHotkey::count; ++i)
        if (hotkeys[i].keyCode == keyCode && !hotkeys[i].ctrl && !hotkeys[i].shift) return i;
    return -1;
}

bool zarnOptions::load(const std::string& fileName) {
    simLog("Loading application options from " + fileName + "...");
    if (!g_scriptManager) return false;
    if (!fileName.empty()) {
        if (!utils::fileExists(settingsFilePath(fileName))) {
            simLog("ERROR: options file not located\n");
            runFallbackScript();
            return false;
        }
        if (!zarnOptionKeys::runOptionsFile(settingsFilePath(fileName))) {
            simLog("ERROR: issue loading options file\n");
            // The copy is taken here and not in the branch above, where no file exists to copy.
            keepDamagedFile(fileName);
            runFallbackScript();
            return false;
        }
    }
    // The engine reads its keys from the table the file left (it reports a missing table).
    if (!simOptions::load(std::string())) {
        if (!fileName.empty()) keepDamagedFile(fileName);
        return false;
    }
    lua_State* L = g_scriptManager->getState();
    // Both ways out below restore this height, so the `options` value does not stay on the Lua
    // stack.
    int top = lua_gettop(L);
    lua_pushstring(L, "options");
    // Swaps the pushed name for the global's value without calling metamethods; a missing global
    // gives nil and fails the table test.
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_istable(L, -1)) {
        simLog("ERROR: could not locate options table\n");
        lua_settop(L, top);
        runFallbackScript();
        return false;
    }
    // readKeys expects the table on top of the stack, so this has to come before the stack is
    // restored.
    _readApplicationKeys();
    lua_settop(L, top);
    // Earlier first-start set-ups wrote the pound as "lbs", a unit the conversion table does not
    // list: read as "lb", so that weights are converted to pounds.
    if (default_units_weight == "lbs") default_units_weight = "lb";

    // The result is compared with the text "NULL": any other answer counts as the switch being
    // given. The values below overwrite what the file has just set.
    if (g_application && g_application->getCommandLineValue("-SAFEMODE") != "NULL") {
        simLog("Safe-mode...");
        default_windowPosition_x = 0;
        default_windowPosition_y = 0;
        default_screenResolution_x = 1024;
        default_screenResolution_y = 768;
        default_screenRefresh = 60;
        default_fullscreen = false;
        default_vsync = true;
        default_shadowQuality = "Low";
        default_waterQuality = "Low";
        default_windowState = 1;
        default_sunGlow = false;
        default_glows = false;
        default_guiTheme = "default.thm";
    }
    if (g_application && g_application->getCommandLineValue("-DIRECTSOUND") != "NULL") {
        simLog("Forcing DirectSound-mode...");
        default_soundLibrary = "DirectSound";
    }
    simLog("done\n");
    return true;
}

void zarnOptions::keepDamagedFile(const std::string& fileName) {
    // The next save replaces the file with the settings in force; the user's own file is kept
    // beside it, so that nothing the user wrote is lost.
    std::string kept = settingsFilePath(fileName + ".damaged");
    if (platformFiles::copyFile(settingsFilePath(fileName), kept)) {
        // The copy can hold the session password just as the options file does, so only its owner
        // may read or write it.
        platformFiles::setPermissions(kept, 0600);
        simLog("The damaged options file was kept as " + kept + "\n");
    }
}

void zarnOptions::_readApplicationKeys() {
    zarnOptionKeys::readKeys(*this, g_scriptManager->getState());
}

bool zarnOptions::save(const std::string& fileName) {
    simLog("[zarnOptions::save:");
    simLog(fileName);
    simLog("...");
    if (fileName.empty()) {
        simLog("ERROR: File could not be opened for writing\n");
        return false;
    }
    // The text is a Lua chunk, so it has to create the table that load later looks up by this
    // name.
    std::string text = "options = {}\n\n";
    writeValues(text);
    std::string path = settingsFilePath(fileName);
    // A settings folder without "Settings" (no default settings were found) still gets its file.
    std::string folder = utils::getFolder(path);
    // Permissions are set only on a folder created here; one that already exists keeps its own.
    if (!platformFiles::folderExists(folder) && platformFiles::createFolder(folder))
        platformFiles::setPermissions(folder, 0700);
    // The file holds the session password: only the user may read it.
    if (!platformFiles::writeFileAtomically(path, text, 0600)) {
        simLog("ERROR: File could not be opened for writing\n");
        reportSeriousError("The options could not be saved to " + path);
        return false;
    }
    simLog("done]\n");
    return true;
}

void zarnOptions::writeValues(std::string& out) {
    simOptions::writeValues(out);
    zarnOptionKeys::writeKeys(*this, out);
}
