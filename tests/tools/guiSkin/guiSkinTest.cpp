/*
 * Draws the control skin in memory and samples its pixels to check that the cells are filled, that
 * slices meant for stretching are even, and that text grounds have enough contrast. The skin is a
 * 512 by 512 grid of four floats a pixel, alpha last, and the helpers index it directly by skin
 * coordinates. Each skin test draws its own copy, so the tests share only the constant cell table
 * and can run in any order. A last test checks the sizes and header bytes of the encoded icon and
 * beep.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tools/guiSkin/guiSkinArt.h"

namespace {

// The rectangle is half open: x1 and y1 lie just outside the cell. The dialog frame from 0 to 96
// covers pixels 0 to 95, and the divider band can start at 96 without overlap.
struct cell {
    const char* what;
    int x0, y0, x1, y1;
};

// Every cell the controls read from the skin, in skin pixels.
const cell cells[] = {
    {"dialog frame", 0, 0, 96, 96},          {"divider band", 96, 0, 192, 64},
    {"panel frame", 192, 0, 240, 48},        {"menu strip", 240, 0, 288, 25},
    {"thin border", 288, 0, 320, 18},        {"menu title", 320, 0, 352, 20},
    {"menu icon column", 352, 16, 372, 32},  {"menu row highlight", 384, 0, 416, 23},
    {"submenu arrow", 416, 0, 428, 12},      {"check mark", 432, 0, 444, 12},
    {"menu divider", 448, 0, 480, 2},        {"expander open", 416, 16, 428, 28},
    {"expander closed", 432, 16, 444, 28},   {"scroll arrows", 96, 64, 143, 80},
    {"scroll thumb 0", 160, 64, 174, 87},    {"scroll thumb 1", 192, 64, 206, 87},
    {"scroll thumb 2", 224, 64, 238, 87},    {"edit frame", 256, 64, 288, 86},
    {"button frame", 0, 96, 32, 128},        {"button hover", 32, 96, 64, 128},
    {"button pressed", 64, 96, 96, 128},     {"button disabled", 96, 96, 128, 128},
    {"combo normal", 128, 96, 192, 119},     {"combo hover", 192, 96, 256, 119},
    {"combo open", 256, 96, 320, 119},       {"combo disabled", 320, 96, 384, 119},
    {"combo arrow closed", 384, 96, 396, 108}, {"combo arrow open", 400, 96, 412, 108},
    {"progress frame", 416, 96, 440, 119},   {"progress fill", 448, 96, 472, 119},
    {"progress frame v", 416, 128, 439, 152}, {"progress fill v", 448, 128, 471, 152},
    {"check box", 0, 128, 22, 150},          {"check hover", 32, 128, 54, 150},
    {"check pressed", 64, 128, 86, 150},     {"table separators", 144, 130, 146, 132},
    {"table frame top left", 128, 128, 144, 146}, {"table frame top right", 146, 128, 164, 146},
    {"table frame body", 128, 146, 144, 164}, {"table frame bottom right", 146, 146, 164, 164},
    {"wheel caption plate", 16, 313, 80, 329},
    {"radio circle", 192, 128, 210, 146},    {"radio hover", 224, 128, 242, 146},
    {"radio pressed", 256, 128, 274, 146},   {"radio dot", 288, 128, 294, 134},
    {"tooltip", 0, 160, 64, 192},            {"slider mark", 192, 160, 206, 174},
    {"slider knob", 224, 160, 236, 178},     {"knob hover", 240, 160, 252, 178},
    {"knob pressed", 256, 160, 268, 178},    {"exit buttons", 0, 192, 192, 234},
    {"minimise buttons", 192, 192, 384, 234}, {"help buttons", 0, 352, 192, 394},
    {"wheel dial", 0, 256, 96, 352},         {"wheel hover", 96, 256, 172, 332},
    {"wheel turning", 192, 256, 268, 332},   {"wheel notch", 288, 256, 302, 265},
    {"notch highlight", 288, 288, 340, 299}, {"one-colour border", 480, 496, 496, 512},
    {"solid white", 496, 496, 512, 512},
};

// Four floats a pixel, row by row: (500, 500) in a 512-wide skin has its alpha at (500 * 512 +
// 500) * 4 + 3 = 1026003. Coordinates are not range checked, so callers must stay inside the skin.
float alphaAt(const guiSkinPainter& p, int x, int y) { return p.pixels[(static_cast<size_t>(y) * p.width + x) * 4 + 3]; }

bool samePixel(const guiSkinPainter& p, int x0, int y0, int x1, int y1) {
    const float* a = &p.pixels[(static_cast<size_t>(y0) * p.width + x0) * 4];
    const float* b = &p.pixels[(static_cast<size_t>(y1) * p.width + x1) * 4];
    for (int c = 0; c < 4; ++c)
        if (std::abs(a[c] - b[c]) > 1.5f / 255.0f) return false;
    return true;
}

}  // namespace

TEST(GuiSkin, EveryCellIsDrawn) {
    guiSkinPainter skin = guiSkinArt::drawSkin();
    // The size is asserted before any pixel is read because the cell table reaches x = 512 and y =
    // 512; a smaller skin would be indexed out of range.
    ASSERT_EQ(skin.width, 512);
    ASSERT_EQ(skin.height, 512);
    for (const auto& c : cells) {
        int drawn = 0;
        for (int y = c.y0; y < c.y1; ++y)
            for (int x = c.x0; x < c.x1; ++x)
                if (alphaAt(skin, x, y) > 0.05f) ++drawn;
        // One pixel with alpha above 0.05 is enough, so this finds empty cells and says nothing
        // about the shape drawn in them.
        EXPECT_GT(drawn, 0) << c.what;
    }
    EXPECT_FLOAT_EQ(alphaAt(skin, 500, 500), 1.0f);
    EXPECT_FLOAT_EQ(skin.pixels[(500 * 512 + 500) * 4], 1.0f);  // solid white
}

TEST(GuiSkin, StretchedSlicesAreUniform) {
    guiSkinPainter skin = guiSkinArt::drawSkin();
    // Frame kind 0: the top edge and centre stretch sideways, the side edges downwards.
    for (int y = 0; y < 32; ++y) EXPECT_TRUE(samePixel(skin, 32, y, 63, y)) << "top edge row " << y;
    // The 96-pixel frame is cut into thirds of 32, so the middle slice covers 32 to 63. Comparing
    // its first and last pixel shows a gradient running along the stretch, which would smear when
    // drawn larger.
    for (int x = 0; x < 32; ++x) EXPECT_TRUE(samePixel(skin, x, 32, x, 63)) << "left edge column " << x;
    EXPECT_TRUE(samePixel(skin, 40, 40, 60, 60));
    // The divider band's middle stretches sideways.
    for (int y = 0; y < 64; ++y) EXPECT_TRUE(samePixel(skin, 112, y, 175, y)) << "divider row " << y;
    // Panel frame and the button cell's 12-pixel pieces.
    for (int y = 0; y < 16; ++y) EXPECT_TRUE(samePixel(skin, 208, y, 223, y)) << "panel row " << y;
    // The 32-pixel cell splits into 12 + 8 + 12, which leaves columns 12 to 19 as the middle that
    // stretches.
    for (int y = 96; y < 128; ++y) EXPECT_TRUE(samePixel(skin, 12, y, 19, y)) << "button row " << y;
    // The table frame: its title row's edge column and the body's centre and side slices.
    for (int y = 128; y < 146; ++y) EXPECT_TRUE(samePixel(skin, 143, y, 140, y)) << "table title row " << y;
    // The body starts at row 146, right below the title row. A diagonal pair tests both directions
    // at once.
    EXPECT_TRUE(samePixel(skin, 142, 146, 143, 147));
    EXPECT_TRUE(samePixel(skin, 128, 146, 128, 150)) << "table left edge";
    // The tooltip body column.
    for (int y = 160; y < 192; ++y) EXPECT_TRUE(samePixel(skin, 32, y, 40, y)) << "tooltip row " << y;
}

namespace {

// Relative luminance difference of two skin pixels, 0..1.
float luminanceGap(const guiSkinPainter& p, int x0, int y0, int x1, int y1) {
    // The weights add up to 1, so channels from 0 to 1 give a result in the same range. Alpha is
    // ignored, so a transparent pixel counts by its stored colour.
    auto lum = [&](int x, int y) {
        const float* c = &p.pixels[(static_cast<size_t>(y) * p.width + x) * 4];
        return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
    };
    return std::abs(lum(x0, y0) - lum(x1, y1));
}

}  // namespace

// The controls that write white text on the skin (the table's column titles, the wheel's
// caption) get a dark ground under it, and the black texts next to them a light one.
TEST(GuiSkin, WhiteTextsHaveADarkGround) {
    guiSkinPainter skin = guiSkinArt::drawSkin();
    const struct {
        const char* what;
        int x, y;
    } darkGrounds[] = {{"table title row", 136, 137}, {"table title edge", 143, 140}, {"wheel caption", 48, 320}};
    // Besides being dark, the ground must be nearly opaque, or whatever is drawn behind the
    // control would show through and change the contrast.
    for (const auto& g : darkGrounds) {
        const float* c = &skin.pixels[(static_cast<size_t>(g.y) * skin.width + g.x) * 4];
        EXPECT_LT(0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2], 0.35f) << g.what;
        EXPECT_GT(c[3], 0.95f) << g.what;
    }
    // The gap has no sign, but the caption at (48, 320) was held below 0.35 above. A gap over 0.5
    // therefore means that the dial at (48, 290) is the lighter one. That point is clear of the
    // caption plate, which starts at row 313.
    EXPECT_GT(luminanceGap(skin, 48, 320, 48, 290), 0.5f) << "wheel value ground";
    // The tooltip's end cell, whose 32 pixels stand before the text, holds a badge.
    EXPECT_GT(luminanceGap(skin, 13, 160 + 16, 40, 160 + 16), 0.3f) << "tooltip badge";
    // The same reasoning applies here: the title row is dark, so the body below it has to be
    // light.
    EXPECT_GT(luminanceGap(skin, 136, 137, 136, 155), 0.5f) << "table body ground";
}

TEST(GuiSkin, IconsAndBeepFiles) {
    std::vector<uint8_t> bmp = guiSkinArt::bitmapFile(guiSkinArt::drawWarningIcon(48));
    // 54 bytes of headers and 48 * 48 * 4 = 9216 bytes of pixels make 9270. Rows of 4-byte pixels
    // already end on the 4-byte boundary that BMP asks for, so no padding is added.
    ASSERT_EQ(bmp.size(), 54u + 48 * 48 * 4);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[28], 32);  // bits per pixel
    std::vector<uint8_t> wav = guiSkinArt::beepWave();
    // A plain PCM WAVE header takes 44 bytes, so a longer file also has sample data. Asserting
    // this first keeps the reads of the first 12 bytes in range.
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // Bytes 4 to 7 between the two tags hold the RIFF chunk size, which is not checked.
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
}
