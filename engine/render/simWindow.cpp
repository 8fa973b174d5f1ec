/*
 * Keeps the main window's display settings and carries them to the platform window and the
 * renderer. Position, windowed size and window state reach the platform window at once, while
 * changes that concern the device raise flags that wait for applyChanges. onSizeChanged works in
 * the other direction: it reads what the window has become, stores it in the members and the
 * options, and calls applyChanges itself when the size differs. These two can call each other, and
 * the size comparison in onSizeChanged ends the round.
 */
#include "engine/render/simWindow.h"

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simOptions.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "platform/window/platformWindow.h"

namespace {
platformWindow* appWindow() { return g_application ? g_application->getWindow() : nullptr; }
}  // namespace

// The given state is only stored here: the window is shown, but not minimised or maximised, and no
// change flag is raised.
simWindow::simWindow(float x, float y, float width, float height, int mw, int mh, int mr, bool fs, bool vs, bool aa,
                     int windowStyle, int windowState)
    : positionX(x), positionY(y), windowWidth(width), windowHeight(height), modeWidth(mw), modeHeight(mh),
      modeRefresh(mr), style(windowStyle), state(windowState), fullscreen(fs), vsync(vs), antialiasing(aa) {
    simLog("Initialising window...");
    if (g_graphics) g_graphics->window = this;
    _updateRenderSize();
    _applyStyle();
    _placeWindow();
    if (g_application) g_application->setStatus(true, "success");
    simLog("done\n");
}

simWindow::~simWindow() {
    simLog("De-initialising window...");
    // Another window may have registered itself since, and its entry must stay.
    if (g_graphics && g_graphics->window == this) g_graphics->window = nullptr;
    simLog("done\n");
}

// The render size follows the display mode in full screen and the window otherwise: a 1024 by 768
// window with a 1920 by 1080 mode renders at 1920 by 1080 only while full screen.
void simWindow::_updateRenderSize() {
    if (fullscreen) {
        renderWidth = static_cast<float>(modeWidth);
        renderHeight = static_cast<float>(modeHeight);
    } else {
        renderWidth = windowWidth;
        renderHeight = windowHeight;
    }
}

void simWindow::_placeWindow() {
    platformWindow* w = appWindow();
    if (!w) return;
    // In full screen the windowed place and size stay in the members and are not sent to the
    // window.
    if (!fullscreen) {
        w->setPosition(static_cast<int>(positionX), static_cast<int>(positionY));
        w->setSize(static_cast<int>(windowWidth), static_cast<int>(windowHeight));
    }
    w->show();
}

void simWindow::_applyStyle() {
    platformWindow* w = appWindow();
    if (style == 3 || !w) return;
    // Borderless and of fixed size for style 2 and full screen. The framed styles keep their
    // caption; only style 1 has a sizing frame (and can be maximised), style 0 keeps its size.
    bool popup = style == 2 || fullscreen;
    w->setBordered(!popup);
    w->setResizable(style == 1 && !popup);
    w->show();
}

void simWindow::_showState() {
    platformWindow* w = appWindow();
    if (!w) return;
    if (state == 0) w->minimise();
    else if (state == 2) w->maximise();
    else w->restore();
}

void simWindow::setWindowPosition(float x, float y) {
    if (x == positionX && y == positionY) return;
    positionX = x;
    positionY = y;
    _placeWindow();
}

void simWindow::setWindowSize(float& width, float& height) {
    if (g_graphics && g_graphics->renderer) {
        const simDisplayMode& desktop = g_graphics->renderer->getDesktopMode();
        // A desktop dimension of 0 sets no limit. On a desktop 1920 wide a request for 2560
        // becomes 1920, in the caller's variable too.
        if (desktop.width > 0 && width > desktop.width) width = static_cast<float>(desktop.width);
        if (desktop.height > 0 && height > desktop.height) height = static_cast<float>(desktop.height);
    }
    // Compared after the clamp: a window made larger than the desktop is still brought within it.
    if (width == windowWidth && height == windowHeight) return;
    windowWidth = width;
    windowHeight = height;
    _updateRenderSize();
    _placeWindow();
    sizeChanged = true;
}

void simWindow::setScreenMode(int width, int height, int refreshRate) {
    if (width == modeWidth && height == modeHeight && refreshRate == modeRefresh) return;
    modeWidth = width;
    modeHeight = height;
    modeRefresh = refreshRate;
    _updateRenderSize();
    // When windowed, the mode is just kept for the next switch to full screen, so the device needs
    // no update.
    if (fullscreen) sizeChanged = true;
}

void simWindow::setFullscreen(bool on) {
    if (on == fullscreen) return;
    fullscreen = on;
    if (on) {
        // Must be read before setWindowState(1) overwrites the state; applyChanges uses it to
        // maximise the window again on leaving full screen.
        wasMaximised = state == 2;
        setWindowState(1);
    }
    _updateRenderSize();
    fullscreenChanged = true;
}

void simWindow::setVsync(bool on) {
    if (on == vsync) return;
    vsync = on;
    vsyncChanged = true;
}

void simWindow::setAntialiasing(bool on) {
    if (on == antialiasing) return;
    antialiasing = on;
    antialiasingChanged = true;
}

void simWindow::setWindowState(int s) {
    if (s == state) return;
    state = s;
    if (g_options) g_options->default_windowState = s;
    _showState();
}

void simWindow::onSizeChanged() {
    float oldWidth = windowWidth, oldHeight = windowHeight;
    // Taken before the state is read afresh from the window below, which would lose the fact that
    // it was minimised.
    bool minimisedFullscreen = fullscreen && state == 0;
    platformWindow* w = appWindow();
    // The state and place the window has now (the pilot may have maximised or moved it).
    if (w) state = w->isMaximised() ? 2 : w->isMinimised() ? 0 : 1;
    if (g_options) g_options->default_windowState = state;
    // Starting from the kept size means that, with no platform window, the comparison below finds
    // no change and the method returns.
    int clientWidth = static_cast<int>(windowWidth), clientHeight = static_cast<int>(windowHeight);
    if (w) w->getSize(clientWidth, clientHeight);
    // The place of the client area: the window system places a window by it, so it is what the
    // options keep and give back at the next start.
    int left = 0, top = 0, measuredWidth = 0, measuredHeight = 0;
    if (w && w->getScreenRect(left, top, measuredWidth, measuredHeight)) {
        positionX = static_cast<float>(left);
        positionY = static_cast<float>(top);
    }
    // Only a normal, windowed placement is stored, so a maximised size never replaces the one to
    // go back to.
    if (state == 1 && !fullscreen && g_options) {
        g_options->default_windowPosition_x = static_cast<int>(positionX);
        g_options->default_windowPosition_y = static_cast<int>(positionY);
        g_options->default_windowSize_x = clientWidth;
        g_options->default_windowSize_y = clientHeight;
    }
    if (clientWidth == static_cast<int>(windowWidth) && clientHeight == static_cast<int>(windowHeight)) return;
    // A minimised window's size is not taken over, so the render size stays as it was.
    if (state != 0) {
        windowWidth = static_cast<float>(clientWidth);
        windowHeight = static_cast<float>(clientHeight);
        _updateRenderSize();
        sizeChanged = true;
        applyChanges();
    }
    // The size just measured belongs to full screen; the windowed size from before is put back for
    // the later return to a window.
    if (minimisedFullscreen) {
        windowWidth = oldWidth;
        windowHeight = oldHeight;
    }
}

void simWindow::applyChanges() {
    simLog("Altering window...");
    if (hasPendingChanges()) {
        // The device is updated once for all pending changes, before the window is placed for
        // windowed mode.
        if (g_graphics && g_graphics->renderer) g_graphics->renderer->updateDevice();
        if (fullscreenChanged && !fullscreen) {
            platformWindow* w = appWindow();
            if (state == 2 || wasMaximised) {
                if (w) w->maximise();
                // Takes over the maximised size. If it differs, applyChanges runs again inside
                // this call, and the onSizeChanged within that one finds equal sizes and stops.
                onSizeChanged();
            } else if (state == 1) {
                if (w) {
                    w->restore();
                    if (g_options) {
                        w->setPosition(g_options->default_windowPosition_x, g_options->default_windowPosition_y);
                        w->setSize(g_options->default_windowSize_x, g_options->default_windowSize_y);
                    }
                }
            } else if (state == 0) {
                if (w) w->minimise();
            }
        }
        _applyStyle();
    }
    fullscreenChanged = vsyncChanged = antialiasingChanged = sizeChanged = false;
    simLog("done\n");
}
