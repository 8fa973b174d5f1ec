#pragma once
#include <string>
#include <vector>

#include "engine/render/simDrawTrace.h"

// Checks what one frame of the running program puts on screen: draws a frame with a trace
// installed, walks the GUI manager's elements and the traced texts, pictures and panels, and
// reports, by screen, element name and rectangles:
//  - a text that does not fit inside its element or instrument (elements that scroll or cut
//    their texts themselves, and the tooltip, excepted);
//  - two visible texts of different elements that overlap, or a text over a picture that is
//    not the background of its whole element;
//  - an element or instrument that lies outside the window;
//  - instruments, docked panels (the dialogs that are not modal) and the menu bar that cover
//    each other.
// A text or picture under a dialog drawn later that hides it counts as not seen.
namespace layoutCheck {

struct rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct checkOptions {
    // Instruments may meet each other (not the panels and the menu bar): every instrument at its
    // own default place does not fit a small window at once.
    bool instrumentsMayMeet = false;
};

// The failures of the frame drawn now, each one line beginning with the screen's name.
std::vector<std::string> check(const std::string& screen, const checkOptions& options = checkOptions());

// The same rules over a trace already taken (what check() runs after drawing); the elements are
// those of the GUI manager now.
std::vector<std::string> checkTrace(const std::string& screen, const simDrawTrace& trace, float windowWidth,
                                    float windowHeight, const checkOptions& options = checkOptions());

std::string describe(const rect& r);

}  // namespace layoutCheck
