#include <gtest/gtest.h>

#include "engine/gui/simGuiListBox.h"
#include "engine/render/simDrawTrace.h"
#include "guiChoiceInput.h"

using guiTest::fixture;
using guiTest::tapKey;

namespace {

std::vector<std::string> rowsOf(simGuiListBox* list) { return list->rows; }

// A list at (100, 100)-(300, 300) whose function records its calls.
simGuiListBox* recordingList(fixture& f, const std::string& name, int x = 100) {
    f.run("picks = ''\nfunction onPick(name, text) picks = picks .. name .. '=' .. tostring(text) .. ' ' end\n");
    return new simGuiListBox(name, x, 100, 200, 200, "", "onPick");
}

}  // namespace

TEST(GuiListBox, RemovalOrderAndSelection) {
    struct removal {
        int index;
        std::vector<std::string> rows;
        int count;
    };
    const removal cases[] = {
        {1, {"A", "D", "C"}, 4},
        {3, {"A", "B", "C"}, 4},
        {0, {"D", "B", "C"}, 4},
        {4, {"A", "B", "C", "D"}, 4},   // out of range: nothing
        {-1, {"A", "B", "C", "D"}, 4},
    };
    for (const removal& c : cases) {
        fixture f;
        auto* list = recordingList(f, "l");
        for (const char* r : {"A", "B", "C", "D"}) list->addItem(r);
        list->setItemData(3, simGuiItemData("dee"));
        list->setValue(2);
        EXPECT_EQ(list->removeItem(c.index), c.count);
        EXPECT_EQ(rowsOf(list), c.rows) << c.index;
        if (c.index == 1) {
            EXPECT_EQ(list->getValue(), 0);
            EXPECT_EQ(list->getItemData(1).text, "dee");  // the record moves with its row
        }
    }
}

// A screen script fills its list with gui_setText and empties it with the text "#CLEAR": no
// row "#CLEAR" appears, the selection stays where it was (so the list reads "" until a row
// exists there again), and gui_clear resets the selection as well.
TEST(GuiListBox, ClearTextEmptiesTheList) {
    fixture f;
    ASSERT_EQ(f.run("createGuiListBox('games', 10, 10, 200, 200, '', '')\n"
                    "gui_setText('games', 'Alpha')\ngui_setText('games', 'Bravo')\ngui_setData('games', 1)\n"
                    "gui_setText('games', '#CLEAR')\nafterClear = gui_getText('games')\n"
                    "gui_setText('games', 'Charlie')\nrefilledOne = gui_getText('games')\n"
                    "gui_setText('games', 'Delta')\nrefilledTwo = gui_getText('games')\n"),
              0);
    auto* list = static_cast<simGuiListBox*>(f.element("games"));
    EXPECT_EQ(rowsOf(list), (std::vector<std::string>{"Charlie", "Delta"}));
    EXPECT_EQ(list->getItemData(1).text, "");
    EXPECT_EQ(list->getValue(), 1);
    EXPECT_EQ(f.text("afterClear"), "");
    EXPECT_EQ(f.text("refilledOne"), "");
    EXPECT_EQ(f.text("refilledTwo"), "Delta");
    ASSERT_EQ(f.run("gui_clear('games')\nt = gui_getText('games')\nv = gui_getData('games')\n"), 0);
    EXPECT_EQ(list->getTextCount(), 0);
    EXPECT_EQ(f.text("t"), "");
    EXPECT_EQ(f.number("v"), -1);
    // Out-of-range accessors.
    list->setItemPointer(nullptr, 5);
    list->setItemData(-1, simGuiItemData("x"));
    EXPECT_EQ(list->getItemData(9).text, "");
    ASSERT_EQ(f.run("gui_setData('games', 1e30)\nt = gui_getText('games')\n"), 0);
    EXPECT_EQ(f.text("t"), "");
}

TEST(GuiListBox, ArrowKeysMoveOnlyTheFocusedList) {
    fixture f;
    auto* left = recordingList(f, "left", 100);
    auto* right = recordingList(f, "right", 400);
    for (auto* l : {left, right})
        for (const char* r : {"A", "B", "", "D"}) l->addItem(r);
    f.click(150, 112);  // row 0 of the left list
    EXPECT_EQ(f.text("picks"), "left=A ");
    tapKey(40);
    tapKey(40);  // the separator can be reached by the keys
    EXPECT_EQ(left->getValue(), 2);
    EXPECT_EQ(right->getValue(), 0);
    f.click(450, 132);  // row 1 of the right list
    tapKey(38);
    EXPECT_EQ(right->getValue(), 0);
    EXPECT_EQ(left->getValue(), 2);
    tapKey(38);  // at the top: nothing
    EXPECT_EQ(right->getValue(), 0);
    // A separator row cannot be hovered or clicked.
    f.click(450, 152);
    EXPECT_EQ(right->getValue(), 0);
    f.click(700, 500);  // a click elsewhere takes the keys away
    tapKey(40);
    EXPECT_EQ(right->getValue(), 0);
}

TEST(GuiListBox, ScrollingSelectionAndCorrection) {
    fixture f;
    auto* list = recordingList(f, "l");
    for (int i = 0; i < 30; ++i) list->addItem("row " + std::to_string(i));
    EXPECT_EQ(list->visibleRows(), 10);
    list->setSelectedIndex(15);
    EXPECT_EQ(list->offset, 6);
    list->selectItem("row 2");
    EXPECT_EQ(list->offset, 6);  // a row above is not scrolled to
    EXPECT_EQ(list->getValue(), 2);
    list->offset = 100;
    g_graphics->renderer->beginScene(true, true, false);
    f.render();
    g_graphics->renderer->endScene(false, nullptr);
    EXPECT_EQ(list->offset, 20);
    EXPECT_TRUE(list->scrollable);
}

// A list scrolled down, emptied with "#CLEAR" and filled with fewer rows than a page shows its
// rows from the top again, and a click on a row chooses it.
TEST(GuiListBox, RefilledListShowsItsRowsFromTheTop) {
    fixture f;
    guiTest::installFont(f);
    f.run("picks = ''\nfunction onPick(name, text) picks = picks .. tostring(text) .. ' ' end\n");
    ASSERT_EQ(f.run("createGuiListBox('files', 100, 100, 200, 200, '', 'onPick')\n"
                    "for i = 1, 30 do gui_setText('files', 'old ' .. i) end\n"),
              0);
    auto* list = static_cast<simGuiListBox*>(f.element("files"));
    auto frame = [&] {
        g_graphics->renderer->beginScene(true, true, false);
        f.render();
        g_graphics->renderer->endScene(false, nullptr);
    };
    frame();
    ASSERT_TRUE(list->scrollable);
    f.click(150, 150);  // the list becomes the element under the mouse
    for (int i = 0; i < 12; ++i) guiTest::wheel(true);
    frame();
    ASSERT_EQ(list->offset, 12);
    ASSERT_EQ(f.run("gui_setText('files', '#CLEAR')\ngui_setText('files', 'Trainer')\n"
                    "gui_setText('files', 'Glider')\npicks = ''\n"),
              0);
    simDrawTrace trace;
    {
        simDrawTraceScope tracing(trace);
        frame();
    }
    std::vector<std::string> shown;
    for (const simDrawTrace::item& i : trace.items)
        if (i.what == simDrawTrace::text) shown.push_back(i.content);
    EXPECT_EQ(shown, (std::vector<std::string>{"Trainer", "Glider"}));
    EXPECT_EQ(list->offset, 0);
    f.advance(1000);
    f.click(150, 132);  // row 1
    EXPECT_EQ(f.text("picks"), "Glider ");
}

TEST(GuiListBox, IconsSetTheRowHeightForTheWholeList) {
    fixture f;
    auto* list = recordingList(f, "l");
    list->addItem("plain");
    list->addItem("also plain");
    EXPECT_EQ(list->rowHeight(), 20);
    EXPECT_EQ(list->textIndent(), 5);
    simTexture* icon = reinterpret_cast<simTexture*>(&f);  // only its presence is read here
    list->setItemPointer(icon, 1);
    EXPECT_EQ(list->rowHeight(), 20);  // the first row decides
    list->setItemPointer(icon, 0);
    list->imageSize = 64;
    EXPECT_EQ(list->rowHeight(), 68);
    EXPECT_EQ(list->textIndent(), 74);
    EXPECT_EQ(list->visibleRows(), 2);
    list->imageSize = -10;  // held to a usable height
    EXPECT_EQ(list->rowHeight(), 1);
    list->setItemPointer(nullptr, 0);
    list->setItemPointer(nullptr, 1);
}
