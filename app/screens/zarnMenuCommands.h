#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/simScriptFunction.h"

// The main menu's screen launchers, the about box and the competition, training and layout
// switches. Launchers run their screen script from the program's resources; a screen that is
// already open comes to the front instead, and a screen this program does not ship yet is
// logged as missing.
namespace zarnMenuCommands {

// The modes the switches read and set. They reach the competitions subsystem through the
// application's host entries; tests put doubles in their place.
struct modeEntries {
    std::function<int()> competitionMode;
    std::function<int()> trainingMode;
    std::function<void(int)> setCompetitionMode;
    std::function<void(int)> setTrainingMode;
    std::function<void(int)> setLayoutMode;
};
modeEntries& modes();
// The application's own entries back in place.
void resetModes();

// The mode of the item at that index of the competition, training or layout submenu (0 for
// any other index).
int competitionModeAt(int index);
int trainingModeAt(int index);
int layoutModeAt(int index);

// Runs the screen script unless its dialog (when named) is live: then the dialog comes to the
// front. A script the program folder does not hold is logged as missing.
void openScreen(const std::string& folder, const std::string& file, const std::string& dialog = std::string());

// The screen handlers (func_initAboutBox, func_initAirfoilData) and the menu handlers.
std::vector<simScriptFunction> screenFunctions();
std::vector<simScriptFunction> menuFunctions();

}  // namespace zarnMenuCommands
