#pragma once
#include <cstdint>
#include <functional>
#include <string>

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
}  // namespace platformMessageBox
