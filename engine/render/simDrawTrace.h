#pragma once
#include <string>
#include <vector>

// A record of what the 2D drawing of one frame puts on screen, for checking where things lie:
// every text with the rectangle its font measures, every picture drawn from a whole texture,
// and every panel a drawer announces, each under the name of what was being drawn (a GUI
// element, an instrument, the overlay). Nothing is recorded while no trace is installed.
// Besides: what an element draws beyond its own rectangle (a drop-down, a tooltip's body: a
// reach), what the pilot clicks on the view itself (a marker), an instrument's read-out
// windows and the glyphs of its figures, and a part of an element the pilot clicks (a scroll
// bar: a control), and a part of an instrument's face its figures keep clear of (the
// variometer's scale bar: a part). And of the 3-D pictures: the rectangle an element draws one
// into (a view: the model screens' preview), and the screen rectangle a model covers (a model:
// the preview's, named by the model, or a pilot's own in the flight view, named "pilot <n>").
class simDrawTrace {
public:
    enum kind { text, picture, panel, reach, marker, readout, glyph, control, part, view, model };
    struct item {
        kind what = text;
        std::string owner;    // what was being drawn
        const void* object = nullptr;  // the drawn object itself, when the owner named one
        std::string content;  // the text; a panel's or picture's description
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

    // The installed trace, or none.
    static simDrawTrace* current;

    // The owner of what is drawn from now on; returns the previous one, so nested drawers can
    // give it back.
    static std::string setOwner(const std::string& owner, const void* object = nullptr);
    static void add(kind what, const std::string& content, float x0, float y0, float x1, float y1);

    std::vector<item> items;
    std::string owner;
    const void* object = nullptr;
};

// Installs a trace for the lifetime of the scope (the previous one afterwards).
class simDrawTraceScope {
public:
    explicit simDrawTraceScope(simDrawTrace& trace) : previous(simDrawTrace::current) { simDrawTrace::current = &trace; }
    ~simDrawTraceScope() { simDrawTrace::current = previous; }
    simDrawTraceScope(const simDrawTraceScope&) = delete;
    simDrawTraceScope& operator=(const simDrawTraceScope&) = delete;

private:
    simDrawTrace* previous;
};

// Names the owner of what is drawn inside the scope, when a trace is installed.
class simDrawOwnerScope {
public:
    explicit simDrawOwnerScope(const std::string& owner, const void* object = nullptr) {
        if (simDrawTrace::current) {
            active = true;
            previousObject = simDrawTrace::current->object;
            previous = simDrawTrace::setOwner(owner, object);
        }
    }
    ~simDrawOwnerScope() {
        if (active) simDrawTrace::setOwner(previous, previousObject);
    }
    simDrawOwnerScope(const simDrawOwnerScope&) = delete;
    simDrawOwnerScope& operator=(const simDrawOwnerScope&) = delete;

private:
    bool active = false;
    std::string previous;
    const void* previousObject = nullptr;
};
