/*
 * Drives the choice of a start position from hand-made screen markers, and the click that applies
 * it. The mode object carries the state between two calls: choose() compares the mouse with the
 * markers and keeps a working spot, then onInputEvent() may copy that spot into the caller's
 * stored one and reports whether it changed. The order therefore matters, since an event is judged
 * by the latest choose(). Two static helpers, isShown() and arrowOfHeading(), are checked on their
 * own with tables of inputs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/core/zarnModelPositioning.h"
#include "engine/core/simInputEvent.h"

// The choice of the positioning mode from projected points, and the click that applies it; no
// screen is needed.
namespace {

vxFlyingSiteSpot spotOf(const char* name, int kind, float x, float z, float heading) {
    vxFlyingSiteSpot s;
    s.name = name;
    s.kind = kind;
    s.position = simVector3(x, 0, z);
    s.angle1 = heading;
    return s;
}

// A marker whose centre is at (cx, cy) and whose arrows lie on a circle of 60 pixels around it.
zarnModelPositioning::marker markerAt(const vxFlyingSiteSpot& spot, float cx, float cy) {
    zarnModelPositioning::marker m;
    m.spot = spot;
    m.screenX = cx, m.screenY = cy;
    // Arrow 0 lies straight along +y and the angle grows towards +x, so sine goes with x and
    // cosine with y.
    for (int k = 0; k < 16; ++k) {
        m.arrowX[k] = cx + 60 * std::sin(k * zarnModelPositioning::arrowStep);
        m.arrowY[k] = cy + 60 * std::cos(k * zarnModelPositioning::arrowStep);
    }
    return m;
}

simInputEvent release(int button) {
    simInputEvent e;
    e.type = simInputEvent::mouseButton;
    e.button = button;
    // State 0 is what makes this event a release; the mode acts on releases.
    e.buttonState = 0;
    return e;
}

// The mode switched on without an application (no dialog, no models to rebuild).
zarnModelPositioning modeOn() {
    zarnModelPositioning mode;
    mode.setMode(true);
    return mode;
}

}  // namespace

TEST(ModelPositioning, ShowsTheStartsThatSuitTheModel) {
    // Kind 5 alone does not decide: "anywhere" is shown for categories 1 and 3, while "spot" of
    // the same kind is not. Kind 3 is hidden from category 1.
    struct row {
        const char* name;
        int kind, category;
        bool shown;
    } rows[] = {
        {"default 1", 1, 1, true},  {"harbour", 3, 1, false}, {"anywhere", 5, 1, true},
        {"anywhere", 5, 3, true},   {"spot", 5, 1, false},    {"helipad", 0, 0, true},
    };
    for (const row& r : rows)
        EXPECT_EQ(zarnModelPositioning::isShown(spotOf(r.name, r.kind, 100, 100, 0), r.category), r.shown)
            << r.name << " kind " << r.kind << " for category " << r.category;
}

TEST(ModelPositioning, ArrowSectorsCoverTheTurn) {
    const float step = zarnModelPositioning::arrowStep;
    // Sector k runs from k to k + 1 steps, so 15.5 steps gives arrow 15. The 1.0001 keeps the
    // heading clear of the rounding at the edge between sectors 0 and 1. Headings below zero or
    // beyond the turn give -1.
    struct row {
        float heading;
        int arrow;
    } rows[] = {{0, 0}, {step * 0.5f, 0}, {step * 1.0001f, 1}, {step * 15.5f, 15}, {-0.1f, -1}, {7.0f, -1}};
    for (const row& r : rows) EXPECT_EQ(zarnModelPositioning::arrowOfHeading(r.heading), r.arrow) << r.heading;
}

TEST(ModelPositioning, TheMouseChoosesAnArrowOfTheCurrentStartOrAnotherStart) {
    const vxFlyingSiteSpot current = spotOf("default 1", 1, -1800, 2500, 1.6f);
    const vxFlyingSiteSpot other = spotOf("default 2", 1, 1800, 2500, 4.7f);
    const std::vector<zarnModelPositioning::marker> markers = {markerAt(current, 200, 300), markerAt(other, 700, 300)};
    const float arrow4x = markers[0].arrowX[4], arrow4y = markers[0].arrowY[4];
    // The stored heading 1.6 falls in sector 4, the same arrow the first row points at, so only
    // the alpha tells the two apart. The point (720, 280) is about 28 pixels from the other centre
    // and is taken; (751, 300) is 51 pixels away and is not.
    struct row {
        const char* what;
        float mouseX, mouseY;
        bool selected;
        const char* workingName;
        int currentRed, currentAlpha, otherLabelAlpha;
    } rows[] = {
        {"over arrow 4 of the current start", arrow4x + 5, arrow4y - 5, true, "default 1", 4, 255, 155},
        {"nowhere: the stored heading's arrow", 450, 700, false, "", 4, 155, 155},
        {"near the other start", 720, 280, true, "default 2", 4, 155, 255},
        {"just outside the other start's 50 pixels", 751, 300, false, "", 4, 155, 155},
    };
    for (const row& r : rows) {
        // A new mode for each row, so no choice carries over from the row before.
        zarnModelPositioning mode = modeOn();
        std::vector<zarnModelPositioning::markerLook> looks = mode.choose(markers, r.mouseX, r.mouseY, current);
        ASSERT_EQ(looks.size(), 2u);
        EXPECT_EQ(mode.isSelected(), r.selected) << r.what;
        if (r.selected) { EXPECT_EQ(mode.getWorkingSpot().name, r.workingName) << r.what; }
        EXPECT_TRUE(looks[0].current);
        EXPECT_EQ(looks[0].redArrow, r.currentRed) << r.what;
        EXPECT_EQ(looks[0].redAlpha, r.currentAlpha) << r.what;
        EXPECT_EQ(looks[0].labelAlpha, 255) << r.what;
        // The other start shows the arrow of its own heading, wherever the mouse is.
        EXPECT_EQ(looks[1].redArrow, zarnModelPositioning::arrowOfHeading(other.angle1)) << r.what;
        EXPECT_EQ(looks[1].labelAlpha, r.otherLabelAlpha) << r.what;
    }
    // An arrow's choice carries the arrow's heading.
    zarnModelPositioning mode = modeOn();
    mode.choose(markers, arrow4x, arrow4y, current);
    // The added 0.001 puts the heading just inside sector 4 instead of on its lower edge, where
    // rounding could give arrow 3.
    EXPECT_FLOAT_EQ(mode.getWorkingSpot().angle1, 4 * zarnModelPositioning::arrowStep + 0.001f);
}

TEST(ModelPositioning, OnlyALeftReleaseOverAChoiceChangesTheStoredStart) {
    const vxFlyingSiteSpot current = spotOf("default 1", 1, -1800, 2500, 1.6f);
    const vxFlyingSiteSpot other = spotOf("default 2", 1, 1800, 2500, 4.7f);
    const std::vector<zarnModelPositioning::marker> markers = {markerAt(current, 200, 300), markerAt(other, 700, 300)};

    zarnModelPositioning off;
    // The mouse is on the other start's centre, which would be a choice if the mode were on.
    off.choose(markers, 700, 300, current);
    vxFlyingSiteSpot stored = current;
    EXPECT_FALSE(off.onInputEvent(release(0), stored)) << "the mode is off";

    zarnModelPositioning mode = modeOn();
    mode.choose(markers, 450, 700, current);
    EXPECT_FALSE(mode.onInputEvent(release(0), stored)) << "nothing under the mouse";

    // From here a choice exists, so the next two refusals come from the event alone.
    mode.choose(markers, 700, 300, current);
    EXPECT_FALSE(mode.onInputEvent(release(2), stored)) << "the right button";
    simInputEvent move;
    move.type = simInputEvent::mouseMove;
    EXPECT_FALSE(mode.onInputEvent(move, stored));
    // None of the refused events has touched the stored start.
    EXPECT_EQ(stored.name, "default 1");

    EXPECT_TRUE(mode.onInputEvent(release(0), stored));
    EXPECT_EQ(stored.name, "default 2");
    EXPECT_EQ(stored.position.x, 1800);
    EXPECT_FLOAT_EQ(stored.angle1, 4.7f);
    // The same choice again changes nothing (the models are not rebuilt).
    EXPECT_FALSE(mode.onInputEvent(release(0), stored));
}
