#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>

#include "engine/gui/simGuiProgressBar.h"
#include "engine/gui/simGuiSlider.h"
#include "engine/gui/simGuiWheel.h"
#include "guiTestFixture.h"

using guiTest::fixture;

namespace {

// The quad cut from a skin rectangle (pixels), or none.
const simGuiQuad* findSkinQuad(const std::vector<simGuiQuad>& quads, float l, float t, float r, float b) {
    for (const auto& q : quads)
        if (std::fabs(q.texLeft * 512 - l) < 0.01f && std::fabs(q.texTop * 512 - t) < 0.01f &&
            std::fabs(q.texRight * 512 - r) < 0.01f && std::fabs(q.texBottom * 512 - b) < 0.01f)
            return &q;
    return nullptr;
}

// Releases the left button and ends the mouse's step, as a frame would.
void releaseButton(fixture& f) {
    f.release();
    g_input->mouse->update();
}

std::vector<simGuiQuad> quadsOf(simGuiProgressBar* bar) {
    std::vector<simGuiQuad> q;
    bar->buildQuads(q);
    return q;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Progress bar

TEST(GuiProgressBar, FillPieces) {
    fixture f;
    auto* bar = new simGuiProgressBar("p", 10, 10, 200, 23);
    struct pieceCase {
        float value;
        float skin[4];
        float screenLeft, screenRight;
    };
    const pieceCase cases[] = {
        {0.02f, {448, 96, 452, 119}, 10, 14},    // f = 4: the short piece from the cell's first 4 pixels
        {0.5f, {448, 96, 456, 119}, 10, 18},     // the left end
        {0.5f, {456, 96, 457, 119}, 18, 110},    // the middle up to f
        {1.0f, {456, 96, 457, 119}, 18, 202},    // a full bar: the middle up to W - 8
        {1.0f, {464, 96, 472, 119}, 202, 210},   // and the whole right end cell
    };
    for (const auto& c : cases) {
        bar->setValue(c.value);
        auto q = quadsOf(bar);
        const simGuiQuad* p = findSkinQuad(q, c.skin[0], c.skin[1], c.skin[2], c.skin[3]);
        ASSERT_NE(p, nullptr) << "value " << c.value << " skin " << c.skin[0];
        EXPECT_FLOAT_EQ(p->left, c.screenLeft) << c.value;
        EXPECT_FLOAT_EQ(p->right, c.screenRight) << c.value;
    }
    bar->setValue(0.02f);
    EXPECT_EQ(quadsOf(bar).size(), 4u);  // frame (3) and the short piece only
    bar->setValue(0);
    EXPECT_EQ(quadsOf(bar).size(), 3u);
    // Values out of range are limited when drawn, and stored.
    bar->setValue(7);
    quadsOf(bar);
    EXPECT_EQ(bar->getValue(), 1.0f);
    bar->setValue(NAN);
    quadsOf(bar);
    EXPECT_FALSE(std::isnan(bar->getValue()));
}

TEST(GuiProgressBar, VerticalShadesAndMarks) {
    fixture f;
    auto* square = new simGuiProgressBar("sq", 0, 0, 40, 40);
    square->setValue(0.5f);
    auto q = quadsOf(square);
    EXPECT_NE(findSkinQuad(q, 416, 128, 439, 136), nullptr);  // a bar as wide as high is vertical
    const simGuiQuad* bottom = findSkinQuad(q, 448, 144, 471, 152);
    ASSERT_NE(bottom, nullptr);
    EXPECT_FLOAT_EQ(bottom->top, 32);  // fills from the bottom

    auto* bar = new simGuiProgressBar("h", 0, 100, 200, 20);
    EXPECT_EQ(quadsOf(bar).size(), 3u);  // in and out points of 0 shade nothing
    bar->inPoint = 0.2f;
    bar->outPoint = 0.8f;
    q = quadsOf(bar);
    ASSERT_EQ(q.size(), 5u);
    EXPECT_FLOAT_EQ(q[3].left, 0);
    EXPECT_FLOAT_EQ(q[3].right, 40);
    EXPECT_FLOAT_EQ(q[4].left, 160);
    EXPECT_FLOAT_EQ(q[4].right, 200);
    EXPECT_EQ(q[3].colour, 125u << 24);
    bar->setAttribute("positionMarkers", "1");
    q = quadsOf(bar);
    ASSERT_EQ(q.size(), 11u);
    EXPECT_FLOAT_EQ(q[5].left, 149);  // 0.75 first: light line, then dark line
    EXPECT_FLOAT_EQ(q[6].left, 150);
}

TEST(GuiProgressBar, ScrubbingReportsTheFractionUnderThePointer) {
    fixture f;
    f.run("calls = 0\nfunction onScrub(name, v) calls = calls + 1 who = name fraction = v end\n");
    auto* bar = new simGuiProgressBar("timeline", 100, 100, 200, 20);
    bar->setAttribute("onScrubFunction", "onScrub");
    bar->setAttribute("scrubbable", "1");  // only "true" turns it on
    EXPECT_FALSE(bar->scrubbable);
    bar->setAttribute("scrubbable", "true");
    ASSERT_TRUE(bar->scrubbable);
    f.moveTo(150, 110);
    f.press();
    f.moveTo(153, 110);  // not yet dragging: 5 pixels or less
    EXPECT_EQ(f.number("calls"), 0);
    f.moveTo(160, 110);
    EXPECT_EQ(f.number("calls"), 1);
    EXPECT_EQ(f.text("who"), "timeline");
    EXPECT_NEAR(f.number("fraction"), 0.3, 1e-6);
    f.moveTo(400, 300);  // outside the bar: limited to 1
    EXPECT_NEAR(f.number("fraction"), 1.0, 1e-6);
    f.moveTo(0, 300);
    EXPECT_NEAR(f.number("fraction"), 0.0, 1e-6);
    EXPECT_EQ(bar->getValue(), 0.0f);  // scrubbing leaves the value to the handler
    releaseButton(f);
    // A drag that started outside the bar does not scrub.
    f.advance(1000);
    f.moveTo(50, 50);
    f.press();
    f.moveTo(200, 110);
    EXPECT_EQ(f.number("calls"), 3);
    releaseButton(f);
    // A failing handler is reported and the next scrub still works.
    f.run("function onScrub(name, v) error('scrub failed') end\n");
    f.advance(1000);
    f.moveTo(150, 110);
    f.press();
    f.moveTo(170, 110);
    EXPECT_FALSE(f.boxes.shown.empty());
    releaseButton(f);
}

// ---------------------------------------------------------------------------------------------
// Slider

TEST(GuiSlider, SnapsToTheLowestMarkWithinTolerance) {
    fixture f;
    auto* s = new simGuiSlider("s", 100, 100, 200, 20, "");
    s->showDivisions = true;
    s->setDivisionCount(5);
    struct snapCase {
        float low, high;
        int divisions;
        int pointerX;
        float expected;
    };
    const snapCase cases[] = {
        {0, 100, 5, 160, 25},     // near 30: tolerance 20, lowest mark first
        {0, 100, 5, 300, 100},
        {0, 100, 5, 90, 0},       // left of the track: limited, then snapped
        {50, 100, 6, 161, 60},    // a range that does not start at 0
        {50, 100, 6, 300, 100},
        {0, 100, 1, 161, 30.5f},  // one division: no snapping
    };
    for (const auto& c : cases) {
        s->setRange(c.low, c.high);
        s->setDivisionCount(c.divisions);
        EXPECT_FLOAT_EQ(s->valueAtPointer(c.pointerX), c.expected) << c.low << ".." << c.high << " at " << c.pointerX;
    }
}

// Snapping picks the lowest mark within (high - low) / n of the value, exactly as a walk over
// every mark would, for any count.
TEST(GuiSlider, SnappingMatchesAWalkOverEveryMark) {
    fixture f;
    auto* s = new simGuiSlider("s", 0, 0, 300, 20, "");
    s->showDivisions = true;
    const float ranges[][2] = {{0, 100}, {50, 100}, {-10, 10}, {100, 0}, {0, 1}};
    for (const auto& r : ranges) {
        s->setRange(r[0], r[1]);
        for (int n = 2; n < 40; n += 3) {
            s->setDivisionCount(n);
            for (int px = -5; px <= 305; px += 7) {
                float v = r[0] + (static_cast<float>(px) - 0) / 300 * (r[1] - r[0]);
                v = std::max(std::min(v, std::max(r[0], r[1])), std::min(r[0], r[1]));
                const float step = (r[1] - r[0]) / static_cast<float>(n - 1);
                for (int i = 0; i < n; ++i)
                    if (std::fabs(v - (r[0] + i * step)) < std::fabs((r[1] - r[0]) / n)) {
                        v = r[0] + i * step;
                        break;
                    }
                EXPECT_NEAR(s->valueAtPointer(px), v, 1e-4) << r[0] << ".." << r[1] << " n " << n << " x " << px;
            }
        }
    }
    // A count no screen can show is handled without walking every mark.
    s->setRange(0, 100);
    s->setDivisionCount(2000000000);
    EXPECT_NEAR(s->valueAtPointer(150), 50, 1e-3);
    f.render();
}

TEST(GuiSlider, DragWheelAndHandler) {
    fixture f;
    f.run("calls = 0\nfunction onSlide(name, v) calls = calls + 1 who = name last = v end\n");
    auto* s = new simGuiSlider("speed", 100, 100, 200, 20, "onSlide");
    s->setValue(50);
    s->computeKnobX();
    f.moveTo(200, 105);  // over the knob
    EXPECT_EQ(s->getState(), 1);
    f.press();
    EXPECT_EQ(s->getState(), 2);
    f.moveTo(250, 300);  // the pointer may leave the slider while dragging
    EXPECT_EQ(f.number("calls"), 1);
    EXPECT_EQ(f.text("who"), "speed");
    EXPECT_FLOAT_EQ(s->getValue(), 75);
    releaseButton(f);
    EXPECT_EQ(s->getState(), 0);
    // The wheel acts only after a click on the slider: 1/25 of the range per step.
    f.moveTo(500, 500);
    g_guiManager->mouseElement = nullptr;
    g_input->mouse->onWheel(true);
    EXPECT_FLOAT_EQ(s->getValue(), 75);
    f.advance(1000);
    f.click(150, 110);
    ASSERT_EQ(g_guiManager->mouseElement, s);
    g_input->mouse->onWheel(true);
    EXPECT_FLOAT_EQ(s->getValue(), 79);
    g_input->mouse->onWheel(false);
    g_input->mouse->onWheel(false);
    EXPECT_FLOAT_EQ(s->getValue(), 71);
    EXPECT_EQ(f.number("calls"), 4);
}

TEST(GuiSlider, TextsAttributesAndBadValues) {
    fixture f;
    auto* s = new simGuiSlider("s", 100, 100, 200, 20, "");
    struct textCase {
        float high, value;
        const char* text;
    };
    const textCase texts[] = {{1, 0.5f, "0.50"}, {10, 2.25f, "2.2"}, {100, 99.9f, "99"}, {100, -0.5f, "0"}};
    for (const auto& c : texts) {
        s->setRange(0, c.high);
        s->setValue(c.value);
        EXPECT_EQ(s->getText(), c.text) << c.value;
    }
    s->setRange(0, 100);
    s->setValue(50);
    s->setAttribute("rangeLow", "60");
    EXPECT_FLOAT_EQ(s->getValue(), 60);
    s->setAttribute("rangeHigh", "55");
    EXPECT_FLOAT_EQ(s->getValue(), 55);
    s->setAttribute("visible", "false");  // the base words do not apply to a slider
    EXPECT_TRUE(s->isVisible());
    // Division labels: index ":" label; without ":" or out of range nothing is set.
    s->setAttribute("divisions", "3");
    s->setAttribute("divisionLabel", "1:slow");
    s->setAttribute("divisionLabel", "fast");
    s->setAttribute("divisionLabel", "7:far");
    s->setAttribute("divisionLabel", "-1:neg");
    ASSERT_EQ(s->divisionLabels.size(), 3u);
    EXPECT_EQ(s->divisionLabels[0], "");
    EXPECT_EQ(s->divisionLabels[1], "slow");
    s->setAttribute("divisions", "0");
    s->setAttribute("divisionLabel", "0:x");
    EXPECT_TRUE(s->divisionLabels.empty());
    s->setAttribute("divisions", "2000000000");  // kept, but no screen needs that many labels
    EXPECT_EQ(s->divisionCount, 2000000000);
    s->setAttribute("divisions", "5");
    // A range of no width: the knob sits at the left end and dragging gives the one value.
    s->setRange(40, 40);
    s->setValue(40);
    s->computeKnobX();
    EXPECT_FLOAT_EQ(s->knobX, 100);
    s->showDivisions = true;
    EXPECT_FLOAT_EQ(s->valueAtPointer(250), 40);
    std::vector<simGuiQuad> q;
    s->buildQuads(q);
    for (const auto& quad : q) EXPECT_FALSE(std::isnan(quad.left) || std::isnan(quad.right));
    // Hostile texts are drawn as they are.
    s->showCurrentValue = true;
    s->setAttribute("unitsText", std::string(5000, 'x') + "\x01\x81#CLEAR");
    s->setText("not a number");
    EXPECT_FLOAT_EQ(s->getValue(), 0);
    f.render();
}

// ---------------------------------------------------------------------------------------------
// Wheel

TEST(GuiWheel, TurningFollowsThePointerAndStopsAtTheEnds) {
    fixture f;
    f.run("calls = 0\nfunction onTurn(name, v) calls = calls + 1 last = v end\n");
    auto* w = new simGuiWheel("w", 100, 100, "Rate", "onTurn");  // centre (148, 148)
    f.moveTo(188, 148);                                          // right of the centre: e = pi / 2
    f.press();
    EXPECT_EQ(w->getState(), 1);  // a press within 250 ms of creation does not turn
    releaseButton(f);
    f.advance(300);
    f.moveTo(188, 148);
    f.press();
    ASSERT_EQ(w->getState(), 2);
    struct turnCase {
        int x, y;
        float angle;
    };
    const float q = simGuiWheel::quarterTurn;
    const turnCase turns[] = {
        {148, 188, q},          // below: a quarter turn
        {108, 148, 2 * q},      // left
        {108, 108, 3 * q},      // upper left: e changes sign, the previous step is repeated
        {188, 108, 4 * q},      // upper right: e changes sign again
        {188, 148, 6.283f},     // beyond the end: held there
        {188, 188, 6.283f},
    };
    for (const auto& t : turns) {
        f.moveTo(t.x, t.y);
        EXPECT_NEAR(w->angle, t.angle, 1e-3) << t.x << "," << t.y;
    }
    EXPECT_NEAR(f.number("last"), 100, 1e-3);
    // Back below the start: held at 0, never wrapping.
    for (int i = 0; i < 12; ++i) {
        f.moveTo(i % 2 ? 148 : 108, i % 2 ? 108 : 148);
        f.moveTo(i % 2 ? 108 : 148, i % 2 ? 148 : 188);
    }
    EXPECT_GE(w->angle, 0.0f);
    EXPECT_LE(w->angle, 6.283f);
    releaseButton(f);
    EXPECT_EQ(w->getState(), 1);
}

TEST(GuiWheel, ValuesRangesAndTheNotch) {
    fixture f;
    f.run("calls = 0\nfunction onTurn(name, v) calls = calls + 1 end\n");
    auto* w = new simGuiWheel("w", 100, 100, "Rate", "onTurn");
    w->setValue(500);
    EXPECT_FLOAT_EQ(w->getValue(), 100);
    EXPECT_FLOAT_EQ(w->angle, 6.283f);
    EXPECT_EQ(f.number("calls"), 0);  // setValue calls no handler
    w->setAttribute("rangeMax", "50");
    EXPECT_FLOAT_EQ(w->getValue(), 100);  // unchanged until the next setValue or turn
    w->setValue(25);
    EXPECT_NEAR(w->angle, 3.1415f, 1e-3);
    // A range of no width: the dial stays at its start, no NaN reaches the drawing.
    w->setAttribute("rangeMin", "50");
    w->setValue(50);
    EXPECT_FLOAT_EQ(w->angle, 0);
    w->activate();
    EXPECT_FLOAT_EQ(w->getValue(), 50);
    // The notch point can be grabbed within 10 pixels even outside the rectangle.
    w->setAttribute("rangeMin", "0");
    w->setValue(0);                                       // notch 20 degrees right of the top
    const float t = w->drawingAngle();
    const int nx = static_cast<int>(148 + 48 * std::sin(t)), ny = static_cast<int>(148 - 48 * std::cos(t));
    f.moveTo(nx + 2, ny - 9);  // above the element's top edge
    EXPECT_LT(ny - 9, 100);
    EXPECT_TRUE(w->isMouseOver());
    EXPECT_EQ(w->getState(), 1);
    f.moveTo(nx + 2, ny - 12);
    EXPECT_FALSE(w->isMouseOver());
    // Flashing under the pointer: the highlight from the cell at (32, 0).
    f.moveTo(148, 148);
    f.advance(200);
    w->flashing = true;
    w->flashPhase = true;
    std::vector<simGuiQuad> q;
    w->buildDialQuads(q);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_FLOAT_EQ(q[1].texLeft * 512, 32);
    // At rest the highlight has faded out: nothing flashes.
    f.moveTo(500, 500);
    f.advance(200);
    q.clear();
    w->buildDialQuads(q);
    EXPECT_EQ(q.size(), 1u);
    f.render();
}
