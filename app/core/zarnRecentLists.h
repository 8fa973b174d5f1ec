#pragma once
#include <list>
#include <string>

#include "app/core/zarnModelSelection.h"

class simGuiMenuBarItem;

// The recently flown models and recently used flying sites: the rules that keep the two lists
// in the options (most recent first, no duplicates, at most 6 models and 5 sites), the labels of
// their menu entries, and the refill of the two "recent" sub-menus.
class zarnRecentLists {
public:
    static constexpr size_t modelLimit = 6;
    static constexpr size_t flyingSiteLimit = 5;
    // Labels longer than this are cut and end in "...", so that one long name cannot stretch
    // the menu across the screen.
    static constexpr size_t labelLimit = 48;

    // Puts the entry first, removing its first equal entry, then drops the last entry when the
    // list has grown past its limit. An entry with an empty name is not listed.
    static void noteModel(std::list<zarnModelSelection>& list, const zarnModelSelection& selection);
    static void noteFlyingSite(std::list<std::string>& list, const std::string& site);

    // The model name; then " - " and the variant unless it is empty or "Default"; then " (",
    // the colour scheme and ")" unless it is empty or "Default".
    static std::string displayText(const zarnModelSelection& selection);
    // The text cut to labelLimit bytes with "..." at its end, line breaks and other control
    // characters shown as blanks.
    static std::string menuLabel(const std::string& text);

    // Empties the sub-menu and fills it: "recent<kind>%d" entries numbered from 0 in list order
    // (data slot 0 holding the number) with the icon and handler, or the disabled "Empty"
    // placeholder. Entries with an empty name keep their number but are skipped and logged.
    static void fillModelMenu(simGuiMenuBarItem* menu, const std::list<zarnModelSelection>& list);
    static void fillFlyingSiteMenu(simGuiMenuBarItem* menu, const std::list<std::string>& list);

    // The model at a position of the list (false when the list is shorter).
    static bool modelAt(const std::list<zarnModelSelection>& list, int position, zarnModelSelection& out);
    static bool flyingSiteAt(const std::list<std::string>& list, int position, std::string& out);

    // Makes the selection pilot 1's model: stores it in the options, notes it in the recent
    // models and their menu, and removes pilot 1's model object (the local user's in a session)
    // so that the player-slot update builds the new one. A selection with an empty model name
    // changes nothing.
    static void setPilotModel(const zarnModelSelection& selection);
    // Loads a flying site by name and, when it loaded, notes it in the recent sites and their
    // menu; false when it could not be loaded.
    static bool loadFlyingSite(const std::string& name);
};
