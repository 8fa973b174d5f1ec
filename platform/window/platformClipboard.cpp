#include "platform/window/platformClipboard.h"

#include <SDL.h>

#include "platform/window/platformEvents.h"
#include "platform/window/platformVideo.h"
#include "platform/window/platformWindow.h"

namespace {

platformClipboardStore* replacement = nullptr;

// The desktop's clipboard through SDL; it needs the video system.
bool sdlSet(const std::string& utf8) {
    if (!platformVideo::available()) return false;
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}

bool sdlGet(std::string& utf8) {
    if (!platformVideo::available()) return false;
    if (!SDL_HasClipboardText()) return false;
    char* text = SDL_GetClipboardText();
    if (!text) return false;
    utf8 = text;
    SDL_free(text);
    return true;
}

}  // namespace

namespace platformClipboard {

bool setText(const std::string& cp1252) {
    // The clipboard's text ends at the first zero byte, as the C string SDL takes does.
    std::string utf8 = platformEvents::cp1252ToUtf8(cp1252.substr(0, cp1252.find('\0')));
    return replacement ? replacement->setUtf8(utf8) : sdlSet(utf8);
}

bool getText(std::string& cp1252) {
    std::string utf8;
    if (!(replacement ? replacement->getUtf8(utf8) : sdlGet(utf8))) return false;
    cp1252 = platformEvents::utf8ToCp1252(utf8);
    return true;
}

void setStore(platformClipboardStore* store) { replacement = store; }

}  // namespace platformClipboard
