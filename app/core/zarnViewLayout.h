#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The one placement of everything that stands over the flight view: the instruments, the
// message bar, a mode's toolbars, the score boxes, the recorder's panel, its bar and the
// tuition bar with its subtitles, the prompts, the chat notice and the round's countdown. Each
// subsystem reports what it shows and where its own rule puts it; the pass places all of it at
// once, in an order of precedence, against one list of what is taken, so that nothing covers
// another element, an instrument's title buttons or the followed model, and everything stays
// inside the window. What the pilot placed by hand, and what a bar's own rule fixes, keeps its
// place; the rest steps aside: moved, made narrower (the message bar) or, with no room left,
// not shown. The pass runs again whenever what is reported changes (the window, the shown set,
// a mode, a text that changes a prompt's size), and for a moment after, while the view settles
// on the followed model; otherwise each element keeps the place it was given.
class zarnViewLayout {
public:
    // A rectangle of window pixels: left, top, right, bottom.
    struct box {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        float width() const { return x1 - x0; }
        float height() const { return y1 - y0; }
        // Whether the two overlap once this one is grown by gap on every side (edges that
        // touch do not).
        bool meets(const box& other, float gap = 0) const;
        box moved(float dx, float dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
        box grown(float by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
    };

    enum kind {
        // Placed by the pilot or by its own rule (the recorder's panel and bar, the tuition bar
        // and its subtitles): it stays, and what comes after keeps off it.
        fixed,
        // An instrument at the place its dock gives it (or the pilot's). During a tuition video
        // one that meets the tuition bar or its subtitles steps aside: above them, at its own
        // side or the other, or not shown.
        instrument,
        // The message bar docked in the middle of the bottom edge: there, narrower and lower
        // where the instruments and the followed model need the room; else in the first band
        // from the top with room for it; else not shown.
        messageBar,
        // A mode's toolbars, one box per dialog: at their own places, in a row along the top,
        // beside the recorder's panel or below it, whichever is first clear.
        toolbars,
        // A score box: centred 100 pixels above the bottom of its view, higher where something
        // stands there (not over the middle, where the model is), else at the top.
        scoreBox,
        // A notice over the view (a prompt, the chat notice, the countdown): at its place, or as
        // near to it, straight up or down, as is clear.
        prompt,
    };

    struct element {
        std::string name;
        kind what = fixed;
        // Where its own rule puts it (toolbars: one box per dialog, named in parts).
        std::vector<box> own;
        std::vector<std::string> parts;
        // Title buttons standing out of it (an instrument's close and options buttons): nothing
        // placed covers them.
        std::vector<box> buttons;
        // Placed by the pilot: it keeps its place (and size).
        bool byHand = false;
        // The message bar's least size (width, height).
        float minimumWidth = 0, minimumHeight = 0;
        // The pilot's view it belongs to (a score box).
        int view = 0;
        // The recorder's panel: toolbars that find no place clear of it ask it to make room;
        // at its dock it gives way to what the pilot placed by hand there (it goes below it).
        bool makesRoom = false;
        // What the pass chose: the boxes (as own), and whether it is shown.
        std::vector<box> placed;
        bool shown = true;
        // The toolbars found no place clear of the recorder's panel.
        bool needRoom = false;
    };

    // A pilot's view: its area and the followed model's rectangle in it, if it has one.
    struct view {
        box area;
        box model;
        bool hasModel = false;
        // A training exercise: the model moves its own size around where it starts.
        bool training = false;
    };

    struct scene {
        float width = 0, height = 0;
        std::vector<view> views;
        std::vector<element> elements;
        // After the pass: what each placed element takes (its boxes and title buttons), and
        // the followed models' places that nothing placed covers.
        std::vector<std::pair<std::string, box>> taken;
        std::vector<box> zones;
        // A tuition video plays (its bar is reported): the instruments step aside for it.
        bool lesson = false;
    };

    // The pass: places the scene's elements in order (fixed, instruments, toolbars, message bar,
    // score boxes, prompts) and fills what is taken.
    static void place(scene& s);

    // What a subsystem shows over the view (adds its elements to the scene) and what it does
    // with the placement (finds its elements by name).
    using reporter = std::function<void(scene&)>;
    using applier = std::function<void(const zarnViewLayout&)>;
    // A subsystem's place in a layout; left by leave (a membership of a layout that no longer
    // exists, or of another one, is left alone).
    struct membership {
        int layout = 0, id = 0;
    };
    membership join(reporter report, applier apply);
    void leave(membership& m);
    // Whether the membership is one of this layout's.
    bool holds(const membership& m) const { return m.layout == instance && m.id != 0; }

    // Once per frame, before the view's overlay and its GUI are drawn: collects what is shown,
    // places it when that has changed (or while the view settles, for a second after a
    // change), and hands every subsystem its placement. nowMs: the program's clock.
    void run(double nowMs);
    // Finds where the views' followed models are, only when the pass is about to run.
    std::function<void(scene&)> locateModels;

    const scene& current() const { return last; }
    const element* find(const std::string& name) const;
    // Whether a rectangle, grown by the gap, is clear of everything placed and of the followed
    // models' places, and inside the window's margins (5 pixels, 30 at the top).
    bool isClear(const box& b, float gap) const;
    // The top of the free strip at the bottom of the window: above everything placed that
    // reaches into the lowest band pixels (the window's height when nothing does).
    float freeBottom(float band) const;
    // The centre of a prompt as placed (its own when the pass has not placed it).
    void promptCentre(const std::string& name, float& cx, float& cy) const;

    // How many times the pass has run (for the tests: it runs on a change, not every frame).
    int passes = 0;
    // The pass runs again this long after the last change, as the view settles.
    static constexpr double settleMs = 1000;

private:
    struct subsystem {
        int id;
        reporter report;
        applier apply;
    };
    std::vector<subsystem> subsystems;
    int nextId = 1;
    // Which layout this is (memberships name it: a new one may stand where an old one stood).
    static int created;
    const int instance = ++created;
    std::string signature;
    double changedAt = -1e300;
    scene last;
};
