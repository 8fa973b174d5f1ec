#pragma once
#include <vector>

#include "engine/core/simInputEvent.h"
#include "engine/core/simInputObject.h"
#include "engine/core/simKeyboard.h"
#include "engine/core/simMouse.h"

// The input hub: owns the mouse and the keyboard and delivers their events to the mouse, to
// every input receiver (newest first) and to the application's input-event callbacks.
class simInput {
public:
    simInput();
    virtual ~simInput();
    simInput(const simInput&) = delete;
    simInput& operator=(const simInput&) = delete;

    // The mouse's update, then the keyboard's poll; at the start of each fixed step.
    virtual void poll();
    virtual void postEvent(simInputEvent& event);
    // Moves the mouse to (x, y) and posts the move, as the window reports one (for programs that
    // drive the input themselves: the explorer, the tests).
    void postMouseMoveTo(int x, int y);

    simMouse* mouse = nullptr;
    simKeyboard* keyboard = nullptr;
    bool enabled = true;  // while false every event is dropped
    std::vector<simInputObject*> inputObjects;  // oldest first
};

extern simInput* g_input;
