/*
 * Converts window mouse messages to render pixels, keeps position, button and drag state, and
 * posts the resulting events through the hub. The hub hands each event back to handleInputEvent
 * before the receivers get it, so they find the drag flags already up to date. update clears the
 * click and drag-end flags, so whatever has not been read by then is lost.
 */
#include "engine/core/simMouse.h"

#include <cstdlib>

#include "engine/core/simApplication.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "platform/time/platformClock.h"
#include "platform/window/platformCursor.h"
#include "platform/window/platformWindow.h"

simMouse::simMouse() : simUpdateObject(false) {
    if (g_input) g_input->mouse = this;
    platformCursor::setScreenPosition(200, 200);
}

bool simMouse::isOverWindow(const platformWindow* window) {
    int left, top, width, height;
    if (!window || !window->getScreenRect(left, top, width, height)) return false;
    int x, y;
    platformCursor::getScreenPosition(x, y);
    return x >= left && x <= left + width && y >= top && y <= top + height;
}

simMouse::~simMouse() {
    if (g_input && g_input->mouse == this) g_input->mouse = nullptr;
}

void simMouse::_post(simInputEvent& event) const {
    simKeyboard* k = g_input ? g_input->keyboard : nullptr;
    event.shift = k && k->down[16];
    event.control = k && k->down[17];
    if (g_input) g_input->postEvent(event);
}

void simMouse::update() {
    updateDeltaTime();
    previousX = x;
    previousY = y;
    // Without an application the mouse counts as captured. Losing capture drops held buttons, so a
    // later release is no click.
    bool captured = !g_application || g_application->isMouseCaptured();
    for (int b = 0; b < 3; ++b) {
        clicked[b] = false;
        dragEnded[b] = false;
        if (!captured) held[b] = false;
    }
}

void simMouse::onMove(int clientX, int clientY) {
    previousX = x;
    previousY = y;
    // Client pixels to render pixels: the render size may differ from the window's client size.
    int nx = clientX, ny = clientY;
    platformWindow* window = g_application ? g_application->getWindow() : nullptr;
    simWindowService* service = g_services.graphics ? g_services.graphics->getWindowObject() : nullptr;
    int clientWidth = 0, clientHeight = 0, renderWidth = 0, renderHeight = 0;
    if (window && window->exists()) window->getSize(clientWidth, clientHeight);
    if (service && service->getRenderSize(renderWidth, renderHeight)) {
        nx = toRenderPixels(clientX, clientWidth, renderWidth);
        ny = toRenderPixels(clientY, clientHeight, renderHeight);
    }
    x = nx;
    y = ny;
    overWindow = true;
    simInputEvent e;
    e.type = simInputEvent::mouseMove;
    e.x = x;
    e.y = y;
    // Movement is measured after the conversion, in render pixels; when the render size is
    // unknown, both position and movement stay in client pixels.
    e.dx = x - previousX;
    e.dy = y - previousY;
    totalX += e.dx;
    totalY += e.dy;
    _post(e);
}

void simMouse::setButton(int b, bool isDown) {
    if (b < 0 || b > 2) return;
    bool captured = !g_application || g_application->isMouseCaptured();
    // Only presses need capture: a release gets through regardless, so a button does not stay
    // held.
    if (isDown && !captured) return;
    if (!isDown && held[b]) clicked[b] = true;
    held[b] = isDown;
    // The double-click test measures from the last release to this press. Its event goes out in
    // addition to the ordinary one below, and released keeps the very first press from being
    // compared with a release that never happened.
    double now = platformClock::milliseconds();
    if (!isDown) {
        lastReleaseTime[b] = now;
        released[b] = true;
    } else if (released[b] && now - lastReleaseTime[b] < doubleClickTime) {
        simInputEvent d;
        d.type = simInputEvent::mouseButton;
        d.x = x;
        d.y = y;
        d.button = b;
        d.buttonState = 4;
        _post(d);
    }
    simInputEvent e;
    e.type = simInputEvent::mouseButton;
    e.x = x;
    e.y = y;
    e.button = b;
    e.buttonState = clicked[b] ? 2 : (isDown ? 1 : 0);
    _post(e);
}

void simMouse::onWheel(bool backward) {
    if (g_application && !g_application->isMouseCaptured()) return;
    simInputEvent e;
    e.type = simInputEvent::mouseWheel;
    e.wheelBackward = backward;
    _post(e);
}

void simMouse::handleInputEvent(const simInputEvent& e) {
    if (e.type == simInputEvent::mouseMove) {
        // Either axis alone can start a drag, and the distance must be exceeded: a pointer exactly
        // dragDistance from the press does not drag yet, one pixel further does. The flag then
        // stays set even if the pointer returns.
        for (int b = 0; b < 3; ++b) {
            if (held[b] && (std::abs(x - pressX[b]) > dragDistance || std::abs(y - pressY[b]) > dragDistance))
                dragging[b] = true;
        }
    } else if (e.type == simInputEvent::mouseButton && e.button >= 0 && e.button < 3) {
        if (e.buttonState == 1) {
            pressX[e.button] = e.x;
            pressY[e.button] = e.y;
        } else if (e.buttonState == 2 && dragging[e.button]) {
            dragging[e.button] = false;
            dragEnded[e.button] = true;
        }
    }
}

// Client x 400 in a window 800 wide becomes 800 at a render width of 1600; fractions are cut off.
// A client size of 0, as when there is no window, returns the position unscaled instead of
// dividing by zero.
int simMouse::toRenderPixels(int client, int clientSize, int renderSize) {
    if (clientSize <= 0) return client;
    return static_cast<int>(static_cast<double>(client) / clientSize * renderSize);
}

// All four edges count as inside, so left 10 and right 20 cover 11 pixels.
bool simMouse::isInside(int left, int top, int right, int bottom) const {
    return left <= x && x <= right && top <= y && y <= bottom;
}

// Bounds are cut towards zero before the test: a right edge of 20.9 becomes 20, so x 21 is
// outside.
bool simMouse::isInside(float left, float top, float right, float bottom) const {
    return isInside(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom));
}
