/*
 * Takes events from the mouse and keyboard and passes each one on in a fixed order: the mouse's
 * own drag tracking, the receivers, then the application's callbacks. Destroying the hub deletes
 * both devices, whose destructors still reach it through g_input, so that pointer is cleared after
 * them.
 */
#include "engine/core/simInput.h"

#include <algorithm>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"

simInput* g_input = nullptr;

simInput::simInput() { g_input = this; }

simInput::~simInput() {
    simLog("[~simInput");
    delete mouse;
    mouse = nullptr;
    delete keyboard;
    keyboard = nullptr;
    if (g_input == this) g_input = nullptr;
    simLog("~simInput]");
}

void simInput::poll() {
    if (mouse) mouse->update();
    if (keyboard) keyboard->poll();
}

void simInput::postMouseMoveTo(int x, int y) {
    if (!mouse) return;
    simInputEvent move;
    move.type = simInputEvent::mouseMove;
    move.dx = x - mouse->x;
    move.dy = y - mouse->y;
    // The position is stored before the event goes out because the mouse's drag check reads x and
    // y, not the event.
    mouse->x = move.x = x;
    mouse->y = move.y = y;
    mouse->overWindow = true;
    postEvent(move);
}

void simInput::postEvent(simInputEvent& event) {
    if (!enabled) return;
    ++eventsPosted;
    delivering = event;
    // Shift+Esc quits (on the release of Esc while Shift is held).
    if (event.type == simInputEvent::key && event.keyState == 2 && event.code == 27 && keyboard && keyboard->down[16]) {
        if (g_application) g_application->quit();
    }
    if (mouse) mouse->handleInputEvent(event);
    if (g_application) g_application->setInputTaken(false);
    // A receiver may remove itself or others while handling: walk a copy and skip those gone.
    std::vector<simInputObject*> receivers = inputObjects;
    for (auto it = receivers.rbegin(); it != receivers.rend(); ++it) {
        // Only the address is compared, so a receiver deleted during this event is never
        // dereferenced.
        if (std::find(inputObjects.begin(), inputObjects.end(), *it) == inputObjects.end()) continue;
        (*it)->handleInputEvent(event);
    }
    if (g_application) g_application->runInputEventFunctions(event);
}
