#include "app/controls/vxControlScriptFunctions.h"

#include <lua.hpp>

#include <string>

#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"

namespace {

// Argument reading, counted from the end of the script's argument list: (0, 1) is the last
// argument, (0, 2) the one before it. A missing or wrong value is reported as a serious error
// and reads as "" or 0.
struct scriptArguments {
    static bool present(lua_State* L, int index) { return index < 0 && lua_gettop(L) >= -index; }
    static std::string getString(lua_State* L, int argument, int count) {
        int index = argument - count;
        if (!present(L, index) || lua_type(L, index) != LUA_TSTRING) {
            reportSeriousError("getString - invalid value");
            return "";
        }
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return std::string(text, length);
    }
    static double getNumber(lua_State* L, int argument, int count) {
        int index = argument - count;
        if (!present(L, index) || !lua_isnumber(L, index)) {
            reportSeriousError("getNumber - invalid value");
            return 0;
        }
        return lua_tonumber(L, index);
    }
};

// The pilot 0..7 of a script number, truncated toward zero; -1 when outside.
int pilotOf(double number) {
    if (!(number > -1.0 && number < 8.0)) return -1;
    return static_cast<int>(number);
}

vxControlProfile* profileOf(int pilot) {
    if (pilot < 0 || !g_controlProfileManager) return nullptr;
    return g_controlProfileManager->getPilotProfile(pilot);
}

int getControl(lua_State* L) {
    std::string name = scriptArguments::getString(L, 0, 1);
    int pilot = pilotOf(scriptArguments::getNumber(L, 0, 2));
    vxControlProfile* profile = profileOf(pilot);
    vxControlProfileMapping* mapping = profile ? profile->findMapping(name) : nullptr;
    lua_pushnumber(L, mapping ? mapping->getValue(pilot, false) : 0.0);
    return 1;
}

int isControlMapped(lua_State* L) {
    std::string name = scriptArguments::getString(L, 0, 1);
    int pilot = pilotOf(scriptArguments::getNumber(L, 0, 2));
    vxControlProfile* profile = profileOf(pilot);
    vxControlProfileMapping* mapping = profile ? profile->findMapping(name) : nullptr;
    if (!mapping) return 0;
    lua_pushnumber(L, mapping->inputType != vxControlProfileMapping::unmapped ? 1 : 0);
    return 1;
}

int getDeviceState(lua_State* L) {
    int pilot = pilotOf(scriptArguments::getNumber(L, 0, 1));
    if (!profileOf(pilot)) return 0;
    lua_pushnumber(L, g_usbInterfaceManager ? g_usbInterfaceManager->getDeviceState(pilot) : 0);
    return 1;
}

struct scriptFunction {
    const char* name;
    simScriptManager::nativeFunction function;
};

const scriptFunction controlFunctions[] = {
    {"getControl", &getControl},
    {"isControlMapped", &isControlMapped},
    {"getDeviceState", &getDeviceState},
};

}  // namespace

void registerControlScriptFunctions() {
    if (!g_scriptManager) return;
    for (const scriptFunction& f : controlFunctions) g_scriptManager->registerFunction(f.name, f.function);
}
