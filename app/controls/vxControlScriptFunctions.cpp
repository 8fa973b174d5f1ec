#include "app/controls/vxControlScriptFunctions.h"

#include <string>

#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "engine/core/simScriptFunction.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"

namespace {

// The pilot 0..7 of a script number, truncated toward zero; -1 when outside.
int pilotOf(double number) {
    if (!(number > -1.0 && number < 8.0)) return -1;
    return static_cast<int>(number);
}

vxControlProfile* profileOf(int pilot) {
    if (pilot < 0 || !g_controlProfileManager) return nullptr;
    return g_controlProfileManager->getPilotProfile(pilot);
}

// The mapping named by argument 1 in the profile of the pilot of argument 0, null when there is
// none. The name is read before the pilot, so that its error is reported first.
vxControlProfileMapping* mappingOf(lua_State* L, int& pilot) {
    simScriptArguments args(L);
    std::string name = args.getString(1);
    pilot = pilotOf(args.getNumber(0));
    vxControlProfile* profile = profileOf(pilot);
    return profile ? profile->findMapping(name) : nullptr;
}

int getControl(lua_State* L) {
    int pilot = -1;
    vxControlProfileMapping* mapping = mappingOf(L, pilot);
    g_scriptManager->pushNumber(mapping ? mapping->getValue(pilot, false) : 0.0);
    return 1;
}

int isControlMapped(lua_State* L) {
    int pilot = -1;
    vxControlProfileMapping* mapping = mappingOf(L, pilot);
    if (!mapping) return 0;
    g_scriptManager->pushNumber(mapping->inputType != vxControlProfileMapping::unmapped ? 1 : 0);
    return 1;
}

int getDeviceState(lua_State* L) {
    int pilot = pilotOf(simScriptArguments(L).getNumber(0));
    if (!profileOf(pilot)) return 0;
    g_scriptManager->pushNumber(g_usbInterfaceManager ? g_usbInterfaceManager->getDeviceState(pilot) : 0);
    return 1;
}

const simScriptFunction controlFunctions[] = {
    {"getControl", &getControl, 2},
    {"isControlMapped", &isControlMapped, 2},
    {"getDeviceState", &getDeviceState, 1},
};

}  // namespace

void registerControlScriptFunctions() {
    simRegisterScriptFunctions(controlFunctions);
}
