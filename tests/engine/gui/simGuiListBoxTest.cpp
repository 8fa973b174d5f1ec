#include <gtest/gtest.h>

#include "engine/gui/simGuiListBox.h"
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

TEST(GuiListBox, TextsAreRowsAndClearIsItsOwnCall) {
    fixture f;
    ASSERT_EQ(f.run("createGuiListBox('games', 10, 10, 200, 200, '', '')\n"
                    "gui_setText('games', 'Alpha')\ngui_setText('games', '#CLEAR')\n"),
              0);
    auto* list = static_cast<simGuiListBox*>(f.element("games"));
    EXPECT_EQ(rowsOf(list), (std::vector<std::string>{"Alpha", "#CLEAR"}));
    EXPECT_EQ(list->getText(), "Alpha");  // a new list selects row 0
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
