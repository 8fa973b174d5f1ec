/*
 * Tests the flight instruments: speed dial, transmitter display, variometer, binoculars, message
 * bar and flight information panel. Calculations are checked through static functions with tables
 * of numbers. Behaviour is checked on real widgets inside a widgetFixture, which supplies the
 * mouse, the time, the log and the dialog elements. The widgets share the global options: a test
 * sets them before it builds a widget that takes its placement or mode from them, and reads them
 * again after draw, which writes changed settings back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/widgets/vxBinoculars.h"
#include "app/widgets/vxFlightInformation.h"
#include "app/widgets/vxMessageBar.h"
#include "app/widgets/vxSimulationSpeedWidget.h"
#include "app/widgets/vxTransmitterDisplay.h"
#include "app/widgets/vxVariometer.h"
#include "engine/core/simOptions.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiTable.h"
#include "tests/app/widgets/widgetTestFixture.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Simulation-speed dial

TEST(SimulationSpeedDial, TheMarkerOfOneHundredPercentStandsAtItsAngle) {
    // The range 10 to 125 covers one turn of 6.283: (100 - 10) / 115 * 6.283 = 4.9171. The
    // tolerance is tight enough to tell 6.283 from a more exact 2 pi, which would give 4.9173.
    const float d = vxSimulationSpeedWidget::dialAngleOf(100);
    EXPECT_NEAR(d, 4.9171f, 1e-4);
    EXPECT_NEAR(vxSimulationSpeedWidget::markerAngle(d), 4.7253f, 1e-4);
    // The two ends of the turn are the two ends of the range, though they lie at the same place on
    // the dial.
    EXPECT_EQ(vxSimulationSpeedWidget::valueOf(0), 10);
    EXPECT_EQ(vxSimulationSpeedWidget::valueOf(6.283f), 125);
}

TEST(SimulationSpeedDial, TurningPastEitherEndStopsThereAndAPressOnTheFaceNeverMovesTheWidget) {
    widgetFixture f;
    g_zarnOptions->default_showSimulationSpeed = true;
    g_zarnOptions->default_simulationSpeed_dockPosition = 0;
    g_zarnOptions->default_simulationSpeed_position = {300, 200};
    g_zarnOptions->default_simulationSpeed_size = {200, 200};
    g_options->default_simulationSpeed = 100;
    vxSimulationSpeedWidget dial;
    // The centre of the widget: position (300, 200) plus half of its 200 x 200 size.
    const int cx = 400, cy = 300;
    // Press on the face near the marker: the dial turns, the widget stays.
    f.moveTo(cx - 60, cy);
    // 60 pixels from the centre lies inside the dial's radius of 0.4 * 200 = 80.
    EXPECT_TRUE(dial.overDial);
    f.leftDown();
    EXPECT_TRUE(dial.draggingDial);
    EXPECT_FALSE(dial.dragging);
    EXPECT_EQ(dial.resizeCorner, 0);
    // Clockwise round and round: the value stops at 125.
    for (int turn = 0; turn < 3; ++turn)
        for (int k = 1; k <= 16; ++k) {
            // Starts at the top and goes round in 16 steps of 22.5 degrees. With y growing
            // downward a rising angle runs clockwise. Small steps let the dial follow the turn,
            // and three turns are more than the whole range, so a value that wrapped round at the
            // end would show up below.
            float a = -1.5708f + float(k) / 16 * 6.283f;  // angle from the right, screen y down
            f.moveTo(int(cx + 60 * std::cos(a)), int(cy + 60 * std::sin(a)));
        }
    EXPECT_EQ(g_options->default_simulationSpeed, 125);
    // Anticlockwise: stops at 10.
    for (int turn = 0; turn < 3; ++turn)
        for (int k = 1; k <= 16; ++k) {
            // The same circle with the angle falling, again three turns, so the value has to stay
            // at the lower end after reaching it.
            float a = -1.5708f - float(k) / 16 * 6.283f;
            f.moveTo(int(cx + 60 * std::cos(a)), int(cy + 60 * std::sin(a)));
        }
    EXPECT_EQ(g_options->default_simulationSpeed, 10);
    f.leftUp();
    // The pointer travelled 120 pixels across during the turns, so a press that also dragged or
    // resized the widget would show here.
    EXPECT_FLOAT_EQ(dial.position.x, 300);
    EXPECT_FLOAT_EQ(dial.position.y, 200);
    EXPECT_FLOAT_EQ(dial.size.x, 200);
    // Outside 0.4 w of the centre a press drags the widget.
    f.moveTo(310 + 20, 200 + 190);
    // The point (330, 390) is 70 left of and 90 below the centre, about 114 pixels away: outside
    // the dial but still inside the widget.
    EXPECT_FALSE(dial.overDial);
    f.leftDown();
    EXPECT_TRUE(dial.dragging);
    f.leftUp();
}

// ---------------------------------------------------------------------------------------------
// Transmitter display

struct stickCase {
    // One row of the table: the model's kind and sub-kind, the stick mode, then the expected left
    // vertical, left horizontal, right vertical and right horizontal values.
    int kind, subKind, mode;
    float lv, lh, rv, rh;
};

TEST(TransmitterDisplay, StickModesAssignTheControlsForBothModelKinds) {
    widgetFixture f;
    vxTransmitterDisplay tx;
    vxAircraftState s;
    // Distinct values per control: engine, collective, rudder, tail rotor, elevator, aileron,
    // cyclic pitch, cyclic roll.
    s.engine = 0.1f, s.collective_pitch = 0.2f, s.rudder = 0.3f, s.tail_rotor = 0.4f, s.left_elevator = 0.5f;
    s.right_aileron = 0.6f, s.cyclic_pitch = 0.7f, s.cyclic_roll = 0.8f;
    s.receiving = 1;
    const float E = 0.1f, C = 0.2f, R = 0.3f, T = 0.4f, El = 0.5f, Ar = 0.6f, P = 0.7f, Q = 0.8f;
    // Kinds 1 and 2 appear with engine, rudder, elevator and aileron, and kind 0 with collective,
    // tail rotor and the cyclic pair for either sub-kind. Kind 3 goes by its sub-kind: 1 gives the
    // first set, 0 the second. Engine and collective have their sign turned. The mode decides
    // which stick carries which value; mode 2, for example, puts the engine on the left vertical.
    const std::vector<stickCase> cases = {
        {1, 1, 1, El, R, -E, Ar}, {1, 1, 2, -E, R, El, Ar}, {2, 1, 3, El, Ar, -E, R}, {3, 1, 4, -E, Ar, El, R},
        {0, 0, 1, P, T, -C, Q},   {0, 0, 2, -C, T, P, Q},   {3, 0, 3, P, Q, -C, T},   {0, 1, 4, -C, Q, P, T},
    };
    for (const stickCase& c : cases) {
        tx.setControls(s, c.kind, c.subKind);
        tx.stickMode = c.mode;
        // Comes last, since it combines the values stored by setControls with the current mode.
        // The same display serves all rows, so each assignment has to replace the one before.
        tx.assignSticks();
        EXPECT_FLOAT_EQ(tx.leftStickVertical, c.lv) << c.kind << "/" << c.subKind << " mode " << c.mode;
        EXPECT_FLOAT_EQ(tx.leftStickHorizontal, c.lh) << c.kind << "/" << c.subKind << " mode " << c.mode;
        EXPECT_FLOAT_EQ(tx.rightStickVertical, c.rv) << c.kind << "/" << c.subKind << " mode " << c.mode;
        EXPECT_FLOAT_EQ(tx.rightStickHorizontal, c.rh) << c.kind << "/" << c.subKind << " mode " << c.mode;
    }
}

TEST(TransmitterDisplay, ValuesAreClampedAndASilentTransmitterCentresEverything) {
    widgetFixture f;
    vxTransmitterDisplay tx;
    vxAircraftState s;
    // In mode 2 the left vertical takes the engine with its sign turned: -1.7 becomes 1.7 and is
    // held to 1. The elevator that is not a number lands on the right vertical as 0.
    s.engine = -1.7f, s.left_elevator = NAN, s.flaps = 3, s.receiving = 1;
    tx.setControls(s, 1, 1);
    tx.stickMode = 2;
    tx.assignSticks();
    EXPECT_FLOAT_EQ(tx.leftStickVertical, 1);
    EXPECT_FLOAT_EQ(tx.rightStickVertical, 0) << "a value that is not a number stands centred";
    EXPECT_FLOAT_EQ(tx.switchFlaps, 1);
    // The out-of-range values stay in the state, so the zeros below come from receiving being 0
    // and not from empty input.
    s.receiving = 0;
    tx.setControls(s, 1, 1);
    tx.assignSticks();
    for (float v : {tx.leftStickVertical, tx.leftStickHorizontal, tx.rightStickVertical, tx.rightStickHorizontal,
                    tx.switchThrottleHold, tx.switchRetractGear, tx.switchFlaps, tx.switchIdleUp})
        EXPECT_FLOAT_EQ(v, 0);
}

TEST(TransmitterDisplay, FourClicksOnTheModeButtonComeBackAndTheModeIsSaved) {
    widgetFixture f;
    g_zarnOptions->default_showController = true;
    g_zarnOptions->default_transmitterDisplay_dockPosition = 0;
    g_zarnOptions->default_transmitterDisplay_position = {100, 100};
    g_zarnOptions->default_transmitterDisplay_size = {300, 216};
    g_zarnOptions->default_transmitterDisplay_mode = 3;
    vxTransmitterDisplay tx;
    // Both factors are taken of the width, 300, also for the vertical position; this gives about
    // (247, 271), inside the 216 pixel height.
    const int bx = int(100 + 0.49 * 300), by = int(100 + 0.57 * 300);
    std::vector<int> modes;
    for (int i = 0; i < 4; ++i) {
        f.moveTo(bx, by);
        f.leftDown();
        f.leftUp();
        f.advance(1000);
        modes.push_back(tx.stickMode);
    }
    // Starting from 3, the mode counts up and goes from 4 back to 1.
    EXPECT_EQ(modes, (std::vector<int>{4, 1, 2, 3}));
    tx.draw();
    EXPECT_EQ(g_zarnOptions->default_transmitterDisplay_mode, 3);
}

TEST(TransmitterDisplay, AStickModeOutsideOneToFourIsReplacedAndLogged) {
    widgetFixture f;
    g_zarnOptions->default_transmitterDisplay_mode = 9;
    vxTransmitterDisplay tx;
    // The constructor puts mode 2 in place of the invalid 9, in the display and in the options
    // alike, so the bad value is not stored again.
    EXPECT_EQ(tx.stickMode, 2);
    EXPECT_EQ(g_zarnOptions->default_transmitterDisplay_mode, 2);
    EXPECT_NE(f.log().find("ERROR (vxTransmitterDisplay::vxTransmitterDisplay)"), std::string::npos);
    tx.draw();  // the mode digit's table is indexed with a valid mode
}

// ---------------------------------------------------------------------------------------------
// Variometer

TEST(Variometer, TheTonesPitchFollowsTheClimbAndStaysPositiveInAFastSink) {
    struct pitchCase {
        float vy, pitch;
    };
    // The pitch is 50 + vy / 50, with vy in centimetres per second: -200 gives 46 and 100 gives
    // 52. At -2500 the formula reaches 0 and at -4000 it gives -30, so both are held to 1. A speed
    // that is not a number sounds like level flight.
    for (const pitchCase& c : std::vector<pitchCase>{{0, 50}, {-200, 46}, {100, 52}, {-2500, 1}, {-4000, 1}, {NAN, 50}})
        EXPECT_FLOAT_EQ(vxVariometer::tonePitch(c.vy), c.pitch) << c.vy;
}

TEST(Variometer, TheToneIsSteadyUpToHalfAMetrePerSecondThenBeeps) {
    // The arguments are the vertical speed in cm/s, the volume setting and a time in ms. The tone
    // plays at 0.9 of the setting, so 100 gives 90 and 50 gives 45.
    EXPECT_FLOAT_EQ(vxVariometer::toneVolume(50, 100, 100), 90);  // exactly 0.5 m/s: steady
    // A sink is steady however fast it is; beeping belongs to a climb above the limit.
    EXPECT_FLOAT_EQ(vxVariometer::toneVolume(-300, 50, 100), 45);
    EXPECT_FLOAT_EQ(vxVariometer::toneVolume(60, 100, 100), 0);    // beeping: off for 250 ms
    EXPECT_FLOAT_EQ(vxVariometer::toneVolume(60, 100, 300), 90);   // then on
}

TEST(Variometer, TextsShowSignedClimbAndHeightWithOrWithoutDecimal) {
    // The first argument is the speed in cm/s and the second the same speed in the display unit,
    // which is the number printed.
    EXPECT_EQ(vxVariometer::climbText(-200, -2.0f), "-2.0");
    EXPECT_EQ(vxVariometer::climbText(1500, 15.0f), "+15.0");
    // Below 100 one decimal is shown, and from 100 on none.
    EXPECT_EQ(vxVariometer::heightText(99.9f, 99.9f), "99.9");
    EXPECT_EQ(vxVariometer::heightText(100, 100), "100");
    EXPECT_EQ(vxVariometer::climbText(NAN, NAN), "+0.0");
    // The sign follows the rounded number: -0.004 rounds to zero and gets the plus sign, while
    // -0.06 rounds to -0.1 and keeps its minus.
    EXPECT_EQ(vxVariometer::climbText(-0.4f, -0.004f), "+0.0") << "settling at rest";
    EXPECT_EQ(vxVariometer::climbText(-6, -0.06f), "-0.1");
    EXPECT_EQ(vxVariometer::heightText(-0.01f, -0.01f), "0.0") << "a hair below the ground";
    EXPECT_EQ(vxVariometer::heightText(-0.3f, -0.3f), "-0.3");
    // Written out in full, 1e30 would take 31 digits and run out of the display.
    EXPECT_LE(vxVariometer::heightText(1e30f, 1e30f).size(), 12u) << "a huge height is held to a short text";
}

TEST(Variometer, ButtonsMuteAndStepTheVolumeWithinItsRange) {
    widgetFixture f;
    g_zarnOptions->default_showVariometer = true;
    g_zarnOptions->default_variometer_dockPosition = 0;
    g_zarnOptions->default_variometer_position = {100, 100};
    g_zarnOptions->default_variometer_size = {376, 452};
    g_zarnOptions->default_variometer_volume = 95;
    vxVariometer vario;
    // Clicks at a point given in fractions of the widget's width. The vertical fraction is also
    // multiplied by 376, not by the height of 452, so v = 0.98 lies at y = 468, well above the
    // bottom edge at 552.
    auto clickAt = [&](float u, float v) {
        f.moveTo(int(100 + u * 376), int(100 + v * 376));
        f.leftDown();
        f.leftUp();
        f.advance(1000);
    };
    clickAt(0.77f, 0.87f);  // volume up
    EXPECT_FLOAT_EQ(vario.volume, 100);
    // Ten clicks bring 100 down to 0, so a step is at least 10; further clicks would have to stay
    // at 0.
    for (int i = 0; i < 10; ++i) clickAt(0.77f, 0.98f);  // volume down
    EXPECT_FLOAT_EQ(vario.volume, 0);
    clickAt(0.62f, 0.93f);  // mute
    EXPECT_TRUE(vario.muted);
    // Drawing copies the muted flag and the volume into the options, so they are checked after it.
    vario.draw();
    EXPECT_TRUE(g_zarnOptions->default_variometer_muted);
    EXPECT_FLOAT_EQ(g_zarnOptions->default_variometer_volume, 0);
}

TEST(Variometer, AVolumeOutOfRangeInTheOptionsIsLimitedAndNaNStatesAreSkipped) {
    widgetFixture f;
    g_zarnOptions->default_variometer_volume = 250;
    vxVariometer vario;
    // The stored 250 is limited to 100 when the widget is built, and the log gets an error line
    // naming the constructor.
    EXPECT_FLOAT_EQ(vario.volume, 100);
    EXPECT_NE(f.log().find("ERROR (vxVariometer::vxVariometer)"), std::string::npos);
    vario.setModelState({0, 300, 0}, {0, 5000, 0});
    // Has a bad number in the speed and another in the position; the values of the good call
    // before it must survive.
    vario.setModelState({0, NAN, 0}, {INFINITY, 0, 0});
    EXPECT_FLOAT_EQ(vario.modelVelocity.y, 300);
    EXPECT_FLOAT_EQ(vario.modelPosition.y, 5000);
}

// ---------------------------------------------------------------------------------------------
// Binoculars

// A model at twice the scale is brought to the same apparent size; a scale of 0 or a position
// that is not a number gives no view ("No target") instead of a division by zero.
TEST(Binoculars, TheViewUndoesTheModelsScaleAndRefusesBadValues) {
    const simMatrix R;  // the camera looks straight down -z
    simMatrix view;
    // The model stands at (100, 200, 300) with a scale of 2, so offsets from its centre are halved
    // before they are seen.
    ASSERT_TRUE(vxBinoculars::viewFor({100, 200, 300}, 2, R, view));
    // A wing tip 50 units from the model's centre ends 25 units from the eye's axis, 200 ahead.
    const simVector3 tip = simVec3TransformCoord(simVector3(150, 200, 300), view);
    // The tip is 150 - 100 = 50 units to the side, and 50 / 2 = 25. The model's centre is placed
    // 200 units in front of the eye, which is z = -200.
    EXPECT_NEAR(tip.x, 25, 1e-3);
    EXPECT_NEAR(tip.y, 0, 1e-3);
    EXPECT_NEAR(tip.z, -200, 1e-3);
    ASSERT_TRUE(vxBinoculars::viewFor({0, 0, 0}, 1, R, view));
    EXPECT_NEAR(simVec3TransformCoord(simVector3(50, 0, 0), view).x, 50, 1e-3);
    // 1e-45f is greater than zero, but its reciprocal is too large for a float, so testing for a
    // positive scale alone would let an infinite view through.
    for (float scale : {0.0f, -1.0f, NAN, INFINITY, 1e-45f}) EXPECT_FALSE(vxBinoculars::viewFor({0, 0, 0}, scale, R, view));
    EXPECT_FALSE(vxBinoculars::viewFor({NAN, 0, 0}, 1, R, view));
}

TEST(Binoculars, WithoutACameraTargetItShowsNoTarget) {
    widgetFixture f;
    vxBinoculars binoculars;
    // With no target there is nothing to build a view from, and draw has to manage without one.
    binoculars.draw();
    EXPECT_FALSE(binoculars.drewTarget);
}

// ---------------------------------------------------------------------------------------------
// Message bar

TEST(MessageBar, ScrollMathsKeepTheNewestLineInViewAndNeverScrollAboveTheFirst) {
    float offset = 0, start = 0, end = 0;
    // A line takes 14 pixels, and the text height counts one line fewer than there are: 3 lines
    // give 28, below the 150 visible, so there is nothing to scroll.
    EXPECT_FALSE(vxMessageBar::scrollWindow(3, 200, offset, start, end)) << "three lines fit in 200 pixels";
    // 30 lines in a 200-pixel bar: L = 406, V = 150.
    offset = 14 * 30;  // what fitToMessages sets
    ASSERT_TRUE(vxMessageBar::scrollWindow(30, 200, offset, start, end));
    EXPECT_FLOAT_EQ(offset, 406 - 150);
    EXPECT_FLOAT_EQ(end, 1);
    offset -= 3 * 14;  // three clicks on the up arrow
    vxMessageBar::scrollWindow(30, 200, offset, start, end);
    // 256 - 42 = 214 is between 0 and 256, so it is left as it is.
    EXPECT_FLOAT_EQ(offset, 256 - 42);
    // An offset above the first line is brought back to 0, and the scroll bar's window then starts
    // at 0.
    offset = -50;
    vxMessageBar::scrollWindow(30, 200, offset, start, end);
    EXPECT_FLOAT_EQ(offset, 0);
    EXPECT_FLOAT_EQ(start, 0);
}

TEST(MessageBar, ColoursAndFontsByType) {
    // Colours are written as alpha, red, green, blue, with full alpha throughout.
    EXPECT_EQ(vxMessageBar::lineColour(0), 0xFFFF6464u);
    EXPECT_EQ(vxMessageBar::lineColour(1), 0xFFFFC864u);
    EXPECT_EQ(vxMessageBar::lineColour(2), 0xFFFFFFFFu);
    EXPECT_EQ(vxMessageBar::lineColour(3), 0xFFFFFF00u);
    EXPECT_EQ(vxMessageBar::lineColour(4), 0xFF64FF64u);
    // A type without a colour of its own falls back to white, the colour of type 2.
    EXPECT_EQ(vxMessageBar::lineColour(9), 0xFFFFFFFFu);
    EXPECT_STREQ(vxMessageBar::lineFont(2), "simGuiFontId_main");
    EXPECT_STREQ(vxMessageBar::lineFont(0), "simGuiFontId_small");
}

TEST(MessageBar, OutsideASessionATypedLineGoesIntoTheLogCutToAChatLine) {
    widgetFixture f;
    g_zarnOptions->default_showMessageBar = true;
    vxMessageBar bar;
    // The log may already hold lines from the fixture, so counts are compared with this value and
    // not with zero.
    const int before = f.app->getMessageCount();
    // 102400 characters go in, and the entry in the log keeps 514 of them.
    bar.sendLine(std::string(100 * 1024, 'a'));
    ASSERT_EQ(f.app->getMessageCount(), before + 1);
    // The newest message has the highest index.
    const simMessageLogEntry* m = f.app->getMessage(f.app->getMessageCount() - 1);
    EXPECT_EQ(m->type, 2);
    EXPECT_EQ(m->text.size(), 514u);
    bar.sendLine("");
    EXPECT_EQ(f.app->getMessageCount(), before + 1) << "an empty line adds nothing";
    EXPECT_TRUE(g_zarnOptions->default_showMessageBar) << "the full bar stays open";
}

TEST(MessageBar, ChatLineModeClosesAfterOneLineAndTheHotkeyChangesNothingWhileShown) {
    widgetFixture f;
    vxMessageBar bar;
    // Opens the hidden bar as a single chat line: the show option is set, fullMode stays off and
    // the edit box takes the typing at once.
    bar.openForTyping();
    EXPECT_TRUE(g_zarnOptions->default_showMessageBar);
    EXPECT_FALSE(bar.fullMode);
    EXPECT_EQ(bar.editBox->getState(), simGuiEditBox::editing);
    bar.sendLine("");
    EXPECT_FALSE(g_zarnOptions->default_showMessageBar) << "an empty line still closes the chat-line mode";
    // The menu toggle shows the full bar; the hotkey then changes nothing.
    g_zarnOptions->default_showMessageBar = true;
    // The option was changed from outside, as the menu does it; update notices that and switches
    // to the full bar.
    bar.update();
    EXPECT_TRUE(bar.fullMode);
    bar.openForTyping();
    EXPECT_TRUE(bar.fullMode);
    // Shown by the toggle after a chat line, it is the full bar even when it is drawn before
    // the next step.
    g_zarnOptions->default_showMessageBar = false;
    // Lets the bar see that it was hidden, so the next openForTyping starts a new chat line
    // instead of meeting a full bar.
    bar.update();
    bar.openForTyping();
    bar.sendLine("");
    g_zarnOptions->default_showMessageBar = true;
    // Called without an update in between: render has to notice by itself that the option was set
    // again after the chat line closed.
    bar.render();
    EXPECT_TRUE(bar.fullMode);
    EXPECT_TRUE(g_zarnOptions->default_showMessageBar);
    // The toggle hides it: the bar closes with its edit box.
    g_zarnOptions->default_showMessageBar = false;
    bar.update();
    // Hiding the bar must take the edit box with it, as it would otherwise stay on the screen
    // alone.
    EXPECT_FALSE(bar.editBox->isVisible());
}

TEST(MessageBar, LinesStartAtTheTopAndANewLineThatNoLongerFitsJumpsToTheBottom) {
    widgetFixture f;
    g_zarnOptions->default_showMessageBar = true;
    g_zarnOptions->default_messageBar_dockPosition = 0;
    g_zarnOptions->default_messageBar_position = {100, 100};
    g_zarnOptions->default_messageBar_size = {400, 200};
    vxMessageBar bar;
    while (f.app->getMessageCount() > 0 && f.app->getMessageCount() < 3) f.app->addMessage(simMessageLogEntry("x", 1));
    // The log is filled up to exactly three lines, few enough to fit without scrolling; the
    // assertion stops the test if the fixture has already logged more.
    int n = f.app->getMessageCount();
    ASSERT_LE(n, 3);
    while (n < 3) f.app->addMessage(simMessageLogEntry("line", 1)), ++n;
    bar.draw();
    ASSERT_FALSE(bar.drawnLines.empty());
    // The second member of a drawn line is its y position: the bar's top at 100 plus 5.
    EXPECT_FLOAT_EQ(bar.drawnLines.front().second, 105);
    // With 43 lines at 14 pixels the text is far taller than the 200 pixel bar.
    for (int i = 0; i < 40; ++i) f.app->addMessage(simMessageLogEntry("line " + std::to_string(i), 1));
    // Moves the offset to the end; the draw after it limits the offset and fills drawnLines, so
    // the order matters.
    bar.fitToMessages();
    bar.draw();
    EXPECT_EQ(bar.drawnLines.back().first, "line 39");
}

// ---------------------------------------------------------------------------------------------
// Flight information

// The options that show the altitude row only.
void altitudeOnly() {
    // Clears the flags first, because the options are shared and may still show other rows.
    for (bool& b : g_zarnOptions->default_flightInfo_showData) b = false;
    g_zarnOptions->default_flightInfo_showData[2] = true;
}

TEST(FlightInformation, LayoutColumnsLinesAndWidths) {
    // Arguments are the number of rows, the left and top corner, the width and the height.
    auto l = vxFlightInformation::arrange(1, 0, 0, 175, 160);
    EXPECT_EQ(l.columns, 1);
    EXPECT_EQ(l.lines, 7);
    // 340 is the least width for two columns, with cells 150 wide. One pixel less leaves a single
    // column, whose cell is the panel's width less 20: 339 - 20 = 319.
    l = vxFlightInformation::arrange(2, 0, 0, 340, 160);
    EXPECT_EQ(l.columns, 2);
    EXPECT_FLOAT_EQ(l.cells[1].width, 150);
    l = vxFlightInformation::arrange(2, 0, 0, 339, 160);
    EXPECT_EQ(l.columns, 1);
    EXPECT_FLOAT_EQ(l.cells[0].width, 319);
    // A height of 35 has room for one line, so two of the three rows are left out and more is set.
    l = vxFlightInformation::arrange(3, 0, 0, 170, 35);
    EXPECT_EQ(l.lines, 1);
    EXPECT_EQ(l.cells.size(), 1u);
    EXPECT_TRUE(l.more);
    // Seven lines in one column hold 7 of the 19 rows; the layout creates cells for just those.
    l = vxFlightInformation::arrange(19, 0, 0, 175, 160);
    EXPECT_EQ(l.cells.size(), 7u);
    EXPECT_TRUE(l.more);
}

TEST(FlightInformation, RowsComeInThePanelsOrderWithTheirFormats) {
    widgetFixture f;
    vxFlightInformation panel;
    for (bool& b : g_zarnOptions->default_flightInfo_showData) b = true;
    std::vector<vxFlightInformationRow> rows;
    panel.buildRows(rows);
    ASSERT_EQ(rows.size(), 19u);
    std::vector<int> order(std::begin(vxFlightInformation::rowOrder), std::end(vxFlightInformation::rowOrder));
    // Entries are show-data indexes in the order they are drawn. Index 18, the model distance,
    // stands sixth, so a row's place and its index differ from there on: rows[9] is index 8, the
    // gear, and rows[15] is index 14, the main rotor.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 18, 5, 6, 7, 8, 9, 12, 10, 11, 13, 14, 16, 17, 15}));
    EXPECT_EQ(rows[1].value, "1024x768");
    EXPECT_EQ(rows[9].value, "Down");
    EXPECT_EQ(rows[8].unit, "%");
    EXPECT_EQ(rows[15].unit, "RPM");
}

// A show-data index, a function that fills in the field it displays, and the text expected in the
// row.
struct valueCase {
    int index;  // show-data index
    std::function<void(vxFlightInformationData&)> set;
    std::string value;
};

// Without the script table of conversions every unit passes unchanged; the values follow the
// patterns, the 180 / 3.1415 factor and truncation toward zero.
TEST(FlightInformation, ValuesTruncateAndFormatAsThePanelShowsThem) {
    widgetFixture f;
    vxFlightInformation panel;
    // The factor matters for the headings: 6.2831 * 180 / 3.1415 = 360.005, cut to 360, where an
    // exact pi would give 359.995 and show 359. Cutting goes toward zero, so -3.9 shows -3 and
    // -0.7 shows 0 without a sign. Altitude is rounded instead: 12345 cm shows 123.5. Values that
    // are not finite show as zero, and the huge rotor speed is limited so that it fits an integer.
    const std::vector<valueCase> cases = {
        {4, [](vxFlightInformationData& d) { d.heading = 6.2831f; }, "360"},
        {4, [](vxFlightInformationData& d) { d.heading = 3.14159f; }, "180"},
        {9, [](vxFlightInformationData& d) { d.surfaceAngles[0] = -0.7f; }, "0"},
        {9, [](vxFlightInformationData& d) { d.surfaceAngles[0] = -3.9f; }, "-3"},
        {7, [](vxFlightInformationData& d) { d.throttle = 0.999f; }, "99"},
        {8, [](vxFlightInformationData& d) { d.gearDown = 1; }, "Up"},
        {8, [](vxFlightInformationData& d) { d.gearDown = 0; }, "Down"},
        {2, [](vxFlightInformationData& d) { d.position[1] = 12345; }, "123.5"},
        {2, [](vxFlightInformationData& d) { d.position[1] = NAN; }, "0.0"},
        {3, [](vxFlightInformationData& d) { d.velocity[0] = INFINITY; }, "0.0"},
        {14, [](vxFlightInformationData& d) { d.mainRotorSpeed = 1e30f; }, "1000000000"},
    };
    for (const valueCase& c : cases) {
        // With one flag set, the single row built must be the one under test.
        for (bool& b : g_zarnOptions->default_flightInfo_showData) b = false;
        g_zarnOptions->default_flightInfo_showData[c.index] = true;
        // Fresh data keeps the field set by one case from showing in the next.
        panel.flightData = vxFlightInformationData();
        c.set(panel.flightData);
        std::vector<vxFlightInformationRow> rows;
        panel.buildRows(rows);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].value, c.value) << "index " << c.index;
    }
}

TEST(FlightInformation, SeparatorsAndTheEllipsis) {
    widgetFixture f;
    g_zarnOptions->default_flightInfo_dockPosition = 0;
    g_zarnOptions->default_flightInfo_position = {100, 100};
    g_zarnOptions->default_flightInfo_size = {340, 160};
    vxFlightInformation panel;
    struct sepCase {
        std::vector<int> flags;
        float h;
        int separators;
        bool more;
    };
    // At 340 wide two rows share a line. Two rows fill one line and need no separator; three rows
    // take two lines with one between them. At a height of 35 one line is drawn and three of the
    // five rows remain, which gives the separator and the ellipsis.
    for (const sepCase& c : std::vector<sepCase>{{{2, 3}, 160, 0, false},
                                                 {{2, 3, 4}, 160, 1, false},
                                                 {{2, 3, 4, 5, 6}, 35, 1, true},
                                                 {{}, 160, 0, false}}) {
        for (bool& b : g_zarnOptions->default_flightInfo_showData) b = false;
        for (int i : c.flags) g_zarnOptions->default_flightInfo_showData[i] = true;
        // Changes the panel itself, not the options, which were read when it was built.
        panel.size.y = c.h;
        panel.draw();
        EXPECT_EQ(panel.separatorsDrawn, c.separators) << c.flags.size();
        EXPECT_EQ(panel.ellipsisDrawn, c.more) << c.flags.size();
    }
    EXPECT_FLOAT_EQ(g_zarnOptions->default_flightInfo_size.y, 160) << "the placement is written back";
}

TEST(FlightInformation, TheOptionsDialogShowsTheFlagsAndAcceptOrCancelDecides) {
    widgetFixture f;
    altitudeOnly();
    vxFlightInformation panel;
    panel.showOptions();
    ASSERT_NE(f.element("check_altitude"), nullptr);
    ASSERT_NE(f.element("table_main"), nullptr);
    EXPECT_FALSE(static_cast<simGuiTable*>(f.element("table_main"))->drawRowHighlight);
    EXPECT_EQ(f.element("button_accept")->getText(), "Accept");
    EXPECT_FLOAT_EQ(f.element("check_altitude")->getValue(), 1);
    EXPECT_FLOAT_EQ(f.element("check_heading")->getValue(), 0);
    // Changes two check boxes and then cancels: the flags in the options must stay as they were
    // until the dialog is accepted.
    f.element("check_modelDistance")->setValue(1);
    f.element("check_altitude")->setValue(0);
    vxFlightInformation::onOptionsCancel(nullptr);
    // Clears away the closed dialog before a new one opens with the same element names.
    f.deletePending();
    // The widgets step aside while the dialog is open and must come back once it is closed.
    EXPECT_FALSE(vxWidget::widgetsStepAside());
    EXPECT_TRUE(g_zarnOptions->default_flightInfo_showData[2]);
    EXPECT_FALSE(g_zarnOptions->default_flightInfo_showData[18]);
    panel.showOptions();
    // The altitude box is left alone: its earlier change was cancelled, so the new dialog starts
    // with it ticked and the row stays.
    f.element("check_modelDistance")->setValue(1);
    f.element("check_heading")->setValue(1);
    vxFlightInformation::onOptionsAccept(nullptr);
    f.deletePending();
    EXPECT_TRUE(g_zarnOptions->default_flightInfo_showData[18]);
    // Model distance comes right after heading: altitude 4.0 m, heading 0, distance 5 m.
    panel.flightData.position[0] = 300;
    panel.flightData.position[1] = 400;
    std::vector<vxFlightInformationRow> rows;
    panel.buildRows(rows);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].value, "4.0");
    EXPECT_EQ(rows[1].value, "0");
    EXPECT_EQ(rows[2].value, "5");
    EXPECT_EQ(rows[2].unit, "m");
    // The degree sign is a single byte here, not the two bytes of its UTF-8 form.
    EXPECT_EQ(rows[1].unit, "\xB0");
}

TEST(FlightInformation, WithAltitudeOnlyOneRowInTheDisplayUnit) {
    widgetFixture f;
    altitudeOnly();
    g_zarnOptions->default_units_distance = "ft";
    vxFlightInformation panel;
    // 10 m * 3.2808 = 32.8 ft. Both the number and the unit text have to follow the option.
    panel.flightData.position[1] = 1000;  // 10 m
    std::vector<vxFlightInformationRow> rows;
    panel.buildRows(rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value, "32.8");
    EXPECT_EQ(rows[0].unit, "ft");
}

}  // namespace
