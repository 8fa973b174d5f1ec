/*
 * Checks how one control mapping turns its input into a value from -1 to 1, together with the
 * curve and the input text it relies on. Static and channel inputs are shaped by reverse, end
 * points and curve, while keyboard inputs build up a value per pilot over successive update()
 * calls and skip that shaping. The text parser decides which of these paths a mapping takes. Tests
 * with a channel need an interface that has been found, calibrated and updated, and tests with
 * keys need a keyboard in the input hub.
 */
#include <gtest/gtest.h>

#include "app/controls/vxControlCurve.h"
#include "app/controls/vxControlInputText.h"
#include "app/controls/vxControlProfileMapping.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simInput.h"
#include "tests/app/controls/controlsTestEnvironment.h"

namespace {

vxControlProfileMapping makeMapping(const std::string& input, bool reverse = false, int low = 0, int high = 100) {
    return vxControlProfileMapping("rudder", input, reverse, low, high, vxControlCurve());
}

// A keyboard in the engine's input hub for the length of a test.
struct keyboardScope {
    keyboardScope() {
        input = new simInput();
        keyboard = new simKeyboard();
    }
    ~keyboardScope() { delete input; }
    simInput* input;
    simKeyboard* keyboard;
};

}  // namespace

TEST(ControlMapping, ShapesStaticAndUnmappedValues) {
    struct valueCase {
        const char* input;
        bool reverse;
        int low, high;
        float expected;
    };
    // The input is taken as 0 to 1, fitted between the end points and sent through the curve.
    // Static 75% between 20 and 80 gives 0.2 + 0.75 * 0.6 = 0.65, and the straight curve makes
    // that 2 * 0.65 - 1 = 0.3. Inputs without a source count as 0, the low end, so a low end point
    // of 150 is clamped to 1.
    const valueCase cases[] = {
        {"Static 75%", false, 0, 100, 0.5f},  {"Static 75%", false, 20, 80, 0.3f}, {"Static 75%", true, 20, 80, -0.3f},
        {"Static 0%", false, 0, 100, -1.0f},  {"Static 100%", false, 0, 100, 1.0f}, {"Unmapped", false, 0, 100, -1.0f},
        {"Unmapped", true, 0, 100, 1.0f},     {"Multiple inputs", false, 0, 100, -1.0f},
        {"Controller channel 3", false, 0, 100, -1.0f},  // no interface for the pilot
        {"Static 50%", false, 0, 50, -0.5f},  {"Unmapped", false, 150, 100, 1.0f},  // end point beyond 100: clamped
    };
    for (const valueCase& c : cases) {
        vxControlProfileMapping m = makeMapping(c.input, c.reverse, c.low, c.high);
        EXPECT_NEAR(m.getValue(0, false), c.expected, 1e-5) << c.input << " " << c.low << ".." << c.high;
    }
}

TEST(ControlMapping, ChannelAtTheCalibratedCentreReadsZero) {
    controlsTestEnvironment env;
    auto cable = env.plugCable("cable0");
    env.manager()->refreshDevices();
    vxUsbInterface* i = env.manager()->getInterface(0);
    ASSERT_NE(i, nullptr);
    controlsTestEnvironment::calibrate(*i, 20, 230, 125);
    // Two reports with different values for channel 2 are needed to tell the mean from the latest:
    // (20 + 230) / 2 is 125, the centre, while the latest alone is the maximum. Both must be
    // stored before the single update().
    uint8_t before[8] = {125, 20, 20, 125, 125, 125, 126, 0};
    uint8_t v[8] = {125, 230, 20, 125, 125, 125, 126, 0};
    controlsTestEnvironment::send(*cable, before);
    controlsTestEnvironment::send(*cable, v);
    i->update();
    EXPECT_NEAR(makeMapping("Controller channel 1").getValue(0, false), 0.0f, 1e-6);
    EXPECT_NEAR(makeMapping("Controller channel 2").getValue(0, true), 0.0f, 1e-6);  // mean of 20 and 230
    EXPECT_NEAR(makeMapping("Controller channel 2").getValue(0, false), 1.0f, 1e-6);
    EXPECT_NEAR(makeMapping("Controller channel 3", true).getValue(0, false), 1.0f, 1e-6);
    EXPECT_NEAR(makeMapping("Controller channel 1").getValue(1, false), -1.0f, 1e-6);  // pilot 1: no interface

    vxControlProfileMapping bad = makeMapping("Unmapped");
    // The fields are set directly because the text parser refuses a channel above 8.
    bad.inputType = vxControlProfileMapping::channel;
    bad.a = 200;  // a damaged file's channel: read as no interface
    EXPECT_EQ(bad.getValue(0, false), -1.0f);
    EXPECT_FALSE(bad.hasChangedSign(0));
}

TEST(ControlCurve, DefaultIsTheStraightLine) {
    vxControlCurve c;
    for (int k = 0; k <= 1000; ++k) {
        float x = k / 1000.0f;
        EXPECT_NEAR(c.evaluate(x), 2 * x - 1, 1e-5) << x;
    }
    // Inputs outside 0 to 1 take the value at the nearer end.
    EXPECT_EQ(c.evaluate(-3), -1.0f);
    EXPECT_EQ(c.evaluate(7), 1.0f);
    EXPECT_TRUE(c.isLinear());
}

TEST(ControlCurve, FollowsMovedPointsAndTellsLinearFromNot) {
    vxControlCurve c;
    // Point 3 lies at x 0.5, where the straight line gives 0. The curve passes through its points,
    // so the result there is the new y itself.
    c.points[3].y = 0.5f;
    EXPECT_NEAR(c.evaluate(0.5f), 0.5f, 1e-6);
    EXPECT_FALSE(c.isLinear());
    EXPECT_GT(c.evaluate(0.45f), 2 * 0.45f - 1);  // the spline bends up towards the moved point

    vxControlCurve near;
    // Each point is off by 0.009 in both directions and the curve still counts as linear. The last
    // point, moved to 0.98, is 0.02 away from its place at 1, which is too far.
    for (auto& p : near.points) {
        p.x += 0.009f;
        p.y -= 0.009f;
    }
    EXPECT_TRUE(near.isLinear());
    near.points[6].x = 0.98f;
    EXPECT_FALSE(near.isLinear());

    vxControlCurve steep;
    steep.points[5].y = 1.0f;  // overshoots between P5 and P6: clamped
    for (int k = 0; k <= 100; ++k) EXPECT_LE(steep.evaluate(k / 100.0f), 1.0f);
}

TEST(ControlInputText, ParsesAndFormats) {
    struct parseCase {
        std::string text;
        int type, a, b;
    };
    // Types run from 0 for unmapped over one key, key pair, channel and static to 5 for multiple
    // inputs. Channels are counted from 1 in the text and from 0 in the field, so channel 8 gives
    // 7. Anything that does not match a form completely falls back to 0 with both fields cleared.
    const parseCase cases[] = {
        {formatInputText(2, 'A', 'D'), 2, 65, 68},
        {formatInputText(1, 45, 0), 1, 45, 0},  // "Keyboard '-'": too short for a pair
        {"Controller channel 8", 3, 7, 0},
        {"Controller channel 9", 0, 0, 0},
        {"Static 60%", 0, 0, 0},
        {"Static 25%", 4, 25, 0},
        {"Multiple inputs", 5, 0, 0},
        {"Unmapped", 0, 0, 0},
        {"Keyboard", 0, 0, 0},  // names no key
        {"Keyboard key(s)", 0, 0, 0},  // the list item that asks for a key, not the key 'e'
        {"Keyboard 'e'x", 0, 0, 0},
        {"Keyboard 'A'-'D'x", 0, 0, 0},
        {"Keyboard 'A'+'D'", 0, 0, 0},
        {"My Keyboard 'A'", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const parseCase& c : cases) {
        vxControlInput in = parseInputText(c.text);
        EXPECT_EQ(in.type, c.type) << c.text;
        EXPECT_EQ(in.a, c.a) << c.text;
        EXPECT_EQ(in.b, c.b) << c.text;
    }
    EXPECT_EQ(formatInputText(4, 60, 0), "Unmapped");
    EXPECT_EQ(formatInputText(2, 'A', 'D'), "Keyboard 'A'-'D'");
    EXPECT_EQ(formatInputText(3, 0, 0), "Controller channel 1");
    EXPECT_EQ(formatInputText(9, 0, 0), "Unmapped");
    // Text that the parser accepts must come back unchanged, or saving and loading a profile would
    // alter it.
    for (const char* text : {"Unmapped", "Controller channel 5", "Static 100%", "Multiple inputs", "Keyboard 'Q'"})
        EXPECT_EQ(makeMapping(text).getInputText(), text);
}

TEST(ControlMapping, KeyPairMovesAtFullTravelPerTwoSeconds) {
    controlsTestEnvironment env;
    keyboardScope keys;
    vxControlProfileMapping m = makeMapping(formatInputText(2, 'A', 'D'), true, 30, 60);
    keys.keyboard->keyDown[uint8_t('D')] = true;
    // A hundred steps of 10 ms are one second, half of the full travel from -1 to 1, so the value
    // arrives at 0.
    for (int step = 0; step < 100; ++step) m.update(10, 2);
    EXPECT_NEAR(m.getValue(2, false), 0.0f, 1e-5);  // keys ignore reverse, end points and curve
    EXPECT_EQ(m.getValue(0, false), -1.0f);          // another pilot's value is its own
    // Another 1.5 seconds would lead to 1.5; the value stops at 1.
    for (int step = 0; step < 150; ++step) m.update(10, 2);
    EXPECT_EQ(m.getValue(2, false), 1.0f);
    keys.keyboard->keyDown[uint8_t('A')] = true;  // both held: stays
    m.update(10, 2);
    EXPECT_NEAR(m.getValue(2, false), 1.0f, 1e-6);
    keys.keyboard->keyDown[uint8_t('D')] = false;
    // With only the first key held the value falls at the same rate, by 0.5 in 500 ms.
    m.update(500, 2);
    EXPECT_NEAR(m.getValue(2, false), 0.5f, 1e-6);
}

TEST(ControlMapping, OneKeyTogglesOnEachPress) {
    controlsTestEnvironment env;
    keyboardScope keys;
    vxControlProfileMapping m = makeMapping(formatInputText(1, 'G', 0));
    // The pressed flag is up for a single update, as one key press is, so each call toggles
    // exactly once.
    auto press = [&] {
        keys.keyboard->keyPressed[uint8_t('G')] = true;
        m.update(10, 0);
        keys.keyboard->keyPressed[uint8_t('G')] = false;
    };
    press();
    EXPECT_EQ(m.getValue(0, false), 1.0f);
    EXPECT_TRUE(m.hasChangedSign(0));
    m.update(10, 0);
    // A step without a press brings the previous value level with the current one, so a change of
    // sign is reported for one step only.
    EXPECT_FALSE(m.hasChangedSign(0));
    press();
    EXPECT_EQ(m.getValue(0, false), -1.0f);
    // The toggle goes by the sign, not by equality with 1: from 0.25, a positive value, a press
    // leads to -1.
    m.keyValue[0] = 0.25f;
    press();
    EXPECT_EQ(m.getValue(0, false), -1.0f);
}

TEST(ControlMapping, KeysWaitWhileAnEditBoxHasTheFocus) {
    controlsTestEnvironment env;
    keyboardScope keys;
    vxControlProfileMapping m = makeMapping(formatInputText(2, 'A', 'D'));
    keys.keyboard->keyDown[uint8_t('D')] = true;
    // One second takes the value from -1 to 0. Without the focused edit box the next 500 ms would
    // carry it on to 0.5.
    m.update(1000, 0);
    {
        // The stub puts itself into the engine's services and takes itself out again when the
        // block ends, so no later test sees a focused edit box.
        struct focusedEditBox : simGuiService {
            focusedEditBox() { g_services.gui = this; }
            ~focusedEditBox() override { g_services.gui = nullptr; }
            bool setElementValue(const std::string&, float) override { return false; }
            void fadeOutElements(const std::vector<simGuiElement*>&, float) override {}
            bool isTextInputFocused() const override { return true; }
        } gui;
        m.update(500, 0);
    }
    EXPECT_NEAR(m.getValue(0, false), 0.0f, 1e-6);
    EXPECT_NEAR(m.previousKeyValue[0], 0.0f, 1e-6);  // still takes the current value
}

TEST(ControlMapping, CopiesAndAssigns) {
    vxControlProfileMapping a = makeMapping(formatInputText(2, 'A', 'D'), true, 10, 90);
    a.keyValue[3] = 0.5f;
    a.previousKeyValue[3] = 0.1f;
    a.curve.points[2].y = 0.0f;
    vxControlProfileMapping copy(a);
    EXPECT_EQ(copy.keyValue[3], 0.5f);
    EXPECT_EQ(copy.previousKeyValue[3], 0.5f);  // a copy's previous value is the source's current
    vxControlProfileMapping b = makeMapping("Unmapped");
    b.controlName = "engine";
    b.assign(a);
    EXPECT_EQ(b.controlName, "rudder");
    // Unlike the copy constructor, assign() takes over the previous value as it is, 0.1, and it
    // replaces the control's name as well.
    EXPECT_EQ(b.previousKeyValue[3], 0.1f);
    EXPECT_TRUE(b.curve == a.curve);
    EXPECT_EQ(b.getDisplayName(), "Rudder");
    b.setInput("Static 50%");
    // A new input starts from the low end; the key value gathered under the old one is dropped.
    EXPECT_EQ(b.keyValue[3], -1.0f);
    b.controlName = "simple_functions";
    EXPECT_EQ(b.getDisplayName(), "Gear/Functions");
    b.controlName = "no_such_control";
    EXPECT_EQ(b.getDisplayName(), "");
}
