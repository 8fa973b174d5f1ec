#include "app/core/zarnMainMenuFunctions.h"

#include <iterator>
#include <string>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnCamera.h"
#include "app/core/zarnMainMenu.h"
#include "app/core/zarnOptions.h"
#include "app/core/zarnRecentLists.h"
#include "app/core/zarnTuningPanel.h"
#include "app/model/zarnModelNames.h"
#include "app/site/vxFlyingSite.h"
#include "engine/core/simConsole.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/render/simGraphics.h"
#include "engine/gui/simGuiMenuBar.h"
#include "engine/gui/simGuiMenuBarItem.h"

namespace {

// The displays menu's toggles: handler position in this table, option and entry.
struct displayToggle {
    bool zarnOptions::*flag;
    const char* key;
};
const displayToggle displayToggles[] = {
    {&zarnOptions::default_showSimulationSpeed, "gui_menu_view_simulationSpeed"},
    {&zarnOptions::default_showController, "gui_menu_view_controller"},
    {&zarnOptions::default_showFlightInfo, "gui_menu_view_flightInfo"},
    {&zarnOptions::default_showVariometer, "gui_menu_view_variometer"},
    {&zarnOptions::default_showBinoculars, "gui_menu_view_binoculars"},
    {&zarnOptions::default_showWindCompass, "gui_menu_view_windCompass"},
    {&zarnOptions::default_showWindsock, "gui_menu_view_windsock"},
    {&zarnOptions::default_showThermals, "gui_menu_view_thermals"},
    {&zarnOptions::default_showSkyOrientation, "gui_menu_view_skyOrientation"},
    {&zarnOptions::default_showMultiplayerNames, "gui_menu_view_showMultiplayerNames"},
    {&zarnOptions::default_showMessageBar, "gui_menu_view_messages"},
    {&zarnOptions::default_autozoom, "gui_menu_view_autozoom"},
};

template <int I>
int toggleDisplay(lua_State*) {
    const displayToggle& t = displayToggles[I];
    if (t.flag == &zarnOptions::default_showVariometer) simLogLine("toggleVariometer");
    if (g_zarnOptions) {
        bool& flag = g_zarnOptions->*t.flag;
        flag = !flag;
        zarnMainMenu::setChecked(t.key, flag);
        // The loaded flying site puts up or takes down its windsock at once.
        if (t.flag == &zarnOptions::default_showWindsock && g_zarnApplication && g_zarnApplication->getFlyingSite())
            g_zarnApplication->getFlyingSite()->createWindsock();
    }
    return 0;
}

const char* const cameraKeys[4] = {"gui_menu_camera_normal", "gui_menu_camera_keepGroundInView",
                                   "gui_menu_camera_freelook", "gui_menu_camera_shiftlook"};

// The bar's name and the entry's key, as every menu handler receives them.
void menuArguments(lua_State* L, std::string& bar, std::string& key) {
    simScriptArguments args(L);
    bar = args.getString(0);
    key = args.getString(1);
}

// The picked item of the named bar (the application's bar when no element has that name);
// null when it has no such item.
simGuiMenuBarItem* pickedItem(const std::string& barName, const std::string& key) {
    auto* bar = g_guiManager ? dynamic_cast<simGuiMenuBar*>(g_guiManager->getElement(barName)) : nullptr;
    if (!bar && g_zarnApplication) bar = g_zarnApplication->mainMenuBar;
    return bar ? bar->findItem(key, true, true) : nullptr;
}

// An item that names no camera mode keeps the mode; the four marks show the mode in use either way.
int changeCameraMode(lua_State* L) {
    std::string bar, key;
    menuArguments(L, bar, key);
    int mode = -1;
    for (int k = 0; k < 4 && mode < 0; ++k)
        if (key == cameraKeys[k]) mode = k;
    if (mode < 0) simLog("func_view_camera_changeCameraMode: no camera mode for \"" + zarnRecentLists::menuLabel(key) + "\"\n");
    else if (g_zarnOptions) g_zarnOptions->default_cameraMode = mode;
    const int shown = g_zarnOptions ? g_zarnOptions->default_cameraMode : mode;
    for (int k = 0; k < 4; ++k) zarnMainMenu::setChecked(cameraKeys[k], k == shown);
    return 0;
}

// The picked weather item's mark turns over and its option follows the mark; nothing happens
// when the bar has no such item.
int toggleWeatherSetting(lua_State* L) {
    std::string bar, key;
    menuArguments(L, bar, key);
    simGuiMenuBarItem* item = pickedItem(bar, key);
    if (!item) return 0;
    item->checked = !item->checked;
    zarnOptions* o = g_zarnOptions;
    if (!o) return 0;
    if (key == "gui_menu_flyingsite_weather_useMyWeather") o->weather_useUserConditions = item->checked;
    else if (key == "gui_menu_flyingsite_weather_useFieldWeather") o->weather_useFlyingSiteConditions = item->checked;
    return 0;
}

int toggleSplitScreenOrientation(lua_State*) {
    if (g_zarnOptions) g_zarnOptions->default_splitScreenOrientation = !g_zarnOptions->default_splitScreenOrientation;
    // The pilots' viewports are laid out again for the new orientation.
    if (g_graphics) g_graphics->arrangeViewports();
    return 0;
}

// The list position in data slot 0 of the entry of that key in the named bar; -1 when there is
// no such bar or entry.
int recentPosition(lua_State* L) {
    std::string barName, key;
    menuArguments(L, barName, key);
    auto* bar = g_guiManager ? dynamic_cast<simGuiMenuBar*>(g_guiManager->getElement(barName)) : nullptr;
    simGuiMenuBarItem* item = bar ? bar->findItem(key, true, true) : nullptr;
    return item ? item->data[0].kind : -1;
}

// Whether the selection's variant has a file: one of the pilot's own or a shipped one.
bool variantInstalled(const zarnModelSelection& s) {
    if (s.variantName.empty() || s.variantName == "Default") return true;
    const std::string file = s.modelName + "_" + s.variantName + ".vxv";
    return zarnModelNames::findInside("variants", file, 1) != "NULL" ||
           zarnModelNames::findInside("objects/aircraft", file) != "NULL";
}

int onRecentModel(lua_State* L) {
    zarnModelSelection selection;
    zarnOptions* o = g_zarnOptions;
    if (!o || !zarnRecentLists::modelAt(o->recentModels, recentPosition(L), selection)) return 0;
    if (!variantInstalled(selection)) {
        // A variant deleted since it was flown: as the model loader does with a variant it cannot
        // find, the model flies as "Default". The entry naming the variant leaves the list and the
        // pilot is told.
        o->recentModels.remove(selection);
        simGuiMessageBox::showWarningBox("The variant \"" + zarnRecentLists::menuLabel(selection.variantName) + "\" of " +
                                             zarnRecentLists::menuLabel(selection.modelName) +
                                             " no longer exists: the model flies without it.",
                                         "currentWarningCollection");
        selection.variantName = "Default";
        if (g_zarnApplication) g_zarnApplication->refreshRecentModelsMenu();
    }
    zarnRecentLists::setPilotModel(selection);
    return 0;
}

int onRecentFlyingSite(lua_State* L) {
    std::string site;
    if (g_zarnOptions && zarnRecentLists::flyingSiteAt(g_zarnOptions->recentFlyingSites, recentPosition(L), site) &&
        !zarnRecentLists::loadFlyingSite(site))
        simLog("Recent flying sites: \"" + zarnRecentLists::menuLabel(site) + "\" could not be loaded\n");
    return 0;
}

bool menuInSession() { return g_zarnServices.isSessionClient && g_zarnServices.isSessionClient(); }

// Pilot 1's slot, or the local user's in a session.
int pilotSlot() {
    if (!menuInSession()) return 0;
    return g_zarnServices.localUserSlot ? g_zarnServices.localUserSlot() : -1;
}

bool slotHasModel(int slot) {
    return slot >= 0 && slot < 8 && g_zarnServices.hasModel && g_zarnServices.hasModel(slot);
}

// In a session the local user's model; outside one the models of the four local pilots. The
// application creates the emptied slots' models again from the options.
int resetModel(lua_State*) {
    if (!g_zarnServices.destroyModel) return 0;
    if (menuInSession()) {
        const int slot = pilotSlot();
        if (slotHasModel(slot)) g_zarnServices.destroyModel(slot);
        return 0;
    }
    for (int slot = 0; slot < 4; ++slot)
        if (slotHasModel(slot)) g_zarnServices.destroyModel(slot);
    return 0;
}

int throwModel(lua_State*) {
    const int slot = pilotSlot();
    if (slotHasModel(slot) && g_zarnServices.placeForLaunch) g_zarnServices.placeForLaunch(slot, 2500);
    return 0;
}

// Every pilot's camera loses the manual zoom the mouse wheel gave it.
int resetZoom(lua_State*) {
    zarnCamera::forEach([](zarnCamera& camera) { camera.setManualZoom(0); });
    return 0;
}

// Enters or leaves the model-positioning mode; nothing without a flying site.
int positionModel(lua_State*) {
    if (g_zarnApplication && g_zarnApplication->flyingSite)
        g_zarnApplication->positioning.setMode(!g_zarnApplication->positioning.isOn());
    return 0;
}

int quitProgram(lua_State*) {
    if (g_zarnApplication) g_zarnApplication->quit();
    return 0;
}

// The pause notice's button: continues, unless a modal dialog waits for an answer.
int unpauseProgram(lua_State*) {
    if (g_zarnApplication && !(g_guiManager && g_guiManager->modalDialog)) g_zarnApplication->unpause();
    return 0;
}

const simScriptFunction menuFunctions[] = {
    {"func_toggleSimulationSpeed", &toggleDisplay<0>, 2},
    {"func_toggleControllerDisplay", &toggleDisplay<1>, 2},
    {"func_toggleFlightInfo", &toggleDisplay<2>, 2},
    {"func_toggleVariometer", &toggleDisplay<3>, 2},
    {"func_toggleBinoculars", &toggleDisplay<4>, 2},
    {"func_toggleWindCompass", &toggleDisplay<5>, 2},
    {"func_toggleWindsock", &toggleDisplay<6>, 2},
    {"func_toggleThermals", &toggleDisplay<7>, 2},
    {"func_toggleSkyOrientation", &toggleDisplay<8>, 2},
    {"func_toggleMultiplayerNames", &toggleDisplay<9>, 2},
    {"func_toggleMessageBar", &toggleDisplay<10>, 2},
    {"func_toggleAutozoom", &toggleDisplay<11>, 2},
    {"func_view_camera_changeCameraMode", &changeCameraMode, 2},
    {"func_menu_toggleWeatherSetting", &toggleWeatherSetting, 2},
    {"func_toggleSplitScreenOrientation", &toggleSplitScreenOrientation, 2},
    {"func_menu_onRecentModel", &onRecentModel, 2},
    {"func_menu_onRecentFlyingSite", &onRecentFlyingSite, 2},
    {"func_menu_resetModel", &resetModel, 2},
    {"func_menu_throwModel", &throwModel, 0},
    // A model script throws the local pilot's model with the menu's own function.
    {"object_throw", &throwModel, 0},
    {"func_menu_resetZoom", &resetZoom, 2},
    {"func_menu_positionModel", &positionModel, 2},
    {"func_menu_quit", &quitProgram, 2},
    {"func_menu_unpause", &unpauseProgram, 1},
};

}  // namespace

std::vector<simScriptFunction> zarnMainMenuFunctions::table() {
    std::vector<simScriptFunction> all(std::begin(menuFunctions), std::end(menuFunctions));
    for (const simScriptFunction& f : zarnTuningPanel::functions()) all.push_back(f);
    return all;
}

int zarnMainMenuFunctions::missingScreen(lua_State* L) {
    std::string bar, key;
    menuArguments(L, bar, key);
    // The key is logged as text; nothing it holds is run.
    simLog("Main menu: the screen of \"" + zarnRecentLists::menuLabel(key) + "\" is not part of this program yet\n");
    return 0;
}
