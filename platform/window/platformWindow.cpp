/*
 * Wraps one SDL window and keeps a table from SDL ids to the wrapper objects, which is how event
 * translation finds the window an event belongs to. create starts the video system, makes the
 * window and enters it in the table; destroy undoes the last two steps, and the destructor calls
 * it. In between, the methods pass their work to SDL through the stored handle.
 */
#include "platform/window/platformWindow.h"

#include <SDL.h>

#include <map>

#include "platform/window/platformEvents.h"
#include "platform/window/platformVideo.h"

extern "C" int platformWindowLowerToBottom(void* handle);  // platformWindowStacking.c

namespace {
// The table does not own the windows. It holds their addresses, so an object has to stay where it
// is while it is open.
std::map<uint32_t, platformWindow*> windowsById;
}  // namespace

platformWindow::~platformWindow() { destroy(); }

// On a window that already exists this returns true and ignores the arguments.
bool platformWindow::create(const std::string& title, int x, int y, int width, int height, bool openGL) {
    if (handle) return true;
    if (!platformVideo::initialise()) return false;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (openGL) flags |= SDL_WINDOW_OPENGL;
    SDL_Window* w = SDL_CreateWindow(platformEvents::cp1252ToUtf8(title).c_str(), x, y, width, height, flags);
    if (!w && openGL) w = SDL_CreateWindow(title.c_str(), x, y, width, height, flags & ~SDL_WINDOW_OPENGL);
    if (!w) {
        platformVideo::recordError(SDL_GetError());
        return false;
    }
    handle = w;
    windowId = SDL_GetWindowID(w);
    windowsById[windowId] = this;
    return true;
}

// May be called repeatedly, and create may follow it. The entry goes first, while windowId still
// holds its key.
void platformWindow::destroy() {
    if (!handle) return;
    windowsById.erase(windowId);
    SDL_DestroyWindow(static_cast<SDL_Window*>(handle));
    handle = nullptr;
    windowId = 0;
}

// The macro does not check for null, so each use below tests handle first.
#define WIN static_cast<SDL_Window*>(handle)
void platformWindow::show() { if (handle) SDL_ShowWindow(WIN); }
void platformWindow::hide() { if (handle) SDL_HideWindow(WIN); }
void platformWindow::minimise() { if (handle) SDL_MinimizeWindow(WIN); }
void platformWindow::maximise() { if (handle) SDL_MaximizeWindow(WIN); }
void platformWindow::restore() { if (handle) SDL_RestoreWindow(WIN); }
void platformWindow::raise() { if (handle) SDL_RaiseWindow(WIN); }
bool platformWindow::lowerToBottom() { return platformWindowLowerToBottom(handle) != 0; }
void platformWindow::setTitle(const std::string& t) {
    if (handle) SDL_SetWindowTitle(WIN, platformEvents::cp1252ToUtf8(t).c_str());
}
void platformWindow::setPosition(int x, int y) { if (handle) SDL_SetWindowPosition(WIN, x, y); }
void platformWindow::setSize(int w, int h) { if (handle) SDL_SetWindowSize(WIN, w, h); }
void platformWindow::setBordered(bool b) { if (handle) SDL_SetWindowBordered(WIN, b ? SDL_TRUE : SDL_FALSE); }
void platformWindow::setResizable(bool r) { if (handle) SDL_SetWindowResizable(WIN, r ? SDL_TRUE : SDL_FALSE); }

bool platformWindow::setFullscreen(bool on, int width, int height, int refreshRate) {
    if (!handle) return false;
    if (!on) return SDL_SetWindowFullscreen(WIN, 0) == 0;
    // Without a width, the height and refresh rate are ignored and the desktop's mode stays.
    if (width <= 0) return SDL_SetWindowFullscreen(WIN, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    SDL_DisplayMode want{};
    want.w = width;
    want.h = height;
    want.refresh_rate = refreshRate;
    SDL_DisplayMode got{};
    // SDL may pick a mode that differs from the request; if none fits, the window is left
    // untouched.
    if (!SDL_GetClosestDisplayMode(SDL_GetWindowDisplayIndex(WIN), &want, &got)) return false;
    // Must come before the switch, which uses the mode stored in the window.
    if (SDL_SetWindowDisplayMode(WIN, &got) != 0) return false;
    return SDL_SetWindowFullscreen(WIN, SDL_WINDOW_FULLSCREEN) == 0;
}

void platformWindow::getSize(int& w, int& h) const {
    w = h = 0;
    if (handle) SDL_GetWindowSize(WIN, &w, &h);
}
void platformWindow::getDrawableSize(int& w, int& h) const {
    w = h = 0;
    if (!handle) return;
    // An OpenGL window can have more pixels than its size in screen units, as on high-density
    // displays.
    if (SDL_GetWindowFlags(WIN) & SDL_WINDOW_OPENGL)
        SDL_GL_GetDrawableSize(WIN, &w, &h);
    else
        SDL_GetWindowSize(WIN, &w, &h);
}
bool platformWindow::isMinimised() const { return handle && (SDL_GetWindowFlags(WIN) & SDL_WINDOW_MINIMIZED); }
bool platformWindow::isMaximised() const { return handle && (SDL_GetWindowFlags(WIN) & SDL_WINDOW_MAXIMIZED); }
// SDL's desktop full-screen flag contains this bit, so both kinds of full screen count.
bool platformWindow::isFullscreen() const { return handle && (SDL_GetWindowFlags(WIN) & SDL_WINDOW_FULLSCREEN); }
bool platformWindow::getScreenRect(int& left, int& top, int& width, int& height) const {
    left = top = width = height = 0;
    if (!handle) return false;
    SDL_GetWindowPosition(WIN, &left, &top);
    SDL_GetWindowSize(WIN, &width, &height);
    return true;
}
#undef WIN

platformWindow* platformWindow::fromId(uint32_t id) {
    // find adds nothing for an unknown id; operator[] would insert a null entry that firstOpen
    // could return.
    auto it = windowsById.find(id);
    return it == windowsById.end() ? nullptr : it->second;
}

// The map is sorted, so this is the open window with the lowest id.
platformWindow* platformWindow::firstOpen() { return windowsById.empty() ? nullptr : windowsById.begin()->second; }
