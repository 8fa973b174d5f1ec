#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/simFont.h"
#include "platform/gfx/font/gfxFont.h"
#include "tests/support/renderTestFixture.h"

using renderTest::fixture;

TEST(SimFont, ArialResolvesToAMetricCompatibleFace) {
    fixture f;
    f.createGraphics();
    auto* font = new simFont(f.app, "testFont", "Arial", 12, false, false);
    ASSERT_NE(font->getFont(), nullptr);
    EXPECT_EQ(font->getFont()->getFamily(), "Liberation Sans");
    EXPECT_EQ(font->getFont()->getHeight(), 16);  // 12 points at 96 pixels per inch
    EXPECT_GT(font->blankWidth, 0.0f);
    gfxRect r;
    font->getTextRect("Hello", -1, r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.bottom, 16);
    EXPECT_GT(r.right, 20);
    EXPECT_LT(r.right, 50);
    EXPECT_EQ(font->getTypeName(), "simFont");
}

TEST(SimFont, TrailingBlanksCount) {
    fixture f;
    f.createGraphics();
    auto* font = new simFont(f.app, "testFont", "Arial", 12, false, false);
    gfxRect word, padded, blanks, empty, none;
    font->getTextRect("word", -1, word);
    font->getTextRect("word   ", -1, padded);
    font->getTextRect("   ", -1, blanks);
    font->getTextRect("", -1, empty);
    font->getTextRect("word", 0, none);
    int blank = static_cast<int>(font->blankWidth);
    EXPECT_EQ(padded.right, word.right + 3 * blank);
    EXPECT_EQ(blanks.right, 3 * blank);  // measured width 0 plus one blank width per blank
    EXPECT_EQ(empty.right, 1);
    EXPECT_EQ(empty.bottom, 1);
    EXPECT_EQ(none.right, 1);
    gfxRect two;
    font->getTextRect("word", 2, two);
    EXPECT_LT(two.right, word.right);
}

TEST(SimFont, DrawsOnlyTheCountedCharacters) {
    fixture f;
    f.createGraphics();
    auto* font = new simFont(f.app, "testFont", "Arial", 12, false, false);
    f.calls().clear();
    font->drawText("Hello", 10, 10, 0xFFFFFFFFu, 2);
    EXPECT_EQ(f.count("drawPrimitiveUP 4 4 28"), 1u);  // two glyphs, two triangles each
    font->drawText("Hello", 10, 10, 0xFFFFFFFFu, 0);
    font->drawText("Hello", 10, 10, 0xFFFFFFFFu, 99);  // more than the text: the whole text
    EXPECT_EQ(f.count("drawPrimitiveUP 4 10 28"), 1u);
    g_graphics->window->setWindowState(0);
    f.calls().clear();
    font->drawText("Hello", 10, 10, 0xFFFFFFFFu);
    font->drawTextCentred("Hello", 100, 100, 0xFFFFFFFFu);
    EXPECT_EQ(f.count("drawPrimitiveUP"), 0u);
}

TEST(SimFont, DrawingPutsBackTheStatesItChanged) {
    fixture f;
    f.createGraphics();
    auto* font = new simFont(f.app, "testFont", "Arial", 12, false, false);
    f.renderer()->drawRectangle({0, 0}, {4, 4}, 0xFFFFFFFFu, nullptr);
    gfxDevice::stateSnapshot before, after;
    f.device()->captureState(before);
    font->drawTextCentred("Centred", 100, 100, 0xFF00FF00u);
    f.device()->captureState(after);
    EXPECT_EQ(std::memcmp(before.renderStates, after.renderStates, sizeof(before.renderStates)), 0);
    EXPECT_EQ(std::memcmp(before.stageStates, after.stageStates, sizeof(before.stageStates)), 0);
    EXPECT_EQ(before.streamBuffer, after.streamBuffer);
    EXPECT_EQ(before.fvf, after.fvf);
    // The immediate buffer is still bound: the next rectangle draws.
    f.calls().clear();
    f.renderer()->drawRectangle({0, 0}, {4, 4}, 0xFFFFFFFFu, nullptr);
    EXPECT_EQ(f.count("drawPrimitive 4 0 2"), 1u);
}

TEST(SimFont, UnknownFaceUsesTheDefaultFace) {
    fixture f;
    f.createGraphics();
    auto* font = new simFont(f.app, "testFont", "No Such Face Anywhere", 10, true, false);
    ASSERT_NE(font->getFont(), nullptr);
    EXPECT_FALSE(font->getFont()->getFamily().empty());
    EXPECT_TRUE(font->bold);
}

TEST(SimFont, WithoutADeviceTheFontIsNullAndMeasuresNothing) {
    fixture f;
    auto* font = new simFont(f.app, "testFont", "Arial", 12, false, false);
    EXPECT_EQ(font->getFont(), nullptr);
    EXPECT_NE(f.log().find("ERROR: (simFont) - D3DXCreateFont failed"), std::string::npos);
    gfxRect r;
    font->getTextRect("abc  ", -1, r);
    EXPECT_EQ(r.right, 1);
    EXPECT_EQ(r.bottom, 1);
    font->drawText("abc", 0, 0, 0xFFFFFFFFu);  // nothing, no crash
}

TEST(SimFont, EngineFontsAreCreated) {
    fixture f;
    f.createGraphics();
    g_graphics->createEngineFonts();
    EXPECT_NE(f.log().find("Graphics system initialised"), std::string::npos);
    EXPECT_EQ(f.log().find("D3DXCreateFont failed"), std::string::npos);
}

TEST(GfxFont, Windows1252Characters) {
    EXPECT_EQ(gfxCp1252ToUnicode(0x80), 0x20ACu);  // euro
    EXPECT_EQ(gfxCp1252ToUnicode(0x93), 0x201Cu);
    EXPECT_EQ(gfxCp1252ToUnicode(0xE9), 0xE9u);
    EXPECT_EQ(gfxCp1252ToUnicode(0x81), 0u);
}
