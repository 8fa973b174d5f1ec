#include <gtest/gtest.h>

#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiTextBox.h"
#include "engine/render/simDrawTrace.h"
#include "guiChoiceInput.h"

using guiTest::fixture;

namespace {

float widthOf(simFont* font, const std::string& s) {
    float w, h;
    measureGuiText(font, s, w, h);
    return w;
}

}  // namespace

TEST(GuiTextBox, WordWrapCases) {
    fixture f;
    simFont* font = guiTest::installFont(f);
    // A width that holds "alpha beta" but not "alpha beta gamma".
    const int M = static_cast<int>(widthOf(font, "alpha beta")) + 2;
    struct wrapCase {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    const wrapCase cases[] = {
        {"empty text gives one empty line", "", {""}},
        {"fits whole", "alpha", {"alpha"}},
        {"greedy fill", "alpha beta alpha beta alpha", {"alpha beta", "alpha beta", "alpha"}},
        {"trailing line feed adds nothing", "alpha\n", {"alpha"}},
        {"two line feeds give an empty line", "alpha\n\nbeta", {"alpha", "", "beta"}},
        {"a word wider than the box stays one line", "supercalifragilisticexpialidocious", {"supercalifragilisticexpialidocious"}},
        {"double blanks give an empty word", "alpha  beta alpha", {"alpha  beta", "alpha"}},
    };
    for (const wrapCase& c : cases) {
        auto lines = simGuiTextBox::wrap(c.text, font, static_cast<float>(M));
        EXPECT_EQ(lines, c.lines) << c.what;
    }
    // addLine wraps to the width less 10.
    auto* box = new simGuiTextBox("t", 10, 10, M + 10, 200, "", "", "left");
    ASSERT_EQ(box->lines.size(), 1u);  // the empty first line
    ASSERT_EQ(f.run("simGuiTextBox_addLine('t', 'alpha beta alpha beta', '')\n"), 0);
    ASSERT_EQ(box->lines.size(), 3u);
    EXPECT_EQ(box->lines[2]->text, "alpha beta");
    EXPECT_EQ(box->getText(), "");
}

// A screen script empties its text box with the line "#CLEAR" (through addLine or gui_setText)
// and fills it again: the box then shows only what came after, and "#CLEAR" itself is never
// shown.
TEST(GuiTextBox, ClearLineEmptiesTheBox) {
    fixture f;
    guiTest::installFont(f);
    struct clearCase {
        const char* what;
        const char* script;
        std::vector<std::string> shown;
    };
    const clearCase cases[] = {
        {"addLine clears", "simGuiTextBox_addLine('chat', '#CLEAR', '')\nsimGuiTextBox_addLine('chat', 'Fresh', '')\n",
         {"Fresh"}},
        {"setText clears", "gui_setText('chat', '#CLEAR')\ngui_setText('chat', 'Latest')\n", {"Latest"}},
        {"cleared and left empty", "gui_setText('chat', '#CLEAR')\n", {}},
        {"only the exact text clears", "gui_setText('chat', '#CLEAR ')\ngui_setText('chat', '#clear')\n",
         {"Welcome", "Old news", "#CLEAR ", "#clear"}},
    };
    for (const clearCase& c : cases) {
        ASSERT_EQ(f.run("createGuiTextBox('chat', 10, 10, 300, 200, 'simGuiFontId_main', 'Welcome', 'left')\n"
                        "simGuiTextBox_addLine('chat', 'Old news', '')\n"),
                  0);
        auto* box = static_cast<simGuiTextBox*>(f.element("chat"));
        ASSERT_EQ(f.run(c.script), 0) << c.what;
        simDrawTrace trace;
        {
            simDrawTraceScope tracing(trace);
            g_graphics->renderer->beginScene(true, true, false);
            f.render();
            g_graphics->renderer->endScene(false, nullptr);
        }
        std::vector<std::string> shown;
        for (const simDrawTrace::item& i : trace.items)
            if (i.what == simDrawTrace::text) shown.push_back(i.content);
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(box->getText(), c.shown.empty() ? std::string() : c.shown.front()) << c.what;
        box->safeDelete();
        f.deletePending();
    }
    // addLine with "#CLEAR" gives back no line; gui_clear empties the box as well.
    auto* box = new simGuiTextBox("chat", 10, 10, 300, 200, "simGuiFontId_main", "Welcome", "left");
    EXPECT_EQ(box->addLine(simGuiTextLine("#CLEAR", nullptr, box->colour)), nullptr);
    EXPECT_TRUE(box->lines.empty());
    box->setText("again");
    ASSERT_EQ(f.run("gui_clear('chat')\nt = gui_getText('chat')\n"), 0);
    EXPECT_TRUE(box->lines.empty());
    EXPECT_EQ(f.text("t"), "");
    EXPECT_EQ(box->addLine(simGuiTextLine("", nullptr, box->colour))->height, 10);
    box->replaceOnSetText = true;
    box->setText("only");
    ASSERT_EQ(box->lines.size(), 1u);
    // Hostile texts: control characters, unassigned bytes and a very long line.
    box->setText(std::string("\x01\x02\x81\x8D\x9D\t", 6) + std::string(100000, 'x'));
    g_graphics->renderer->beginScene(true, true, false);
    f.render();
    g_graphics->renderer->endScene(false, nullptr);
}

TEST(GuiTextBox, ScrollBarThumb) {
    // R = 215, T = 10, B = 210: the track is 168 pixels long.
    struct thumb {
        float start, end;
        float top, bottom;  // of the thumb's top and bottom pieces' outer edges
    };
    const thumb cases[] = {
        {0.0f, 0.5f, 26, 110},    // half the content shown at the top
        {0.5f, 1.0f, 110, 194},   // at the end
        {0.0f, 0.05f, 26, 58},    // a short window: at least 32 pixels
        {0.9f, 0.91f, 177, 209},  // near the end, held at 32 pixels
    };
    for (const thumb& c : cases) {
        std::vector<simGuiQuad> q;
        drawGuiScrollBar(simVector2(15, 10), simVector2(215, 210), 0, 1, 2, c.start, c.end, q);
        ASSERT_EQ(q.size(), 8u);
        EXPECT_FLOAT_EQ(q[4].top, c.top) << c.start;
        EXPECT_FLOAT_EQ(q[5].bottom, c.bottom) << c.start;
        EXPECT_FLOAT_EQ(q[0].left, 200);
        EXPECT_FLOAT_EQ(q[0].texLeft * 512, 96);   // up arrow normal
        EXPECT_FLOAT_EQ(q[1].texLeft * 512, 112);  // down arrow hovered
        EXPECT_FLOAT_EQ(q[1].texTop * 512, 80);    // flipped
        EXPECT_FLOAT_EQ(q[4].texLeft * 512, 224);  // thumb pressed
    }
}

TEST(GuiTextBox, WheelArrowsAndOffsetClamp) {
    fixture f;
    guiTest::installFont(f);
    auto* box = new simGuiTextBox("t", 100, 100, 200, 100, "", "line 0", "left");
    for (int i = 1; i < 40; ++i) box->setText("line " + std::to_string(i));
    g_graphics->renderer->beginScene(true, true, false);
    f.render();
    g_graphics->renderer->endScene(false, nullptr);
    ASSERT_TRUE(box->scrollable);
    f.click(150, 150);  // the box becomes the element under the mouse
    guiTest::wheel(true);
    EXPECT_EQ(box->offset, 32);
    guiTest::wheel(false);
    guiTest::wheel(false);
    EXPECT_EQ(box->offset, 0);
    f.click(290, 195);  // the down arrow
    EXPECT_EQ(box->offset, 20);
    for (int i = 0; i < 200; ++i) guiTest::wheel(true);
    EXPECT_EQ(box->offset, static_cast<int>(box->contentHeight() - 100));
    box->clear();
    guiTest::wheel(true);
    EXPECT_EQ(box->offset, 0);
    // Without a frame it does not scroll.
    box->setAttribute("style", "simGuiTextBoxStyle_noFrame");
    EXPECT_TRUE(box->noFrame);
}
