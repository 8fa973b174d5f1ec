#include "app/core/zarnHotkey.h"

#include "app/core/zarnApplication.h"
#include "engine/core/simInputEvent.h"

void zarnHotkey::set(int newKeyCode, bool newCtrl, bool newShift) {
    keyCode = newKeyCode;
    ctrl = newCtrl;
    shift = newShift;
}

bool zarnHotkey::matches(const simInputEvent& event) const {
    return event.type == simInputEvent::key && event.keyState == 2 && keyCode != 0 && event.code == keyCode &&
           event.control == ctrl && event.shift == shift;
}

bool zarnHotkey::handleKeyEvent(const simInputEvent& event, int actionIndex) const {
    if (!matches(event)) return false;
    if (g_zarnApplication) g_zarnApplication->executeHotkeyAction(actionIndex);
    return true;
}
