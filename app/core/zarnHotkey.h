#pragma once
#include <string>

struct simInputEvent;

// The display text of a key: the letter or digit, "F1".."F12", "PAUSE" or "SPACE" (any other
// code: empty), with "CTRL + " and then "SHIFT + " put in front for the flags.
std::string formatKeyName(int keyCode, bool ctrl, bool shift);

// One hotkey binding: a virtual-key code (0 unmapped) with the exact Ctrl and Shift state it
// needs. The action is the binding's position in the options' table of 22.
class zarnHotkey {
public:
    zarnHotkey() = default;
    zarnHotkey(int keyCode, bool ctrl, bool shift) : keyCode(keyCode), ctrl(ctrl), shift(shift) {}

    void set(int newKeyCode, bool newCtrl, bool newShift);
    void assign(const zarnHotkey& other) { set(other.keyCode, other.ctrl, other.shift); }
    // True when the event is the release of this key with exactly these modifiers.
    bool matches(const simInputEvent& event) const;
    // Runs the action when the event matches; true when it ran.
    bool handleKeyEvent(const simInputEvent& event, int actionIndex) const;

    bool operator==(const zarnHotkey& o) const { return keyCode == o.keyCode && ctrl == o.ctrl && shift == o.shift; }

    static constexpr int count = 22;

    int keyCode = 0;
    bool ctrl = false;
    bool shift = false;
};
