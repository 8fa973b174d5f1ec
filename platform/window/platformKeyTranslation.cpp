/*
 * Maps one SDL key to one virtual-key code by a chain of tests in which the first match wins.
 * Letters, digits, punctuation and editing keys go by keycode, which follows the keyboard layout,
 * while function keys and the keypad go by scancode, which names the physical key. No state is
 * kept: the caller passes in Num Lock, and translate drops a key whose result is 0.
 */
#include "platform/window/platformEvents.h"

#include <SDL.h>

#include "platform/window/platformKeys.h"

// SDL keys as the virtual-key codes the program stores.

namespace platformEvents {

int virtualKeyFor(int key, int scancode, bool numLock) {
    // Letters are stored as capitals: 'q' becomes 113 - 97 + 65 = 81, which is 'Q'. Left as it is,
    // 'p' (0x70) would collide with pk::f1.
    if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
    if (key >= '0' && key <= '9') return key;
    // Both numberings run without gaps here, so F5 is 0x70 + 4 = 0x74.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return pk::f1 + (scancode - SDL_SCANCODE_F1);
    switch (scancode) {
        // With Num Lock off, the digit keys and the period act as navigation and editing keys; the
        // operators and Enter below ignore it.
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
        // Left and right modifiers share one code; the separate codes such as pk::lshift are not
        // produced here.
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
    // Tested after the keycodes, so a layout that puts a listed character on this key, such as a
    // backslash, gets that character's code instead.
    if (scancode == SDL_SCANCODE_NONUSBACKSLASH) return pk::oem102;
    return 0;
}

}  // namespace platformEvents
