/*
 * Hides a resting desktop cursor through the platform's display counter, treating 0 or more as
 * shown, and restores the counter on destruction.
 */
#include "app/core/kfMouse.h"

#include "engine/core/simEngineServices.h"
#include "platform/window/platformCursor.h"

kfMouse::kfMouse() {
    cursorHidden = false;
    cursorCount = platformCursor::show(true);
    // The call above added one: a result of 1 means the counter stood at 0.
    countBefore = cursorCount - 1;
    lastX = x;
    lastY = y;
    idleTimer.start();
}

kfMouse::~kfMouse() {
    // Leave the desktop's counter as it was found.
    while (cursorCount > countBefore) cursorCount = platformCursor::show(false);
    while (cursorCount < countBefore) cursorCount = platformCursor::show(true);
}

void kfMouse::update() {
    simMouse::update();
    bool modal = g_services.gui && g_services.gui->hasModalDialog();
    if (x != lastX || y != lastY || modal) {
        idleTimer.reset();
        idleTimer.start();
    }
    if (idleTimer.getElapsed() > hideAfterMs) {
        // Calls stop below zero: from 1 it takes two frames to reach -1.
        if (cursorCount >= 0) cursorCount = platformCursor::show(false);
        cursorHidden = true;
    } else {
        if (cursorCount < 0) cursorCount = platformCursor::show(true);
        cursorHidden = false;
    }
    lastX = x;
    lastY = y;
}
