#include "platform/window/platformWindow.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/files/platformFiles.h"
#include "platform/window/platformKeys.h"

// ---------------------------------------------------------------------------------------------
// Video start-up

namespace {
bool videoUp = false;
bool videoTried = false;
std::string videoError;
std::map<uint32_t, platformWindow*> windowsById;
}  // namespace

namespace platformVideo {
bool initialise() {
    if (videoUp) return true;
    videoTried = true;
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        videoError = SDL_GetError();
        return false;
    }
    videoUp = true;
    SDL_StartTextInput();
    return true;
}
void shutdown() {
    if (!videoUp) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoUp = false;
}
bool available() { return videoUp || (!videoTried && initialise()); }
std::string lastError() { return videoError; }
}  // namespace platformVideo

// ---------------------------------------------------------------------------------------------
// Windows

platformWindow::~platformWindow() { destroy(); }

bool platformWindow::create(const std::string& title, int x, int y, int width, int height, bool openGL) {
    if (handle) return true;
    if (!platformVideo::initialise()) return false;
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
    if (openGL) flags |= SDL_WINDOW_OPENGL;
    SDL_Window* w = SDL_CreateWindow(platformEvents::cp1252ToUtf8(title).c_str(), x, y, width, height, flags);
    if (!w && openGL) w = SDL_CreateWindow(title.c_str(), x, y, width, height, flags & ~SDL_WINDOW_OPENGL);
    if (!w) {
        videoError = SDL_GetError();
        return false;
    }
    handle = w;
    windowId = SDL_GetWindowID(w);
    windowsById[windowId] = this;
    return true;
}

void platformWindow::destroy() {
    if (!handle) return;
    windowsById.erase(windowId);
    SDL_DestroyWindow(static_cast<SDL_Window*>(handle));
    handle = nullptr;
    windowId = 0;
}

#define WIN static_cast<SDL_Window*>(handle)
void platformWindow::show() { if (handle) SDL_ShowWindow(WIN); }
void platformWindow::hide() { if (handle) SDL_HideWindow(WIN); }
void platformWindow::minimise() { if (handle) SDL_MinimizeWindow(WIN); }
void platformWindow::maximise() { if (handle) SDL_MaximizeWindow(WIN); }
void platformWindow::restore() { if (handle) SDL_RestoreWindow(WIN); }
void platformWindow::raise() { if (handle) SDL_RaiseWindow(WIN); }
void platformWindow::setTitle(const std::string& t) {
    if (handle) SDL_SetWindowTitle(WIN, platformEvents::cp1252ToUtf8(t).c_str());
}
void platformWindow::setPosition(int x, int y) { if (handle) SDL_SetWindowPosition(WIN, x, y); }
void platformWindow::setSize(int w, int h) { if (handle) SDL_SetWindowSize(WIN, w, h); }
void platformWindow::setBordered(bool b) { if (handle) SDL_SetWindowBordered(WIN, b ? SDL_TRUE : SDL_FALSE); }

bool platformWindow::setFullscreen(bool on, int width, int height, int refreshRate) {
    if (!handle) return false;
    if (!on) return SDL_SetWindowFullscreen(WIN, 0) == 0;
    if (width <= 0) return SDL_SetWindowFullscreen(WIN, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    SDL_DisplayMode want{};
    want.w = width;
    want.h = height;
    want.refresh_rate = refreshRate;
    SDL_DisplayMode got{};
    if (!SDL_GetClosestDisplayMode(SDL_GetWindowDisplayIndex(WIN), &want, &got)) return false;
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
    if (SDL_GetWindowFlags(WIN) & SDL_WINDOW_OPENGL)
        SDL_GL_GetDrawableSize(WIN, &w, &h);
    else
        SDL_GetWindowSize(WIN, &w, &h);
}
bool platformWindow::isMinimised() const { return handle && (SDL_GetWindowFlags(WIN) & SDL_WINDOW_MINIMIZED); }
bool platformWindow::isFullscreen() const { return handle && (SDL_GetWindowFlags(WIN) & SDL_WINDOW_FULLSCREEN); }
bool platformWindow::getScreenRect(int& left, int& top, int& width, int& height) const {
    left = top = width = height = 0;
    if (!handle) return false;
    SDL_GetWindowPosition(WIN, &left, &top);
    SDL_GetWindowSize(WIN, &width, &height);
    return true;
}
#undef WIN

namespace platformCursor {
void setScreenPosition(int x, int y) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_WarpMouseGlobal(x, y);
}
void getScreenPosition(int& x, int& y) {
    x = y = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetGlobalMouseState(&x, &y);
}
int show(bool visible) {
    static int counter = 0;
    counter += visible ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(counter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return counter;
}
}  // namespace platformCursor

platformWindow* platformWindow::fromId(uint32_t id) {
    auto it = windowsById.find(id);
    return it == windowsById.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------------
// Window classes: a lock file per class name, holding the owner's process id.

namespace {
struct heldClass {
    int fd = -1;
};
std::map<std::string, heldClass> heldClasses;
volatile sig_atomic_t activationRequested = 0;

void onActivationSignal(int) { activationRequested = 1; }

std::string lockFolder() {
    const char* rt = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = (rt && *rt) ? std::string(rt) : "/tmp/corvane-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

std::string lockPath(const std::string& name) {
    std::string safe;
    for (unsigned char c : name) safe += (std::isalnum(c) || c == '.' || c == '-' || c == '_') ? char(c) : '_';
    return lockFolder() + "/" + safe + ".instance";
}
}  // namespace

namespace platformWindowClass {
bool registerClass(const std::string& name) {
    if (heldClasses.count(name)) return true;
    int fd = ::open(lockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    std::string pid = std::to_string(::getpid());
    if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.data(), pid.size()) < 0) {
        // The pid only helps a second instance to raise this one; the lock itself is what counts.
    }
    heldClasses[name].fd = fd;
    struct sigaction sa{};
    sa.sa_handler = onActivationSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR1, &sa, nullptr);
    return true;
}

void unregisterClass(const std::string& name) {
    auto it = heldClasses.find(name);
    if (it == heldClasses.end()) return;
    ::unlink(lockPath(name).c_str());
    ::close(it->second.fd);
    heldClasses.erase(it);
}

bool existsElsewhere(const std::string& name) {
    if (heldClasses.count(name)) return false;
    int fd = ::open(lockPath(name).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!held) ::flock(fd, LOCK_UN);
    ::close(fd);
    return held;
}

void activateOther(const std::string& name) {
    FILE* f = std::fopen(lockPath(name).c_str(), "r");
    if (!f) return;
    long pid = 0;
    if (std::fscanf(f, "%ld", &pid) == 1 && pid > 0 && pid != ::getpid()) ::kill(static_cast<pid_t>(pid), SIGUSR1);
    std::fclose(f);
}

bool takeActivationRequest(const std::string& name) {
    if (!heldClasses.count(name) || !activationRequested) return false;
    activationRequested = 0;
    return true;
}
}  // namespace platformWindowClass

// ---------------------------------------------------------------------------------------------
// Messages

namespace {
std::deque<platformMessage> queue;

void push(platformWindow* w, uint32_t id, uintptr_t wp, intptr_t lp) { queue.push_back({w, id, wp, lp}); }

// Windows-1252 0x80..0x9F as Unicode code points (0 where the code page has no character).
const uint16_t cp1252High[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
                                 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

int codePointToCp1252(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (cp1252High[i] && cp1252High[i] == cp) return 0x80 + i;
    return -1;
}
}  // namespace

namespace platformEvents {

std::string utf8ToCp1252(const std::string& s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        int len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        else { ++i; continue; }
        if (i + len > s.size()) break;
        bool bad = false;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) { bad = true; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += bad ? 1 : len;
        if (bad) continue;
        int b = codePointToCp1252(cp);
        if (b >= 0) out += static_cast<char>(b);
    }
    return out;
}

std::string cp1252ToUtf8(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        uint32_t cp = c;
        if (c >= 0x80 && c < 0xA0) cp = cp1252High[c - 0x80] ? cp1252High[c - 0x80] : 0xFFFD;
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
        else { out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
    }
    return out;
}

int virtualKeyFor(int key, int scancode, bool numLock) {
    if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
    if (key >= '0' && key <= '9') return key;
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return pk::f1 + (scancode - SDL_SCANCODE_F1);
    switch (scancode) {
        case SDL_SCANCODE_KP_1: return numLock ? pk::numpad0 + 1 : pk::end;
        case SDL_SCANCODE_KP_2: return numLock ? pk::numpad0 + 2 : pk::down;
        case SDL_SCANCODE_KP_3: return numLock ? pk::numpad0 + 3 : pk::next;
        case SDL_SCANCODE_KP_4: return numLock ? pk::numpad0 + 4 : pk::left;
        case SDL_SCANCODE_KP_5: return numLock ? pk::numpad0 + 5 : pk::clear;
        case SDL_SCANCODE_KP_6: return numLock ? pk::numpad0 + 6 : pk::right;
        case SDL_SCANCODE_KP_7: return numLock ? pk::numpad0 + 7 : pk::home;
        case SDL_SCANCODE_KP_8: return numLock ? pk::numpad0 + 8 : pk::up;
        case SDL_SCANCODE_KP_9: return numLock ? pk::numpad0 + 9 : pk::prior;
        case SDL_SCANCODE_KP_0: return numLock ? pk::numpad0 : pk::insert;
        case SDL_SCANCODE_KP_PERIOD: return numLock ? pk::decimal : pk::del;
        case SDL_SCANCODE_KP_MULTIPLY: return pk::multiply;
        case SDL_SCANCODE_KP_PLUS: return pk::add;
        case SDL_SCANCODE_KP_MINUS: return pk::subtract;
        case SDL_SCANCODE_KP_DIVIDE: return pk::divide;
        case SDL_SCANCODE_KP_ENTER: return pk::ret;
        case SDL_SCANCODE_NUMLOCKCLEAR: return pk::numlock;
        default: break;
    }
    switch (key) {
        case SDLK_BACKSPACE: return pk::back;
        case SDLK_TAB: return pk::tab;
        case SDLK_RETURN: return pk::ret;
        case SDLK_ESCAPE: return pk::escape;
        case SDLK_SPACE: return pk::space;
        case SDLK_PAGEUP: return pk::prior;
        case SDLK_PAGEDOWN: return pk::next;
        case SDLK_END: return pk::end;
        case SDLK_HOME: return pk::home;
        case SDLK_LEFT: return pk::left;
        case SDLK_UP: return pk::up;
        case SDLK_RIGHT: return pk::right;
        case SDLK_DOWN: return pk::down;
        case SDLK_INSERT: return pk::insert;
        case SDLK_DELETE: return pk::del;
        case SDLK_PAUSE: return pk::pause;
        case SDLK_CAPSLOCK: return pk::capital;
        case SDLK_PRINTSCREEN: return pk::snapshot;
        case SDLK_SCROLLLOCK: return pk::scroll;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return pk::shift;
        case SDLK_LCTRL: case SDLK_RCTRL: return pk::control;
        case SDLK_LALT: case SDLK_RALT: return pk::menu;
        case SDLK_LGUI: return pk::lwin;
        case SDLK_RGUI: return pk::rwin;
        case SDLK_APPLICATION: return pk::apps;
        case SDLK_SEMICOLON: return pk::oem1;
        case SDLK_EQUALS: return pk::oemPlus;
        case SDLK_COMMA: return pk::oemComma;
        case SDLK_MINUS: return pk::oemMinus;
        case SDLK_PERIOD: return pk::oemPeriod;
        case SDLK_SLASH: return pk::oem2;
        case SDLK_BACKQUOTE: return pk::oem3;
        case SDLK_LEFTBRACKET: return pk::oem4;
        case SDLK_BACKSLASH: return pk::oem5;
        case SDLK_RIGHTBRACKET: return pk::oem6;
        case SDLK_QUOTE: return pk::oem7;
        default: break;
    }
    if (scancode == SDL_SCANCODE_NONUSBACKSLASH) return pk::oem102;
    return 0;
}

void translate(const void* ev) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(ev);
    switch (e.type) {
        case SDL_QUIT:
            if (!windowsById.empty()) push(windowsById.begin()->second, pmClose, 0, 0);
            break;
        case SDL_WINDOWEVENT: {
            platformWindow* w = platformWindow::fromId(e.window.windowID);
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: push(w, pmClose, 0, 0); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    push(w, pmSize, pm::sizeRestored, pm::makeLong(e.window.data1, e.window.data2));
                    push(w, pmExitSizeMove, 0, 0);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED: push(w, pmSize, pm::sizeMinimized, 0); break;
                case SDL_WINDOWEVENT_MAXIMIZED: push(w, pmSize, pm::sizeMaximized, 0); break;
                case SDL_WINDOWEVENT_RESTORED: push(w, pmSize, pm::sizeRestored, 0); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: push(w, pmActivate, pm::activeActive, 0); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: push(w, pmActivate, pm::activeInactive, 0); break;
                case SDL_WINDOWEVENT_MOVED: push(w, pmExitSizeMove, 0, 0); break;
                default: break;
            }
            break;
        }
        case SDL_DISPLAYEVENT: push(nullptr, pmDisplayChange, 0, 0); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = e.type == SDL_KEYDOWN;
            bool numLock = (e.key.keysym.mod & KMOD_NUM) != 0;
            int vk = virtualKeyFor(e.key.keysym.sym, e.key.keysym.scancode, numLock);
            if (!vk) break;
            platformWindow* w = platformWindow::fromId(e.key.windowID);
            bool alt = (e.key.keysym.mod & KMOD_ALT) != 0 || vk == pk::menu;
            bool sys = alt || vk == pk::f1 + 9;  // Alt combinations and F10 take the system-key path
            intptr_t lp = 1 | (static_cast<intptr_t>(e.key.keysym.scancode & 0xFF) << 16);
            if (alt) lp |= intptr_t(1) << 29;
            if (!down || e.key.repeat) lp |= intptr_t(1) << 30;
            if (!down) lp |= intptr_t(1) << 31;
            push(w, sys ? (down ? pmSysKeyDown : pmSysKeyUp) : (down ? pmKeyDown : pmKeyUp),
                 static_cast<uintptr_t>(vk), lp);
            // Keys that type a control character produce it as a character message too.
            if (down && !alt) {
                int ch = 0;
                if (vk == pk::back) ch = 8;
                else if (vk == pk::tab) ch = 9;
                else if (vk == pk::ret) ch = 13;
                else if (vk == pk::escape) ch = 27;
                if (ch) push(w, pmChar, static_cast<uintptr_t>(ch), lp);
            }
            break;
        }
        case SDL_TEXTINPUT: {
            platformWindow* w = platformWindow::fromId(e.text.windowID);
            for (unsigned char c : utf8ToCp1252(e.text.text)) push(w, pmChar, c, 1);
            break;
        }
        case SDL_MOUSEMOTION:
            push(platformWindow::fromId(e.motion.windowID), pmMouseMove, 0, pm::makeLong(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            uint32_t id = pmNone;
            if (e.button.button == SDL_BUTTON_LEFT) id = down ? pmLButtonDown : pmLButtonUp;
            else if (e.button.button == SDL_BUTTON_RIGHT) id = down ? pmRButtonDown : pmRButtonUp;
            else if (e.button.button == SDL_BUTTON_MIDDLE) id = down ? pmMButtonDown : pmMButtonUp;
            if (id != pmNone)
                push(platformWindow::fromId(e.button.windowID), id, 0, pm::makeLong(e.button.x, e.button.y));
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.y == 0) break;
            int delta = (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y) * pm::wheelDelta;
            push(platformWindow::fromId(e.wheel.windowID), pmMouseWheel,
                 static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16, 0);
            break;
        }
        default: break;
    }
}

bool peek(platformMessage& m) {
    if (queue.empty() && SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) translate(&e);
    }
    if (queue.empty()) return false;
    m = queue.front();
    queue.pop_front();
    return true;
}

void post(const platformMessage& m) { queue.push_back(m); }
void postQuit() { push(nullptr, pmQuit, 0, 0); }

}  // namespace platformEvents

// ---------------------------------------------------------------------------------------------
// Message boxes

namespace {
std::mutex sinkLock;
platformMessageBox::sink currentSink;
}

namespace platformMessageBox {

int defaultResult(const request& r) {
    int buttons[3] = {resultOk, 0, 0};
    int count = 1;
    switch (r.style) {
        case okCancel: buttons[0] = resultOk; buttons[1] = resultCancel; count = 2; break;
        case yesNoCancel: buttons[0] = resultYes; buttons[1] = resultNo; buttons[2] = resultCancel; count = 3; break;
        case yesNo: buttons[0] = resultYes; buttons[1] = resultNo; count = 2; break;
        default: break;
    }
    int i = (r.defaultButton >= 0 && r.defaultButton < count) ? r.defaultButton : 0;
    return buttons[i];
}

void installSink(sink s) {
    std::lock_guard<std::mutex> g(sinkLock);
    currentSink = std::move(s);
}

int show(const request& r) {
    {
        std::lock_guard<std::mutex> g(sinkLock);
        if (currentSink) return currentSink(r);
    }
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    bool headless = (driver && std::string(driver) == "offscreen") ||
                    (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"));
    if (headless || !platformVideo::available()) {
        std::fprintf(stderr, "[message box] %s: %s\n", platformEvents::cp1252ToUtf8(r.title).c_str(),
                     platformEvents::cp1252ToUtf8(r.text).c_str());
        return defaultResult(r);
    }
    SDL_MessageBoxButtonData buttons[3];
    int count = 0;
    auto add = [&](int id, const char* text) { buttons[count++] = {0, id, text}; };
    switch (r.style) {
        case okCancel: add(resultOk, "OK"); add(resultCancel, "Cancel"); break;
        case yesNoCancel: add(resultYes, "Yes"); add(resultNo, "No"); add(resultCancel, "Cancel"); break;
        case yesNo: add(resultYes, "Yes"); add(resultNo, "No"); break;
        default: add(resultOk, "OK"); break;
    }
    int def = (r.defaultButton >= 0 && r.defaultButton < count) ? r.defaultButton : 0;
    buttons[def].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    buttons[count - 1].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    Uint32 flags = r.icon == iconError ? SDL_MESSAGEBOX_ERROR
                   : r.icon == iconWarning ? SDL_MESSAGEBOX_WARNING
                                           : SDL_MESSAGEBOX_INFORMATION;
    std::string title = platformEvents::cp1252ToUtf8(r.title), text = platformEvents::cp1252ToUtf8(r.text);
    SDL_MessageBoxData data{flags, nullptr, title.c_str(), text.c_str(), count, buttons, nullptr};
    int hit = -1;
    if (SDL_ShowMessageBox(&data, &hit) != 0 || hit < 0) return defaultResult(r);
    return hit;
}

}  // namespace platformMessageBox
