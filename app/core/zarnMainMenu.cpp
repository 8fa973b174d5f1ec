/*
 * Builds the main menu bar from one static table and keeps it in step with the session.
 * initialiseMainMenu turns the table into items, adds the exit button, applies the current session
 * state and registers a script function for handler names that lack one; the bar stays hidden
 * until showMainMenu. A second table says which entries are on without a session, hosting or
 * joined, and refreshSessionMenus applies it anew. Entries are found by their key text, so a key
 * must read the same in both tables. installMainMenuServices puts the steps into g_zarnServices
 * for callers elsewhere.
 */
#include "app/core/zarnMainMenu.h"

#include <lua.hpp>

#include <vector>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnMainMenuFunctions.h"
#include "app/core/zarnOptions.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiCustomButton.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMenuBar.h"
#include "engine/gui/simGuiMenuBarItem.h"
#include "engine/scene/simTexture.h"

namespace {

// One row of the tree: its depth (0 top level), key, label (the localised text of labelKey,
// of the key itself when labelKey is null, or the literal when one is given), icon, handler
// and where its check mark comes from (an option flag, or the camera mode it stands for).
struct menuRow {
    int depth;
    // Also the text by which items are searched later. It need not be unique, as the dividers
    // show.
    const char* key;
    const char* icon;
    // Name of a script function; null on rows that only open a submenu or cannot be chosen.
    const char* handler;
    const char* labelKey = nullptr;
    const char* literal = nullptr;
    // A pointer to a member, so the table can name an option before any options object exists; it
    // is read through g_zarnOptions.
    bool zarnOptions::*flag = nullptr;
    // -1 means the row stands for no camera mode; 0 cannot serve for that, as it is the normal
    // camera.
    int cameraMode = -1;
    int alignment = 0;
};

// A divider: key "divider", no label, icon or handler.
constexpr menuRow divider(int depth) { return {depth, "divider", nullptr, nullptr, nullptr, ""}; }

// Rows stand in depth-first order: a row belongs to the nearest row above it that is one level
// shallower, so moving a line can put it under another menu. From one row to the next the depth
// may grow by one at most. "Free look" (2) thus hangs under gui_menu_camera (1), which hangs under
// gui_menu_view (0).
const menuRow menuTree[] = {
    divider(0),
    divider(0),
    divider(0),
    {0, "gui_menu_system", nullptr, nullptr},
    {1, "gui_menu_system_setupNewTransmitter", "icon_setupTransmitter.bmp", "func_menu_setupNewController"},
    divider(1),
    {1, "gui_menu_system_yourTransmitter", "icon_transmitter.bmp", "func_menu_yourTransmitter"},
    {1, "gui_menu_system_yourControls", "icon_yourControls.bmp", "func_menu_yourControls"},
    {1, "gui_menu_system_yourKeys", "icon_yourKeys.bmp", "func_menu_yourKeys"},
    divider(1),
    {1, "gui_menu_system_programSetup", "icon_edit.bmp", "func_menu_systemSettings"},
    divider(1),
    {1, "gui_menu_system_checkForUpdates", "icon_updates.bmp", "func_menu_checkForUpdates"},
    divider(1),
    {1, "gui_menu_system_quit", "icon_exit.bmp", "func_menu_quit"},

    {0, "gui_menu_model", nullptr, nullptr},
    {1, "gui_menu_model_change", "icon_plane.bmp", "func_menu_selectAircraft"},
    {1, "gui_menu_model_edit", "icon_edit.bmp", "func_menu_editAircraft"},
    {1, "gui_menu_model_malfunctions", "icon_failures.bmp", "func_menu_setupFailures"},
    divider(1),
    {1, "gui_menu_model_reset", "icon_reset.bmp", "func_menu_resetModel"},
    {1, "gui_menu_model_position", "icon_position.bmp", "func_menu_positionModel"},
    {1, "gui_menu_model_throw", "icon_throw.bmp", "func_menu_throwModel"},
    divider(1),
    {1, "gui_menu_model_recent", "icon_recentModel.bmp", nullptr},
    {2, "gui_menu_model_noRecents", nullptr, nullptr, nullptr, "Empty"},

    {0, "gui_menu_flyingsite", nullptr, nullptr},
    {1, "gui_menu_flyingsite_change", "icon_world.bmp", "func_menu_selectScenery"},
    divider(1),
    {1, "gui_menu_flyingsite_weather", "icon_weather.bmp", nullptr},
    {2, "gui_menu_flyingsite_weather_change", "icon_weather.bmp", "func_menu_setupWeather"},
    divider(2),
    {2, "gui_menu_flyingsite_weather_useMyWeather", nullptr, "func_menu_toggleWeatherSetting", nullptr, nullptr,
     &zarnOptions::weather_useUserConditions},
    {2, "gui_menu_flyingsite_weather_useFieldWeather", nullptr, "func_menu_toggleWeatherSetting", nullptr, nullptr,
     &zarnOptions::weather_useFlyingSiteConditions},
    {1, "gui_menu_layouts", "icon_layouts.bmp", nullptr},
    {2, "gui_menu_layouts_none", "icon_layouts.bmp", "func_menu_layoutMode"},
    {2, "gui_menu_layouts_landingTarget", "icon_layouts.bmp", "func_menu_layoutMode"},
    {2, "gui_menu_layouts_F3C", "icon_layouts.bmp", "func_menu_layoutMode"},
    divider(1),
    // Written with a capital S, unlike the menu's own key; labelled like the recent models.
    {1, "gui_menu_flyingSite_recent", "icon_recentFlyingSite.bmp", nullptr, "gui_menu_model_recent"},
    {2, "gui_menu_model_noRecents", nullptr, nullptr, nullptr, "Empty"},

    {0, "gui_menu_view", nullptr, nullptr},
    {1, "gui_menu_camera", "icon_camera.bmp", nullptr, nullptr, "Camera"},
    {2, "gui_menu_view_autozoom", nullptr, "func_toggleAutozoom", nullptr, nullptr, &zarnOptions::default_autozoom},
    {2, "gui_menu_view_resetZoom", "icon_resetZoom.bmp", "func_menu_resetZoom"},
    {2, "", nullptr, nullptr, nullptr, ""},
    {2, "gui_menu_camera_normal", nullptr, "func_view_camera_changeCameraMode", nullptr, "Normal", nullptr, 0},
    {2, "gui_menu_camera_keepGroundInView", nullptr, "func_view_camera_changeCameraMode", nullptr, "Ground in view",
     nullptr, 1},
    {2, "gui_menu_camera_freelook", nullptr, "func_view_camera_changeCameraMode", nullptr, "Free look", nullptr, 2},
    {2, "gui_menu_camera_shiftlook", nullptr, "func_view_camera_changeCameraMode", nullptr, "Shift look", nullptr, 3},
    {1, "gui_menu_displays", "icon_displays.bmp", nullptr, "gui_menu_view_displays"},
    {2, "gui_menu_view_simulationSpeed", nullptr, "func_toggleSimulationSpeed", nullptr, nullptr,
     &zarnOptions::default_showSimulationSpeed},
    {2, "gui_menu_view_controller", nullptr, "func_toggleControllerDisplay", nullptr, nullptr,
     &zarnOptions::default_showController},
    {2, "gui_menu_view_flightInfo", nullptr, "func_toggleFlightInfo", nullptr, nullptr,
     &zarnOptions::default_showFlightInfo},
    {2, "gui_menu_view_variometer", nullptr, "func_toggleVariometer", nullptr, nullptr,
     &zarnOptions::default_showVariometer},
    {2, "gui_menu_view_binoculars", nullptr, "func_toggleBinoculars", nullptr, nullptr,
     &zarnOptions::default_showBinoculars},
    {2, "gui_menu_view_windCompass", nullptr, "func_toggleWindCompass", nullptr, nullptr,
     &zarnOptions::default_showWindCompass},
    {2, "gui_menu_view_windsock", nullptr, "func_toggleWindsock", nullptr, nullptr, &zarnOptions::default_showWindsock},
    {2, "gui_menu_view_thermals", nullptr, "func_toggleThermals", nullptr, nullptr, &zarnOptions::default_showThermals},
    {2, "gui_menu_view_skyOrientation", nullptr, "func_toggleSkyOrientation", nullptr, nullptr,
     &zarnOptions::default_showSkyOrientation},
    {2, "gui_menu_view_showMultiplayerNames", nullptr, "func_toggleMultiplayerNames", nullptr, nullptr,
     &zarnOptions::default_showMultiplayerNames},
    {2, "gui_menu_view_messages", nullptr, "func_toggleMessageBar", nullptr, nullptr,
     &zarnOptions::default_showMessageBar},
    {1, "gui_menu_view_toggleSplitScreenMode", "icon_splitScreen.bmp", "func_toggleSplitScreenOrientation"},

    {0, "gui_menu_flightRecorder", nullptr, nullptr},
    {1, "gui_menu_flightRecorder_open", "icon_recording_open.bmp", "flightRecorder_open"},
    {1, "gui_menu_flightRecorder_close", "icon_recording_close.bmp", "flightRecorder_close"},
    {1, "gui_menu_flightRecorder_minimise", "icon_recording_minimise.bmp", "flightRecorder_minimise"},

    {0, "gui_menu_training", nullptr, nullptr},
    {1, "gui_menu_training_tuitionVideos", "icon_training.bmp", "func_menu_tuitionVideoBrowser"},
    divider(1),
    {1, "gui_menu_training_hoverTraining", "icon_training.bmp", "func_menu_trainingMode"},
    {1, "gui_menu_training_autorotationTraining", "icon_training.bmp", "func_menu_trainingMode"},
    {1, "gui_menu_training_torqueTraining", "icon_training.bmp", "func_menu_trainingMode"},
    {1, "gui_menu_training_landingTraining", "icon_training.bmp", "func_menu_trainingMode"},
    divider(1),
    {1, "gui_menu_training_none", "icon_training_exit.bmp", "func_menu_trainingMode"},

    {0, "gui_menu_competition", nullptr, nullptr},
    {1, "gui_menu_competition_bombDrop", "icon_competition.bmp", "func_menu_competitionMode"},
    {1, "gui_menu_competition_balloonBursting", "icon_competition.bmp", "func_menu_competitionMode"},
    {1, "gui_menu_competition_streamerCutting", "icon_competition.bmp", "func_menu_competitionMode"},
    {1, "gui_menu_competition_thermalGliding", "icon_competition.bmp", "func_menu_competitionMode"},
    {1, "gui_menu_competition_preciseAutorotation", "icon_competition.bmp", "func_menu_competitionMode"},
    {1, "gui_menu_competition_spotLanding", "icon_competition.bmp", "func_menu_competitionMode"},
    divider(1),
    {1, "gui_menu_competition_none", "icon_competition_exit.bmp", "func_menu_competitionMode"},

    {0, "gui_menu_multiplayer", nullptr, nullptr},
    {1, "gui_menu_multiplayer_createSession", "icon_multiplayer_create.bmp", "func_multiplayer_createSession"},
    {1, "gui_menu_multiplayer_joinSession", "icon_multiplayer_join.bmp", "func_multiplayer_joinSession"},
    {1, "gui_menu_multiplayer_disconnect", "icon_multiplayer_disconnect.bmp", "func_multiplayer_disconnect"},
    divider(1),
    {1, "gui_menu_multiplayer_viewUserInfo", "icon_world.bmp", "func_multiplayer_viewUserInfo"},
    {1, "gui_menu_multiplayer_spectate", "icon_world.bmp", "func_multiplayer_toggleSpectate"},

    {0, "gui_menu_help", nullptr, nullptr, nullptr, nullptr, nullptr, -1, 1},
    {1, "gui_menu_help_userManual", nullptr, "func_menu_userManual"},
    {1, "gui_menu_help_about", nullptr, "func_menu_about"},
};

std::string labelOf(const menuRow& row) {
    if (row.literal) return row.literal;
    const std::string key = row.labelKey ? row.labelKey : row.key;
    std::string text = zarnApplication::getText(key);
    // A key the language lacks would leave an empty label, which the bar takes for a divider
    // that can never be chosen: the key itself stands in, and the gap is logged.
    if (text.empty()) {
        simLog("Main menu: no text for \"" + key + "\"\n");
        text = key;
    }
    return text;
}

// Gives null for a row without an icon, while there are no resources, and for a resource that is
// not a texture; the item is still built, with a null icon.
simTexture* iconOf(const char* name) {
    if (!name || !g_resources) return nullptr;
    return dynamic_cast<simTexture*>(g_resources->getResource(name, false));
}

// The mark is a snapshot taken while the bar is built; a later change of the option does not reach
// it by itself, which is what setChecked is for. With default_cameraMode at 2, "Free look" is the
// one camera mode that starts checked.
bool checkedAtBuild(const menuRow& row) {
    const zarnOptions* o = g_zarnOptions;
    if (!o) return false;
    if (row.flag) return o->*row.flag;
    if (row.cameraMode >= 0) return o->default_cameraMode == row.cameraMode;
    return false;
}

// One line of the enable table: the entry, where it is searched, and its state without a
// session, hosting and joined (1 on, 0 off, -1 unchanged).
enum searchScope { topLevel, allLevels, multiplayerMenu, competitionMenu };
struct sessionRow {
    const char* key;
    searchScope scope;
    // Indexed directly with a sessionState, so the columns must keep the order of that enum's
    // values.
    int state[3];
};

// A menu and its entries have separate rows: hosting leaves the competition menu on but turns
// three of its entries off. When joined the menu itself is off, so -1 leaves those three as they
// were, and the state without a session turns them on again.
const sessionRow sessionTable[] = {
    {"gui_menu_training", topLevel, {1, 0, 0}},
    {"gui_menu_flightRecorder", topLevel, {1, 0, 0}},
    {"gui_menu_model_position", allLevels, {1, 0, 0}},
    {"gui_menu_multiplayer_createSession", multiplayerMenu, {1, 0, 0}},
    {"gui_menu_multiplayer_joinSession", multiplayerMenu, {1, 0, 0}},
    {"gui_menu_multiplayer_disconnect", multiplayerMenu, {0, 1, 1}},
    {"gui_menu_multiplayer_viewUserInfo", multiplayerMenu, {0, 1, 1}},
    {"gui_menu_multiplayer_spectate", multiplayerMenu, {0, 1, 1}},
    {"gui_menu_competition", topLevel, {1, 1, 0}},
    {"gui_menu_competition_thermalGliding", competitionMenu, {1, 0, -1}},
    {"gui_menu_competition_preciseAutorotation", competitionMenu, {1, 0, -1}},
    {"gui_menu_competition_spotLanding", competitionMenu, {1, 0, -1}},
    {"gui_menu_layouts", allLevels, {1, 1, 0}},
    {"gui_menu_flyingsite", allLevels, {1, 1, 0}},
    {"gui_menu_flyingsite_weather", allLevels, {1, 1, 0}},
};

// For the two named menus it finds the top-level menu first and then looks among that menu's
// entries. Null means the menu or the entry is absent, which callers have to check.
simGuiMenuBarItem* findIn(simGuiMenuBar* bar, const char* key, searchScope scope) {
    switch (scope) {
        case topLevel: return bar->findItem(key, false, true);
        case allLevels: return bar->findItem(key, true, true);
        case multiplayerMenu:
        case competitionMenu: {
            simGuiMenuBarItem* menu =
                bar->findItem(scope == multiplayerMenu ? "gui_menu_multiplayer" : "gui_menu_competition", false, true);
            return menu ? menu->findItem(key, false, true) : nullptr;
        }
    }
    return nullptr;
}

}  // namespace

// Walks the table once with a stack of ancestors, where parents[d] is the latest item at depth d.
// The caller has to store the returned bar.
simGuiMenuBar* zarnMainMenu::buildBar() {
    auto* bar = new simGuiMenuBar("mainMenuBar", nullptr, "");
    std::vector<simGuiMenuBarItem*> parents;
    for (const menuRow& row : menuTree) {
        auto* item = new simGuiMenuBarItem(row.key, labelOf(row), iconOf(row.icon), checkedAtBuild(row),
                                           row.handler ? row.handler : "", row.alignment);
        // Cutting the stack to the row's depth drops finished siblings and leaves the parent at
        // the back. After a depth 2 row the stack holds three items; another depth 2 row cuts it
        // to two, and back() is the depth 1 item. A row that skipped a level would make resize add
        // a null entry, which would then be used as the parent.
        parents.resize(static_cast<size_t>(row.depth));
        if (row.depth == 0) bar->addItem(item);
        else parents.back()->addItem(item);
        // Pushed for rows without children too, since only the next row's depth tells whether this
        // one has any.
        parents.push_back(item);
    }
    return bar;
}

// Goes through the whole table each time, so the outcome depends on the state given and not on the
// one before, apart from the -1 cells. Entries the bar lacks are skipped.
void zarnMainMenu::applySessionState(simGuiMenuBar* bar, sessionState state) {
    if (!bar) return;
    for (const sessionRow& row : sessionTable) {
        simGuiMenuBarItem* item = findIn(bar, row.key, row.scope);
        const int wanted = row.state[state];
        if (item && wanted >= 0) item->enabled = wanted == 1;
    }
    if (state == noSession)
        if (simGuiMenuBarItem* spectate = findIn(bar, "gui_menu_multiplayer_spectate", multiplayerMenu)) {
            // Without a session the spectate entry gets its standard label back, whatever it
            // showed before. The key stands in for a missing text, as in labelOf, but here without
            // a log line.
            std::string text = zarnApplication::getText("gui_menu_multiplayer_spectate");
            spectate->setText(text.empty() ? std::string("gui_menu_multiplayer_spectate") : text);
        }
}

// A host must also count as a client: isSessionClient is asked first, and when it is unset or
// false the answer is noSession, whatever isSessionHost would say.
zarnMainMenu::sessionState zarnMainMenu::currentSessionState() {
    if (!g_zarnServices.isSessionClient || !g_zarnServices.isSessionClient()) return noSession;
    return g_zarnServices.isSessionHost && g_zarnServices.isSessionHost() ? hosting : joined;
}

// Registers the function only if Lua has none of that name yet, so a handler registered earlier
// wins. False means either that there is no script manager or that the name is already taken.
bool zarnMainMenu::registerIfMissing(const simScriptFunction& function) {
    if (!g_scriptManager) return false;
    lua_State* L = g_scriptManager->getState();
    // lua_getglobal pushes a value even for an unknown name (nil), so the saved top is restored
    // afterwards on both outcomes; otherwise each check would leave one more value on the stack.
    const int top = lua_gettop(L);
    lua_getglobal(L, function.name);
    // A global of another type, such as a number, counts as missing.
    const bool present = lua_isfunction(L, -1);
    lua_settop(L, top);
    if (present) return false;
    simRegisterScriptFunctions(simScriptFunctionTable(&function, 1));
    return true;
}

void zarnMainMenu::registerMissingHandlers(simGuiMenuBar* bar) {
    (void)bar;
    for (const simScriptFunction& f : zarnMainMenuFunctions::table()) registerIfMissing(f);
    // A handler shared by several rows is registered once at most: func_menu_trainingMode stands
    // in five rows, and from the second on its name is already present.
    for (const menuRow& row : menuTree)
        if (row.handler) registerIfMissing({row.handler, &zarnMainMenuFunctions::missingScreen, 2});
}

// Searches all levels, and yields null while there is no application or no bar yet.
simGuiMenuBarItem* zarnMainMenu::findEntry(const std::string& key) {
    simGuiMenuBar* bar = g_zarnApplication ? g_zarnApplication->mainMenuBar : nullptr;
    return bar ? bar->findItem(key, true, true) : nullptr;
}

// Changes this one mark only: when the camera mode switches, the caller must also clear the mark
// of the mode being left. False means that no such entry was found.
bool zarnMainMenu::setChecked(const std::string& key, bool checked) {
    simGuiMenuBarItem* item = findEntry(key);
    if (item) item->checked = checked;
    return item != nullptr;
}

// ---------------------------------------------------------------------------------------------
// The application's steps

void zarnApplication::initialiseMainMenu() {
    simLog("Initialising main menu...");
    // This collection stays current while the bar and the exit button are made, and is changed
    // again once both are done.
    if (g_resources) g_resources->setCurrentCollection("ingameMainMenu");
    // Stored before the refresh steps further down, because refreshSessionMenus works on
    // mainMenuBar and would leave the entries unchanged while it is null.
    mainMenuBar = zarnMainMenu::buildBar();
    mainMenuBar->setModalFilter(true);
    if (g_resources)
        g_resources->loadResource(this, "GUI/icons", "exitButtons.bmp", "noCompression | noMipmaps", true, true, 0);
    auto* exitButton = new simGuiCustomButton("mainMenu_exitButton", 1, 1, 50, 20, "", "func_menu_quit");
    // Looked up by name, so it has to follow the load above.
    simTexture* exitTexture = iconOf("exitButtons.bmp");
    // One texture rectangle per button state, as left, top, right and bottom, stacked downwards.
    // On a 64 by 64 picture each covers 50 by 20 pixels, the button's own size: 0.78125 * 64 = 50
    // and 0.3125 * 64 = 20.
    static const float rects[3][4] = {
        {0, 0, 0.78125f, 0.3125f}, {0, 0.3125f, 0.78125f, 0.625f}, {0, 0.625f, 0.78125f, 0.9375f}};
    for (int i = 0; i < 3; ++i) {
        exitButton->stateTextures[i] = exitTexture;
        for (int k = 0; k < 4; ++k) exitButton->stateRects[i][k] = rects[i][k];
    }
    // Hidden like the bar itself; showMainMenu reveals it later as one of the bar's companions.
    exitButton->setVisible(false);
    mainMenuBar->addCompanion(exitButton);
    exitButton->setModalFilter(true);
    if (g_resources) g_resources->setCurrentCollection("");
    refreshRecentModelsMenu();
    refreshRecentFlyingSitesMenu();
    // The entries a session needs start disabled until there is one.
    refreshSessionMenus();
    // Every entry works or says why it cannot: handlers no subsystem registered get the
    // application's own or a stand-in that logs the missing screen.
    zarnMainMenu::registerMissingHandlers(mainMenuBar);
    // Hidden under the loading screen; the end of start-up shows it.
    mainMenuBar->setVisible(false);
    simLog("done\n");
}

void zarnApplication::showMainMenu() {
    if (!mainMenuBar) return;
    mainMenuBar->setVisible(true);
    // isElement is asked before the pointer is used, so a companion the GUI manager does not hold
    // is passed over.
    for (simGuiElement* companion : mainMenuBar->companions)
        if (g_guiManager && g_guiManager->isElement(companion)) companion->setVisible(true);
    // Makes the bar come up with no menu left open from before.
    mainMenuBar->closeAll();
}

// Reads the session state afresh but does not watch it, so it has to be called whenever a session
// starts, ends or changes role. Without a bar the menu part does nothing, yet a running training
// mode is still ended.
void zarnApplication::refreshSessionMenus() {
    const zarnMainMenu::sessionState state = zarnMainMenu::currentSessionState();
    zarnMainMenu::applySessionState(mainMenuBar, state);
    // Training is not offered in a session, and one already running ends with the session's
    // start: a training mode starts every model on its one spot, where the session's other pilots
    // would find no room.
    if (state != zarnMainMenu::noSession && getTrainingMode() != 0) setTrainingMode(0);
}

namespace {

// A service that runs one of the application's steps while there is an application.
template <void (zarnApplication::*step)()>
void onApplication() {
    // The step is a template argument, so each instance is a plain function without stored state,
    // and the application is looked up at the time of the call. While there is none, the call does
    // nothing.
    if (g_zarnApplication) (g_zarnApplication->*step)();
}

}  // namespace

// Stores functions without running them, so the application need not exist yet. zarnInput tests
// the quick-select slots and passes over empty ones, so none of those steps runs before this has.
void installMainMenuServices() {
    g_zarnServices.initialiseMainMenu = onApplication<&zarnApplication::initialiseMainMenu>;
    g_zarnServices.showMainMenu = onApplication<&zarnApplication::showMainMenu>;
    // zarnInput sets quickSelectOpen before it calls this service and clears it before calling
    // closeQuickSelect, so both steps find the flag already changed.
    g_zarnServices.openQuickSelect = onApplication<&zarnApplication::openQuickSelect>;
    g_zarnServices.quickSelectNext = onApplication<&zarnApplication::quickSelectNext>;
    g_zarnServices.closeQuickSelect = onApplication<&zarnApplication::closeQuickSelect>;
}
