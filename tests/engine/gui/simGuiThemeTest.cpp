/*
 * Checks how GUI themes are loaded and how the skin is cut into quads. The theme tests write small
 * theme scripts and one-colour skins into the resources, load them through the global GUI manager,
 * and look at its skin, its font slots and the log. They also cover what survives a failed load
 * and how controls follow a change of skin. The drawing tests need no fixture: they call the quad
 * builders directly and compare screen positions in pixels and texture positions as fractions of
 * 512.
 */
#include <gtest/gtest.h>

#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiCustomButton.h"
#include "engine/gui/simGuiImage.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/render/simFont.h"
#include "engine/scene/simTexture.h"
#include "guiTestFixture.h"

using guiTest::fixture;
using guiTest::solidPng;
using guiTest::writeResource;

namespace {

// Each record probes one rule: a repeated id, an id that matches no slot, an entry that is not a
// table, and a record with a number where the face name belongs and nothing after it.
const char* twoFonts =
    "theme = { skin = \"skin_a.png\", fonts = {\n"
    "  {\"simGuiFontId_bold\", \"Arial\", 10, 1, 0},\n"
    "  {\"simGuiFontId_bold\", \"Arial\", 14, 1, 0},\n"
    "  {\"simGuiFontId_normal\", \"Arial\", 9, 0, 0},\n"
    "  \"not a record\",\n"
    "  {\"simGuiFontId_dialogTitle\", 12},\n"
    "} }\n";

// Must run before the first loadTheme of a test. absent.thm and nowhere.png are deliberately not
// written, since the tests need them to be missing.
void prepare(fixture& f) {
    writeResource(f, "GUI/themes/skin_a.png", solidPng(4, 4, 0xFF0000FFu));
    writeResource(f, "GUI/themes/skin_b.png", solidPng(4, 4, 0x00FF00FFu));
    writeResource(f, "GUI/themes/two.thm", twoFonts);
    writeResource(f, "GUI/themes/b.thm", "theme = { skin = \"skin_b.png\", fonts = {} }\n");
    writeResource(f, "GUI/themes/broken.thm", "this is not Lua at all {{{");
    writeResource(f, "GUI/themes/missingSkin.thm",
                  "theme = { skin = \"nowhere.png\", fonts = { {\"simGuiFontId_small\", \"Arial\", 8, 0, 0} } }\n");
    writeResource(f, "GUI/themes/noFonts.thm", "theme = { skin = \"skin_a.png\" }\n");
}

}  // namespace

TEST(GuiTheme, FontSlotsAndAlignmentNames) {
    const char* fonts[] = {"simGuiFontId_main",   "simGuiFontId_bold",   "simGuiFontId_dialogTitle",
                           "simGuiFontId_small",  "simGuiFontId_even",   "simGuiFontId_medium",
                           "simGuiFontId_mediumLarge", "simGuiFontId_large", "simGuiFontId_extraLarge",
                           "simGuiFontId_menu"};
    // The position in the array is the slot number expected, so the order of the names matters.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(simGuiElementManager::getFontSlot(fonts[i]), i) << fonts[i];
    // Matching is case-sensitive. Unknown and empty names give 0, the same slot as
    // simGuiFontId_main, so a caller cannot tell a misspelt id from the main font.
    EXPECT_EQ(simGuiElementManager::getFontSlot("simGuiFontId_Bold"), 0);
    EXPECT_EQ(simGuiElementManager::getFontSlot(""), 0);
    const char* alignments[] = {"floating", "topLeft", "top", "topRight", "right", "bottomRight", "bottom",
                                "bottomLeft", "left", "centre", "leftCentre", "topCentre", "rightCentre",
                                "bottomCentre"};
    for (int i = 0; i < 14; ++i) EXPECT_EQ(simGuiElementManager::getAlignment(alignments[i]), i) << alignments[i];
    // The other spelling is not accepted and gives 0, which is the value of "floating".
    EXPECT_EQ(simGuiElementManager::getAlignment("center"), 0);
}

TEST(GuiTheme, LoadsSkinAndFontsAndADuplicateIdKeepsTheLaterFont) {
    fixture f;
    prepare(f);
    // Before any theme: no frames, no tooltip, no error.
    drawGuiFrame(simVector2(0, 0), simVector2(100, 100), 0, simColour(), 0);
    drawGuiTooltip(simVector2(0, 0), "tip", 255);
    EXPECT_TRUE(g_guiManager->loadTheme("two.thm"));
    ASSERT_NE(g_guiManager->getSkin(), nullptr);
    EXPECT_EQ(g_guiManager->getSkin()->getName(), "skin_a.png");
    ASSERT_NE(g_guiManager->fonts[1], nullptr);
    EXPECT_FLOAT_EQ(g_guiManager->fonts[1]->pointSize, 14);  // the second record of slot 1
    ASSERT_NE(g_guiManager->fonts[0], nullptr);               // an unknown id fills slot 0
    // Size 9 comes from the simGuiFontId_normal record, whose id matches no slot name.
    EXPECT_FLOAT_EQ(g_guiManager->fonts[0]->pointSize, 9);
    ASSERT_NE(g_guiManager->fonts[2], nullptr);  // missing fields keep their defaults
    EXPECT_EQ(g_guiManager->fonts[2]->faceName, "");
    // No record names simGuiFontId_small, and the plain string among the records is skipped
    // without filling a slot or stopping the ones after it.
    EXPECT_EQ(g_guiManager->fonts[3], nullptr);
    // The skin's own loading lines come between the theme's line and its end.
    size_t at = f.log().find("Loading GUI theme: two.thm...");
    ASSERT_NE(at, std::string::npos) << f.log();
    // Searching from the theme's own line keeps a "done" logged earlier from satisfying the check.
    EXPECT_NE(f.log().find("done\n", at), std::string::npos);
    EXPECT_EQ(f.log().find("ERROR: Theme not found"), std::string::npos);
}

TEST(GuiTheme, BadThemesKeepTheEarlierState) {
    fixture f;
    prepare(f);
    ASSERT_TRUE(g_guiManager->loadTheme("two.thm"));
    // Kept as pointers, because the checks below ask for the very same objects and not for equal
    // replacements.
    simTexture* skin = g_guiManager->getSkin();
    simFont* bold = g_guiManager->fonts[1];

    EXPECT_FALSE(g_guiManager->loadTheme("broken.thm"));  // not Lua: the host reports it
    EXPECT_EQ(g_guiManager->getSkin(), skin);
    EXPECT_EQ(g_guiManager->fonts[1], bold);
    EXPECT_FALSE(f.boxes.shown.empty());

    EXPECT_FALSE(g_guiManager->loadTheme("missingSkin.thm"));
    // The error must follow the dots directly: a skin that is not found logs nothing in between.
    EXPECT_NE(f.log().find("Loading GUI theme: missingSkin.thm...ERROR: Theme not found\n"), std::string::npos)
        << f.log();
    EXPECT_EQ(g_guiManager->getSkin(), skin);
    // A false result does not mean that nothing changed. Slot 3 was null after two.thm and is now
    // filled, while the skin is still the earlier one.
    EXPECT_NE(g_guiManager->fonts[3], nullptr);  // its fonts are still taken

    // A theme without a fonts table is valid: the load succeeds and the slots keep the fonts they
    // had.
    EXPECT_TRUE(g_guiManager->loadTheme("noFonts.thm"));
    EXPECT_EQ(g_guiManager->fonts[1], bold);

    EXPECT_FALSE(g_guiManager->loadTheme("absent.thm"));
    EXPECT_EQ(g_guiManager->getSkin(), skin);
}

TEST(GuiTheme, SkinChangeMovesControlsToTheNewSkin) {
    fixture f;
    prepare(f);
    ASSERT_TRUE(g_guiManager->loadTheme("two.thm"));
    simTexture* oldSkin = g_guiManager->getSkin();
    auto* dialog = new simGuiDialogBox("d", 100, 100, 300, 200, "Title", "floating", nullptr);
    // Reset right after the button is added, or the elements created by the script below would
    // become children of this dialog.
    g_guiManager->currentDialogForm = dialog;
    dialog->addDialogButton(simGuiDialogBox::exitButton, "");
    g_guiManager->currentDialogForm = nullptr;
    auto* exit = static_cast<simGuiCustomButton*>(f.element("d_button_exit"));
    ASSERT_NE(exit, nullptr);
    // The button holds the skin texture itself, not its name, so a theme change has to replace the
    // pointer in each of its states.
    EXPECT_EQ(exit->stateTextures[1], oldSkin);
    // Pictures that name the skin file itself.
    f.run("createGuiButton('pictured', 0, 0, 50, 50, '', '') gui_setAttribute('pictured', 'image', 'skin_a.png')\n"
          "createGuiImage('skinImage', 0, 0, 50, 50, 'skin_a.png')\n"
          "createGuiDialogBox('iconic', 0, 0, 100, 100, 'x', 'floating', 'skin_a.png')");
    auto* pictured = static_cast<simGuiButton*>(f.element("pictured"));
    EXPECT_EQ(pictured->image, oldSkin);
    ASSERT_TRUE(g_guiManager->loadTheme("b.thm"));
    simTexture* newSkin = g_guiManager->getSkin();
    EXPECT_NE(newSkin, oldSkin);
    // The manager has to reach several kinds of holder: the button's state textures, a button's
    // picture, an image's frames and a dialog's icon. A new control that stores a texture pointer
    // needs the same replacement.
    for (auto* t : exit->stateTextures) EXPECT_EQ(t, newSkin);
    EXPECT_EQ(pictured->image, newSkin);
    EXPECT_EQ(static_cast<simGuiImage*>(f.element("skinImage"))->frames[0], newSkin);
    EXPECT_EQ(static_cast<simGuiDialogBox*>(f.element("iconic"))->icon, newSkin);
    // The old skin is released; drawing afterwards touches only the new one.
    g_resources->collectGarbage(true);
    // The lookup finding nothing shows that the old skin is really gone, so a control still
    // pointing to it would be using a freed texture in the render below.
    EXPECT_EQ(g_resources->getResource("skin_a.png", false), nullptr);
    f.advance(300);
    f.render();
}

TEST(GuiDrawing, FrameGeometry) {
    std::vector<simGuiQuad> q;
    // Corner pieces are 32 pixels square, so the frame from (10, 20) to (210, 120) has its inner
    // edges at 10 + 32 = 42, 210 - 32 = 178 and 120 - 32 = 88.
    buildGuiFrameQuads(simVector2(10, 20), simVector2(210, 120), 0, q, 0xFFFFFFFFu, 0);
    ASSERT_EQ(q.size(), 9u);
    // top left, top right, bottom right, bottom left, top, right, bottom, left, centre
    EXPECT_FLOAT_EQ(q[0].right, 42);
    EXPECT_FLOAT_EQ(q[1].left, 178);
    EXPECT_FLOAT_EQ(q[1].texLeft, 64 / 512.0f);
    EXPECT_FLOAT_EQ(q[2].top, 88);
    EXPECT_FLOAT_EQ(q[2].texTop, 64 / 512.0f);
    EXPECT_FLOAT_EQ(q[8].left, 42);
    EXPECT_FLOAT_EQ(q[8].bottom, 88);
    EXPECT_FLOAT_EQ(q[8].texRight, 64 / 512.0f);

    q.clear();
    // The last argument narrows only the top row. With 100 the top right corner ends at 10 + 100 =
    // 110 and starts at 78, where the top edge stops, while the right and bottom edges still use
    // the full width.
    buildGuiFrameQuads(simVector2(10, 20), simVector2(210, 120), 0, q, 0xFFFFFFFFu, 100);  // title tab
    EXPECT_FLOAT_EQ(q[1].left, 10 + 100 - 32);
    EXPECT_FLOAT_EQ(q[1].right, 110);
    EXPECT_FLOAT_EQ(q[4].right, 10 + 100 - 32);
    EXPECT_FLOAT_EQ(q[5].right, 210);  // right edge unchanged
    EXPECT_FLOAT_EQ(q[6].right, 178);

    std::vector<simGuiQuad> one, two;
    // Kinds 1 and 2 share their layout and skin cells, and kind 2 ignores the title width: passing
    // 100 moves no left edge.
    buildGuiFrameQuads(simVector2(0, 0), simVector2(50, 50), 1, one, 0xFFFFFFFFu, 0);
    buildGuiFrameQuads(simVector2(0, 0), simVector2(50, 50), 2, two, 0xFFFFFFFFu, 100);
    ASSERT_EQ(one.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_FLOAT_EQ(one[i].left, two[i].left);
        EXPECT_FLOAT_EQ(one[i].texLeft, two[i].texLeft);
    }
    EXPECT_FLOAT_EQ(one[0].texLeft, 192 / 512.0f);

    q.clear();
    // Kind 3 uses smaller cells of the skin. Its top edge is a single texture column, 297 to 298,
    // stretched between the corners.
    buildGuiFrameQuads(simVector2(0, 0), simVector2(100, 30), 3, q, 0xFFFFFFFFu, 0);
    EXPECT_FLOAT_EQ(q[4].texLeft, 297 / 512.0f);  // one-pixel top slice
    EXPECT_FLOAT_EQ(q[4].texRight, 298 / 512.0f);
    EXPECT_FLOAT_EQ(q[2].texLeft, 311 / 512.0f);
    EXPECT_FLOAT_EQ(q[2].texBottom, 18 / 512.0f);

    q.clear();
    // An unknown kind adds no quads, so such a frame is simply not drawn.
    buildGuiFrameQuads(simVector2(0, 0), simVector2(100, 30), 4, q, 0xFFFFFFFFu, 0);
    EXPECT_TRUE(q.empty());
}

TEST(GuiDrawing, TooltipExtendsLeftNearTheRightEdge) {
    std::vector<simGuiQuad> q;
    // Text 56 wide gives W = 56 + 44 = 100, so the tip spans 100 to 200 and fits the 800 wide
    // screen. The end cell takes the first 32 pixels and the text starts after it, at 132.
    float textX = buildGuiTooltipQuads(simVector2(100, 50), 56, 800, 0xFFFFFFFFu, q);
    ASSERT_EQ(q.size(), 3u);
    EXPECT_FLOAT_EQ(textX, 132);
    EXPECT_FLOAT_EQ(q[0].left, 100);
    EXPECT_FLOAT_EQ(q[1].right, 200);  // W = text width + 44
    EXPECT_FLOAT_EQ(q[0].bottom, 82);
    q.clear();
    // From 790 the tip would reach 890, past 800, so it is laid out to the left, from 690 to 790.
    // The end cell moves to the right end, 758 to 790, and the text starts 12 pixels in, at 702.
    textX = buildGuiTooltipQuads(simVector2(790, 50), 56, 800, 0xFFFFFFFFu, q);
    EXPECT_FLOAT_EQ(q[0].left, 758);
    EXPECT_FLOAT_EQ(q[0].right, 790);
    EXPECT_GT(q[0].texLeft, q[0].texRight);  // the end cell is mirrored
    EXPECT_FLOAT_EQ(q[1].left, 690);
    EXPECT_FLOAT_EQ(textX, 702);
}
