/*
 * Drives a manipulator, the on-screen handle for moving, rotating and scaling, with synthetic
 * mouse events, and checks the resulting transform, the callbacks and the manager's hot and
 * pressed pointers. An interaction needs a fixed order: drawing works out where the centre, axis
 * ends and rings lie on screen, a mouse move picks the part under it, a press turns that hovered
 * part into the grabbed one, and further moves change the transform. Manipulators enter themselves
 * in the manager's list and leave it when destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simKeyboard.h"
#include "engine/scene/manipulator.h"
#include "engine/scene/manipulatorManager.h"
#include "tests/engine/scene/effectTestFixture.h"

// The manipulator on synthetic mouse input: a camera 10 units in front of the origin looking
// along +z, drawn once on the recording device so that the handle knows where it is on screen.
namespace {

class manipulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        s = std::make_unique<effectTest::sceneFixture>();
        // Must exist before the first manipulator, which is not handed the manager but still turns
        // up in its list.
        manager = new manipulatorManager();
        simRenderer* r = s->f.renderer();
        simMatrix view = simMatrixLookAtLH(simVector3(0, 0, -10), simVector3(0, 0, 0), simVector3(0, 1, 0));
        // The aspect matches the 800x600 viewport, so a length covers as many pixels across as up,
        // and the origin lands at 400, 300.
        simMatrix projection = simMatrixPerspectiveFovLH(0.8f, 800.0f / 600.0f, 1.0f, 1000.0f);
        r->setTransform(simTransform_view, &view);
        r->setTransform(simTransform_projection, &projection);
        r->setViewport(0, 0, 800, 600);
    }
    // Manipulators are locals of the tests and already gone here. The manager follows, and then
    // the fixture, whose destructor deletes the application.
    void TearDown() override {
        delete manager;
        s.reset();
    }
    // Also renews the screen positions and onScreen, so it has to run before input and again after
    // the object has moved.
    void draw() { manager->renderAll(); }
    // Events carry whole pixels. Rounding keeps the error within half a pixel, where a plain cast
    // could drop nearly a whole one.
    static simInputEvent move(float x, float y) {
        simInputEvent e;
        e.type = simInputEvent::mouseMove;
        e.x = static_cast<int>(std::lround(x));
        e.y = static_cast<int>(std::lround(y));
        return e;
    }
    // State 1 is a press and 0 a release; button 0 is the left one and 2 the right one.
    static simInputEvent button(int which, int state, float x, float y) {
        simInputEvent e = move(x, y);
        e.type = simInputEvent::mouseButton;
        e.button = which;
        e.buttonState = state;
        return e;
    }
    // Hovers over the point, presses the left button there, drags to the target, releases.
    static void drag(manipulator& m, simVector3 from, simVector3 to) {
        // Has to come before the press, which grabs whatever part is hovered at that moment.
        m.handleInputEvent(move(from.x, from.y));
        m.handleInputEvent(button(0, 1, from.x, from.y));
        // The button is still down afterwards, so callers can read the grabbed part. A test that
        // drags twice sends the release itself in between.
        m.handleInputEvent(move(to.x, to.y));
    }

    std::unique_ptr<effectTest::sceneFixture> s;
    manipulatorManager* manager = nullptr;
};

const simVector3 zero(0, 0, 0), one(1, 1, 1);

}  // namespace

TEST_F(manipulatorTest, TheHandleIsAHundredPixelsLongAndJoinsTheList) {
    // The arguments form three pairs of a switch and a start value, for moving, rotating and
    // scaling in that order.
    manipulator m(true, zero, false, zero, false, one);
    EXPECT_EQ(manager->manipulators.size(), 1u);
    draw();
    EXPECT_TRUE(m.onScreen);
    EXPECT_NEAR(m.centreScreen.x, 400, 0.5f);
    EXPECT_NEAR(m.centreScreen.y, 300, 0.5f);
    EXPECT_NEAR(m.axisEndsScreen[0].x - m.centreScreen.x, 100, 1);  // x to the right
    // Screen y grows downwards, hence the reversed subtraction.
    EXPECT_NEAR(m.centreScreen.y - m.axisEndsScreen[1].y, 100, 1);  // y up the screen
    EXPECT_LT(std::fabs(m.axisEndsScreen[2].x - m.centreScreen.x), 10);  // z points away
    EXPECT_GT(s->f.count("drawPrimitive"), 0u);
}

TEST_F(manipulatorTest, HoveringPicksTheAxisEndAndDraggingMovesAlongIt) {
    manipulator m(true, zero, false, zero, false, one);
    simVector3 linked;
    m.linkedPosition = &linked;
    int steps = 0;
    // Adds 1 for a call in mode 0 and 100 for any other, so a total of 1 proves both a single call
    // and the right mode.
    m.setCallback(0, [](manipulator*, int mode, void* count) { *static_cast<int*>(count) += mode == 0 ? 1 : 100; }, &steps);
    draw();
    simVector3 end = m.axisEndsScreen[0];
    // Five pixels away from the tip, which shows that the pick allows some distance.
    m.handleInputEvent(move(end.x + 4, end.y - 3));
    EXPECT_EQ(m.hoverMove, 0);
    EXPECT_TRUE(m.active);
    EXPECT_EQ(manager->hot, &m);
    m.handleInputEvent(button(0, 1, end.x + 4, end.y - 3));
    EXPECT_EQ(m.grabMove, 0);
    // The press moves the axis from hover to grab, and -1 stands for no part.
    EXPECT_EQ(m.hoverMove, -1);
    EXPECT_EQ(manager->pressed, &m);
    EXPECT_TRUE(m.isDragging());
    float handle = m.handleSize;
    // 50 pixels further right and some off the axis: the tip follows along the axis only.
    m.handleInputEvent(move(end.x + 50, end.y + 30));
    // The handle spans about 100 pixels, so 50 pixels are half of its size in world units.
    EXPECT_NEAR(m.position.x, 0.5f * handle, 0.02f * handle);
    EXPECT_EQ(m.position.y, 0.0f);
    EXPECT_EQ(m.position.z, 0.0f);
    EXPECT_EQ(linked, m.position);
    // Equal only because this is the first step and it started at the origin.
    EXPECT_EQ(m.moveDelta, m.position);
    EXPECT_EQ(steps, 1);
    // A second step at the same place barely moves: the tip is already under the mouse.
    simVector3 before = m.position;
    m.handleInputEvent(move(end.x + 50, end.y + 30));
    EXPECT_NEAR(m.position.x, before.x, 0.02f * handle);
    m.handleInputEvent(button(0, 0, end.x + 50, end.y));
    EXPECT_EQ(m.grabMove, -1);
    EXPECT_FALSE(m.isDragging());
    EXPECT_EQ(manager->hot, nullptr);
}

TEST_F(manipulatorTest, TheCentreMovesFreelyInThePlaneFacingTheCameraExceptLockedAxes) {
    manipulator m(true, zero, false, zero, false, one);
    draw();
    float handle = m.handleSize;
    // The centre goes to the mouse itself: 30 pixels right and 20 up, at 100 a handle, give 0.30
    // and 0.20, not the 0.28 and 0.22 of the distance dragged.
    drag(m, m.centreScreen + simVector3(2, 2, 0), m.centreScreen + simVector3(30, -20, 0));
    // Parts 0 to 2 are the axes x, y and z, and 3 is the centre.
    EXPECT_EQ(m.grabMove, 3);
    EXPECT_NEAR(m.position.x, 0.30f * handle, 1e-3f);
    EXPECT_NEAR(m.position.y, 0.20f * handle, 1e-3f);
    EXPECT_NEAR(m.position.z, 0.0f, 1e-5f);
    m.handleInputEvent(button(0, 0, 0, 0));
    // The zero locks y, so of the next drag only the 10 pixels to the right count and the 40
    // upwards are ignored.
    m.setMoveAxes(1, 0, 1);
    // The first drag moved the object, so centreScreen is out of date until it is drawn again.
    draw();
    simVector3 before = m.position;
    drag(m, m.centreScreen, m.centreScreen + simVector3(10, -40, 0));
    EXPECT_GT(m.position.x, before.x);
    EXPECT_EQ(m.position.y, before.y);
}

TEST_F(manipulatorTest, AnAxisPointingAtTheCameraCannotBeGrabbedButTheCentreCan) {
    manipulator m(true, zero, false, zero, false, one);
    draw();
    // Seen from the camera, the z axis runs straight into the picture and its end falls close to
    // the centre, so the centre is picked there.
    m.handleInputEvent(move(m.axisEndsScreen[2].x, m.axisEndsScreen[2].y));
    EXPECT_EQ(m.hoverMove, 3);
}

TEST_F(manipulatorTest, BehindTheCameraItDrawsNothingAndIgnoresInput) {
    // The eye is at z -10 and looks along +z, so z -20 lies 10 units behind it.
    manipulator m(true, simVector3(0, 0, -20), false, zero, false, one);
    s->f.calls().clear();
    draw();
    EXPECT_FALSE(m.onScreen);
    EXPECT_EQ(s->f.count("drawPrimitive"), 0u);
    m.handleInputEvent(move(400, 300));
    EXPECT_FALSE(m.active);
    m.setPosition(zero);
    draw();
    m.handleInputEvent(move(400, 300));
    EXPECT_TRUE(m.active);
}

TEST_F(manipulatorTest, UniformScaleDoublesTwentyFiveHandleSizesToTheRight) {
    manipulator m(false, zero, false, zero, true, simVector3(2, 3, 4));
    EXPECT_EQ(m.getMode(), 2);
    draw();
    float handle = m.handleSize;
    // This distance gives a factor of 2, applied to each start value: 2, 3 and 4 become 4, 6 and
    // 8.
    drag(m, m.centreScreen, m.centreScreen + simVector3(25 * handle, 0, 0));
    EXPECT_EQ(m.grabScale, 3);
    EXPECT_NEAR(m.scale.x, 4, 0.1f);
    EXPECT_NEAR(m.scale.y, 6, 0.15f);
    EXPECT_NEAR(m.scale.z, 8, 0.2f);
}

TEST_F(manipulatorTest, ScalingAnAxisPutsItsBoxUnderTheMouseAndDragsLinkedAxes) {
    manipulator m(false, zero, false, zero, true, one);
    m.scaleLink[0] = true;  // x drags y along
    simVector3 linked;
    m.linkedScale = &linked;
    draw();
    simVector3 end = m.axisEndsScreen[0];
    drag(m, end, end + simVector3(50, 0, 0));  // 150 pixels from the centre: 1.5 times
    EXPECT_EQ(m.grabScale, 0);
    EXPECT_NEAR(m.scale.x, 1.5f, 0.03f);
    EXPECT_NEAR(m.scale.y, 1.5f, 0.03f);
    // Only y is linked to x, so z keeps its start value.
    EXPECT_EQ(m.scale.z, 1.0f);
    // Holding the mouse still keeps the factor: the box is already there.
    m.handleInputEvent(move(end.x + 50, end.y));
    EXPECT_NEAR(m.scale.x, 1.5f, 0.03f);
    EXPECT_EQ(linked, m.scale);
}

TEST_F(manipulatorTest, RotatingAboutTheAxisFacingTheCameraFollowsTheMouseAngle) {
    manipulator m(false, zero, true, zero, false, one);
    EXPECT_EQ(m.getMode(), 1);
    simMatrix linked;
    m.linkedMatrix = &linked;
    draw();
    ASSERT_FALSE(m.ringPointsScreen[2].empty());
    // The z ring's point up and to the right (45 degrees, where no other ring passes), dragged
    // a quarter turn clockwise on screen.
    ASSERT_EQ(m.ringPointsScreen[2].size(), 32u);
    // 32 points around the ring are 11.25 degrees apart, so the fourth after the start lies at 45
    // degrees.
    simVector3 from = m.ringPointsScreen[2][4];
    simVector3 offset = from - m.centreScreen;
    // With y pointing down, swapping to (-y, x) is a clockwise quarter turn: an offset of (70,
    // -70), up and right, becomes (70, 70), down and right.
    drag(m, from, m.centreScreen + simVector3(-offset.y, offset.x, 0));
    EXPECT_EQ(m.grabRotate, 2);
    // Checks the amount of the turn, about 1.571, and leaves its sign open.
    EXPECT_NEAR(std::fabs(m.rotation.z), 3.14159f / 2, 0.05f);
    EXPECT_EQ(m.rotation.x, 0.0f);
    EXPECT_EQ(linked, m.rotationMatrix);
    EXPECT_FALSE(simMatrixIsIdentity(m.rotationMatrix));
}

TEST_F(manipulatorTest, TheFirstHotManipulatorKeepsTheMouseUntilItLeaves) {
    manipulator a(true, zero, false, zero, false, one);
    manipulator b(true, zero, false, zero, false, one);
    draw();
    simInputEvent over = move(400, 300);
    // Both handles lie on the same spot, so the order of these calls decides: a becomes hot first
    // and b then turns down the same event.
    a.handleInputEvent(over);
    b.handleInputEvent(over);
    EXPECT_TRUE(a.active);
    EXPECT_FALSE(b.active);
    EXPECT_EQ(manager->hot, &a);
    simInputEvent away = move(700, 50);
    // Only a hears that the mouse has left, and that alone frees the hot pointer for b.
    a.handleInputEvent(away);
    EXPECT_EQ(manager->hot, nullptr);
    b.handleInputEvent(over);
    EXPECT_EQ(manager->hot, &b);
}

TEST_F(manipulatorTest, ARightClickAfterAPressCallsSlotTwo) {
    manipulator m(true, zero, false, zero, false, one);
    int calls = 0;
    m.setCallback(2, [](manipulator*, int, void* n) { ++*static_cast<int*>(n); }, &calls);
    draw();
    m.handleInputEvent(move(400, 300));
    m.handleInputEvent(button(0, 1, 400, 300));
    m.handleInputEvent(button(0, 0, 400, 300));
    // Slot 2 answers to the release event of the right button; no right press is ever sent.
    m.handleInputEvent(button(2, 0, 400, 300));
    EXPECT_EQ(calls, 0) << "within 250 ms of the press";
    // The fixture's clock is moved by hand, so the 250 ms are passed without waiting.
    s->f.clock.advanceMs(300);
    m.handleInputEvent(button(2, 0, 400, 300));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(manager->pressed, nullptr);
}

TEST_F(manipulatorTest, DeletingClearsTheManagersPointers) {
    // On the heap, so that it can be deleted in the middle of a drag, while the manager holds it
    // as both hot and pressed.
    auto* m = new manipulator(true, zero, false, zero, false, one);
    draw();
    m->handleInputEvent(move(400, 300));
    m->handleInputEvent(button(0, 1, 400, 300));
    EXPECT_EQ(manager->hot, m);
    delete m;
    EXPECT_EQ(manager->hot, nullptr);
    EXPECT_EQ(manager->pressed, nullptr);
    EXPECT_TRUE(manager->manipulators.empty());
}

TEST_F(manipulatorTest, ControlShowsRingsAndShiftScaleBoxesWhileHeld) {
    // The mode depends on keys read through g_input->keyboard, so the input object is made first
    // and the keyboard after it.
    new simInput();
    new simKeyboard();
    manipulator m(true, zero, true, zero, true, one);
    struct keysCase {
        bool shift, control;
        int mode;
    };
    // Shift wins when both keys are held, and the last row shows that the mode falls back to 0
    // once they are released.
    const keysCase cases[] = {{false, false, 0}, {false, true, 1}, {true, false, 2}, {true, true, 2}, {false, false, 0}};
    for (const keysCase& c : cases) {
        g_input->keyboard->keyDown[0x10] = c.shift;
        g_input->keyboard->keyDown[0x11] = c.control;
        EXPECT_EQ(m.getMode(), c.mode) << c.shift << c.control;
    }
    // Rings are computed only while rotating; arrows come back when Ctrl is released.
    g_input->keyboard->keyDown[0x11] = 1;
    draw();
    EXPECT_FALSE(m.ringPointsScreen[2].empty());
    g_input->keyboard->keyDown[0x11] = 0;
    draw();
    EXPECT_TRUE(m.ringPointsScreen[2].empty());
    // A manipulator that cannot move stays in move mode with either key (as the table says).
    manipulator still(false, zero, true, zero, true, one);
    g_input->keyboard->keyDown[0x11] = 1;
    // Moving is switched off here, so the result is the reverse of m's: mode 0 with Ctrl held and
    // mode 1 without it.
    EXPECT_EQ(still.getMode(), 0);
    g_input->keyboard->keyDown[0x11] = 0;
    EXPECT_EQ(still.getMode(), 1);
}
