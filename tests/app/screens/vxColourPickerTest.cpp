#include <gtest/gtest.h>

#include <lua.hpp>

#include "app/core/zarnOptions.h"
#include "app/screens/vxColourPicker.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simScriptManager.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/screens/screenTestSupport.h"

// The colour picker: its colour arithmetic, and the dialog in the running program with its
// swatches, its two ways out and the ways its result reaches the caller.
namespace {

simColour rgb(int r, int g, int b, int a = 255) {
    simColour c;
    c.set(a, r, g, b);
    return c;
}

void expectColour(const simColour& c, int r, int g, int b, const std::string& what) {
    EXPECT_EQ(c.red, r) << what;
    EXPECT_EQ(c.green, g) << what;
    EXPECT_EQ(c.blue, b) << what;
    EXPECT_EQ(c.alpha, 255) << what;
}

simInputEvent mouse(int type, int x, int y, int button = 0, int state = 0) {
    simInputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.button = button;
    e.buttonState = state;
    return e;
}

}  // namespace

TEST(ColourPickerArithmetic, HueToColour) {
    const struct {
        float h;
        int r, g, b;
    } cases[] = {
        {0.0f, 255, 0, 0},   {1 / 12.0f, 255, 127, 0}, {0.25f, 127, 255, 0}, {0.5f, 0, 255, 255},
        {2 / 3.0f, 0, 0, 255}, {0.75f, 127, 0, 255},     {0.9f, 255, 0, 153},  {1.0f, 255, 0, 0},
    };
    for (const auto& c : cases) expectColour(vxColourPicker::hueToColour(c.h), c.r, c.g, c.b, std::to_string(c.h));
}

TEST(ColourPickerArithmetic, ShadeColour) {
    const simColour hue = rgb(255, 127, 0);
    const struct {
        float s, d;
        int r, g, b;
    } cases[] = {
        {0, 0, 255, 255, 255}, {1, 0, 255, 127, 0}, {0.5f, 1, 0, 0, 0}, {0.5f, 0.5f, 127, 95, 63},
    };
    for (const auto& c : cases) expectColour(vxColourPicker::shadeColour(c.s, c.d, hue), c.r, c.g, c.b, "shade");
}

TEST(ColourPickerArithmetic, MatchColourFindsTheFirstClosestPoint) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    const struct {
        simColour initial;
        float hue, saturation, darkness;
    } cases[] = {
        {rgb(255, 255, 255), 0, 0, 0},
        {rgb(0, 0, 0), 0, 0, 1},
        // Saturation steps end at 0.99: the pure hue itself is never on the grid.
        {rgb(255, 0, 0), 0, 0.99f, 0},
        {rgb(0, 255, 255, 100), 0.5f, 0.99f, 0},
    };
    for (const auto& c : cases) {
        auto* picker = new vxColourPicker(c.initial);
        EXPECT_FLOAT_EQ(picker->hue, c.hue);
        EXPECT_FLOAT_EQ(picker->saturation, c.saturation);
        EXPECT_FLOAT_EQ(picker->darkness, c.darkness);
        EXPECT_EQ(picker->colour.alpha, c.initial.alpha);
        picker->cancel();
        sim.steps(1);
    }
}

struct colourPicker : ::testing::Test {
    screenSimulator sim;
    vxColourPicker* picker = nullptr;
    void SetUp() override {
        ASSERT_TRUE(sim.started());
        for (int i = 0; i < 40; ++i) g_zarnOptions->savedColours[i] = rgb(10, 20, 30);
        picker = new vxColourPicker(rgb(255, 0, 0));
        sim.steps(2);
    }
    simGuiElement* element(const std::string& name) { return g_guiManager->getElement(name); }
    // The middle of swatch column c, row r.
    void swatchPoint(int c, int r, int& x, int& y) {
        simGuiElement* s = element("vxColourPicker_swatches");
        x = s->getX() + static_cast<int>(s->getWidth() * 0.25f * (c + 0.5f));
        y = s->getY() + static_cast<int>(s->getHeight() / 10.0f * (r + 0.5f));
    }
};

TEST_F(colourPicker, DraggingOnTheStripAndSwatchesCancelAndFinished) {
    simGuiElement* strip = element("vxColourPicker_strip");
    ASSERT_NE(strip, nullptr);
    // The press starts the drag and changes nothing yet; the drag's first move gives the hue
    // under the pointer, with alpha 255; past the strip's right end the hue stays at 1, red.
    picker->colour.alpha = 127;
    picker->handleInputEvent(mouse(simInputEvent::mouseButton, strip->getX() + 100, strip->getY() + 5, 0, 1));
    EXPECT_TRUE(picker->stripDrag);
    EXPECT_FLOAT_EQ(picker->hue, 0.0f);
    EXPECT_EQ(picker->colour.alpha, 127);
    picker->handleInputEvent(mouse(simInputEvent::mouseMove, strip->getX() + 100, strip->getY() + 5));
    EXPECT_NEAR(picker->hue, 0.5f, 0.01f);
    EXPECT_EQ(picker->colour.alpha, 255);
    picker->handleInputEvent(mouse(simInputEvent::mouseMove, strip->getX() + 400, strip->getY() + 5));
    EXPECT_FLOAT_EQ(picker->hue, 1.0f);
    expectColour(picker->colour, 255, 2, 2, "strip end");  // saturation 0.99 from the match
    picker->handleInputEvent(mouse(simInputEvent::mouseButton, strip->getX() + 400, strip->getY() + 5, 0, 2));
    EXPECT_FALSE(picker->stripDrag);
    // A right release stores the colour in column 2, row 5; a left one takes a swatch.
    int x, y;
    swatchPoint(2, 5, x, y);
    picker->handleInputEvent(mouse(simInputEvent::mouseButton, x, y, 2, 2));
    expectColour(picker->swatches[25], 255, 2, 2, "stored swatch");
    swatchPoint(0, 0, x, y);
    picker->handleInputEvent(mouse(simInputEvent::mouseButton, x, y, 0, 2));
    expectColour(picker->colour, 10, 20, 30, "taken swatch");

    simColour target = rgb(1, 2, 3);
    picker->targetColour = &target;
    g_scriptManager->runString("vxColourPicker_onFinished('vxColourPicker_onFinished')");
    sim.steps(1);
    EXPECT_EQ(element("vxColourPickerDialog"), nullptr);
    expectColour(target, 10, 20, 30, "result");
    expectColour(g_zarnOptions->savedColours[25], 255, 2, 2, "saved swatch");
}

TEST_F(colourPicker, CancelDropsTheSwatchEditsAndAClosedPickerTakesNoInput) {
    int x, y;
    swatchPoint(1, 1, x, y);
    picker->handleInputEvent(mouse(simInputEvent::mouseButton, x, y, 2, 2));
    g_scriptManager->runString("vxColourPicker_onCancel('vxColourPicker_onCancel')");
    // Closed and not yet deleted: input reaches it no more.
    picker->handleInputEvent(mouse(simInputEvent::mouseButton, x, y, 0, 2));
    expectColour(picker->colour, 255, 0, 0, "closed");
    sim.steps(1);
    EXPECT_EQ(element("vxColourPickerDialog"), nullptr);
    expectColour(g_zarnOptions->savedColours[11], 10, 20, 30, "cancelled");
}

TEST_F(colourPicker, TheTitleBarsExitButtonCancels) {
    simGuiElement* exitButton = element("vxColourPickerDialog_button_exit");
    ASSERT_NE(exitButton, nullptr);
    screenMouse hand([this](int n) { sim.steps(n); });
    ASSERT_TRUE(hand.clickOn(exitButton));
    sim.steps(1);
    EXPECT_EQ(element("vxColourPickerDialog"), nullptr);
}

TEST_F(colourPicker, TheCallbackGetsThePickersIdAndTheColourThroughTheApi) {
    g_scriptManager->runString("pickedColour = nil function colourChosen(id, a, r, g, b) pickedColour = {id, a, r, g, b} end");
    picker->targetFunction = "colourChosen";
    const int id = picker->getId();
    g_scriptManager->runString("vxColourPicker_onFinished('vxColourPicker_onFinished')");
    lua_State* L = g_scriptManager->getState();
    lua_getglobal(L, "pickedColour");
    ASSERT_TRUE(lua_istable(L, -1));
    const int expected[5] = {id, 255, 255, 0, 0};
    for (int i = 0; i < 5; ++i) {
        lua_rawgeti(L, -1, i + 1);
        EXPECT_EQ(lua_tointeger(L, -1), expected[i]) << i;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    EXPECT_LT(id, 1000);
}

TEST_F(colourPicker, Image) {
    screenMouse hand([this](int n) { sim.steps(n); });
    hand.moveTo(5, 5);
    sim.steps(60);
    sim.app->redraw();
    frameCapture::keep(frameCapture::lastFrame(), "colourPicker_full");
    frameCapture::expectNearReference(frameCapture::downsized(frameCapture::lastFrame(), 4), "colourPicker",
                                      "tests/app/screens/reference");
    picker->cancel();
}

// The field is painted for the hue the strip chose: after a drag to green its top-right
// corner (full saturation, no darkness) shows green, its bottom black and its top-left white.
TEST_F(colourPicker, TheFieldFollowsTheChosenHue) {
    simGuiElement* strip = element("vxColourPicker_strip");
    simGuiElement* field = element("vxColourPicker_main");
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(field, nullptr);
    struct hueCase {
        int stripX;  // pixels into the strip
        int red, green, blue;
    };
    const hueCase cases[] = {{0, 255, 0, 0}, {67, 0, 255, 0}, {134, 0, 0, 255}};
    for (const hueCase& c : cases) {
        SCOPED_TRACE(c.stripX);
        picker->handleInputEvent(mouse(simInputEvent::mouseButton, strip->getX() + c.stripX, strip->getY() + 5, 0, 1));
        picker->handleInputEvent(mouse(simInputEvent::mouseButton, strip->getX() + c.stripX, strip->getY() + 5, 0, 2));
        sim.steps(5);
        sim.app->redraw();
        const frameCapture::picture frame = frameCapture::lastFrame();
        ASSERT_FALSE(frame.rgb.empty());
        const int x = field->getX(), y = field->getY(), w = field->getWidth(), h = field->getHeight();
        const uint8_t* corner = frame.at(x + w - 2, y + 1);
        EXPECT_NEAR(corner[0], c.red, 12);
        EXPECT_NEAR(corner[1], c.green, 12);
        EXPECT_NEAR(corner[2], c.blue, 12);
        const uint8_t* white = frame.at(x + 1, y + 1);
        EXPECT_GT(white[0] + white[1] + white[2], 3 * 240);
        const uint8_t* black = frame.at(x + w / 2, y + h - 2);
        EXPECT_LT(black[0] + black[1] + black[2], 3 * 15);
    }
    picker->cancel();
}

// A pilot opens the picker from a colour of the aircraft editor and works it with the mouse, as
// the window reports it. Pressing on the hue strip or the colour field changes nothing yet: the
// colour follows from the first move, and a click without a move takes the colour at the
// release. The preview shows the colour, and Finished gives it to the editor's colour.
TEST(ColourPickerInTheEditor, ThePressChangesNothingTheMoveAndTheReleaseDo) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    screenMouse mouse([&sim](int n) { sim.steps(n); });
    openPittsEditorSettled(sim, mouse);
    sim.steps(30);
    simGuiElement* swatch = editorColourSwatch(mouse);
    ASSERT_NE(swatch, nullptr) << "no colour on any page of the editor";
    const std::string swatchName = swatch->getName();
    ASSERT_TRUE(mouse.clickOn(swatch));
    sim.steps(30);
    simGuiElement* strip = g_guiManager->getElement("vxColourPicker_strip");
    simGuiElement* field = g_guiManager->getElement("vxColourPicker_main");
    simGuiElement* preview = g_guiManager->getElement("vxColourPicker_preview");
    ASSERT_TRUE(strip && field && preview);
    // The colour the preview shows in the next drawn frame.
    auto shown = [&] {
        sim.app->redraw();
        const frameCapture::picture frame = frameCapture::lastFrame();
        const uint8_t* p = frame.at(preview->getX() + preview->getWidth() / 2, preview->getY() + preview->getHeight() / 2);
        return rgb(p[0], p[1], p[2]);
    };
    auto expectShown = [&](const simColour& c, const std::string& what) {
        const simColour s = shown();
        EXPECT_NEAR(s.red, c.red, 3) << what;
        EXPECT_NEAR(s.green, c.green, 3) << what;
        EXPECT_NEAR(s.blue, c.blue, 3) << what;
    };
    const simColour opening = shown();

    // Presses at one point, sees that the press changed nothing, moves to another and releases
    // there: the colour the move chose, which the release keeps.
    auto pressMoveRelease = [&](int fromX, int fromY, int toX, int toY, const simColour& before, const std::string& on) {
        mouse.moveTo(fromX, fromY);
        postWindowButton(windowButton::left, true);
        sim.steps(2);
        expectShown(before, "pressed on the " + on);
        mouse.moveTo(toX, toY);
        const simColour moved = shown();
        postWindowButton(windowButton::left, false);
        sim.steps(2);
        expectShown(moved, "released on the " + on + " where it was moved to");
        return moved;
    };
    // On the field the first move takes the colour under the pointer: its top-right corner is
    // the pure hue, red.
    const int right = field->getX() + field->getWidth() - 1, top = field->getY() + 1;
    const simColour red = pressMoveRelease(right - 20, top + 20, right, top, opening, "field");
    EXPECT_GT(red.red, 240);
    EXPECT_LT(red.green + red.blue, 20);
    // On the strip the move chooses the hue under the pointer: pressed at two thirds (blue),
    // moved to a third (green).
    const int sy = strip->getY() + strip->getHeight() / 2;
    const simColour green = pressMoveRelease(strip->getX() + 134, sy, strip->getX() + 67, sy, red, "strip");
    EXPECT_GT(green.green, 240);
    EXPECT_LT(green.red + green.blue, 20);

    // A click without a move on the field takes the colour at the release.
    mouse.moveTo(field->getX() + field->getWidth() / 2, field->getY() + field->getHeight() - 1);  // the bottom: dark
    postWindowButton(windowButton::left, true);
    sim.steps(2);
    expectShown(green, "pressed on the field's bottom");
    postWindowButton(windowButton::left, false);
    sim.steps(2);
    const simColour dark = shown();
    EXPECT_LT(dark.red + dark.green + dark.blue, 3 * 10) << "the colour at the release point";

    ASSERT_TRUE(mouse.clickOn("vxColourPicker_onFinished"));
    sim.steps(2);
    EXPECT_EQ(g_guiManager->getElement("vxColourPickerDialog"), nullptr);
    simGuiElement* given = g_guiManager->getElement(swatchName);
    ASSERT_NE(given, nullptr);
    EXPECT_LT(given->colour.red + given->colour.green + given->colour.blue, 3 * 10);
}
