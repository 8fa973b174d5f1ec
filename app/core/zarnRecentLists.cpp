/*
 * Keeps the recent models and recent flying sites as short lists, newest first, and turns each
 * list into the entries of its sub-menu. Both note methods share one template, which keeps the
 * order and the limit, while the fill methods number entries by list position, the same number
 * modelAt and flyingSiteAt look up. Choosing a model goes through setPilotModel, which either
 * hands the whole job to the application or updates the options, list, menu and model object
 * itself. The two refresh steps of the application at the end refill the menus from the options,
 * so they have to run after a list has changed.
 */
#include "app/core/zarnRecentLists.h"

#include <algorithm>
#include <iterator>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiMenuBar.h"
#include "engine/gui/simGuiMenuBarItem.h"
#include "engine/scene/simTexture.h"

namespace {

// The entry must not refer to an element of the list itself: the erase would destroy it before
// push_front copies it. One call drops at most one element, so a list that was already over its
// limit doesn't shrink to it here. With limit 5, noting C in A B C gives C A B.
template <typename T>
void noteFirst(std::list<T>& list, const T& entry, size_t limit) {
    auto same = std::find(list.begin(), list.end(), entry);
    if (same != list.end()) list.erase(same);
    list.push_front(entry);
    if (list.size() > limit) list.pop_back();
}

simTexture* iconNamed(const char* name) {
    // A missing resource, or one that is not a texture, gives a null icon, and the menu entry is
    // still made.
    return g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(name, false)) : nullptr;
}

void addPlaceholder(simGuiMenuBarItem* menu) {
    simGuiMenuBarItem* empty = menu->addItem(new simGuiMenuBarItem("gui_menu_model_noRecents", "Empty", nullptr,
                                                                   false, "", 0));
    empty->enabled = false;
}

void addEntry(simGuiMenuBarItem* menu, const char* keyFormat, int number, const std::string& text,
              const char* icon, const char* handler) {
    simGuiMenuBarItem* item = menu->addItem(new simGuiMenuBarItem(utils::format(keyFormat, number),
                                                                  zarnRecentLists::menuLabel(text), iconNamed(icon),
                                                                  false, handler, 0));
    // The number is the entry's position in the list, not its row in the menu; the two differ once
    // a nameless entry has been skipped.
    item->data[0].kind = number;
    item->data[0].text.clear();
}

}  // namespace

void zarnRecentLists::noteModel(std::list<zarnModelSelection>& list, const zarnModelSelection& selection) {
    if (selection.modelName.empty()) return;
    noteFirst(list, selection, modelLimit);
}

void zarnRecentLists::noteFlyingSite(std::list<std::string>& list, const std::string& site) {
    if (site.empty()) return;
    noteFirst(list, site, flyingSiteLimit);
}

std::string zarnRecentLists::displayText(const zarnModelSelection& s) {
    std::string text = s.modelName;
    // A model "Glider" with variant "Default" and scheme "Red" becomes "Glider (Red)".
    if (!s.variantName.empty() && s.variantName != "Default") text += " - " + s.variantName;
    if (!s.schemeName.empty() && s.schemeName != "Default") text += " (" + s.schemeName + ")";
    return text;
}

std::string zarnRecentLists::menuLabel(const std::string& text) {
    // A text of 48 bytes stays whole; one of 60 keeps its first 45 and gets three dots, 48 again.
    std::string label = text.size() > labelLimit ? text.substr(0, labelLimit - 3) + "..." : text;
    // The cast matters where char is signed: bytes from 128 up would otherwise compare as negative
    // and be blanked.
    for (char& c : label)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return label;
}

void zarnRecentLists::fillModelMenu(simGuiMenuBarItem* menu, const std::list<zarnModelSelection>& list) {
    if (!menu) return;
    menu->clearItems();
    int number = 0;
    for (const zarnModelSelection& s : list) {
        // Tested before the entry is added, so numbers run from 0 to 5. A list of 8 stops at
        // number 6 and logs 8 - 6 = 2 entries not shown.
        if (static_cast<size_t>(number) == modelLimit) {
            simLog(utils::format("Recent models: %d entries past the first %d not shown\n",
                                 static_cast<int>(list.size()) - number, static_cast<int>(modelLimit)));
            break;
        }
        if (s.modelName.empty()) simLog(utils::format("Recent models: entry %d names no model, skipped\n", number + 1));
        else addEntry(menu, "recentModel%d", number, displayText(s), "icon_recentModel.bmp", "func_menu_onRecentModel");
        // Counted for skipped entries too, so a number still finds its model: with the second of
        // three nameless, the menu holds recentModel0 and recentModel2.
        ++number;
    }
    // Counts menu children rather than list entries, so a list of nothing but nameless entries
    // also gets the placeholder.
    if (menu->getChildCount() == 0) addPlaceholder(menu);
}

void zarnRecentLists::fillFlyingSiteMenu(simGuiMenuBarItem* menu, const std::list<std::string>& list) {
    if (!menu) return;
    menu->clearItems();
    int number = 0;
    for (const std::string& site : list) {
        if (static_cast<size_t>(number) == flyingSiteLimit) {
            simLog(utils::format("Recent flying sites: %d entries past the first %d not shown\n",
                                 static_cast<int>(list.size()) - number, static_cast<int>(flyingSiteLimit)));
            break;
        }
        if (site.empty()) simLog(utils::format("Recent flying sites: entry %d names no site, skipped\n", number + 1));
        else addEntry(menu, "recentFlyingSite%d", number, site, "icon_recentFlyingSite.bmp",
                      "func_menu_onRecentFlyingSite");
        ++number;
    }
    if (menu->getChildCount() == 0) addPlaceholder(menu);
}

bool zarnRecentLists::modelAt(const std::list<zarnModelSelection>& list, int position, zarnModelSelection& out) {
    // The negative test comes first, since the cast would turn -1 into a huge number. On failure
    // the output keeps its old value.
    if (position < 0 || static_cast<size_t>(position) >= list.size()) return false;
    out = *std::next(list.begin(), position);
    return true;
}

bool zarnRecentLists::flyingSiteAt(const std::list<std::string>& list, int position, std::string& out) {
    if (position < 0 || static_cast<size_t>(position) >= list.size()) return false;
    out = *std::next(list.begin(), position);
    return true;
}

void zarnRecentLists::setPilotModel(const zarnModelSelection& selection) {
    zarnOptions* o = g_zarnOptions;
    if (!o || selection.modelName.empty()) return;
    const bool inSession = g_zarnServices.isSessionClient && g_zarnServices.isSessionClient();
    if (!inSession && g_zarnApplication) {
        // The application keeps the choice, its category and the recent list, and rebuilds
        // pilot 1's model.
        g_zarnApplication->setPlayerModel(0, selection);
        return;
    }
    // Choosing the current model again leaves the recent list and its order alone, but the model
    // object below is still removed and so built anew.
    if (!(o->default_model[0] == selection)) {
        o->default_model[0] = selection;
        noteModel(o->recentModels, selection);
        if (g_zarnApplication) g_zarnApplication->refreshRecentModelsMenu();
    }
    // Pilot 1's model object goes so that the player-slot update builds the new one; in a
    // session that is the local user's slot (slot 0 may hold another pilot's model there).
    const bool session = g_zarnServices.isSessionClient && g_zarnServices.isSessionClient();
    // In a session without a way to ask for the local slot this gives -1, and no model is removed.
    const int slot = !session ? 0 : (g_zarnServices.localUserSlot ? g_zarnServices.localUserSlot() : -1);
    // When hasModel is not set, the slot is taken to hold a model.
    if (slot >= 0 && slot < 8 && g_zarnServices.destroyModel && (!g_zarnServices.hasModel || g_zarnServices.hasModel(slot)))
        g_zarnServices.destroyModel(slot);
}

bool zarnRecentLists::loadFlyingSite(const std::string& name) {
    if (name.empty()) return false;
    if (!g_zarnServices.loadFlyingSite) {
        simLog("Flying sites: \"" + menuLabel(name) + "\" cannot be loaded, this program has no flying sites\n");
        return false;
    }
    // The site service keeps the current name and the recent list of a site that loaded.
    return g_zarnServices.loadFlyingSite(name);
}

// ---------------------------------------------------------------------------------------------
// The application's steps

void zarnApplication::refreshRecentModelsMenu() {
    if (!mainMenuBar || !g_zarnOptions) return;
    // A sub-menu that isn't found needs no check here, as the fill method returns at once on null.
    zarnRecentLists::fillModelMenu(mainMenuBar->findItem("gui_menu_model_recent", true, true),
                                   g_zarnOptions->recentModels);
}

void zarnApplication::refreshRecentFlyingSitesMenu() {
    if (!mainMenuBar || !g_zarnOptions) return;
    zarnRecentLists::fillFlyingSiteMenu(mainMenuBar->findItem("gui_menu_flyingSite_recent", true, true),
                                        g_zarnOptions->recentFlyingSites);
}
