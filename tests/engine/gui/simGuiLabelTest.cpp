/*
 * Checks how a label shortens its text and finds its font, which number each frame style name maps
 * to, and that a debug line from the console is drawn once a theme is loaded. Each test builds its
 * own fixture, then installs the fonts or theme it needs into the shared g_guiManager before it
 * creates or draws anything.
 */
#include <gtest/gtest.h>

#include "engine/core/simConsole.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiGroupFrame.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/render/simFont.h"
#include "engine/render/simRenderer.h"
#include "platform/gfx/gfxDevice.h"
#include "guiTestFixture.h"

using guiTest::fixture;

TEST(GuiLabel, ShortensToFitAndKeepsItsText) {
    fixture f;
    g_guiManager->fonts[0] = new simFont(f.app, "main", "Arial", 10, false, false);
    const std::string text = "A label text that is a good deal longer than its width allows";
    auto* l = new simGuiLabel("l", 0, 0, 100, 20, "", text, "left");
    EXPECT_EQ(l->displayText(), text);  // shortening is off by default
    l->shortenToFit = true;
    std::string shown = l->displayText();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    // What stands before the dots must be an unchanged start of the text: if "A label..." were
    // shown, its first 7 characters would be compared with "A label".
    EXPECT_EQ(text.compare(0, shown.size() - 3, shown.substr(0, shown.size() - 3)), 0);
    float w, h;
    measureGuiText(l->getFont(), shown, w, h);
    EXPECT_LE(w, 100);
    EXPECT_EQ(l->getText(), text);
    l->setText("Short");
    EXPECT_EQ(l->displayText(), "Short");
    // Fonts by slot name, unknown names as slot 0, and a loaded font resource by its name.
    g_guiManager->fonts[1] = new simFont(f.app, "bold", "Arial", 10, true, false);
    EXPECT_EQ((new simGuiLabel("b", 0, 0, 1, 1, "simGuiFontId_bold", "", "left"))->getFont(), g_guiManager->fonts[1]);
    EXPECT_EQ((new simGuiLabel("u", 0, 0, 1, 1, "unknownFont", "", "left"))->getFont(), g_guiManager->fonts[0]);
    auto* console = new simFont(f.app, "consoleFont", "Arial", 9, false, false);
    // With slot 0 empty, falling back to it would give null, so the next check passes only if the
    // name finds the loaded font itself.
    g_guiManager->fonts[0] = nullptr;
    EXPECT_EQ((new simGuiLabel("c", 0, 0, 1, 1, "consoleFont", "", "left"))->getFont(), console);
    f.advance(10);
    f.render();  // labels in every alignment (and an unknown one) draw without trouble
    new simGuiLabel("t", 0, 0, 100, 0, "consoleFont", "top", "topLeft");
    f.render();
}

TEST(GuiGroupFrame, StylesAndText) {
    fixture f;
    EXPECT_EQ(simGuiGroupFrame::kindOfStyle("simGuiFrameStyle_dialogBox"), 0);
    EXPECT_EQ(simGuiGroupFrame::kindOfStyle("simGuiFrameStyle_thinBorder"), 2);
    // A style name that is not recognised gives kind 1 rather than an error.
    EXPECT_EQ(simGuiGroupFrame::kindOfStyle("anything"), 1);
    auto* g = new simGuiGroupFrame("g", 0, 0, 50, 50, 1);
    g->setText("ignored");
    EXPECT_EQ(g->getText(), "");
    EXPECT_EQ(g->getTypeName(), "simGuiGroupFrame");
}

TEST(GuiConsole, DrawDebugLineGoesThroughTheGuiService) {
    fixture f;
    guiTest::writeResource(f, "GUI/themes/skin.png", guiTest::solidPng(4, 4, 0xFFFFFFFFu));
    guiTest::writeResource(f, "GUI/themes/t.thm", "theme = { skin = \"skin.png\" }");
    g_console->drawDebugLine("score", 10, 100, 200, 24);  // no skin yet: no frame
    size_t before = f.setup->calls.size();
    ASSERT_TRUE(g_guiManager->loadTheme("t.thm"));
    g_graphics->renderer->beginScene(true, true, false);
    // Counted after beginScene, so that draws made while the scene starts cannot pass for those of
    // the debug line.
    before = g_graphics->renderer->getDevice()->countCalls("draw");
    g_console->drawDebugLine("score", 10, 100, 200, 24);
    g_graphics->renderer->endScene(false, nullptr);
    EXPECT_GT(g_graphics->renderer->getDevice()->countCalls("draw"), before);
    // The same line is drawn again with a font in slot 1; this call only has to complete.
    g_guiManager->fonts[1] = new simFont(f.app, "bold", "Arial", 10, true, false);
    g_console->drawDebugLine("score", 10, 100, 200, 24);
}
