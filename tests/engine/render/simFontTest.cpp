/*
 * Exercises text measuring and drawing through simFont and the glyph atlas of the gfxFont beneath
 * it. Graphics must be created before a font, because a font made without a device has no gfxFont.
 * Measuring is judged by the returned rectangle, drawing by the device calls that the fixture
 * records, and the atlas by locking the texture and reading its texels. The recorded calls are
 * cleared before the step under test, so that setup work does not enter the counts.
 */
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
    // A count of -1 measures the whole text. The width is only bounded, while the height must
    // equal the font's 16 pixels.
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
    // Zero is a real count, unlike -1: it measures nothing and gives the same 1 by 1 rectangle as
    // an empty text.
    font->getTextRect("word", 0, none);
    // The width is cut to whole pixels before it is multiplied: at 4.4 pixels, three blanks would
    // count as 12, not 13.
    int blank = static_cast<int>(font->blankWidth);
    EXPECT_EQ(padded.right, word.right + 3 * blank);
    EXPECT_EQ(blanks.right, 3 * blank);  // measured width 0 plus one blank width per blank
    EXPECT_EQ(empty.right, 1);
    EXPECT_EQ(empty.bottom, 1);
    EXPECT_EQ(none.right, 1);
    gfxRect two;
    // Measures only "wo", so the result must be narrower than the whole word.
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
    // A count of 0 must add no call, so the single ten-triangle call found below comes from the
    // count of 99: five letters with two triangles each.
    font->drawText("Hello", 10, 10, 0xFFFFFFFFu, 0);
    font->drawText("Hello", 10, 10, 0xFFFFFFFFu, 99);  // more than the text: the whole text
    EXPECT_EQ(f.count("drawPrimitiveUP 4 10 28"), 1u);
    // In this window state neither way of drawing may reach the device. The calls are cleared
    // afterwards, so the zero covers just the two draws that follow.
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
    // Drawing a rectangle first leaves the renderer's immediate buffer bound, which gives the
    // first snapshot a stream buffer and vertex format that the text drawing has to restore.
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
    // Which face stands in is left open; it only has to have a family name, and the requested bold
    // flag has to survive the replacement.
    EXPECT_FALSE(font->getFont()->getFamily().empty());
    EXPECT_TRUE(font->bold);
}

TEST(SimFont, WithoutADeviceTheFontIsNullAndMeasuresNothing) {
    fixture f;
    auto* font = new simFont(f.app, "testFont", "Arial", 12, false, false);
    // The simFont object exists even though its inner font could not be made, so callers can go on
    // using it.
    EXPECT_EQ(font->getFont(), nullptr);
    EXPECT_NE(f.log().find("ERROR: (simFont) - D3DXCreateFont failed"), std::string::npos);
    gfxRect r;
    font->getTextRect("abc  ", -1, r);
    // Trailing blanks add nothing here: the result is the same 1 by 1 rectangle that an empty text
    // gives.
    EXPECT_EQ(r.right, 1);
    EXPECT_EQ(r.bottom, 1);
    font->drawText("abc", 0, 0, 0xFFFFFFFFu);  // nothing, no crash
}

TEST(SimFont, EngineFontsAreCreated) {
    fixture f;
    f.createGraphics();
    g_graphics->createEngineFonts();
    // Shows that graphics start-up was completed; without this, the missing failure message below
    // would prove little.
    EXPECT_NE(f.log().find("Graphics system initialised"), std::string::npos);
    EXPECT_EQ(f.log().find("D3DXCreateFont failed"), std::string::npos);
}

// Windows-1252 departs from Latin-1 in 0x80 to 0x9F, so 0x80 and 0x93 need mapping while 0xE9
// keeps its value. 0x81 has no character and gives 0, which the atlas test uses to tell which
// codes must have a glyph.
TEST(GfxFont, Windows1252Characters) {
    EXPECT_EQ(gfxCp1252ToUnicode(0x80), 0x20ACu);  // euro
    EXPECT_EQ(gfxCp1252ToUnicode(0x93), 0x201Cu);
    EXPECT_EQ(gfxCp1252ToUnicode(0xE9), 0xE9u);
    EXPECT_EQ(gfxCp1252ToUnicode(0x81), 0u);
}

// Fonts of different faces, sizes and slants: every glyph of the Windows-1252 range lies in the
// atlas on its own, the atlas is no higher than its rows of glyphs, and the coverage is white
// with the glyph's alpha only inside the glyphs' places.
struct atlasCase {
    const char* face;
    float points;
    bool bold, italic;
};
static const atlasCase atlasCases[] = {
    {"Arial", 6, false, false},        // the smallest engine font
    {"Arial", 10, true, false},
    {"Courier New", 10, false, false}, // fixed pitch
    {"Arial", 12, false, true},        // slanted
    {"Arial", 26, true, false},        // the largest theme font: a wider atlas
};

// Works in two passes for a font: the first collects the glyph places and checks their bounds and
// overlaps, the second reads the texture and compares its coverage with those places.
TEST(GfxFont, AtlasHoldsEveryGlyphInItsOwnPlace) {
    for (const atlasCase& c : atlasCases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.points));
        fixture f;
        f.createGraphics();
        auto* font = new simFont(f.app, "atlasFont", c.face, c.points, c.bold, c.italic);
        ASSERT_NE(font->getFont(), nullptr);
        gfxTexture* atlas = font->getFont()->getAtlas();
        ASSERT_NE(atlas, nullptr);
        int width = static_cast<int>(atlas->getWidth()), height = static_cast<int>(atlas->getHeight());
        std::vector<gfxFont::atlasPlace> places;
        int bottom = 0;
        // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would
        // never end.
        for (int ch = 32; ch < 256; ++ch) {
            gfxFont::atlasPlace p = font->getFont()->placeOf(static_cast<uint8_t>(ch));
            bool printable = ch > 32 && ch != 0xA0 && gfxCp1252ToUnicode(static_cast<uint8_t>(ch)) != 0;
            // The soft hyphen, 0xAD, may have a glyph or not; both are accepted.
            if (printable && ch != 0xAD) {
                EXPECT_GT(p.width * p.height, 0) << "character " << ch;
            }
            // A character without ink has no place. Keeping it in the list would fail the ink
            // check of the second pass.
            if (p.width == 0) continue;
            // The limits leave at least one free texel between a glyph and the atlas border on all
            // four sides.
            EXPECT_GE(p.x, 1);
            EXPECT_GE(p.y, 1);
            EXPECT_LE(p.x + p.width + 1, width);
            EXPECT_LE(p.y + p.height + 1, height);
            for (const gfxFont::atlasPlace& q : places) {
                // Being clear of each other in one direction is enough. Glyphs may touch: one at x
                // 1 with width 5 ends at 6, and a neighbour starting at 6 passes, since 6 < 7.
                bool apart = p.x + p.width < q.x + 1 || q.x + q.width < p.x + 1 || p.y + p.height < q.y + 1 ||
                             q.y + q.height < p.y + 1;
                EXPECT_TRUE(apart) << "character " << ch << " overlaps another glyph";
            }
            places.push_back(p);
            bottom = std::max(bottom, p.y + p.height);
        }
        // If the lowest glyph ends at row 95, the atlas must be 96 high: the glyphs plus one
        // border row.
        EXPECT_EQ(height, bottom + 1);  // no empty rows below the last glyph
        EXPECT_LE(height, width);

        gfxLockedRect locked;
        ASSERT_EQ(atlas->lockRect(0, 0, locked, nullptr, gfxLock::readOnly), gfxOk);
        // The whole-number division gives the bytes per texel even if a row has some padding, as
        // long as the padding is shorter than one texel-wide byte per column.
        int bytes = static_cast<int>(locked.pitch) / width;
        ASSERT_TRUE(bytes == 2 || bytes == 4);
        // Alpha is the last byte of a texel in both formats. With two bytes the first is the
        // brightness; with four, the smallest of the three colour bytes is taken, so 255 means
        // that all three are full. Rows are stepped by the pitch, which may exceed the width in
        // bytes.
        auto texel = [&](int x, int y, int& alpha, int& white) {
            const uint8_t* t = static_cast<const uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch +
                               static_cast<size_t>(x) * bytes;
            alpha = t[bytes - 1];
            white = bytes == 2 ? t[0] : std::min({t[0], t[1], t[2]});
        };
        std::vector<bool> inside(static_cast<size_t>(width) * height, false);
        for (const gfxFont::atlasPlace& p : places) {
            int ink = 0;
            for (int y = p.y; y < p.y + p.height; ++y)
                for (int x = p.x; x < p.x + p.width; ++x) {
                    inside[static_cast<size_t>(y) * width + x] = true;
                    int alpha = 0, white = 0;
                    texel(x, y, alpha, white);
                    // The colour has to be white even where alpha is 0, so only alpha carries the
                    // glyph's shape.
                    EXPECT_EQ(white, 255);
                    ink += alpha > 0;
                }
            EXPECT_GT(ink, 0);
        }
        int stray = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int alpha = 0, white = 0;
                if (inside[static_cast<size_t>(y) * width + x]) continue;
                texel(x, y, alpha, white);
                // Summed into one number so that a bad atlas gives one failure instead of one for
                // each stray texel.
                stray += alpha != 0;
            }
        EXPECT_EQ(stray, 0);
        atlas->unlockRect(0, 0);
    }
}

// Fonts of one face, cell height and slant share one atlas, made when the first of them is
// drawn; a different size, weight or slant has its own.
TEST(GfxFont, FontsOfTheSameFaceAndSizeShareTheirGlyphs) {
    fixture f;
    f.createGraphics();
    auto* main = new simFont(f.app, "mainFont", "Arial", 10, false, false);
    auto* menu = new simFont(f.app, "menuFont", "Arial", 10, false, false);
    auto* bold = new simFont(f.app, "boldFont", "Arial", 10, true, false);
    auto* slanted = new simFont(f.app, "slantedFont", "Arial", 10, false, true);
    auto* larger = new simFont(f.app, "largerFont", "Arial", 12, false, false);
    f.calls().clear();
    gfxRect a, b;
    main->getTextRect("Shared glyphs", -1, a);
    menu->getTextRect("Shared glyphs", -1, b);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(f.count("createTexture"), 0u);  // measuring needs no atlas

    main->drawText("Shared", 10, 10, 0xFFFFFFFFu);
    EXPECT_EQ(f.count("createTexture"), 1u);
    menu->drawText("glyphs", 10, 30, 0xFFFFFFFFu);
    EXPECT_EQ(f.count("createTexture"), 1u);  // the menu font draws from the main font's atlas
    EXPECT_EQ(main->getFont()->getAtlas(), menu->getFont()->getAtlas());
    // These three fonts are never drawn; asking for the atlas is enough to create it. Three new
    // textures and the shared one make the 4 expected below.
    for (simFont* other : {bold, slanted, larger}) {
        ASSERT_NE(other->getFont(), nullptr);
        EXPECT_NE(other->getFont()->getAtlas(), main->getFont()->getAtlas());
    }
    EXPECT_EQ(f.count("createTexture"), 4u);

    // The glyphs outlive the font that made them.
    delete main;
    f.calls().clear();
    menu->drawText("glyphs", 10, 30, 0xFFFFFFFFu);
    EXPECT_EQ(f.count("drawPrimitiveUP 4 12 28"), 1u);
    EXPECT_EQ(f.count("createTexture"), 0u);
}
