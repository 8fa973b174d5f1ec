// The profile editor's key assignment: "Keyboard key(s)" in a row's Input list opens the key
// dialog; the key (or the pair) becomes the row's input once it is clear of the program's
// hotkeys, or the pilot has said how to settle the clash.
#include <lua.hpp>

#include "app/controls/vxControlInputText.h"
#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "app/screens/vxKeyDialog.h"
#include "app/screens/vxProfileEditor.h"
#include "app/screens/vxScreenParts.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMessageBox.h"

// Turns key presses into the input of one profile row. A request fills one shared record and opens
// the key dialog; a key event then passes the filter, the hotkey check and, on a clash, a message
// box whose buttons resume or repeat the step. A single key ends the request at once, while a pair
// goes round twice, with the first key kept in the record. The finished text is selected in the
// row's Input list before the row's change handling runs.
extern bool vxProfileEditorUpdating;

namespace {

// Two collections, so that the clash box can be closed while the key dialog stays open for another
// key.
const char* const editorDialogCollection = "func_editControlProfile_requestKeyPress";
const char* const editorConflictCollection = "editControlProfile_assignKey_conflict_collection";

// State of the one request in progress, which the script callbacks read because they get no key
// themselves. A firstKey of 0 means that the lowering key of a pair is still to come; the pending
// fields hold the latest press while a clash is being settled.
struct keyRequest {
    std::string inputList;
    std::string displayName;
    bool singleKey = false;
    int firstKey = 0;
    int pendingKey = 0;
    std::string pendingText;
} request;

void onKeyEvent(const simInputEvent& event, simFunctionArguments* arguments);

std::string prompt(const char* verb) { return vxKeyDialog::bullet() + verb + request.displayName; }

// Gives null for an element that is missing, queued or of another type, so callers must test the
// result.
simGuiComboBox* list(const std::string& name) {
    simGuiElement* e = g_guiManager ? g_guiManager->getElement(name) : nullptr;
    return e && e->getTypeName() == "simGuiComboBox" && !e->isQueued() ? static_cast<simGuiComboBox*>(e) : nullptr;
}

void applyKey(const std::string& inputList, const std::string& text) {
    if (simGuiComboBox* l = list(inputList)) {
        // The flag covers only the two list changes and is down again before rowChanged handles
        // the new input.
        vxProfileEditorUpdating = true;
        l->addItem(text, false, nullptr, 0);
        l->selectItem(text, true);
        vxProfileEditorUpdating = false;
    }
    vxKeyDialog::stopListening(&onKeyEvent);
    if (g_resources) g_resources->destroyCollection(editorDialogCollection);
    vxProfileEditor::rowChanged(inputList);
}

void continueRequest() {
    // For the pair A then D, the first pass stores 0x41 and changes the prompt; the second finds
    // firstKey set and applies the text built from 0x41 and 0x44.
    if (!request.singleKey && request.firstKey == 0) {
        request.firstKey = request.pendingKey;
        vxKeyDialog::setBoldLine(prompt("Increase "));
        return;
    }
    applyKey(request.inputList, request.pendingText);
}

void keyEntered(int key) {
    request.pendingKey = key;
    // The row shows the keys' names; the mapping stores their codes, as profile files hold them.
    request.pendingText = request.singleKey ? displayInputText(1, key, 0) : displayInputText(2, request.firstKey, key);
    const int hotkey = g_zarnOptions ? g_zarnOptions->findHotkey(key) : -1;
    if (hotkey == -1) {
        continueRequest();
        return;
    }
    if (g_resources) g_resources->destroyCollection(editorConflictCollection);
    simGuiMessageBox::showMessageBox(
        vxScreenParts::texture("icon_warning.bmp"), "Keyboard conflict detected",
        "A conflict has been detected with the following control: " + zarnApplication::getHotkeyActionName(hotkey),
        vxScreenParts::texture("icon_warning_large.bmp"), "Ignore", "func_editControlProfile_assignKey_conflict_ignore",
        "Clear conflict", "func_editControlProfile_assignKey_conflict_clear", "Try again",
        "func_editControlProfile_assignKey_conflict_retry", editorConflictCollection);
}

// Letters, digits, and the virtual-key codes 0x61-0x7A: the number pad's 1-9 and operators and
// F1-F11, shown by their names.
bool editorAcceptedKey(int code) {
    return (code >= 0x41 && code <= 0x5A) || (code >= 0x30 && code <= 0x39) || (code >= 0x61 && code <= 0x7A);
}

void onKeyEvent(const simInputEvent& event, simFunctionArguments*) {
    // The handler's address identifies the listener, so the same function must be given to listen,
    // isOpen and stopListening.
    if (!vxKeyDialog::isOpen(&onKeyEvent)) return;
    if (event.type != simInputEvent::key || event.keyState != 1 || !editorAcceptedKey(event.code)) return;
    // One answer at a time: while the clash is asked about, further keys wait.
    if (g_guiManager && g_guiManager->getElement("messageBox_dialog") && g_resources &&
        g_resources->getCollection(editorConflictCollection))
        return;
    keyEntered(event.code);
}

int editorConflictIgnore(lua_State*) {
    if (g_resources) g_resources->destroyCollection(editorConflictCollection);
    continueRequest();
    return 0;
}

int editorConflictClear(lua_State*) {
    // Each pass unbinds one hotkey, so that the next search finds another with the same key. With
    // two such hotkeys, the third search returns a negative index and ends the loop; 100 passes
    // are the limit.
    for (int i = 0; i < 100 && g_zarnOptions; ++i) {
        const int hotkey = g_zarnOptions->findHotkey(request.pendingKey);
        if (hotkey < 0) break;
        g_zarnOptions->hotkeys[hotkey].keyCode = 0;
    }
    return editorConflictIgnore(nullptr);
}

// The request is left untouched, so retrying the second key of a pair keeps the first.
int editorConflictRetry(lua_State*) {
    if (g_resources) g_resources->destroyCollection(editorConflictCollection);
    return 0;
}

int enterKeyCancel(lua_State* L) {
    const simScriptArguments args(L, 1);
    const std::string name = args.isString(0) ? args.getString(0) : request.inputList;
    if (g_resources) {
        g_resources->destroyCollection(editorDialogCollection);
        g_resources->destroyCollection(editorConflictCollection);
    }
    vxKeyDialog::stopListening(&onKeyEvent);
    simGuiComboBox* l = list(name);
    // Puts back the entry selected earlier, provided its index still lies within the list.
    if (l && l->previousValue >= 0 && l->previousValue < l->getItemCount())
        l->selectItem(l->getItem(l->previousValue)->text, true);
    return 0;
}

const simScriptFunction editorKeysFunctionTable[] = {
    {"func_editControlProfile_enterKey_onCancel", &enterKeyCancel, 1},
    {"func_editControlProfile_assignKey_conflict_ignore", &editorConflictIgnore, 0},
    {"func_editControlProfile_assignKey_conflict_clear", &editorConflictClear, 0},
    {"func_editControlProfile_assignKey_conflict_retry", &editorConflictRetry, 0},
};

}  // namespace

namespace vxProfileEditor {

void requestKey(const std::string& inputList, const std::string& displayName, bool singleKey) {
    // Starting from a fresh record drops a half-entered pair. It must be filled before show, since
    // prompt reads the display name from it.
    request = keyRequest();
    request.inputList = inputList;
    request.displayName = displayName;
    request.singleKey = singleKey;
    vxKeyDialog::show(editorDialogCollection, prompt(singleKey ? "" : "Decrease "),
                      "func_editControlProfile_enterKey_onCancel(" + simScriptManager::quoteText(inputList) + ")");
    simFunctionArguments arguments;
    arguments.text[0] = inputList;
    arguments.text[1] = displayName;
    arguments.number[0] = singleKey ? 1 : 0;
    vxKeyDialog::listen(&onKeyEvent, arguments, editorDialogCollection);
}

simScriptFunctionTable keyFunctions() { return simScriptFunctionTable(editorKeysFunctionTable); }

}  // namespace vxProfileEditor
