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
//  - an element or instrument that lies outside the window, and so a drop-down, a tooltip, a
//    marker on the view or a text over the view that the window's edge cuts;
//  - instruments, docked panels (the dialogs that are not modal) and the menu bar that cover
//    each other, and an instrument's title buttons (close, options) under another instrument or
//    panel (a bar, a prompt, a docked dialog), which would take their clicks;
//  - a text drawn by an element that is hidden, and a text across the border of a box, button
//    or list it does not belong to;
//  - a tooltip shown where the pointer is not over an element that has it;
//  - markers on the view (the start positions) over each other, or under an instrument or an
//    element, which would take their clicks; an element over a list's scroll bar;
//  - an instrument's figure whose glyphs touch, or that leaves its read-out window;
//  - a picture an element draws outside its rectangle where it announces no reach;
//  - a text box whose lines lie beyond it with no scroll bar to reach them, and the description
//    of the element under the pointer that its text box does not show;
//  - an instrument's figure whose glyphs touch another part of its face (a scale bar);
//  - a control's picture on a panel drawn from a background picture that is not a few pixels
//    inside the opaque shape of that picture (on its border, in a rounded corner), and a text
//    crammed on its control's face;
//  - a tooltip drawn while the pointer is off the window;
//  - an instrument's text over the model its inset draws, and a model an inset (the
//    binoculars') or a preview draws past the edge of its frame;
//  - an instrument, a bar or a panel beside the flight (a mode's toolbar, the recorder's panel,
//    a prompt, the subtitles) over the pilot's own model, or over the recording the view
//    watches: in a training mode over the room it moves in as the exercise begins, else over
//    the model itself (a window the pilot opened over the view excepted);
//  - a score box under an instrument or a panel (a score box is traced as a panel);
//  - a slider's knob, which stands out above its track, over another control of its screen;
//  - a drop-down list's text run under its button;
//  - an instrument whose body frame is always drawn (an opaque body, the background of what it
//    draws) from art whose face is see-through;
//  - an instrument's text that is no figure (a unit) across the border of its read-out window,
//    and a text on a part of its own element that it keeps clear of (a slider's end mark);
//  - a framed control (a box, a button, a list) cutting across a picture of its dialog, an
//    element running across the divider above a dialog's band of buttons, and a message box's
//    buttons standing neither centred in the box nor at its right margin.
// A text or picture under a dialog (or a drop-down) drawn later that hides it counts as not seen.
namespace layoutCheck {

struct rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The failures of the frame drawn now, each one line beginning with the screen's name.
std::vector<std::string> check(const std::string& screen);

// The same rules over a trace already taken (what check() runs after drawing); the elements are
// those of the GUI manager now.
std::vector<std::string> checkTrace(const std::string& screen, const simDrawTrace& trace, float windowWidth,
                                    float windowHeight);

std::string describe(const rect& r);

}  // namespace layoutCheck
