#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

// The program's windows and their messages. SDL events are translated into the message
// stream the application's window procedure handles: message ids, a word parameter and a
// long parameter laid out as the procedure expects (key codes in platformKeys.h, mouse
// coordinates as two signed 16-bit halves, size types, activation states).

enum platformMessageId : uint32_t {
    pmNone = 0,
    pmSize,
    pmActivate,
    pmClose,
    pmDisplayChange,
    pmKeyDown,
    pmKeyUp,
    pmChar,
    pmSysKeyDown,
    pmSysKeyUp,
    pmCommand,
    pmSysCommand,
    pmMouseMove,
    pmLButtonDown,
    pmLButtonUp,
    pmRButtonDown,
    pmRButtonUp,
    pmMButtonDown,
    pmMButtonUp,
    pmMouseWheel,
    pmDeviceChange,
    pmExitSizeMove,
    pmQuit,
};

// Parameter values of the messages above.
namespace pm {
constexpr uintptr_t sizeRestored = 0, sizeMinimized = 1, sizeMaximized = 2, sizeMaxShow = 3, sizeMaxHide = 4;
constexpr uintptr_t activeInactive = 0, activeActive = 1, activeClick = 2;
constexpr uintptr_t commandCancel = 2;
constexpr uintptr_t sysCommandScreenSave = 0xF140, sysCommandMonitorPower = 0xF170;
constexpr int wheelDelta = 120;
inline intptr_t makeLong(int low, int high) {
    return static_cast<intptr_t>((static_cast<uint32_t>(high & 0xFFFF) << 16) | static_cast<uint32_t>(low & 0xFFFF));
}
inline int lowWord(uintptr_t v) { return static_cast<int>(v & 0xFFFF); }
inline int highWord(uintptr_t v) { return static_cast<int>((v >> 16) & 0xFFFF); }
inline int signedLow(intptr_t v) { return static_cast<int16_t>(v & 0xFFFF); }
inline int signedHigh(intptr_t v) { return static_cast<int16_t>((v >> 16) & 0xFFFF); }
}  // namespace pm

class platformWindow;

struct platformMessage {
    platformWindow* window = nullptr;
    uint32_t id = pmNone;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

using platformWindowProc = std::function<intptr_t(const platformMessage&)>;

// Starts SDL's video and event subsystems once; false (with the reason in lastError) when no
// display can be opened.
namespace platformVideo {
bool initialise();
void shutdown();
bool available();
std::string lastError();
}

// A top-level window. Created hidden at the given place and size; the graphics layer shows,
// sizes and switches it to full screen. nativeHandle() is the SDL window for the platform's
// graphics backends.
class platformWindow {
public:
    platformWindow() = default;
    ~platformWindow();
    platformWindow(const platformWindow&) = delete;
    platformWindow& operator=(const platformWindow&) = delete;

    bool create(const std::string& title, int x, int y, int width, int height, bool openGL);
    void destroy();
    bool exists() const { return handle != nullptr; }
    void* nativeHandle() const { return handle; }
    uint32_t id() const { return windowId; }

    void show();
    void hide();
    void minimise();
    void maximise();
    void restore();
    void raise();
    void setTitle(const std::string& title);
    void setPosition(int x, int y);
    void setSize(int width, int height);
    void setBordered(bool bordered);
    // Full screen in the given mode (0 width: the desktop); false when the mode was refused.
    bool setFullscreen(bool on, int width = 0, int height = 0, int refreshRate = 0);
    void getSize(int& width, int& height) const;
    void getDrawableSize(int& width, int& height) const;
    bool isMinimised() const;
    bool isFullscreen() const;
    // The window's client rectangle on the desktop; false when the window does not exist.
    bool getScreenRect(int& left, int& top, int& width, int& height) const;

    static platformWindow* fromId(uint32_t id);

private:
    void* handle = nullptr;
    uint32_t windowId = 0;
};

// The desktop cursor. Without a running video system nothing moves and the position reads (0, 0).
namespace platformCursor {
void setScreenPosition(int x, int y);
void getScreenPosition(int& x, int& y);
// Shows or hides the cursor with a display counter, as the desktop's call does: showing adds
// one, hiding takes one away, and the cursor is shown while the counter is 0 or more. Returns
// the new counter.
int show(bool visible);
}

// A named window class as the single-instance test sees it: registering takes a lock that
// other processes of the same user can test (the lock file lies in $XDG_RUNTIME_DIR, else in
// a per-user folder under /tmp). Names hold no path separators: they are made safe first.
namespace platformWindowClass {
bool registerClass(const std::string& name);  // false when another process holds it
void unregisterClass(const std::string& name);
bool existsElsewhere(const std::string& name);  // another process holds the class
// Asks the process holding the class to restore and raise its window (best effort).
void activateOther(const std::string& name);
// True once per request from another instance to come to the front.
bool takeActivationRequest(const std::string& name);
}

// The message queue of the main thread: SDL events translated into messages, plus messages
// posted by the program or by tests.
namespace platformEvents {
// Takes the next message; false when the queue is empty.
bool peek(platformMessage& message);
void post(const platformMessage& message);
void postQuit();
// Translates one SDL event (given as its address) into queued messages; used by peek and tests.
void translate(const void* sdlEvent);
// Windows-1252 bytes for a UTF-8 text; characters outside the code page are dropped.
std::string utf8ToCp1252(const std::string& utf8);
std::string cp1252ToUtf8(const std::string& bytes);
// The virtual-key code of an SDL key (keycode and scancode), 0 when it has none.
int virtualKeyFor(int sdlKeycode, int sdlScancode, bool numLock);
}

// Modal message boxes. Without a display (or with a sink installed, as tests do) the box is
// not shown: the sink records it, or it is logged to the standard error stream, and the
// default button is answered.
namespace platformMessageBox {
enum style : uint32_t { ok = 0, okCancel = 1, yesNoCancel = 3, yesNo = 4 };
enum icon : uint32_t { iconNone = 0, iconError = 0x10, iconQuestion = 0x20, iconWarning = 0x30, iconInformation = 0x40 };
enum result : int { resultOk = 1, resultCancel = 2, resultYes = 6, resultNo = 7 };

struct request {
    std::string title;
    std::string text;  // Windows-1252
    uint32_t style = ok;
    uint32_t icon = iconNone;
    int defaultButton = 0;  // index of the default button
};
using sink = std::function<int(const request&)>;

int show(const request& r);
void installSink(sink s);  // an empty function removes the sink
int defaultResult(const request& r);
}
