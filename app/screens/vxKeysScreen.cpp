// The keys screen ("yourKeys"): the keys of the program's 22 hotkey actions, edited on a
// working copy of the options' table and written back on OK. A key is taken by the key dialog;
// a plain key that a pilot's profile maps raises a conflict box.
#include <lua.hpp>

#include <memory>

#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileFolder.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/core/zarnApplication.h"
#include "app/core/zarnHotkey.h"
#include "app/core/zarnOptions.h"
#include "app/screens/vxCustomProfiles.h"
#include "app/screens/vxKeyDialog.h"
#include "app/screens/vxKeysScreen.h"
#include "app/screens/vxScreenParts.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/gui/simGuiTable.h"
#include "engine/gui/simGuiTableColumn.h"
#include "engine/gui/simGuiTableElement.h"

namespace {

const char* const keysScreenCollection = "yourKeysCollection";
const char* const keysDialogCollection = "func_yourKeys_requestKeyPress";
const char* const keysConflictCollection = "assignKey_conflict_collection";

// The table's row number is the index into this array and into the options' hotkeys. Edits stay
// here until keysFinished copies them back, so keysCancel has nothing to undo.
zarnHotkey workingHotkeys[zarnHotkey::count];
// The key and its row wait here while the conflict box is open, because the answer arrives in a
// separate script call. -1 stands for no row, and assignPendingKey then stores nothing.
int pendingKeyRow = -1;
simInputEvent pendingKeyEvent;

// Null when the element is missing, of another type or queued, so handlers that run while the
// screen closes do not touch a dying table.
simGuiTable* keyTable() {
    simGuiElement* e = g_guiManager ? g_guiManager->getElement("table_keyMappings") : nullptr;
    return e && e->getTypeName() == "simGuiTable" && !e->isQueued() ? static_cast<simGuiTable*>(e) : nullptr;
}

// Accepts a null table and a row out of range, -1 included, and returns null for them; callers can
// pass on the results of keyTable and selectedKeyRow untested.
simGuiElement* cell(simGuiTable* t, const char* column, int row) {
    simGuiTableColumn* c = t ? t->getColumn(column) : nullptr;
    simGuiTableElement* e = c && row >= 0 && row < c->getCellCount() ? c->getCell(row) : nullptr;
    return e ? e->element : nullptr;
}

// Any value outside the hotkey range, as with no selection, becomes -1, which the handlers treat
// as nothing to do.
int selectedKeyRow() {
    simGuiTable* t = keyTable();
    const int row = t ? static_cast<int>(t->getValue()) : -1;
    return row >= 0 && row < zarnHotkey::count ? row : -1;
}

void refreshKeyTable() {
    simGuiTable* t = keyTable();
    if (!t) return;
    for (int i = 0; i < zarnHotkey::count; ++i) {
        simGuiElement* label = cell(t, "Hotkey", i);
        if (!label) continue;
        const zarnHotkey& k = workingHotkeys[i];
        simColour colour;
        // Key code 0 marks an action without a key; the clear handler stores exactly that. Such
        // rows are grey, mapped ones black.
        if (k.keyCode == 0) {
            label->setText("Unmapped");
            colour.set(255, 155, 155, 155);
        } else {
            label->setText(formatKeyName(k.keyCode, k.ctrl, k.shift));
            colour.set(255, 0, 0, 0);
        }
        label->setColour(colour);
    }
}

void captureHotkey(const simInputEvent& event, simFunctionArguments* arguments);

// The end of each successful capture, whether direct or after a conflict was ignored or cleared.
// It closes the key dialog and drops the listener even when the row is invalid, so the capture
// cannot stay open.
void assignPendingKey(int row, const simInputEvent& event) {
    if (row >= 0 && row < zarnHotkey::count) workingHotkeys[row].set(event.code, event.control, event.shift);
    if (g_resources) g_resources->destroyCollection(keysDialogCollection);
    vxKeyDialog::stopListening(&captureHotkey);
    refreshKeyTable();
}

// The first mapping of the pilots' profiles (pilots 0-7 in order) that takes the key.
vxControlProfileMapping* conflictingMapping(int key, int* pilotOut = nullptr) {
    // Pilots without a profile are skipped. The result points into that pilot's profile, so it can
    // be edited in place, and pilotOut is written only when a mapping is found.
    for (int pilot = 0; pilot < 8 && g_controlProfileManager; ++pilot)
        if (vxControlProfile* p = g_controlProfileManager->getPilotProfile(pilot))
            if (vxControlProfileMapping* m = p->findMappingByKey(key)) {
                if (pilotOut) *pilotOut = pilot;
                return m;
            }
    return nullptr;
}

// Codes outside these ranges are ignored by captureHotkey, and the dialog goes on waiting for
// another key.
bool keysAcceptedKey(int code) {
    return (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') || (code >= 112 && code <= 123) || code == 19 ||
           code == 32;
}

// Runs for the application's input events while the dialog waits. It first makes sure that the
// dialog still exists, then drops events that are not an accepted key in state 1, and ends either
// in assignPendingKey or in the conflict box, whose three handlers carry on from the pending
// values.
void captureHotkey(const simInputEvent& event, simFunctionArguments* arguments) {
    if (!vxKeyDialog::isOpen(&captureHotkey)) return;
    if (event.type != simInputEvent::key || event.keyState != 1 || !keysAcceptedKey(event.code)) return;
    if (g_resources && g_resources->getCollection(keysConflictCollection) && g_guiManager->getElement("messageBox_dialog"))
        return;  // the conflict is being answered
    pendingKeyRow = arguments ? arguments->number[0] : -1;
    pendingKeyEvent = event;
    // Profile mappings are looked up by the bare key code, so a combination with Ctrl or Shift is
    // assigned without a conflict test.
    if (!event.control && !event.shift)
        if (vxControlProfileMapping* m = conflictingMapping(event.code)) {
            if (g_resources) g_resources->destroyCollection(keysConflictCollection);
            simGuiMessageBox::showMessageBox(
                vxScreenParts::texture("icon_warning.bmp"), "Keyboard conflict detected",
                "A conflict has been detected with the following control: " + m->getDisplayName(),
                vxScreenParts::texture("icon_warning_large.bmp"), "Ignore", "func_yourKeys_assignKey_conflict_ignore",
                "Clear conflict", "func_yourKeys_assignKey_conflict_clear", "Try again",
                "func_yourKeys_assignKey_conflict_retry", keysConflictCollection);
            return;
        }
    assignPendingKey(pendingKeyRow, pendingKeyEvent);
}

int keysInit(lua_State*) {
    if (g_zarnOptions)
        for (int i = 0; i < zarnHotkey::count; ++i) workingHotkeys[i] = g_zarnOptions->hotkeys[i];
    simGuiTable* t = keyTable();
    if (!t || !g_resources) return 0;
    t->clear();
    simGuiTableColumn* function = t->addColumn(new simGuiTableColumn("Function", 350, t));
    simGuiTableColumn* hotkey = t->addColumn(new simGuiTableColumn("Hotkey", 100, t));
    const std::string previousCollection = g_resources->getCurrentCollection();
    simGuiElement* previousForm = g_guiManager->currentDialogForm;
    // The labels are created in the table's own collection and under its parent form, so they
    // share the table's lifetime. Both settings are global and have to be put back before
    // returning.
    g_resources->setCurrentCollection(t->collectionName());
    g_guiManager->currentDialogForm = t->getParent();
    for (int i = 0; i < zarnHotkey::count; ++i) {
        // The action's name takes its column's width: the longer names do not fit 100 pixels.
        function->addElement(new simGuiTableElement(
            new simGuiLabel("", 0, 0, 340, 26, "simGuiFontId_main", zarnApplication::getHotkeyActionName(i), "left"), 26,
            function));
        hotkey->addElement(
            new simGuiTableElement(new simGuiLabel("", 0, 0, 100, 26, "simGuiFontId_bold", "Unmapped", "left"), 26, hotkey));
    }
    g_guiManager->currentDialogForm = previousForm;
    g_resources->setCurrentCollection(previousCollection);
    // The Hotkey labels were created as "Unmapped"; this writes the real keys from the working
    // copy.
    refreshKeyTable();
    return 0;
}

int assign(lua_State*) {
    const int row = selectedKeyRow();
    simGuiElement* name = cell(keyTable(), "Function", row);
    if (row < 0 || !name) return 0;
    vxKeyDialog::show(keysDialogCollection, vxKeyDialog::bullet() + name->getText(), "func_yourKeys_assignKey_onCancel()");
    // The row is fixed when the dialog opens: selecting another row later does not change which
    // action gets the key.
    simFunctionArguments arguments;
    arguments.number[0] = row;
    vxKeyDialog::listen(&captureHotkey, arguments, keysDialogCollection);
    return 0;
}

int clear(lua_State*) {
    const int row = selectedKeyRow();
    if (row < 0) return 0;
    workingHotkeys[row].set(0, false, false);
    refreshKeyTable();
    return 0;
}

int setDefault(lua_State*) {
    const int row = selectedKeyRow();
    if (row < 0 || !g_zarnOptions) return 0;
    // Only the working copy changes, so Cancel still discards a restored default.
    workingHotkeys[row] = g_zarnOptions->defaultHotkeys[row];
    refreshKeyTable();
    return 0;
}

int resetAll(lua_State*) {
    if (!g_zarnOptions) return 0;
    for (int i = 0; i < zarnHotkey::count; ++i) workingHotkeys[i] = g_zarnOptions->defaultHotkeys[i];
    refreshKeyTable();
    return 0;
}

int keysFinished(lua_State*) {
    if (g_zarnOptions)
        for (int i = 0; i < zarnHotkey::count; ++i) g_zarnOptions->hotkeys[i] = workingHotkeys[i];
    if (g_resources) g_resources->destroyCollection(keysScreenCollection);
    return 0;
}

int keysCancel(lua_State*) {
    if (g_resources) g_resources->destroyCollection(keysScreenCollection);
    return 0;
}

// The conflict box may be open on top of the key dialog, so both collections go. The listener is
// then stopped explicitly as well.
int keyDialogCancel(lua_State*) {
    if (g_resources) {
        g_resources->destroyCollection(keysDialogCollection);
        g_resources->destroyCollection(keysConflictCollection);
    }
    vxKeyDialog::stopListening(&captureHotkey);
    return 0;
}

// keysConflictClear ends by calling this with a null state, so the argument must stay unused.
int keysConflictIgnore(lua_State*) {
    assignPendingKey(pendingKeyRow, pendingKeyEvent);
    if (g_resources) g_resources->destroyCollection(keysConflictCollection);
    return 0;
}

// Takes the key out of every pilot's profile. A stock profile is not changed: the pilot gets a
// copy of his own in "Custom" (under a free name) without the key. Every profile changed is
// saved, so that the cleared key stays cleared; a write that fails is told, and a stock copy
// that cannot be written is not listed (the pilot keeps the stock profile and the key is not
// assigned).
int keysConflictClear(lua_State*) {
    const int key = pendingKeyEvent.code;
    // Each pass deals with the first pilot still in conflict. Pilots who share one custom profile
    // are settled in a single pass, while pilots who share a stock profile each need a pass and a
    // copy. The bound ends the loop should a mapping keep being found.
    for (int pass = 0; pass < 100; ++pass) {
        int pilot = -1;
        if (!conflictingMapping(key, &pilot)) break;
        vxControlProfile* profile = g_controlProfileManager->getPilotProfile(pilot);
        std::unique_ptr<vxControlProfile> copy;
        if (!profile->isCustom())
            copy = std::make_unique<vxControlProfile>(vxCustomProfiles::freeName(profile->getName() + " Copy"), *profile);
        vxControlProfile* target = copy ? copy.get() : profile;
        // One key can serve several mappings, hence the loop. It ends only because each mapping
        // found is changed so that the lookup no longer returns it.
        while (vxControlProfileMapping* m = target->findMappingByKey(key)) {
            m->inputType = vxControlProfileMapping::unmapped;
            m->a = m->b = 0;
        }
        vxControlProfileFolder* custom = g_controlProfileManager->makeFolder("Custom");
        // freeName returns an empty name when it finds none; that counts as a failed save, so
        // nothing is written under an empty name.
        const bool saved = custom && !target->getName().empty() && target->save();
        if (!saved) vxCustomProfiles::showSaveFailed(target->getName());
        // A custom profile was edited in place and is already without the key, even when its save
        // failed, so the next pass moves on to another pilot.
        if (!copy) continue;
        // The copy is dropped on return and the pilot's profile was not replaced. The key dialog
        // is still open, so another key can be pressed.
        if (!saved) {
            if (g_resources) g_resources->destroyCollection(keysConflictCollection);
            return 0;
        }
        // The profile is listed before the pilot gets it, and the unique_ptr lets go because the
        // object now has to live on beyond this function.
        custom->addProfile(copy.get());
        g_controlProfileManager->setPilotProfile(pilot, copy.release());
    }
    return keysConflictIgnore(nullptr);
}

// Only the box goes. The key dialog and its listener stay, so the next accepted key starts the
// capture again.
int keysConflictRetry(lua_State*) {
    if (g_resources) g_resources->destroyCollection(keysConflictCollection);
    return 0;
}

int keysOpenFromMenu(lua_State*) {
    vxScreenParts::openScreen("dialog_yourKeys", "yourKeys.sim");
    return 0;
}

const simScriptFunction keysFunctionTable[] = {
    {"func_yourKeys_init", &keysInit, 0},
    {"func_yourKeys_assign", &assign, 0},
    {"func_yourKeys_clear", &clear, 0},
    {"func_yourKeys_default", &setDefault, 0},
    {"func_yourKeys_resetAll", &resetAll, 0},
    {"func_yourKeys_finished", &keysFinished, 0},
    {"func_yourKeys_cancel", &keysCancel, 0},
    {"func_yourKeys_assignKey_onCancel", &keyDialogCancel, 0},
    {"func_yourKeys_assignKey_conflict_ignore", &keysConflictIgnore, 0},
    {"func_yourKeys_assignKey_conflict_clear", &keysConflictClear, 0},
    {"func_yourKeys_assignKey_conflict_retry", &keysConflictRetry, 0},
};

const simScriptFunction menuTable[] = {
    {"func_menu_yourKeys", &keysOpenFromMenu, 2},
};

}  // namespace

simScriptFunctionTable vxKeysScreenFunctions() { return simScriptFunctionTable(keysFunctionTable); }
simScriptFunctionTable vxKeysScreenMenuFunctions() { return simScriptFunctionTable(menuTable); }
