#include "engine/core/simEngineScriptFunctions.h"

#include <lua.hpp>

#include <map>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simInput.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptMaths.h"
#include "engine/core/utils.h"
#include "platform/time/platformClock.h"

namespace {

simScriptManager& host() { return *g_scriptManager; }

int scriptClose(lua_State*) {
    if (g_application) g_application->quit();
    return 0;
}

int scriptShutdown(lua_State*) {
    if (g_application) g_application->stopRunning();
    return 0;
}

int scriptDisconnectNetwork(lua_State*) {
    if (g_services.network) g_services.network->disconnect();
    return 0;
}

int scriptSetCollection(lua_State*) {
    std::string name = host().getString(0, 1);
    if (g_resources) g_resources->setCurrentCollection(name);
    return 0;
}

int scriptDestroyCollection(lua_State*) {
    std::string name = host().getString(0, 1);
    if (g_resources) g_resources->destroyCollection(name);
    return 0;
}

int scriptSeriousError(lua_State*) {
    reportSeriousError(host().getString(0, 1));
    return 0;
}

int scriptSystemTime(lua_State*) {
    host().pushNumber(platformClock::milliseconds());
    return 1;
}

int scriptDynamicsTime(lua_State*) {
    host().pushNumber(g_application ? g_application->getDynamicsTime() : 0.0);
    return 1;
}

int scriptConsole(lua_State*) {
    if (host().isString(0, 1)) simLog(host().getString(0, 1));
    return 0;
}

int scriptPauseSystem(lua_State*) {
    if (g_application) g_application->pause();
    return 0;
}

int scriptUnpauseSystem(lua_State*) {
    if (g_application) g_application->unpause();
    return 0;
}

int scriptTogglePauseSystem(lua_State*) {
    if (!g_application) return 0;
    if (g_application->isPausedOrHeld()) g_application->unpause();
    else g_application->pause();
    return 0;
}

int scriptRunScript(lua_State*) {
    std::string folder = host().getString(0, 2);
    std::string name = host().getString(1, 2);
    host().executeFile(folder, name, 0);
    return 0;
}

int scriptRunScriptResource(lua_State*) {
    std::string folder = host().getString(0, 2);
    std::string name = host().getString(1, 2);
    host().runOnce(folder, name, 0);
    return 0;
}

// The key table entry named by the first character of the text (an empty text reads entry 0).
int keyCode() {
    std::string key = host().getString(0, 1);
    return key.empty() ? 0 : static_cast<unsigned char>(key[0]);
}

int scriptKeyboardKeyDown(lua_State*) {
    int code = keyCode();
    simKeyboard* k = g_input ? g_input->keyboard : nullptr;
    host().pushNumber(k && k->down[code] ? 1 : 0);
    return 1;
}

int scriptKeyboardKeyPressed(lua_State*) {
    int code = keyCode();
    simKeyboard* k = g_input ? g_input->keyboard : nullptr;
    host().pushNumber(k && k->pressed[code] ? 1 : 0);
    return 1;
}

// The body of a provided function whose system is not part of the program (yet): logs once
// per call which function had no system, returns nothing.
int scriptMissingSystem(lua_State* L) {
    const char* name = lua_tostring(L, lua_upvalueindex(1));
    simLog(std::string("ERROR: script function ") + (name ? name : "?") + ": its system is missing\n");
    return 0;
}

std::map<std::string, simScriptManager::nativeFunction>& provided() {
    static std::map<std::string, simScriptManager::nativeFunction> table;
    return table;
}

void registerOne(const simEngineScriptFunction& entry) {
    simScriptManager::nativeFunction f = entry.function;
    if (!f) {
        auto it = provided().find(entry.name);
        if (it != provided().end()) f = it->second;
    }
    if (f) {
        g_scriptManager->registerFunction(f, entry.name);
        return;
    }
    lua_State* L = g_scriptManager->getState();
    lua_pushstring(L, entry.name);
    lua_pushcclosure(L, scriptMissingSystem, 1);
    lua_pushstring(L, entry.name);
    lua_insert(L, -2);
    lua_rawset(L, LUA_GLOBALSINDEX);
}

}  // namespace

const std::vector<simEngineScriptFunction>& simEngineScriptFunctionTable() {
    static const std::vector<simEngineScriptFunction> table = {
        {"close", scriptClose},
        {"shutdown", scriptShutdown},
        {"disconnectNetwork", scriptDisconnectNetwork},
        {"setCollection", scriptSetCollection},
        {"destroyCollection", scriptDestroyCollection},
        {"seriousError", scriptSeriousError},
        {"systemTime", scriptSystemTime},
        {"dynamicsTime", scriptDynamicsTime},
        {"console", scriptConsole},
        {"pauseSystem", scriptPauseSystem},
        {"unpauseSystem", scriptUnpauseSystem},
        {"togglePauseSystem", scriptTogglePauseSystem},
        {"runScript", scriptRunScript},
        {"runScriptResource", scriptRunScriptResource},
        {"keyboard_keyDown", scriptKeyboardKeyDown},
        {"keyboard_keyPressed", scriptKeyboardKeyPressed},
        {"createParticle", nullptr},
        {"maths_uniformAngleDifference", simScriptMaths::uniformAngleDifference},
        {"maths_rotateVector", simScriptMaths::rotateVector},
        {"maths_reflectVector", simScriptMaths::reflectVector},
        {"maths_vectorAngles", simScriptMaths::vectorAngles},
        {"maths_vectorAngle", simScriptMaths::vectorAngle},
        {"maths_vectorAngleCorrected", simScriptMaths::vectorAngleCorrected},
        {"maths_vectorNormal", simScriptMaths::vectorNormal},
        {"utils_interpolateTable", simScriptMaths::interpolateTable},
        {"utils_interpolateTableClip", simScriptMaths::interpolateTableClip},
        {"gui_setCurrentDialogForm", nullptr},
        {"destroyGuiElement", nullptr},
        {"gui_exists", nullptr},
        {"gui_setText", nullptr},
        {"gui_getText", nullptr},
        {"gui_setData", nullptr},
        {"gui_getData", nullptr},
        {"gui_setTooltip", nullptr},
        {"gui_setAttribute", nullptr},
        {"gui_setEnabledState", nullptr},
        {"gui_getEnabledState", nullptr},
        {"gui_setVisibleState", nullptr},
        {"gui_setDialogBoxAlignmentOffset", nullptr},
        {"gui_addDialogButton", nullptr},
        {"gui_setOkElement", nullptr},
        {"gui_setCancelElement", nullptr},
        {"gui_setEditBoxTabStopElement", nullptr},
        {"gui_dialogBox_setStyle", nullptr},
        {"createGuiDialogBox", nullptr},
        {"createGuiLabel", nullptr},
        {"createGuiListBox", nullptr},
        {"createGuiSlider", nullptr},
        {"createGuiTreeViewBox", nullptr},
        {"simGuiTreeViewBox_onItemLabelEdited", nullptr},
        {"createGuiGroupFrame", nullptr},
        {"createGuiButton", nullptr},
        {"createGuiMessageBox", nullptr},
        {"createGuiProgressBar", nullptr},
        {"createGuiImage", nullptr},
        {"createGuiComboBox", nullptr},
        {"createGuiEditBox", nullptr},
        {"createGuiCheckBox", nullptr},
        {"createGuiTextBox", nullptr},
        {"simGuiTextBox_addLine", nullptr},
        {"createGuiTable", nullptr},
        {"createGuiWheel", nullptr},
        {"createGuiRadioButtonGroup", nullptr},
        {"createGuiRadioButton", nullptr},
    };
    return table;
}

bool simProvideEngineScriptFunction(const std::string& name, simScriptManager::nativeFunction function) {
    for (const auto& entry : simEngineScriptFunctionTable()) {
        if (name != entry.name || entry.function) continue;
        provided()[name] = function;
        if (g_scriptManager) registerOne(entry);
        return true;
    }
    return false;
}

void simRegisterEngineScriptFunctions() {
    if (!g_scriptManager) return;
    for (const auto& entry : simEngineScriptFunctionTable()) registerOne(entry);
}
