#pragma once
#include <string>

// The desktop clipboard's text, in the program's Windows-1252 bytes: converted to UTF-8 on the
// way out and back on the way in (characters outside the code page are dropped; the bytes the
// code page leaves unassigned go out as U+FFFD). A replaceable store lets tests run without a
// desktop and make the clipboard fail on purpose.
class platformClipboardStore {
public:
    virtual ~platformClipboardStore() = default;
    // Replaces the clipboard's text; false when the clipboard refused it.
    virtual bool setUtf8(const std::string& utf8) = 0;
    // The clipboard's text; false when it holds no text or cannot be read.
    virtual bool getUtf8(std::string& utf8) = 0;
};

namespace platformClipboard {
// Puts a Windows-1252 text on the clipboard; false when that failed.
bool setText(const std::string& cp1252);
// The clipboard's text as Windows-1252 bytes; false when there is none or it cannot be read.
bool getText(std::string& cp1252);
// Uses another store (not owned) instead of the desktop's; none for the desktop's again.
void setStore(platformClipboardStore* store);
}  // namespace platformClipboard
