// The application's own script functions and the registration step of its constructor.
#include <lua.hpp>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "engine/core/simConsole.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptFunction.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/simUpdateFunction.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"

namespace {

void quitNow() {
    if (g_application) g_application->stopRunning();
}

// The quit confirmation's "yes": the "do not show again" box decides the flag, then quit.
int confirmQuit(lua_State*) {
    simGuiElement* box = g_guiManager ? g_guiManager->getElement("check_doNotShowAgain") : nullptr;
    if (box && g_zarnOptions) g_zarnOptions->default_showHelperDialogs[2] = box->getValue() == 0;
    quitNow();
    return 0;
}

int transmitterCheckDoNotShowOnChange(lua_State* L) {
    simScriptArguments args(L);
    std::string name = args.getString(0);
    simGuiElement* box = g_guiManager ? g_guiManager->getElement(name) : nullptr;
    if (box && g_zarnOptions) g_zarnOptions->default_showHelperDialogs[0] = box->getValue() == 0;
    return 0;
}

int transmitterCheckOnIgnore(lua_State*) {
    // The watch of the transmitter goes first, so that it cannot run this a second time.
    if (g_application)
        if (simUpdateFunction* watch = g_application->findUpdateFunction(zarnApplication::watchTransmitterCheckCallback))
            watch->safeDelete();
    if (g_resources) g_resources->destroyCollection("transmitterCheck");
    if (g_zarnOptions && g_zarnOptions->default_showHelperDialogs[2] && g_zarnApplication) {
        g_zarnApplication->showQuitConfirmation();
        return 0;
    }
    quitNow();
    return 0;
}

// A flag button of the first-run language screen: its data text 0 is the language.
int initialLanguageSelection(lua_State* L) {
    simScriptArguments args(L);
    std::string name = args.getString(0);
    simLog("LUA_func_initialLanguageSelection: ");
    simGuiElement* button = g_guiManager ? g_guiManager->getElement(name) : nullptr;
    // A name that is no button chooses nothing: the options keep "Unknown", so the next start
    // asks again, and this run's scripts read English, as when the pilot closes the screen.
    const bool chosen = button != nullptr;
    std::string language = chosen ? button->getDataString(0) : std::string("English");
    simLog((chosen ? language : std::string()) + "\n");
    if (g_zarnOptions && chosen) {
        g_zarnOptions->language = language;
        g_zarnOptions->activeLanguage = language;
    }
    // options.language = <language>, set through the API: the text never becomes source.
    lua_pushstring(L, "options");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "language");
        lua_pushlstring(L, language.data(), language.size());
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    if (g_resources) g_resources->destroyCollection("chooseLanguageCollection");
    return 0;
}

const simScriptFunction applicationFunctions[] = {
    {"func_confirmQuit", &confirmQuit, 0},
    {"func_transmitterCheck_doNotShow_onChange", &transmitterCheckDoNotShowOnChange, 1},
    {"func_transmitterCheck_onIgnore", &transmitterCheckOnIgnore, 0},
    {"func_initialLanguageSelection", &initialLanguageSelection, 1},
};

}  // namespace

void zarnApplication::registerApplicationScriptFunctions() {
    for (const auto& registrar : g_zarnServices.scriptRegistrars)
        if (registrar) registrar();
    simRegisterScriptFunctions(applicationFunctions);
    for (const auto& registrar : g_zarnServices.modelScriptRegistrars)
        if (registrar) registrar();
}
