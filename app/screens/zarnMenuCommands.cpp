/*
 * Answers the main menu's commands by running screen scripts or by switching the competition,
 * training and layout modes. Launchers end in openScreen, some after a check that can refuse with
 * a message in the application's log. The switches turn the picked item's place in its submenu
 * into a mode number and then read and set modes through the shared entries of modes(), which can
 * be replaced as a whole or one by one. Two further handlers fill the about box and run the
 * airfoil scripts.
 */
#include "app/screens/zarnMenuCommands.h"

#include <lua.hpp>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnMainMenu.h"
#include "app/screens/zarnScreens.h"
#include "app/screens/zarnSplitScreenSetup.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptArguments.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMenuBar.h"
#include "engine/gui/simGuiMenuBarItem.h"

namespace zarnMenuCommands {

namespace {

// Each entry looks at the global when it is called, not when it is made. The set can therefore be
// built before the application exists: until then the getters report 0 and the setters do nothing.
modeEntries applicationModes() {
    modeEntries m;
    m.competitionMode = [] { return g_zarnApplication ? g_zarnApplication->getCompetitionMode() : 0; };
    m.trainingMode = [] { return g_zarnApplication ? g_zarnApplication->getTrainingMode() : 0; };
    m.setCompetitionMode = [](int mode) {
        if (g_zarnApplication) g_zarnApplication->setCompetitionMode(mode);
    };
    m.setTrainingMode = [](int mode) {
        if (g_zarnApplication) g_zarnApplication->setTrainingMode(mode);
    };
    m.setLayoutMode = [](int mode) {
        if (g_zarnServices.setLayoutMode) g_zarnServices.setLayoutMode(mode);
    };
    return m;
}

// A language text added to the application's message log.
void addMessage(const std::string& key) {
    if (g_zarnApplication) g_zarnApplication->addMessage(simMessageLogEntry(zarnApplication::getText(key), 0));
}

// An entry left empty counts as inactive. The test must come first, because calling an empty
// std::function throws.
bool modeActive(const std::function<int()>& mode) { return mode && mode() != 0; }

// The picked item's index in its submenu; -1 when the bar or the item is missing.
int pickedIndex(lua_State* L) {
    simScriptArguments args(L);
    const std::string barName = args.getString(0);
    const std::string key = args.getString(1);
    simGuiMenuBar* bar = g_guiManager ? dynamic_cast<simGuiMenuBar*>(g_guiManager->getElement(barName)) : nullptr;
    // The application's own main menu bar stands in when the script's name finds no element or one
    // that is not a menu bar.
    if (!bar && g_zarnApplication) bar = g_zarnApplication->mainMenuBar;
    simGuiMenuBarItem* item = bar ? bar->findItem(key, true, true) : nullptr;
    return item ? item->getIndex() : -1;
}

// Competition and training exclude each other: a mode other than 0 is refused with the message
// while the other kind runs; otherwise the layout goes and the mode is set.
int exclusiveModeSwitch(lua_State* L, int (*modeAt)(int), const std::function<int()>& other, const char* refusal,
                        const std::function<void(int)>& set) {
    const int index = pickedIndex(L);
    if (index < 0) return 0;
    const int mode = modeAt(index);
    // Mode 0 skips this test, so switching a kind off works even while the other one runs.
    if (mode != 0 && modeActive(other)) {
        addMessage(refusal);
        return 0;
    }
    modeEntries& m = modes();
    // The layout is set to 0 before the new mode starts, also when that mode is 0.
    if (m.setLayoutMode) m.setLayoutMode(0);
    if (set) set(mode);
    return 0;
}

int competitionSwitch(lua_State* L) {
    return exclusiveModeSwitch(L, &competitionModeAt, modes().trainingMode, "training_cannotStartTrainingCompetition",
                               modes().setCompetitionMode);
}

int trainingSwitch(lua_State* L) {
    return exclusiveModeSwitch(L, &trainingModeAt, modes().competitionMode, "competition_cannotStartTraining",
                               modes().setTrainingMode);
}

int layoutSwitch(lua_State* L) {
    const int index = pickedIndex(L);
    if (index < 0) return 0;
    const int mode = layoutModeAt(index);
    modeEntries& m = modes();
    // Training blocks every layout choice, even 0, while a competition blocks only the others.
    // During a competition, index 2 gives mode 2 and the message, but index 0 passes and sets
    // layout 0.
    if (modeActive(m.trainingMode) || (mode != 0 && modeActive(m.competitionMode))) {
        addMessage("competition_cannotUseLayout");
        return 0;
    }
    if (m.setLayoutMode) m.setLayoutMode(mode);
    return 0;
}

int selectScenery(lua_State*) {
    modeEntries& m = modes();
    if (modeActive(m.competitionMode) || modeActive(m.trainingMode)) {
        addMessage("training_cannotChangeScenery");
        return 0;
    }
    openScreen("GUI/scripts/menus", "selectScenery.sim", "dialogSelectScenery");
    return 0;
}

int selectAircraft(lua_State*) {
    // A live dialog is only brought to the front here. Returning early keeps setupPilot as it is
    // and leaves out the split screen step.
    if (g_guiManager && g_guiManager->getElement("dialogSelectAircraft")) {
        openScreen("GUI/scripts/menus", "selectAircraft.sim", "dialogSelectAircraft");
        return 0;
    }
    // A true result means that the split screen setup has taken over, so the ordinary screen stays
    // closed and setupPilot is not touched.
    if (zarnSplitScreenSetup::openForSeveralInterfaces()) return 0;
    setupPilot = 0;
    openScreen("GUI/scripts/menus", "selectAircraft.sim", "dialogSelectAircraft");
    return 0;
}

int editAircraft(lua_State*) {
    // A live flight viewer blocks opening the editor, but not raising one that is already open;
    // that case goes on to openScreen, which brings it to the front.
    if (g_guiManager && !g_guiManager->getElement("dialogEditAircraft") &&
        g_guiManager->getElement("dialog_flightViewer")) {
        addMessage("message_editingDisabledRecording");
        return 0;
    }
    setupPilot = 0;
    openScreen("GUI/scripts/menus", "editAircraft.sim", "dialogEditAircraft");
    return 0;
}

int setupWeather(lua_State*) {
    openScreen("GUI/scripts/menus", "setupWeather.sim", "dialogSetupWeather");
    return 0;
}

int setupFailures(lua_State*) {
    // The opening mark has no line end and the closing one supplies it, so both share a line
    // unless the script logs in between. An opening mark without its partner shows that the launch
    // did not return.
    simLog("[LUA_func_menu_setupFailures-");
    openScreen("GUI/scripts/menus", "setupFailures.sim", "dialog_setupFailures");
    simLog("-LUA_func_menu_setupFailures]\n");
    return 0;
}

int systemSettings(lua_State*) {
    // Set on every call from the menu, even if the dialog is already open and is merely raised.
    reopenEditAircraftForPilot = -1;
    simLog("[LUA_func_menu_systemSettings-");
    openScreen("GUI/scripts/system", "systemSettings.sim", "dialog_systemSettings");
    simLog("-LUA_func_menu_systemSettings]\n");
    return 0;
}

int tuitionVideoBrowser(lua_State*) {
    openScreen("GUI/scripts/training", "tuitionVideoBrowser.sim", "dialog_tuitionVideoBrowser");
    return 0;
}

int about(lua_State*) {
    openScreen("GUI/scripts/system", "aboutBox.sim", "dialog_aboutBox");
    return 0;
}

// The about box's label: the program's name and version, then a notice.
int initAboutBox(lua_State*) {
    simGuiElement* label = g_guiManager ? g_guiManager->getElement("labelInfo") : nullptr;
    if (!label || !g_application) return 0;
    const simVersion& v = g_application->getVersion();
    // The minor number is padded to two digits: 1, 5 and 'b' give "1.05.b".
    label->setText(utils::format("CorvaneSim - version %d.%02d.%c", v.major, v.minor, v.letter) +
                   "\nA simulator for radio-controlled models. Fly safely.");
    return 0;
}

// Runs every airfoil script below the program's airfoil folder once, in list order.
int initAirfoilData(lua_State*) {
    if (!g_scriptManager) return 0;
    const std::string folder = "objects/aircraft/airfoils";
    std::vector<std::string> files;
    simResources::listFolder(folder, "sim", files, true, 0);
    for (const std::string& file : files) g_scriptManager->executeFile(folder, file, 0);
    return 0;
}

const simScriptFunction screenTable[] = {
    {"func_initAirfoilData", &initAirfoilData, 0},
    {"func_initAboutBox", &initAboutBox, 0},
};

const simScriptFunction menuTable[] = {
    {"func_menu_systemSettings", &systemSettings, 2},
    {"func_menu_selectScenery", &selectScenery, 2},
    {"func_menu_selectAircraft", &selectAircraft, 2},
    {"func_menu_editAircraft", &editAircraft, 2},
    {"func_menu_setupWeather", &setupWeather, 2},
    {"func_menu_about", &about, 2},
    {"func_menu_setupFailures", &setupFailures, 2},
    {"func_menu_layoutMode", &layoutSwitch, 2},
    {"func_menu_competitionMode", &competitionSwitch, 2},
    {"func_menu_trainingMode", &trainingSwitch, 2},
    {"func_menu_tuitionVideoBrowser", &tuitionVideoBrowser, 2},
};

}  // namespace

modeEntries& modes() {
    // Built on first use and kept for the whole run, so references to it stay valid. resetModes
    // assigns into the same object, and code holding such a reference sees the restored entries.
    static modeEntries entries = applicationModes();
    return entries;
}

void resetModes() { modes() = applicationModes(); }

int competitionModeAt(int index) {
    // Index 0 gives mode 6, indices 1 to 5 give their own number, and the last two give 0, the
    // same as an index outside the table.
    static const int byIndex[8] = {6, 1, 2, 3, 4, 5, 0, 0};
    return index >= 0 && index < 8 ? byIndex[index] : 0;
}

int trainingModeAt(int index) {
    // The numbering starts at the third item: index 2 gives mode 1 and index 5 gives mode 4. The
    // remaining places give 0, which switches training off.
    static const int byIndex[8] = {0, 0, 1, 2, 3, 4, 0, 0};
    return index >= 0 && index < 8 ? byIndex[index] : 0;
}

int layoutModeAt(int index) { return index >= 0 && index < 3 ? index : 0; }

void openScreen(const std::string& folder, const std::string& file, const std::string& dialog) {
    // Without a dialog name there is nothing to look for, so the script runs again on each call.
    if (!dialog.empty() && g_guiManager) {
        if (simGuiElement* open = g_guiManager->getElement(dialog)) {
            g_guiManager->bringDialogToFront(open);
            return;
        }
    }
    // findFile reports a failed search with the text "NULL", not with an empty string or a null
    // pointer.
    if (simResources::findFile(folder, file, 0) == "NULL") {
        simLogLine("Main menu: the screen \"" + file + "\" is not part of this program yet");
        return;
    }
    if (g_scriptManager) g_scriptManager->executeFile(folder, file, 0);
}

std::vector<simScriptFunction> screenFunctions() { return {std::begin(screenTable), std::end(screenTable)}; }
std::vector<simScriptFunction> menuFunctions() { return {std::begin(menuTable), std::end(menuTable)}; }

}  // namespace zarnMenuCommands
