#pragma once
#include <string>

#include "engine/core/simScriptFunction.h"

class simGuiMenuBar;
class simGuiMenuBarItem;

// The main menu bar's fixed tree of nine menus and its exit button, and the session-dependent
// enabling of its entries. The application builds it once (zarnApplication::initialiseMainMenu)
// and keeps the bar; everything else finds entries by key.
class zarnMainMenu {
public:
    // Session states of the enable table.
    enum sessionState { noSession = 0, hosting = 1, joined = 2 };

    // Builds the bar named "mainMenuBar" with its entries, icons looked up among the loaded
    // resources and check marks from the options; the caller has made the bar's collection
    // current.
    static simGuiMenuBar* buildBar();
    // Enables and disables the entries a session allows or forbids.
    static void applySessionState(simGuiMenuBar* bar, sessionState state);
    // The state the multiplayer services report.
    static sessionState currentSessionState();

    // Every handler the tree names that no subsystem has registered gets one here: the
    // handlers whose work is the options and the application's own (toggles, camera modes,
    // recent entries, quit, reset, throw), and for the rest a stand-in that logs that the
    // entry's screen is missing. Handlers already registered are left alone.
    static void registerMissingHandlers(simGuiMenuBar* bar);
    // Registers one script function unless the global of that name is already a function.
    static bool registerIfMissing(const simScriptFunction& function);

    // The entry of the bar with that key, searching sub-menus (none without a bar).
    static simGuiMenuBarItem* findEntry(const std::string& key);
    // Sets an entry's check mark (found by key, sub-menus searched); false when it is missing.
    static bool setChecked(const std::string& key, bool checked);
};

// Fills the application services the menus, the quick-select bar and the tuning panel provide
// (initialiseMainMenu, showMainMenu, openQuickSelect, quickSelectNext, closeQuickSelect).
void installMainMenuServices();
