/*
 * Clicks and drags check boxes, radio buttons and custom check boxes with a simulated pointer,
 * then checks the value, the script calls and the quads that result. The fixture supplies the
 * screen, the pointer and the Lua state. Handlers are Lua functions that count or log into
 * globals, which the tests read back through number and text. Clicks find a control by position,
 * so the coordinates in a test must match the rectangle given at creation, and a handler must be
 * defined before the click that is to run it.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include "engine/gui/simGuiCheckBox.h"
#include "engine/gui/simGuiCustomCheckBox.h"
#include "engine/gui/simGuiRadioButton.h"
#include "engine/gui/simGuiRadioButtonGroup.h"
#include "guiChoiceInput.h"

using guiTest::fixture;

namespace {

// A check box at (100, 100)-(200, 130) whose handler counts its calls.
simGuiCheckBox* countingCheckBox(fixture& f, const std::string& caption = "") {
    // Sets the counter and defines the handler in one chunk, so a box made here starts at zero
    // calls.
    f.run("toggles = 0\nfunction onToggle(name) toggles = toggles + 1 lastName = name end\n");
    return new simGuiCheckBox("c", 100, 100, 100, 30, caption, "onToggle");
}

}  // namespace

TEST(GuiCheckBox, ToggleAndDragReleaseRules) {
    // One row is one complete gesture on a fresh box. With both drag and pressOutside false the
    // gesture is a plain click.
    struct step {
        const char* what;
        float startValue;
        bool drag;            // the pointer moves more than 5 pixels while held
        bool pressOutside;    // pressed outside, moved onto the box (at most 5 pixels), released over it
        float expectedValue;
        int expectedCalls;
    };
    const step steps[] = {
        {"a click turns it on", 0, false, false, 1, 1},
        {"a click turns it off", 1, false, false, 0, 1},
        {"a half value reads as on but the click sets 1", 0.5f, false, false, 1, 1},
        {"a release that ends a drag never toggles", 0, true, false, 0, 0},
        {"no creation guard: a press just outside still toggles", 0, false, true, 1, 1},
    };
    for (const step& s : steps) {
        // A new fixture for each row keeps the control and pointer state of one gesture from
        // affecting the next.
        fixture f;
        auto* c = countingCheckBox(f);
        c->setValue(s.startValue);
        if (s.pressOutside) {
            // Starts 2 pixels left of the box's edge at x 100 and ends 2 pixels inside it. The 4
            // pixels moved stay within the limit of 5, so the release still counts as a click.
            f.moveTo(98, 115);
            f.press();
            f.moveTo(102, 115);
            f.release();
        } else if (s.drag) {
            f.moveTo(150, 115);
            f.press();
            // Goes 40 pixels away and returns to the point of the press. The release position
            // alone would look like a click, so the movement made while held has to be what
            // prevents the toggle.
            f.moveTo(190, 115);
            f.moveTo(150, 115);
            f.release();
        } else {
            f.click(150, 115);
        }
        EXPECT_EQ(c->getValue(), s.expectedValue) << s.what;
        EXPECT_EQ(f.number("toggles"), s.expectedCalls) << s.what;
    }
}

TEST(GuiCheckBox, HiddenDisabledAndNamelessFunctions) {
    fixture f;
    auto* c = countingCheckBox(f);
    c->disable();
    f.click(150, 115);
    EXPECT_EQ(c->getValue(), 0);
    c->enable();
    c->setVisible(false);
    f.click(150, 115);
    EXPECT_EQ(c->getValue(), 0);
    c->setVisible(true);
    // A function string naming no function is not run as source.
    c->function = "toggles = 100";
    // The value changes although no handler is found, so toggling does not depend on the call. Had
    // the string been run as source, toggles would read 100 instead of 0.
    f.click(150, 115);
    EXPECT_EQ(c->getValue(), 1);
    EXPECT_EQ(f.number("toggles"), 0);
    EXPECT_EQ(c->getText(), "");
}

TEST(GuiCheckBox, HandlerErrorIsReportedAndNotFatal) {
    fixture f;
    f.run("function failing(name) error('broken handler') end\n");
    auto* c = new simGuiCheckBox("c", 100, 100, 100, 30, "", "failing");
    lua_State* L = g_scriptManager->getState();
    // Taken before the click and compared afterwards: an error message left on the Lua stack would
    // make it grow with every failing call.
    int top = lua_gettop(L);
    f.click(150, 115);
    EXPECT_EQ(c->getValue(), 1);
    EXPECT_FALSE(f.boxes.shown.empty());
    EXPECT_EQ(lua_gettop(L), top);
    // A second click shows that the control still toggles after its handler has failed.
    f.click(150, 115);
    EXPECT_EQ(c->getValue(), 0);
}

TEST(GuiCheckBox, LooksOfTickBoxAndToggleButton) {
    fixture f;
    auto* c = countingCheckBox(f);
    std::vector<simGuiQuad> q;
    c->buildQuads(q);
    ASSERT_EQ(q.size(), 1u);  // the box only: off, not hovered (the highlight has faded out)
    // Texture coordinates are fractions of a 512-pixel texture, so multiplying by 512 gives
    // pixels.
    EXPECT_FLOAT_EQ(q[0].texLeft * 512, 0);
    EXPECT_FLOAT_EQ(q[0].right - q[0].left, 22);
    c->setValue(1);
    c->disable();
    // The vector is reused, so it is emptied first and the count and indexes below refer to this
    // call alone.
    q.clear();
    c->buildQuads(q);
    ASSERT_EQ(q.size(), 2u);  // dimmer box and the tick, no highlight
    EXPECT_EQ(q[0].colour >> 24, 125u);
    EXPECT_FLOAT_EQ(q[1].texLeft * 512, 432);
    // A caption turns it into a toggle button; an on caption button keeps its highlight.
    c->enable();
    c->setText("Smoke");
    EXPECT_FALSE(c->isTickBox());
    f.advance(200);
    q.clear();
    c->buildQuads(q);
    ASSERT_EQ(q.size(), 18u);
    // Index 9 begins the second half of the 18 quads. The top byte of the colour is alpha, so 255
    // means fully opaque.
    EXPECT_EQ(q[9].colour >> 24, 255u);
    c->setText("");
    EXPECT_TRUE(c->isTickBox());
}

TEST(GuiCheckBox, ScriptCreatesAndReadsIt) {
    fixture f;
    ASSERT_EQ(f.run("createGuiCheckBox('smoke', 10, 10, 22, 22, '', '')\n"
                    "gui_setData('smoke', 1)\nv = gui_getData('smoke')\n"),
              0);
    EXPECT_EQ(f.number("v"), 1);
    EXPECT_EQ(f.element("smoke")->getTypeName(), "simGuiCheckBox");
}

TEST(GuiRadioButton, CallOrderOfAChoice) {
    fixture f;
    ASSERT_EQ(f.run("calls = ''\n"
                    "function onGroup(g, b) calls = calls .. 'group(' .. g .. ',' .. b .. ')' end\n"
                    "function onButton(n, v) calls = calls .. 'button(' .. n .. ',' .. v .. ')' end\n"
                    "createGuiRadioButtonGroup('flaps', 'onGroup')\n"
                    "createGuiRadioButton('up', 'flaps', 100, 100, 100, 20, 'Up', 'onButton')\n"
                    "createGuiRadioButton('down', 'flaps', 100, 140, 100, 20, 'Down', 'onButton')\n"
                    "createGuiRadioButton('lone', 'nothing', 100, 180, 100, 20, 'Lone', 'onButton')\n"),
              0);
    // The casts are unchecked and rely on the script above having created radio buttons under
    // these names.
    auto* up = static_cast<simGuiRadioButton*>(f.element("up"));
    auto* down = static_cast<simGuiRadioButton*>(f.element("down"));
    auto* lone = static_cast<simGuiRadioButton*>(f.element("lone"));
    EXPECT_NE(up->group, nullptr);
    EXPECT_EQ(lone->group, nullptr);
    f.click(150, 110);
    // The group's function runs before the button's own, and the button passes its new value as
    // the second argument.
    EXPECT_EQ(f.text("calls"), "group(flaps,up)button(up,1)");
    f.run("calls = ''");
    f.click(150, 150);
    // The other member goes to 0 without its function being called.
    EXPECT_EQ(f.text("calls"), "group(flaps,down)button(down,1)");
    EXPECT_EQ(up->getValue(), 0);
    EXPECT_EQ(down->getValue(), 1);
    // Clicking the chosen button again calls nothing.
    f.run("calls = ''");
    f.click(150, 150);
    EXPECT_EQ(f.text("calls"), "");
    // A lone button only calls its own function.
    f.click(150, 190);
    EXPECT_EQ(f.text("calls"), "button(lone,1)");
}

TEST(GuiRadioButton, DragReleaseChoosesAndGroupsDieFirst) {
    fixture f;
    f.run("n = 0\nfunction onButton(name, v) n = n + 1 end\n");
    auto* group = new simGuiRadioButtonGroup("g", "");
    auto* a = new simGuiRadioButton("a", group, 100, 100, 100, 20, "A", "onButton");
    auto* b = new simGuiRadioButton("b", group, 100, 140, 100, 20, "B", "onButton");
    f.moveTo(150, 110);
    f.press();
    f.moveTo(190, 110);
    // Back at the press point after 40 pixels, the same movement that leaves a check box
    // unchanged. A radio button is still chosen.
    f.moveTo(150, 110);
    f.release();
    EXPECT_EQ(a->getValue(), 1);
    EXPECT_EQ(f.number("n"), 1);
    // The group goes before its buttons, so it has to clear their group pointers. Otherwise the
    // next click would follow a pointer to a deleted object.
    delete group;
    EXPECT_EQ(a->group, nullptr);
    f.click(150, 150);
    EXPECT_EQ(b->getValue(), 1);
    EXPECT_EQ(a->getValue(), 1);  // no group any more: nothing clears it
    std::vector<simGuiQuad> q;
    b->buildQuads(q);
    EXPECT_FLOAT_EQ(q.back().texLeft * 512, 288);  // the dot
}

TEST(GuiCustomCheckBox, HitRectangleDecidesAndClicksToggle) {
    fixture f;
    f.run("toggles = 0\nfunction onToggle(name) toggles = toggles + 1 end\n");
    auto* c = new simGuiCustomCheckBox("mirror", 100, 100, 40, 40, "", "onToggle");
    EXPECT_FLOAT_EQ(c->stateRects[1][0], 32.0f / 512.0f);
    EXPECT_FLOAT_EQ(c->stateRects[2][2], 86.0f / 512.0f);
    // The rectangle is relative to the control, so the reacting part starts at x 120. The click at
    // 110 is 10 pixels in and is ignored, the one at 130 is 30 pixels in and toggles.
    c->hitRect[0] = 20;  // only the right half reacts
    f.click(110, 120);
    EXPECT_EQ(c->getValue(), 0);
    f.click(130, 120);
    EXPECT_EQ(c->getValue(), 1);
    EXPECT_EQ(f.number("toggles"), 1);
    EXPECT_EQ(c->getTypeName(), "simGuiCustomCheckBox");
    // No expectation follows the drawing; the test only needs it to run through.
    g_graphics->renderer->beginScene(true, true, false);
    f.render();
    g_graphics->renderer->endScene(false, nullptr);
}
