/*
 * Turns SDL events into the program's window messages and hands them out one at a time from a
 * single queue. The path runs from peek, which polls SDL once the queue has run dry, through
 * translate, which finds the window by its SDL id and packs the parameters, to push at the queue's
 * back. Messages from post and postQuit join the same queue, so they come out in order with the
 * translated ones. The queue has no lock, so the calls belong on one thread.
 */
#include "platform/window/platformEvents.h"

#include <SDL.h>

#include <deque>

#include "platform/window/platformKeys.h"
#include "platform/window/platformWindow.h"

namespace {
std::deque<platformMessage> queue;

// w is null for messages that concern no window, and also when fromId does not know the event's
// window id.
void push(platformWindow* w, uint32_t id, uintptr_t wp, intptr_t lp) { queue.push_back({w, id, wp, lp}); }

}  // namespace

namespace platformEvents {

void translate(const void* ev) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(ev);
    switch (e.type) {
        case SDL_QUIT:
            // The system ends the program (a termination signal): the close message says so.
            if (platformWindow* first = platformWindow::firstOpen()) push(first, pmClose, pm::closeBySystem, 0);
            break;
        case SDL_WINDOWEVENT: {
            platformWindow* w = platformWindow::fromId(e.window.windowID);
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: push(w, pmClose, 0, 0); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // A change to 800 by 600 packs as (600 << 16) | 800.
                    push(w, pmSize, pm::sizeRestored, pm::makeLong(e.window.data1, e.window.data2));
                    push(w, pmExitSizeMove, 0, 0);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED: push(w, pmSize, pm::sizeMinimized, 0); break;
                case SDL_WINDOWEVENT_MAXIMIZED: push(w, pmSize, pm::sizeMaximized, 0); break;
                case SDL_WINDOWEVENT_RESTORED: push(w, pmSize, pm::sizeRestored, 0); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: push(w, pmActivate, pm::activeActive, 0); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: push(w, pmActivate, pm::activeInactive, 0); break;
                case SDL_WINDOWEVENT_MOVED: push(w, pmExitSizeMove, 0, 0); break;
                case SDL_WINDOWEVENT_LEAVE: push(w, pmMouseLeave, 0, 0); break;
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
            // When Alt itself is released, SDL has already cleared it from the modifiers, so the
            // key code is tested as well.
            bool alt = (e.key.keysym.mod & KMOD_ALT) != 0 || vk == pk::menu;
            bool sys = alt || vk == pk::f1 + 9;  // Alt combinations and F10 take the system-key path
            // Bit 0 is a repeat count of 1, bits 16 to 23 the scancode, bit 29 Alt, bit 30 "was
            // already down" and bit 31 "released". Scancode 4 gives 0x00040001 when pressed,
            // 0x40040001 when repeating and 0xC0040001 when released.
            intptr_t lp = 1 | (static_cast<intptr_t>(e.key.keysym.scancode & 0xFF) << 16);
            if (alt) lp |= intptr_t(1) << 29;
            if (!down || e.key.repeat) lp |= intptr_t(1) << 30;
            if (!down) lp |= intptr_t(1) << 31;
            push(w, sys ? (down ? pmSysKeyDown : pmSysKeyUp) : (down ? pmKeyDown : pmKeyUp),
                 static_cast<uintptr_t>(vk), lp);
            // Keys that type a control character produce it as a character message too.
            if (down && !alt) {
                // SDL's text input does not report these characters, so they are not queued twice.
                // The keypad's Enter gives 13 too, since it shares pk::ret.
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
            // One message per converted byte; unsigned char keeps é at 0xE9 instead of a negative
            // number.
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
            // One notch towards the user is -120, stored as 0xFF88 in the high word, so a reader
            // has to take that word as signed 16-bit.
            int delta = (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y) * pm::wheelDelta;
            push(platformWindow::fromId(e.wheel.windowID), pmMouseWheel,
                 static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16, 0);
            break;
        }
        default: break;
    }
}

bool peek(platformMessage& m) {
    // SDL is drained completely because one event may queue several messages or none at all.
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
