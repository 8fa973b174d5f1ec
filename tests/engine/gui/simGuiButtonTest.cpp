#include <gtest/gtest.h>
#include <lua.hpp>

#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiCustomButton.h"
#include "guiTestFixture.h"

using guiTest::fixture;

namespace {

// A button at (100, 100)-(200, 130) whose handler counts its calls.
simGuiButton* countingButton(fixture& f, const std::string& name = "b") {
    f.run("clicks = 0\nlastName = ''\nfunction onClick(name) clicks = clicks + 1 lastName = name end\n");
    return new simGuiButton(name, 100, 100, 100, 30, "Press", "onClick");
}

// The alpha of the highlight quads (the second nine), or -1 when none is drawn.
int highlightAlpha(simGuiButton* b) {
    std::vector<simGuiQuad> q;
    b->buildQuads(q);
    if (q.size() < 18) return -1;
    return static_cast<int>(q[9].colour >> 24);
}

float highlightColumn(simGuiButton* b) {
    std::vector<simGuiQuad> q;
    b->buildQuads(q);
    return q.size() < 18 ? -1 : q[9].texLeft * 512.0f;
}

}  // namespace

TEST(GuiButton, ClickCallsTheHandlerWithItsName) {
    fixture f;
    auto* b = countingButton(f);
    f.advance(300);
    f.click(150, 115);
    EXPECT_EQ(f.number("clicks"), 1);
    EXPECT_EQ(f.text("lastName"), "b");
    EXPECT_EQ(b->getState(), 1);
    // A function string that names no function runs as source.
    b->function = "clicks = clicks + 10";
    f.click(150, 115);
    EXPECT_EQ(f.number("clicks"), 11);
    b->function = "";
    f.click(150, 115);
    EXPECT_EQ(f.number("clicks"), 11);
}

TEST(GuiButton, HandlerErrorIsReportedAndTheProgramGoesOn) {
    fixture f;
    f.run("function failing(name) error('handler failed') end\n");
    auto* bad = new simGuiButton("bad", 100, 100, 100, 30, "Bad", "failing");
    f.advance(300);
    lua_State* L = g_scriptManager->getState();
    int top = lua_gettop(L);
    f.click(150, 115);
    EXPECT_FALSE(f.boxes.shown.empty());  // the script host's report
    EXPECT_EQ(lua_gettop(L), top);        // the stack is left as found
    // Everything goes on working.
    auto* good = countingButton(f, "good");
    good->x = 300;
    f.advance(300);
    f.click(350, 115);
    EXPECT_EQ(f.number("clicks"), 1);
    (void)bad;
}

TEST(GuiButton, GuardsAgainstEarlyClicksDragsAndHiddenButtons) {
    fixture f;
    auto* b = countingButton(f);
    f.click(150, 115);  // within 250 ms of creation
    EXPECT_EQ(f.number("clicks"), 0);
    EXPECT_EQ(b->getState(), 0);
    f.advance(300);
    // A drag that ends over the button activates nothing.
    f.moveTo(150, 115);
    f.press();
    f.moveTo(300, 300);
    f.moveTo(150, 116);
    f.release();
    EXPECT_EQ(f.number("clicks"), 0);
    g_input->mouse->update();
    // A press on the button and a release elsewhere without a drag still activates it.
    f.moveTo(150, 115);
    f.press();
    f.moveTo(153, 117);
    f.release();
    EXPECT_EQ(f.number("clicks"), 1);
    g_input->mouse->update();
    // Disabled or invisible: normal state, no activation.
    b->disable();
    f.click(150, 115);
    EXPECT_EQ(b->getState(), 0);
    b->enable();
    EXPECT_EQ(b->getState(), 1);  // the pointer is inside
    b->setVisible(false);
    f.click(150, 115);
    EXPECT_EQ(f.number("clicks"), 1);
    // Shown under the pointer: hover with fired set, so a lone release does nothing.
    b->setVisible(true);
    EXPECT_EQ(b->getState(), 1);
    EXPECT_TRUE(b->fired);
    f.release();
    EXPECT_EQ(f.number("clicks"), 1);
    // An element taking the event first (inputTaken) leaves the button normal.
    auto* front = new simGuiButton("front", 100, 100, 100, 30, "", "");
    f.advance(300);
    f.moveTo(151, 115);
    EXPECT_EQ(front->getState(), 1);
    EXPECT_EQ(b->getState(), 0);
}

TEST(GuiButton, HighlightFadesWithTheHoverClock) {
    fixture f;
    auto* b = countingButton(f);
    f.advance(300);
    EXPECT_EQ(highlightAlpha(b), -1);  // state 0, long after: faded out
    f.moveTo(150, 115);
    EXPECT_EQ(b->getState(), 1);
    EXPECT_EQ(highlightAlpha(b), -1);  // fading in from 0
    f.advance(75);
    EXPECT_EQ(highlightAlpha(b), 127);
    f.advance(100);
    EXPECT_EQ(highlightAlpha(b), 255);
    f.press();
    EXPECT_EQ(b->getState(), 2);
    EXPECT_FLOAT_EQ(highlightColumn(b), 64);  // pressed column; no restart of the fade
    EXPECT_EQ(highlightAlpha(b), 255);
    f.release();
    g_input->mouse->update();
    f.moveTo(400, 400);
    EXPECT_EQ(b->getState(), 0);
    f.advance(30);
    EXPECT_EQ(highlightAlpha(b), 204);
    f.advance(200);
    EXPECT_EQ(highlightAlpha(b), -1);
    EXPECT_EQ(simGuiButton::highlightLevel(75, true), 127);
    EXPECT_EQ(simGuiButton::highlightLevel(30, false), 204);

    // A button built under the pointer starts with a full highlight.
    auto* under = new simGuiButton("under", 350, 350, 100, 100, "", "");
    EXPECT_EQ(under->getState(), 1);
    EXPECT_EQ(highlightAlpha(under), 255);

    // Flashing: the hover column lights during the flash phase, also over a press.
    b->setAttribute("flashing", "true");
    b->flashPhase = true;
    EXPECT_EQ(highlightAlpha(b), 255);
    EXPECT_FLOAT_EQ(highlightColumn(b), 32);
    b->state = 2;
    EXPECT_FLOAT_EQ(highlightColumn(b), 32);
    b->flashPhase = false;
    EXPECT_FLOAT_EQ(highlightColumn(b), 64);

    // Fading or disabled: the disabled cell and no highlight.
    b->fadeIn(500);
    std::vector<simGuiQuad> q;
    b->buildQuads(q);
    ASSERT_EQ(q.size(), 9u);
    EXPECT_FLOAT_EQ(q[0].texLeft * 512.0f, 96);
}

TEST(GuiButton, EnterAndEscapeWithArming) {
    fixture f;
    f.run("okCount = 0 cancelCount = 0\n"
          "function onOk() okCount = okCount + 1 end\nfunction onCancel() cancelCount = cancelCount + 1 end\n");
    auto* ok = new simGuiButton("ok", 10, 10, 80, 26, "OK", "onOk");
    auto* cancel = new simGuiButton("cancel", 100, 10, 80, 26, "Cancel", "onCancel");
    auto* other = new simGuiButton("other", 200, 10, 80, 26, "Other", "");
    g_guiManager->okElement = ok;
    g_guiManager->cancelElement = cancel;
    f.advance(300);
    f.key(13, 2);  // a release without a press does nothing
    EXPECT_EQ(f.number("okCount"), 0);
    f.key(13, 1);
    f.key(13, 2);
    EXPECT_EQ(f.number("okCount"), 1);
    f.key(27, 1);
    f.key(27, 2);
    EXPECT_EQ(f.number("cancelCount"), 1);
    // Pressed while OK, released after another button became OK: nothing.
    f.key(13, 1);
    g_guiManager->okElement = other;
    f.key(13, 2);
    EXPECT_EQ(f.number("okCount"), 1);
    g_guiManager->okElement = ok;
    f.key(13, 2);  // the arming was used up
    EXPECT_EQ(f.number("okCount"), 1);
    // While an edit box has the focus, and for 250 ms after, Enter does not reach OK.
    g_guiManager->focusedEditBox = other;
    f.key(13, 1);
    f.key(13, 2);
    EXPECT_EQ(f.number("okCount"), 1);
    g_guiManager->clearFocusedEditBox();
    f.advance(100);
    f.key(13, 1);
    f.key(13, 2);
    EXPECT_EQ(f.number("okCount"), 1);
    f.advance(200);
    f.key(13, 1);
    f.key(13, 2);
    EXPECT_EQ(f.number("okCount"), 2);
}

TEST(GuiCustomButton, HitRectangleAndKeys) {
    fixture f;
    f.run("customClicks = 0\nfunction onCustom() customClicks = customClicks + 1 end\n");
    auto* c = new simGuiCustomButton("custom", 100, 100, 64, 42, "", "onCustom");
    c->hitRect[0] = 16;
    c->hitRect[1] = 12;
    c->hitRect[2] = 48;
    c->hitRect[3] = 32;
    EXPECT_EQ(c->getTypeName(), "simGuiButton");
    f.moveTo(105, 105);  // inside the element, outside the hit rectangle
    EXPECT_EQ(c->getState(), 0);
    f.moveTo(130, 120);  // hover reacts at once, clicks only after 250 ms
    EXPECT_EQ(c->getState(), 1);
    f.press();
    f.release();
    EXPECT_EQ(f.number("customClicks"), 0);
    g_input->mouse->update();
    f.advance(300);
    f.click(130, 120);
    EXPECT_EQ(f.number("customClicks"), 1);
    c->setAttribute("flashing", "true");
    EXPECT_FALSE(c->flashing);
    g_guiManager->okElement = c;
    f.key(13, 2);  // no arming: the release alone activates
    EXPECT_EQ(f.number("customClicks"), 2);
}
