#pragma once
#include <string>

#include "platform/window/platformMessage.h"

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
}  // namespace platformEvents
