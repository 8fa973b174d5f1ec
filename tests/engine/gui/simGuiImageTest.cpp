/*
 * Checks the image element: a frame list that update() steps through by elapsed time, the click
 * and render functions it calls in Lua, and how attribute texts with extreme or malformed numbers
 * are read. The frame test uses invented texture addresses and so must never draw.
 */
#include <gtest/gtest.h>

#include "engine/gui/simGuiImage.h"
#include "engine/scene/simTexture.h"
#include "guiTestFixture.h"

using guiTest::fixture;

TEST(GuiImage, FramesAlternateWithTheStepTime) {
    fixture f;
    auto* image = new simGuiImage("anim", 0, 0, 64, 64, nullptr);
    EXPECT_TRUE(image->frames.empty());
    auto* a = reinterpret_cast<simTexture*>(0x10);  // frames are only compared here, never drawn
    auto* b = reinterpret_cast<simTexture*>(0x20);
    image->setFrame(a, 5);  // an empty list takes the texture whatever the index
    ASSERT_EQ(image->frames.size(), 1u);
    image->frames.push_back(b);
    image->setFrame(b, 7);  // out of range: nothing
    EXPECT_EQ(image->frames[0], a);
    image->setAttribute("frameInterval", "250.9");
    EXPECT_EQ(image->frameInterval, 250);
    image->setAttribute("frameInterval", "500");
    image->update();
    // Four steps make 400 ms, short of the 500 interval; the fifth reaches it and changes the
    // frame.
    for (int step = 0; step < 4; ++step) {
        f.advance(100);
        image->update();
    }
    EXPECT_EQ(image->frameIndex, 0);
    f.advance(100);
    image->update();
    EXPECT_EQ(image->frameIndex, 1);
    f.advance(300);  // a step above 100 ms counts as 100
    image->update();
    EXPECT_EQ(image->frameIndex, 1);
    // The long step gave 100 and these give 400, so the interval is reached again and the index
    // wraps from 1 to 0.
    for (int step = 0; step < 4; ++step) {
        f.advance(100);
        image->update();
    }
    EXPECT_EQ(image->frameIndex, 0);
    image->setTextureRect(0, 0, 0.5f, 1);
    // Corner 1 takes the right edge, corner 2 the lower edge and corner 3 the left edge of the
    // rectangle.
    EXPECT_FLOAT_EQ(image->corners[1][0], 0.5f);
    EXPECT_FLOAT_EQ(image->corners[2][1], 1.0f);
    EXPECT_FLOAT_EQ(image->corners[3][0], 0.0f);
    // Drops the invented pointers so that nothing later follows them as textures.
    image->frames.clear();
}

TEST(GuiImage, ClickAndRenderFunctions) {
    fixture f;
    f.run("imageClicks = 0 renders = 0\nfunction onImage(name) imageClicks = imageClicks + 1 clicked = name end\n"
          "function onRender(name) renders = renders + 1 end\n");
    auto* image = new simGuiImage("pic", 100, 100, 50, 50, nullptr);
    image->setFunction("onImage");
    image->setAttribute("onRenderFunction", "onRender");
    f.click(120, 120);  // within 250 ms
    EXPECT_EQ(f.number("imageClicks"), 0);
    f.advance(300);
    f.click(300, 300);  // outside
    EXPECT_EQ(f.number("imageClicks"), 0);
    f.click(120, 120);
    EXPECT_EQ(f.number("imageClicks"), 1);
    EXPECT_EQ(f.text("clicked"), "pic");
    EXPECT_FALSE(f.app->getInputTaken());  // the image does not take the event
    image->setFunction("");
    f.click(120, 120);
    EXPECT_EQ(f.number("imageClicks"), 1);
    f.render();
    f.render();
    EXPECT_EQ(f.number("renders"), 2);
    // A missing picture name stores none.
    image->setAttribute("image", "not_loaded.png");
    // A name that cannot be resolved still takes up a frame, held as null.
    ASSERT_EQ(image->frames.size(), 1u);
    EXPECT_EQ(image->frames[0], nullptr);
    image->setAttribute("addFrame", "also_missing.png");
    EXPECT_EQ(image->frames.size(), 2u);
    // Nothing is checked afterwards: drawing with null frames just has to get through.
    f.render();
}

TEST(GuiImage, OutOfRangeNumbersAreHeld) {
    fixture f;
    auto* image = new simGuiImage("i", 0, 0, 10, 10, nullptr);
    image->setAttribute("frameInterval", "1e300");
    EXPECT_EQ(image->frameInterval, 86400000);
    image->setAttribute("frameInterval", "nan");
    EXPECT_EQ(image->frameInterval, 0);
    image->setAttribute("frameInterval", "-1e300");
    EXPECT_EQ(image->frameInterval, -86400000);
    image->setAttribute("colour", "99999999999,1,2,3");
    EXPECT_EQ(image->colour.alpha, 255);
    // The lowest int, written as a subtraction because 2147483648 does not fit an int before the
    // minus is applied.
    EXPECT_EQ(simGuiElement::readInteger("-99999999999"), -2147483647 - 1);
    // Leading blanks are skipped and reading stops at the first character that is no digit.
    EXPECT_EQ(simGuiElement::readInteger(" 42abc"), 42);
}
