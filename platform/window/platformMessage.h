#pragma once
#include <cstdint>
#include <functional>

// The messages of the program's windows. SDL events are translated into the message stream
// the application's window procedure handles: message ids, a word parameter and a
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
    // The pointer has left the window's client area (a move inside follows when it comes back).
    pmMouseLeave,
};

// Parameter values of the messages above.
namespace pm {
constexpr uintptr_t sizeRestored = 0, sizeMinimized = 1, sizeMaximized = 2, sizeMaxShow = 3, sizeMaxHide = 4;
constexpr uintptr_t activeInactive = 0, activeActive = 1, activeClick = 2;
constexpr uintptr_t commandCancel = 2;
// pmClose: the user closes the window (0) or the system ends the program (closeBySystem).
constexpr uintptr_t closeBySystem = 1;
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
