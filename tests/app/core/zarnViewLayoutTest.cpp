#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/zarnViewLayout.h"

// The placement of what stands over the flight view, on scenes as the subsystems report them:
// the instruments at their docks in the window sizes the program offers, the message bar, a
// mode's toolbars, the recorder's panel and bars, score boxes and notices, and the followed
// model in the view's middle.
namespace {

using box = zarnViewLayout::box;
using element = zarnViewLayout::element;

element instrument(const std::string& name, box at, bool closeButton = true) {
    element e;
    e.name = name;
    e.what = zarnViewLayout::instrument;
    e.own = {at};
    if (closeButton) e.buttons = {{at.x1 - 42, at.y0 - 21, at.x1 - 15, at.y0}};
    return e;
}

element messageBar(box at) {
    element e = instrument("bar", at);
    e.what = zarnViewLayout::messageBar;
    e.minimumWidth = e.minimumHeight = 100;
    return e;
}

element fixed(const std::string& name, box at) {
    element e;
    e.name = name;
    e.own = {at};
    return e;
}

// The scene of a window with one view, its model where the program starts it.
zarnViewLayout::scene window(float W, float H, box model) {
    zarnViewLayout::scene s;
    s.width = W, s.height = H;
    zarnViewLayout::view v;
    v.area = {0, 0, W, H};
    v.model = model;
    v.hasModel = true;
    s.views.push_back(v);
    return s;
}

const element& placed(const zarnViewLayout::scene& s, const std::string& name) {
    for (const element& e : s.elements)
        if (e.name == name) return e;
    static element none;
    ADD_FAILURE() << "no element " << name;
    return none;
}

// Every shown element keeps off every other one (its boxes and title buttons, apart from those
// the pilot put over each other), off the model and inside the window.
void expectApart(const zarnViewLayout::scene& s, const std::string& what) {
    for (const element& a : s.elements) {
        if (!a.shown) continue;
        for (const box& b : a.placed) {
            // (What stays where it is, a bar across the window's bottom, keeps its place.)
            EXPECT_TRUE(a.what == zarnViewLayout::fixed ||
                        (b.x0 >= 5 - 0.01f && b.y0 >= 30 - 0.01f && b.x1 <= s.width - 5 + 0.01f &&
                         b.y1 <= s.height - 5 + 0.01f))
                << what << ": " << a.name << " leaves the window";
            if (a.what != zarnViewLayout::fixed && a.what != zarnViewLayout::instrument) {
                for (const box& z : s.zones) EXPECT_FALSE(b.meets(z)) << what << ": " << a.name << " covers the model";
            }
            for (const element& c : s.elements) {
                if (&c == &a || !c.shown) continue;
                std::vector<box> other = c.placed;
                other.insert(other.end(), c.buttons.begin(), c.buttons.end());
                for (const box& o : other) EXPECT_FALSE(b.meets(o)) << what << ": " << a.name << " covers " << c.name;
            }
        }
    }
}

}  // namespace

// The bottom row of instruments at 1024 x 768 (transmitter display, binoculars, wind compass)
// with the message bar docked in the middle of the bottom edge: the bar stands between the
// corner instruments, above the binoculars and their close button, below the model, as wide as
// the pilot made it where there is room, centred; a bar taller than the room is made lower.
TEST(ViewLayout, TheMessageBarStandsAboveTheMiddleInstrumentAndItsButtons) {
    zarnViewLayout::scene s = window(1024, 768, {498, 381, 533, 396});
    s.elements = {instrument("transmitter", {5, 547, 305, 763}), instrument("binoculars", {362, 547, 662, 763}),
                  instrument("compass", {804, 548, 1019, 763}), messageBar({112, 638, 912, 763})};
    zarnViewLayout::place(s);
    const element& bar = placed(s, "bar");
    ASSERT_TRUE(bar.shown);
    ASSERT_EQ(bar.placed.size(), 1u);
    const box b = bar.placed[0];
    EXPECT_LE(b.y1, 526 - 5) << "above the binoculars' close button";
    EXPECT_GE(b.height(), 100);
    EXPECT_LE(b.height(), 125);
    EXPECT_NEAR((b.x0 + b.x1) / 2, 512, 0.5) << "centred as its dock centres it";
    EXPECT_LE(b.width(), 800);
    expectApart(s, "1024 x 768");
    // Narrower than it is wide where the corner instruments reach up beside it.
    s.elements.push_back(instrument("flight information", {5, 304, 180, 464}));
    s.elements.push_back(instrument("variometer", {820, 264, 1019, 504}));
    zarnViewLayout::place(s);
    EXPECT_LE(placed(s, "bar").placed[0].width(), 820 - 180 - 10);
    expectApart(s, "with the side instruments");
}

// At 800 x 600 with every instrument no room is left at the bottom: the bar stands at the top,
// in the widest stretch the instruments leave there. A mode's toolbars that find no place clear
// of the recorder's panel ask it to make room; minimised to its bar, the toolbars keep their
// own places and the message bar takes what they leave. With no stretch left anywhere the bar
// is not shown at all rather than over anything.
TEST(ViewLayout, WithNoRoomAtTheBottomTheMessageBarStandsAtTheTopOrNowhere) {
    zarnViewLayout::scene s = window(800, 600, {389, 298, 417, 309});
    s.elements = {instrument("speed", {5, 30, 173, 198}),          instrument("information", {5, 220, 180, 380}),
                  instrument("transmitter", {5, 427, 239, 595}),   instrument("binoculars", {283, 427, 517, 595}),
                  instrument("compass", {627, 427, 795, 595}),     instrument("variometer", {639, 203, 795, 390}),
                  messageBar({5, 470, 795, 595})};
    zarnViewLayout::place(s);
    const element* bar = &placed(s, "bar");
    ASSERT_TRUE(bar->shown);
    EXPECT_LT(bar->placed[0].y0, 100) << "at the top";
    EXPECT_GE(bar->placed[0].x0, 173 + 5);
    expectApart(s, "800 x 600, every instrument");
    element toolbars;
    toolbars.name = "toolbars";
    toolbars.what = zarnViewLayout::toolbars;
    toolbars.own = {{225, 30, 445, 90}, {225, 100, 485, 212}};
    toolbars.parts = {"round time", "balloons"};
    element panel = fixed("panel", {385, 20, 795, 132});
    panel.makesRoom = true;
    zarnViewLayout::scene withPanel = s;
    withPanel.elements.insert(withPanel.elements.begin(), panel);
    withPanel.elements.insert(withPanel.elements.end() - 1, toolbars);
    zarnViewLayout::place(withPanel);
    EXPECT_TRUE(placed(withPanel, "toolbars").needRoom) << "the panel is asked to make room";
    zarnViewLayout::scene withBar = s;
    withBar.elements.insert(withBar.elements.begin(), fixed("minimised panel", {645, 30, 795, 64}));
    withBar.elements.insert(withBar.elements.end() - 1, toolbars);
    zarnViewLayout::place(withBar);
    EXPECT_FALSE(placed(withBar, "toolbars").needRoom);
    EXPECT_EQ(placed(withBar, "toolbars").placed[1].x0, 225) << "at their own places";
    bar = &placed(withBar, "bar");
    ASSERT_TRUE(bar->shown);
    EXPECT_GE(bar->placed[0].x0, 485 + 5) << "right of the toolbars";
    expectApart(withBar, "with the toolbars and the minimised panel");
    s.elements.insert(s.elements.begin(), fixed("everything", {5, 30, 795, 595}));
    zarnViewLayout::place(s);
    EXPECT_FALSE(placed(s, "bar").shown) << "no room left for the bar";
}

// What the pilot placed by hand stays where he put it, whatever it meets.
TEST(ViewLayout, WhatThePilotPlacedByHandKeepsItsPlace) {
    zarnViewLayout::scene s = window(1024, 768, {498, 381, 533, 396});
    element bar = messageBar({100, 300, 900, 425});
    bar.byHand = true;
    element toolbar;
    toolbar.name = "toolbars";
    toolbar.what = zarnViewLayout::toolbars;
    toolbar.own = {{225, 30, 485, 142}};
    toolbar.byHand = true;
    s.elements = {instrument("speed", {5, 30, 220, 245}), bar, toolbar};
    zarnViewLayout::place(s);
    EXPECT_EQ(placed(s, "bar").placed[0].y0, 300);
    EXPECT_EQ(placed(s, "bar").placed[0].x1, 900);
    EXPECT_EQ(placed(s, "toolbars").placed[0].x0, 225);
    // The recorder's panel at its dock goes below an instrument the pilot put there; dragged
    // out of its dock onto it, the panel is the pilot's too and stays where he let go of it.
    for (bool panelByHand : {false, true}) {
        element speed = instrument("speed", {600, 30, 815, 245});
        speed.byHand = true;
        element panel = fixed("panel", {609, 22, 1019, 132});
        panel.makesRoom = true;
        panel.byHand = panelByHand;
        s.elements = {panel, speed};
        zarnViewLayout::place(s);
        if (panelByHand) EXPECT_EQ(placed(s, "panel").placed[0].y0, 22) << "out of its dock";
        else EXPECT_GT(placed(s, "panel").placed[0].y0, 245) << "at its dock";
        EXPECT_EQ(placed(s, "speed").placed[0].y0, 30);
    }
}

struct toolbarCase {
    const char* name;
    std::vector<box> toolbars;
    std::vector<box> instruments;
    bool panel;
    const char* expected;  // "own", "row", "beside", "below", "room"
};

// A mode's toolbars: at their own places where those are clear; in a row along the top where
// the lower one would stand over the model; left of the recorder's panel at their own heights,
// or below it; with none of these clear, the panel is asked to make room.
TEST(ViewLayout, AModesToolbarsTryTheirOwnPlacesARowBesideAndBelowThePanel) {
    const std::vector<box> own = {{225, 30, 445, 90}, {225, 100, 485, 212}};
    const toolbarCase cases[] = {
        {"clear", own, {}, false, "own"},
        {"the lower one over the model", {{225, 30, 445, 90}, {225, 230, 485, 330}}, {}, false, "row"},
        {"the panel over them, room on its left", own, {}, true, "beside"},
        {"the panel over them, the speed dial on its left", own, {{5, 30, 173, 198}}, true, "below"},
        {"no room anywhere", own, {{5, 30, 173, 198}, {5, 140, 795, 300}}, true, "room"},
    };
    for (const toolbarCase& c : cases) {
        zarnViewLayout::scene s = window(800, 600, {389, 298, 417, 309});
        for (size_t i = 0; i < c.instruments.size(); ++i)
            s.elements.push_back(instrument("instrument " + std::to_string(i), c.instruments[i], false));
        if (c.panel) {
            element p = fixed("panel", {385, 30, 795, 132});
            p.makesRoom = true;
            s.elements.push_back(p);
        }
        element t;
        t.name = "toolbars";
        t.what = zarnViewLayout::toolbars;
        t.own = c.toolbars;
        s.elements.push_back(t);
        zarnViewLayout::place(s);
        const element& e = placed(s, "toolbars");
        ASSERT_EQ(e.placed.size(), 2u) << c.name;
        const std::string expected = c.expected;
        EXPECT_EQ(e.needRoom, expected == "room") << c.name;
        if (expected == "own") {
            EXPECT_EQ(e.placed[1].y0, c.toolbars[1].y0) << c.name;
        } else if (expected == "row") {
            EXPECT_EQ(e.placed[1].y0, e.placed[0].y0) << c.name;
        } else if (expected == "beside") {
            EXPECT_LE(e.placed[1].x1, 385 - 8 + 0.01f) << c.name;
        } else if (expected == "below") {
            EXPECT_GE(e.placed[0].y0, 132 + 8 - 0.01f) << c.name;
        }
        if (expected != "room") expectApart(s, c.name);
        // With no clear place they keep off the model at least.
        for (const box& b : e.placed) EXPECT_FALSE(b.meets({389, 298, 417, 309})) << c.name;
    }
}

// During a tuition video the instruments the lesson shows step aside for its bar at the bottom
// centre and the subtitles above it, which stay where they are: the transmitter display
// straight up at its side, the binoculars (whose way up is the model's middle) to the other
// side; with no place clear an instrument is not shown.
TEST(ViewLayout, InALessonTheInstrumentsStepAsideForTheBarAndItsSubtitles) {
    zarnViewLayout::scene s = window(800, 600, {385, 279, 407, 288});
    s.lesson = true;
    s.elements = {fixed("tuition bar", {0, 500, 800, 600}), fixed("subtitles", {0, 442, 800, 490}),
                  instrument("transmitter", {5, 427, 239, 595}), instrument("binoculars", {283, 427, 517, 595})};
    zarnViewLayout::place(s);
    EXPECT_EQ(placed(s, "tuition bar").placed[0].y0, 500) << "the bar keeps its place";
    EXPECT_EQ(placed(s, "subtitles").placed[0].y0, 442);
    const box transmitter = placed(s, "transmitter").placed[0];
    EXPECT_EQ(transmitter.x0, 5);
    EXPECT_LE(transmitter.y1, 442);
    const box binoculars = placed(s, "binoculars").placed[0];
    EXPECT_GE(binoculars.x0, 400) << "to the right side, off the model's middle";
    expectApart(s, "tuition video");
    // No room for them above the bar beside the model (a panel the pilot placed over the rest):
    // not shown.
    s.elements.insert(s.elements.begin(), fixed("panel", {5, 30, 795, 400}));
    zarnViewLayout::place(s);
    EXPECT_FALSE(placed(s, "binoculars").shown);
    EXPECT_FALSE(placed(s, "transmitter").shown);
}

// The notices and the score box keep off the model and what stands over the view: the chat
// notice, centred on the model's place, moves up or down to the nearest clear place; the score
// box stands on the instruments at the bottom of the view.
TEST(ViewLayout, NoticesAndTheScoreKeepOffTheModel) {
    zarnViewLayout::scene s = window(1024, 768, {498, 381, 533, 396});
    element chat;
    chat.name = "chat notice";
    chat.what = zarnViewLayout::prompt;
    chat.own = {{300, 352, 760, 416}};
    element score;
    score.name = "score";
    score.what = zarnViewLayout::scoreBox;
    score.own = {{449, 652, 574, 684}};
    s.elements = {instrument("binoculars", {362, 547, 662, 763}), chat, score};
    zarnViewLayout::place(s);
    const box c = placed(s, "chat notice").placed[0];
    EXPECT_FALSE(c.meets({498, 381, 533, 396})) << "off the model";
    EXPECT_EQ(c.x0, 300) << "straight up or down";
    const box b = placed(s, "score").placed[0];
    EXPECT_LE(b.y1, 547 - 4) << "on the binoculars";
    expectApart(s, "chat notice and score");
}

// The pass runs when what is reported changes, and for a second after while the view settles on
// the followed model; otherwise the placement stays as it was given, frame after frame.
TEST(ViewLayout, ThePassRunsOnAChangeAndWhileTheViewSettles) {
    zarnViewLayout layout;
    box barPlace{112, 638, 912, 763};
    float modelTop = 381;
    int applied = 0;
    layout.join(
        [&](zarnViewLayout::scene& s) {
            s = window(1024, 768, {498, modelTop, 533, modelTop + 15});
            s.elements = {instrument("binoculars", {362, 547, 662, 763}), messageBar(barPlace)};
        },
        [&](const zarnViewLayout&) { ++applied; });
    layout.run(0);
    EXPECT_EQ(layout.passes, 1);
    layout.run(500);
    EXPECT_EQ(layout.passes, 2) << "settling";
    for (double t = 1100; t < 5000; t += 100) layout.run(t);
    EXPECT_EQ(layout.passes, 2) << "nothing changed";
    modelTop = 300;  // the model flies: the bar does not follow it about
    layout.run(5100);
    EXPECT_EQ(layout.passes, 2);
    barPlace = {200, 638, 800, 763};  // the pilot's size changed
    layout.run(5200);
    EXPECT_EQ(layout.passes, 3);
    EXPECT_EQ(applied, 2 + 39 + 2);
    ASSERT_NE(layout.find("bar"), nullptr);
    EXPECT_LE(layout.find("bar")->placed[0].width(), 600);
}
