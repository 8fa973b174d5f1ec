/*
 * Stores a key binding, tests key events against it and runs its action, and spells a binding out
 * as text.
 */
#include "app/core/zarnHotkey.h"

#include "app/core/zarnApplication.h"
#include "engine/core/simInputEvent.h"

void zarnHotkey::set(int newKeyCode, bool newCtrl, bool newShift) {
    keyCode = newKeyCode;
    ctrl = newCtrl;
    shift = newShift;
}

bool zarnHotkey::matches(const simInputEvent& event) const {
    // Code 0 marks an unmapped binding, so it must not match, even for an event whose code is 0.
    return event.type == simInputEvent::key && event.keyState == 2 && keyCode != 0 && event.code == keyCode &&
           event.control == ctrl && event.shift == shift;
}

bool zarnHotkey::handleKeyEvent(const simInputEvent& event, int actionIndex) const {
    if (!matches(event)) return false;
    if (g_zarnApplication) g_zarnApplication->executeHotkeyAction(actionIndex);
    return true;
}

std::string formatKeyName(int keyCode, bool ctrl, bool shift) {
    std::string key;
    if ((keyCode >= 'A' && keyCode <= 'Z') || (keyCode >= '0' && keyCode <= '9')) key = std::string(1, static_cast<char>(keyCode));
    else if (keyCode >= 112 && keyCode <= 123) key = "F" + std::to_string(keyCode - 111);
    else if (keyCode == 19) key = "PAUSE";
    else if (keyCode == 32) key = "SPACE";
    // Shift goes in front last: code 116 with both flags gives "SHIFT + CTRL + F5".
    if (ctrl) key = "CTRL + " + key;
    if (shift) key = "SHIFT + " + key;
    return key;
}
