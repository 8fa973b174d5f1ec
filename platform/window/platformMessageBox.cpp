/*
 * Asks the user a question in a modal box and returns the chosen result code. show tries three
 * ways in turn: an installed sink answers first, then a process without a display logs the text
 * and takes defaultResult, and otherwise SDL draws the box. defaultResult also answers when SDL
 * fails or reports no button.
 */
#include "platform/window/platformMessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/window/platformEvents.h"
#include "platform/window/platformVideo.h"

namespace {
std::mutex sinkLock;
platformMessageBox::sink currentSink;
}

namespace platformMessageBox {

// An index outside the style's buttons falls back to the first: with yesNo, 1 gives resultNo,
// while 5 gives resultYes.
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
        // The sink runs while the lock is held, so it must not call show or installSink itself.
        // The inner block frees the lock before a real box waits for the user.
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
    // The button ids are the result codes, so SDL's answer is returned as it is. The order must
    // match defaultResult, because defaultButton indexes both lists.
    auto add = [&](int id, const char* text) { buttons[count++] = {0, id, text}; };
    switch (r.style) {
        case okCancel: add(resultOk, "OK"); add(resultCancel, "Cancel"); break;
        case yesNoCancel: add(resultYes, "Yes"); add(resultNo, "No"); add(resultCancel, "Cancel"); break;
        case yesNo: add(resultYes, "Yes"); add(resultNo, "No"); break;
        default: add(resultOk, "OK"); break;
    }
    int def = (r.defaultButton >= 0 && r.defaultButton < count) ? r.defaultButton : 0;
    buttons[def].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // Escape picks the last button: Cancel where there is one, No for yesNo, and the sole OK
    // otherwise.
    buttons[count - 1].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    Uint32 flags = r.icon == iconError ? SDL_MESSAGEBOX_ERROR
                   : r.icon == iconWarning ? SDL_MESSAGEBOX_WARNING
                                           : SDL_MESSAGEBOX_INFORMATION;
    // Named strings keep the text alive while data points into it.
    std::string title = platformEvents::cp1252ToUtf8(r.title), text = platformEvents::cp1252ToUtf8(r.text);
    SDL_MessageBoxData data{flags, nullptr, title.c_str(), text.c_str(), count, buttons, nullptr};
    int hit = -1;
    if (SDL_ShowMessageBox(&data, &hit) != 0 || hit < 0) return defaultResult(r);
    return hit;
}

}  // namespace platformMessageBox
