// The script functions of the updates screen and the entries the updates fill in the
// application's service table.
#include <lua.hpp>

#include <cstdint>

#include "app/core/zarnApplicationServices.h"
#include "app/updates/vxGui_updates.h"
#include "engine/core/simScriptFunction.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"

namespace {

std::string elementArgument(lua_State* L) { return simScriptArguments(L).getString(0); }

// A row's check box: its data pointer 0 is the entry's index in the listing.
template <bool vxUpdateEntry::*flag>
int rowChanged(lua_State* L) {
    // The script passes the box's element name as argument 0. The template's member pointer lets
    // the same body serve both the selected and the ignored flag.
    simGuiElement* box = g_guiManager ? g_guiManager->getElement(elementArgument(L)) : nullptr;
    if (!box) return 0;
    intptr_t index = reinterpret_cast<intptr_t>(box->getDataPointer(0));
    // The range test guards against a box whose index no longer fits the listing. The table is not
    // rebuilt, because the clicked box already shows its new value.
    if (index >= 0 && static_cast<size_t>(index) < updateListing.size())
        updateListing[static_cast<size_t>(index)].*flag = box->getValue() != 0;
    return 0;
}

// Sets the flag on the whole listing, including installed entries the table may be hiding, then
// rebuilds the table so that its boxes show the new state.
template <bool selected>
int selectAll(lua_State*) {
    if (vxGui_updates::isInstallRunning()) return 0;
    for (vxUpdateEntry& e : updateListing) e.selected = selected;
    vxGui_updates::buildTable();
    return 0;
}

int onShowInstalledChanged(lua_State*) {
    if (vxGui_updates::isInstallRunning()) return 0;
    // A missing box leaves the setting unchanged, and the table is rebuilt all the same.
    if (simGuiElement* box = g_guiManager ? g_guiManager->getElement("checkOnlyShowNew") : nullptr)
        vxGui_updates::showInstalledUpdates = box->getValue() != 0;
    vxGui_updates::buildTable();
    return 0;
}

int onAutoCheckAlwaysCheckChanged(lua_State* L) {
    vxGui_updates::setAutoCheckFromElement(elementArgument(L));
    return 0;
}

// Gives a plain void function the signature Lua calls. As step is a template argument, each use
// yields its own function pointer for the table below; returning 0 tells Lua there are no results.
template <void (*step)()>
int run(lua_State*) {
    step();
    return 0;
}

// The main menu's entry and the start-up question's "yes": the screen's script builds it; a
// screen already open comes to the front instead.
int checkForUpdates(lua_State*) {
    if (simGuiElement* open = g_guiManager ? g_guiManager->getElement("updates") : nullptr) {
        g_guiManager->bringDialogToFront(open);
        return 0;
    }
    if (g_scriptManager) g_scriptManager->executeFile("GUI/scripts/system", "updates.sim", 0);
    return 0;
}

// Screen code refers to these functions by name: buildTable gives its check boxes
// "func_updates_itemInstallChanged" and "func_updates_itemIgnore", so a name has to change in both
// places.
const simScriptFunction updateFunctions[] = {
    {"func_updates_onCancel", &run<&vxGui_updates::onCancel>, 0},
    {"func_updates_onCancelTransfer", &run<&vxGui_updates::onCancelTransfer>, 0},
    {"func_updates_onInstall", &run<&vxGui_updates::onInstall>, 0},
    {"func_updates_onInitialise", &run<&vxGui_updates::onInitialise>, 0},
    {"func_updates_onClearAll", &selectAll<false>, 0},
    {"func_updates_onSelectAll", &selectAll<true>, 0},
    {"func_updates_onCompleteProcess", &run<&vxGui_updates::onCompleteProcess>, 0},
    {"func_updates_itemInstallChanged", &rowChanged<&vxUpdateEntry::selected>, 1},
    {"func_updates_itemIgnore", &rowChanged<&vxUpdateEntry::ignored>, 1},
    {"func_updates_onShowInstalledChanged", &onShowInstalledChanged, 1},
    {"func_updates_onAutoCheckAlwaysCheckChanged", &onAutoCheckAlwaysCheckChanged, 1},
    {"func_menu_checkForUpdates", &checkForUpdates, 2},
};

void registerUpdateFunctions() { simRegisterScriptFunctions(updateFunctions); }

}  // namespace

// Only stores pointers; the script functions are registered when registerUpdateFunctions is later
// called through the list. Each call appends another registrar, so one call is enough.
void installUpdateServices() {
    g_zarnServices.autoCheckForUpdates = &vxGui_updates::autoCheck;
    g_zarnServices.scriptRegistrars.push_back(&registerUpdateFunctions);
}
