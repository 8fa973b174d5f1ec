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
    // Every event delivered is numbered in the order it came (the first is 1), and the one being
    // delivered now is kept: a receiver can tell the events that came after a given one, even
    // when a slow frame delivers many at once.
    unsigned long long eventsPosted = 0;
    simInputEvent delivering;
    std::vector<simInputObject*> inputObjects;  // oldest first
};

extern simInput* g_input;
