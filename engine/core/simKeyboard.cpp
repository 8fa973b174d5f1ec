/*
 * Turns window key messages into input events and keeps the down and pressed tables by which their
 * states are chosen. Releasing a key that was down marks it in pressed until clearPressed, and
 * poll posts held events for keys still down.
 */
#include "engine/core/simKeyboard.h"

#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"

simKeyboard::simKeyboard() {
    if (g_input) g_input->keyboard = this;
}

simKeyboard::~simKeyboard() {
    if (g_input && g_input->keyboard == this) g_input->keyboard = nullptr;
}

void simKeyboard::_post(simInputEvent& event) const {
    event.shift = down[16] != 0;
    event.control = down[17] != 0;
    if (g_input) g_input->postEvent(event);
}

void simKeyboard::onKey(int code, bool isDown) {
    if (code >= 96 && code <= 105) code -= 48;  // numeric-pad digits are the digit keys
    if (code < 0 || code > 255) return;
    if (!isDown && down[code]) pressed[code] = 1;
    simInputEvent e;
    e.type = simInputEvent::key;
    e.code = code;
    if (pressed[code]) e.keyState = 2;
    else if (!isDown) e.keyState = 0;
    else if (down[code]) e.keyState = 3;
    else e.keyState = 1;
    // Posted before down changes, so the event for pressing Shift itself carries shift false and
    // the one for its release carries true.
    _post(e);
    down[code] = isDown ? 1 : 0;
}

void simKeyboard::onCharacter(int character) {
    // Backspace, Escape and Enter are left to the key events.
    if (character == 8 || character == 27 || character == 13) return;
    if (down[17]) return;
    simInputEvent e;
    e.type = simInputEvent::character;
    e.code = character & 0xFF;
    _post(e);
}

void simKeyboard::onAlt(bool isDown) {
    simInputEvent e;
    e.type = simInputEvent::altKey;
    if (isDown) {
        e.keyState = 1;
        altDown = true;
    } else {
        // A release with no press seen here gives 0, not 2.
        e.keyState = altDown ? 2 : 0;
        altDown = false;
    }
    _post(e);
}

void simKeyboard::poll() {
    for (int code = 0; code < 512; ++code) {
        if (!down[code]) continue;
        simInputEvent e;
        e.type = simInputEvent::key;
        e.code = code;
        e.keyState = 3;
        _post(e);
    }
}

void simKeyboard::clearPressed() {
    for (auto& p : pressed) p = 0;
}
