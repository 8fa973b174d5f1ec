#pragma once

// Virtual-key codes as the program stores them (key tables, control profiles, key handlers):
// the classic desktop numbering, so files written by the program keep their meaning.
namespace pk {
constexpr int lbutton = 0x01, rbutton = 0x02, cancel = 0x03, mbutton = 0x04;
constexpr int back = 0x08, tab = 0x09, clear = 0x0C, ret = 0x0D;
constexpr int shift = 0x10, control = 0x11, menu = 0x12, pause = 0x13, capital = 0x14;
constexpr int escape = 0x1B, space = 0x20, prior = 0x21, next = 0x22, end = 0x23, home = 0x24;
constexpr int left = 0x25, up = 0x26, right = 0x27, down = 0x28;
constexpr int snapshot = 0x2C, insert = 0x2D, del = 0x2E;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
constexpr int lwin = 0x5B, rwin = 0x5C, apps = 0x5D;
constexpr int numpad0 = 0x60;  // numpad0..numpad9 = 0x60..0x69
constexpr int multiply = 0x6A, add = 0x6B, separator = 0x6C, subtract = 0x6D, decimal = 0x6E, divide = 0x6F;
constexpr int f1 = 0x70;  // f1..f24 = 0x70..0x87
constexpr int numlock = 0x90, scroll = 0x91;
constexpr int lshift = 0xA0, rshift = 0xA1, lcontrol = 0xA2, rcontrol = 0xA3, lmenu = 0xA4, rmenu = 0xA5;
constexpr int oem1 = 0xBA, oemPlus = 0xBB, oemComma = 0xBC, oemMinus = 0xBD, oemPeriod = 0xBE;
constexpr int oem2 = 0xBF, oem3 = 0xC0, oem4 = 0xDB, oem5 = 0xDC, oem6 = 0xDD, oem7 = 0xDE, oem102 = 0xE2;
}  // namespace pk
