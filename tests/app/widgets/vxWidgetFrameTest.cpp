/*
 * Checks how a widget's frame docks, drags, resizes, fades, closes and takes its placement from
 * the options. Some tests call vxWidget's static functions with plain numbers. The others
 * construct a real compass or flight panel and drive it through the fixture's mouse, clock, window
 * size and log. The widgets and tests share g_zarnOptions, so a test writes the placement there
 * before it constructs the widget, and reads some results back from it. The fixture is declared
 * before the widgets in each test that uses it, so it is destroyed after them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/widgets/vxFlightInformation.h"
#include "app/widgets/vxWidget.h"
#include "app/widgets/vxWindCompass.h"
#include "tests/app/widgets/widgetTestFixture.h"

namespace {

// The wind compass shown, free (not docked), at (400, 300) and 200 x 200.
void showFreeCompass() {
    g_zarnOptions->default_showWindCompass = true;
    // Dock 0 is free. The body then spans x 400 to 600 and y 300 to 500, and the mouse positions
    // in the tests below are worked out from these edges.
    g_zarnOptions->default_windCompass_dockPosition = 0;
    g_zarnOptions->default_windCompass_position = {400, 300};
    g_zarnOptions->default_windCompass_size = {200, 200};
}

// The top-left corner expected after applyDock. An axis that the dock leaves free keeps the 200 it
// started with.
struct dockCase {
    int dock;
    float x, y;
};

TEST(WidgetFrame, DockPositionsPlaceTheWidgetAsTheTableSays) {
    const float W = 1024, H = 768, w = 100, h = 50;
    // With these sizes the right edge gives x = 1024 - 100 - 5 = 919, the bottom y = 768 - 50 - 5
    // = 713, and the centre is (462, 359). Docks 2 and 6 fix only y, docks 4 and 8 only x; 9 to 13
    // centre the widget on at least one axis.
    const std::vector<dockCase> cases = {
        {0, 200, 200},          {1, 5, 30},           {2, 200, 30},        {3, W - w - 5, 30},
        {4, W - w - 5, 200},    {5, W - w - 5, H - h - 5}, {6, 200, H - h - 5}, {7, 5, H - h - 5},
        {8, 5, 200},            {9, W / 2 - w / 2, H / 2 - h / 2},      {10, 5, H / 2 - h / 2},
        {11, W / 2 - w / 2, 30}, {12, W - w - 5, H / 2 - h / 2},        {13, W / 2 - w / 2, H - h - 5}};
    for (const dockCase& c : cases) {
        // A fresh point for each case, since applyDock changes it in place and a free axis would
        // otherwise carry over the result of the case before.
        simVector2 p(200, 200);
        vxWidget::applyDock(c.dock, p, {w, h}, W, H);
        EXPECT_FLOAT_EQ(p.x, c.x) << "dock " << c.dock;
        EXPECT_FLOAT_EQ(p.y, c.y) << "dock " << c.dock;
    }
}

TEST(WidgetFrame, AFreeWidgetAgainstAnEdgeDocksThere) {
    const float W = 1024, H = 768;
    const simVector2 s(100, 50);
    struct placeCase {
        float x, y;
        int dock;
    };
    // The reverse of the table above: W - 105 and H - 55 are the width or height plus the 5
    // margin, so these are exactly the places applyDock gives for docks 1 to 8. A point touching
    // two edges gets the corner dock, and (300, 300) touches none and stays free.
    for (const placeCase& c : std::vector<placeCase>{{5, 30, 1},
                                                     {W - 105, 30, 3},
                                                     {5, H - 55, 7},
                                                     {W - 105, H - 55, 5},
                                                     {300, 30, 2},
                                                     {W - 105, 300, 4},
                                                     {300, H - 55, 6},
                                                     {5, 300, 8},
                                                     {300, 300, 0}})
        EXPECT_EQ(vxWidget::automaticDock({c.x, c.y}, s, W, H), c.dock) << c.x << "," << c.y;
}

TEST(WidgetFrame, DraggedIntoTheTopRightItDocksAndFollowsTheWindow) {
    widgetFixture f;
    showFreeCompass();
    vxWindCompass compass;
    f.moveTo(500, 400);
    // The press is at the centre of the body, well clear of the corner boxes, so it starts a drag
    // and not a resize.
    f.leftDown();
    EXPECT_TRUE(compass.dragging);
    f.moveTo(2000, 0);  // far past the top-right corner: the clamp keeps it inside
    compass.update();
    EXPECT_EQ(compass.dockPosition, 0) << "no docking while it is dragged";
    f.leftUp();
    compass.update();
    EXPECT_EQ(compass.dockPosition, 3);
    // For the width of 200 this is 1024 - 200 - 5 = 819.
    EXPECT_FLOAT_EQ(compass.position.x, 1024 - compass.size.x - 5);
    EXPECT_FLOAT_EQ(compass.position.y, 30);
    // A press that does not move leaves it docked; dragging it again undocks it until it is
    // released.
    f.moveTo(int(compass.position.x + 50), 100);
    f.leftDown();
    EXPECT_EQ(compass.dockPosition, 3);
    f.moveTo(2000, 0);
    // The first move undocks it at once, without waiting for update(); docking again needs the
    // release and an update().
    EXPECT_EQ(compass.dockPosition, 0);
    f.leftUp();
    compass.update();
    EXPECT_EQ(compass.dockPosition, 3);
    // Dock 3 is worked out again from the new width, so x goes from 819 to 1280 - 200 - 5 = 1075.
    f.resizeWindow(1280, 768);
    compass.update();
    EXPECT_FLOAT_EQ(compass.position.x, 1280 - compass.size.x - 5);
}

TEST(WidgetFrame, EnlargingTheWindowMovesRightDockedWidgetsAndKeepsTopEdgeX) {
    const float W0 = 800, W1 = 1200, H = 600;
    const simVector2 s(100, 100);
    // The docks tied to the right edge. The second call starts from the result of the first, as
    // when a window grows: x goes from 300 to 695 and then to 1095.
    for (int dock : {3, 4, 5, 12}) {
        simVector2 p(300, 300);
        vxWidget::applyDock(dock, p, s, W0, H);
        vxWidget::applyDock(dock, p, s, W1, H);
        EXPECT_FLOAT_EQ(p.x, W1 - 105) << dock;
    }
    simVector2 p(300, 300);
    // Dock 2 holds only the top edge, so x is the user's own and must not change with the width.
    vxWidget::applyDock(2, p, s, W1, H);
    EXPECT_FLOAT_EQ(p.x, 300);
}

// Resizing a ratio-keeping widget from each corner keeps the opposite corner and the ratio,
// also where the size limits clamp it.
TEST(WidgetFrame, ResizingFromEachCornerKeepsTheRatioAndTheOppositeCorner) {
    // The ratio is height over width: 144 / 200, 72 / 100 and 368.64 / 512 are all 0.72. The start
    // size and both limits agree with it, so width and height reach a limit together and clamping
    // can't break the ratio.
    const float ratio = 0.72f, W = 1024, H = 768;
    const simVector2 minimum(100, 72), maximum(512, 368.64f);
    struct resizeCase {
        int corner;
        float dx, dy;
    };
    // The first four drags pull each corner outwards a little. The next two push inwards by more
    // than the whole size, towards the minimum, and the last two ask for a width of 1100, beyond
    // the maximum. Even at 512 x 368.64 the widget fits the window, reaching x = 912 from corner
    // 3, so the window's edges don't interfere.
    for (const resizeCase& c : std::vector<resizeCase>{{1, -40, -10}, {2, 40, -10}, {3, 40, 10}, {4, -40, 10},
                                                       {1, 300, 300}, {3, -300, -300}, {3, 900, 0}, {1, -900, 0}}) {
        simVector2 p(400, 300), s(200, 144);
        // resizeFromCorner overwrites p and s, so the starting rectangle is kept for the
        // comparison.
        const simVector2 before = p, beforeSize = s;
        vxWidget::resizeFromCorner(c.corner, c.dx, c.dy, true, ratio, minimum, maximum, p, s, W, H);
        EXPECT_NEAR(s.y, s.x * ratio, 1e-3) << c.corner << " " << c.dx;
        EXPECT_GE(s.x, minimum.x - 1e-3f);
        EXPECT_LE(s.x, maximum.x + 1e-3f);
        EXPECT_GE(s.y, minimum.y - 1e-3f);
        EXPECT_LE(s.y, maximum.y + 1e-3f);
        // The corner opposite the dragged one stays.
        const float right0 = before.x + beforeSize.x, bottom0 = before.y + beforeSize.y;
        // Corners count clockwise from the top left. Dragging a left corner moves p.x, so the
        // right edge p.x + s.x is what must hold; dragging a top corner likewise must hold the
        // bottom edge.
        switch (c.corner) {
            case 1: EXPECT_NEAR(p.x + s.x, right0, 1e-3); EXPECT_NEAR(p.y + s.y, bottom0, 1e-3); break;
            case 2: EXPECT_NEAR(p.x, before.x, 1e-3); EXPECT_NEAR(p.y + s.y, bottom0, 1e-3); break;
            case 3: EXPECT_NEAR(p.x, before.x, 1e-3); EXPECT_NEAR(p.y, before.y, 1e-3); break;
            case 4: EXPECT_NEAR(p.x + s.x, right0, 1e-3); EXPECT_NEAR(p.y, before.y, 1e-3); break;
        }
    }
}

TEST(WidgetFrame, ThroughInputACornerPressResizesAndTheBodyPressDrags) {
    widgetFixture f;
    showFreeCompass();
    vxWindCompass compass;
    f.moveTo(405, 305);  // top-left 16 x 16 box
    f.leftDown();
    EXPECT_EQ(compass.resizeCorner, 1);
    EXPECT_FALSE(compass.dragging);
    f.moveTo(385, 295);
    // The mouse went 20 left and only 10 up. The width becomes 200 + 20, and the height follows it
    // through the ratio of 1, so the top-left corner ends at (380, 280) while (600, 500) stays.
    EXPECT_FLOAT_EQ(compass.size.x, 220);
    EXPECT_FLOAT_EQ(compass.size.y, 220);
    EXPECT_FLOAT_EQ(compass.position.x + compass.size.x, 600);
    EXPECT_FLOAT_EQ(compass.position.y + compass.size.y, 500);
    f.leftUp();
    EXPECT_EQ(compass.resizeCorner, 0);
}

// In a window under 1024 x 768 the instrument is drawn smaller; pulled out to its greatest
// size there, it keeps the greatest size in the options (drawn larger in a larger window, or
// read back at the next start, a greater one was out of range).
TEST(WidgetFrame, TheGreatestSizeGivenInASmallWindowIsKeptAsTheGreatest) {
    widgetFixture f;
    showFreeCompass();
    // Near the top left, to leave room for growing to the right and down in the 800 x 600 window.
    g_zarnOptions->default_windCompass_position = {20, 40};
    f.resizeWindow(800, 600);
    vxWindCompass compass;
    compass.update();
    ASSERT_LT(compass.appliedScale, 1);
    // The middle of the 16 x 16 box at the bottom-right corner, taken from the drawn size, which
    // is smaller than the one in the options.
    const float x = compass.position.x + compass.size.x - 8, y = compass.position.y + compass.size.y - 8;
    f.moveTo(int(x), int(y));
    f.leftDown();
    ASSERT_EQ(compass.resizeCorner, 3);
    f.moveTo(int(x) + 700, int(y) + 700);
    // Read before the release, so that a jump in size on release or in the next update() shows up.
    const float pulled = compass.size.x;
    f.leftUp();
    compass.update();
    EXPECT_FLOAT_EQ(compass.size.x, pulled) << "it stays at the size it was pulled to";
    // size is what is drawn, pilotSize the unscaled size: at a scale of 0.75, a greatest size of
    // 512 would be drawn as 384 and still be kept as 512.
    EXPECT_NEAR(compass.size.x, compass.maximumSize.x * compass.appliedScale, 0.01f);
    EXPECT_NEAR(compass.pilotSize.x, compass.maximumSize.x, 0.01f);
    EXPECT_NEAR(compass.pilotSize.y, compass.maximumSize.y, 0.01f);
}

// A press on the body that does not move is no drag: an instrument (or the message bar, whose
// scroll arrows lie on its body) that the view's placement moved and narrowed stays where the
// placement put it, and the options keep the pilot's own size and dock.
TEST(WidgetFrame, AClickOnTheBodyLeavesThePlacementAndThePilotsSize) {
    widgetFixture f;
    showFreeCompass();
    g_zarnOptions->default_windCompass_dockPosition = 6;
    vxWindCompass compass;
    compass.update();
    // Taken before the placement narrows the widget, to show later that the click didn't replace
    // it with the 150 that is drawn.
    const simVector2 own = compass.pilotSize;
    compass.takePlacement(true, true, simVector2(300, 200), simVector2(150, 150));
    compass.update();
    ASSERT_FLOAT_EQ(compass.size.x, 150);
    // The centre of the placed rectangle, which spans x 300 to 450 and y 200 to 350.
    f.moveTo(375, 275);
    f.leftDown();
    f.leftUp();
    compass.update();
    EXPECT_TRUE(compass.placedByLayout);
    EXPECT_EQ(compass.dockPosition, 6);
    EXPECT_FLOAT_EQ(compass.position.x, 300);
    EXPECT_FLOAT_EQ(compass.pilotSize.x, own.x);
    EXPECT_FLOAT_EQ(compass.pilotSize.y, own.y);
}

// A press over the close button does nothing; the release over it closes the widget, also
// after the frame has faded out.
TEST(WidgetFrame, TheCloseButtonActsOnReleaseAlsoAfterTheFrameFaded) {
    for (bool faded : {false, true}) {
        widgetFixture f;
        showFreeCompass();
        vxWindCompass compass;
        // The pointer enters the body first, which brings up the frame; the button lies above the
        // body, at y 279 to 300.
        f.moveTo(500, 400);
        EXPECT_TRUE(compass.hovered);
        f.moveTo(600 - 30, 300 - 10);  // inside (x+w-42, y-21)-(x+w-15, y)
        EXPECT_TRUE(compass.overCloseButton);
        if (faded) {
            // Longer than the 3000 ms for which a resting mouse keeps the frame. The mouse isn't
            // moved again, so the click has to work from where it already rests.
            f.advance(5000);
            compass.update();
            EXPECT_FALSE(compass.hovered);
        }
        f.leftDown();
        EXPECT_TRUE(g_zarnOptions->default_showWindCompass) << "a press does nothing";
        f.leftUp();
        EXPECT_FALSE(g_zarnOptions->default_showWindCompass);
    }
}

TEST(WidgetFrame, TheOptionsButtonOpensTheDialogOnRelease) {
    widgetFixture f;
    g_zarnOptions->default_showFlightInfo = true;
    g_zarnOptions->default_flightInfo_dockPosition = 0;
    g_zarnOptions->default_flightInfo_position = {400, 300};
    g_zarnOptions->default_flightInfo_size = {200, 200};
    vxFlightInformation panel;
    // The point (540, 290) lies in the options button, x 528 to 555. The close button starts at
    // 558, so the two don't overlap.
    f.moveTo(600 - 60, 300 - 10);  // inside (x+w-72, y-21)-(x+w-45, y)
    EXPECT_TRUE(panel.overOptionsButton);
    f.leftDown();
    EXPECT_EQ(f.element("flightInfoOptions"), nullptr);
    f.leftUp();
    EXPECT_NE(f.element("flightInfoOptions"), nullptr);
    EXPECT_TRUE(vxWidget::widgetsStepAside());
}

// The frame stays while the mouse rests on the body for 3 s (or over the close button), and
// 500 ms once it has left the body.
TEST(WidgetFrame, TheFrameFadesAfterTheHoverTimeOuts) {
    widgetFixture f;
    showFreeCompass();
    vxWindCompass compass;
    struct restCase {
        int x, y;
        double limit;
    };
    // On the body, on the close button, and off the widget altogether.
    for (const restCase& c : std::vector<restCase>{{500, 400, 3000}, {570, 290, 3000}, {300, 200, 500}}) {
        // One compass serves all cases, so the pointer first leaves and then enters the body
        // again, which starts a new hover after the fade of the case before.
        f.moveTo(100, 100);
        f.moveTo(500, 400);
        ASSERT_TRUE(compass.hovered);
        f.moveTo(c.x, c.y);
        // Checks 1 ms before and 1 ms after the limit, for example 2999 and 3001, and leaves the
        // exact moment open.
        f.advance(c.limit - 1);
        compass.update();
        EXPECT_TRUE(compass.hovered) << c.x << "," << c.y;
        f.advance(2);
        compass.update();
        EXPECT_FALSE(compass.hovered) << c.x << "," << c.y;
    }
}

// The test's program folder holds no widget pictures: each missing file is logged once, however
// often the widget is shown, and the widget goes on without it.
TEST(WidgetFrame, AMissingTextureIsLoggedOnce) {
    widgetFixture f;
    showFreeCompass();
    vxWindCompass compass;
    // Rendering while shown loads the resources and rendering while hidden releases them, so each
    // pass is a new load that could log the file again. A missing picture still counts as loaded.
    for (int i = 0; i < 3; ++i) {
        g_zarnOptions->default_showWindCompass = true;
        compass.render();
        EXPECT_TRUE(compass.resourcesLoaded);
        g_zarnOptions->default_showWindCompass = false;
        compass.render();
        EXPECT_FALSE(compass.resourcesLoaded);
    }
    const std::string log = f.log();
    size_t n = 0;
    // Counts the matches; starting one past the last one keeps find from returning it again.
    for (size_t at = log.find("textures/windCompass/windCompass_outer.bmp not found"); at != std::string::npos;
         at = log.find("textures/windCompass/windCompass_outer.bmp not found", at + 1))
        ++n;
    EXPECT_EQ(n, 1u) << log;
}

TEST(WidgetFrame, SevenSegmentDigitsAdvanceAsTheFontSays) {
    widgetFixture f;
    vxWindCompass compass;
    simColour white;
    white.set(255, 255, 255, 255);
    simVector2 p(0, 0);
    std::vector<float> steps;
    for (char c : std::string("10.5")) {
        float before = p.x;
        compass.drawDigit(c, p, {10, 20}, white);
        steps.push_back(p.x - before);
    }
    // A digit 10 wide advances by 13.5, the narrow '1' included, and the point by half the width.
    // The positions are all multiples of 0.5, which a float holds exactly, so comparing for
    // equality works.
    EXPECT_EQ(steps, (std::vector<float>{13.5f, 13.5f, 5.0f, 13.5f}));
    // Segments A..G as bits 1..64.
    EXPECT_EQ(vxWidget::digitSegments('0'), 1 | 2 | 4 | 8 | 16 | 32);
    EXPECT_EQ(vxWidget::digitSegments('1'), 2 | 4);
    EXPECT_EQ(vxWidget::digitSegments('7'), 1 | 2 | 4);
    // A character without a shape of its own lights all seven segments, 1 + 2 + 4 + ... + 64 =
    // 127.
    EXPECT_EQ(vxWidget::digitSegments('x'), 127);
    EXPECT_EQ(vxWidget::digitSegments('-'), 64);
}

TEST(WidgetFrame, WhileAModalDialogIsOpenNoWidgetMovesOrReacts) {
    widgetFixture f;
    g_zarnOptions->default_showWindCompass = true;
    g_zarnOptions->default_showFlightInfo = true;
    g_zarnOptions->default_windCompass_dockPosition = 0;
    g_zarnOptions->default_windCompass_position = {400, 300};
    vxWindCompass compass;
    vxFlightInformation panel;
    panel.showOptions();
    ASSERT_TRUE(vxWidget::widgetsStepAside());
    // A whole drag, from press to release, over the body at its options position; without the
    // dialog it would move the compass.
    f.moveTo(500, 400);
    f.leftDown();
    f.moveTo(900, 700);
    f.leftUp();
    compass.update();
    EXPECT_FALSE(compass.hovered);
    EXPECT_FLOAT_EQ(compass.position.x, 400);
    EXPECT_EQ(compass.dockPosition, 0);
    EXPECT_FALSE(compass.resourcesLoaded);
    compass.render();
    EXPECT_FALSE(compass.resourcesLoaded) << "nothing is drawn (or loaded) behind a modal dialog";
}

TEST(WidgetFrame, PlacementOutOfRangeInTheOptionsIsBroughtIntoRangeAndLoggedOnce) {
    widgetFixture f;
    struct badCase {
        float w, h, x, y;
        int dock;
    };
    // A zero, a negative and a huge size, a position that is not a number, and a dock beyond 13. A
    // ratio taken from the raw zero size would be 0 / 0, hence the check on aspectRatio.
    for (const badCase& c : std::vector<badCase>{{0, 0, 10, 40, 0},
                                                 {-5, -5, 10, 40, 0},
                                                 {1e30f, 1e30f, 10, 40, 0},
                                                 {200, 200, NAN, NAN, 0},
                                                 {200, 200, 10, 40, 40}}) {
        g_zarnOptions->default_windCompass_size = {c.w, c.h};
        g_zarnOptions->default_windCompass_position = {c.x, c.y};
        g_zarnOptions->default_windCompass_dockPosition = c.dock;
        // Constructed anew for each case, because the constructor reads the options, limits them
        // and writes the result back.
        vxWindCompass compass;
        EXPECT_TRUE(std::isfinite(compass.aspectRatio) && compass.aspectRatio > 0) << c.w;
        EXPECT_GE(compass.size.x, 100);
        EXPECT_LE(compass.size.x, 512);
        EXPECT_TRUE(std::isfinite(compass.position.x) && std::isfinite(compass.position.y));
        EXPECT_GE(compass.dockPosition, 0);
        EXPECT_LE(compass.dockPosition, 13);
        EXPECT_EQ(g_zarnOptions->default_windCompass_size.x, compass.size.x) << "the options hold the limited value";
    }
    const std::string log = f.log();
    size_t n = 0;
    for (size_t at = log.find("ERROR (vxWidget::vxWidget)"); at != std::string::npos;
         at = log.find("ERROR (vxWidget::vxWidget)", at + 1))
        ++n;
    // Five constructions with one line each, even where both width and height are out of range.
    EXPECT_EQ(n, 5u) << log;
}

}  // namespace
