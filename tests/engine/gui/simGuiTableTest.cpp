#include <gtest/gtest.h>

#include "engine/core/simResources.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiTable.h"
#include "engine/gui/simGuiTableColumn.h"
#include "engine/gui/simGuiTableElement.h"
#include "guiTestFixture.h"

using guiTest::fixture;

namespace {

// A table at (100, 100), 300 x 145: a 25-pixel title row and four 30-pixel rows in view.
// Column "Pilot" gets `pilots` cells and column "Score" `scores` cells, each a 20-pixel label.
simGuiTable* scoreTable(int pilots, int scores) {
    auto* table = new simGuiTable("scores", 100, 100, 300, 145, "unused");
    auto* pilot = table->addColumn(new simGuiTableColumn("Pilot", 150, table));
    auto* score = table->addColumn(new simGuiTableColumn("Score", 100, table));
    for (int i = 0; i < pilots; ++i) {
        auto* label = new simGuiLabel("pilot" + std::to_string(i), 0, 0, 100, 20, "", "P", "left");
        pilot->addElement(new simGuiTableElement(label, 30, pilot));
    }
    for (int i = 0; i < scores; ++i) {
        auto* label = new simGuiLabel("score" + std::to_string(i), 0, 0, 60, 20, "", "1", "left");
        score->addElement(new simGuiTableElement(label, 30, score));
    }
    return table;
}

}  // namespace

TEST(GuiTable, LayoutOfColumnsRowsAndCells) {
    fixture f;
    simGuiTable* table = scoreTable(3, 5);
    EXPECT_EQ(table->rowCount(), 5);  // the longest column
    EXPECT_EQ(table->rowHeight, 30);
    EXPECT_EQ(table->visibleRows(), 4);
    EXPECT_EQ(table->getColumnAt(1)->offset, 150);
    EXPECT_EQ(table->getColumnAt(1)->index, 1);
    EXPECT_EQ(table->getColumn("Score"), table->getColumnAt(1));
    EXPECT_EQ(table->getColumn("None"), nullptr);
    EXPECT_EQ(table->getColumnAt(2), nullptr);
    EXPECT_EQ(table->getColumnAt(0)->getCell(3), nullptr);
    f.render();
    // A 20-pixel element in a 30-pixel row is centred: 5 pixels below the row's top.
    simGuiElement* s0 = f.element("score0");
    EXPECT_EQ(s0->getX(), 100 + 150 + 5);
    EXPECT_EQ(s0->getY(), 100 + 25 + 5);
    EXPECT_EQ(f.element("score2")->getY(), 100 + 25 + 65);
    EXPECT_TRUE(table->scrollable);
    // Rows that do not fit the body are hidden, and shown again when scrolled into view.
    EXPECT_TRUE(f.element("score2")->isVisible());
    EXPECT_FALSE(f.element("score3")->isVisible());  // 95 + 30 is not below 120
    EXPECT_FALSE(f.element("score4")->isVisible());
    table->scrollOffset = 2;
    f.render();
    EXPECT_FALSE(s0->isVisible());
    EXPECT_TRUE(f.element("score3")->isVisible());
    EXPECT_EQ(f.element("score3")->getY(), 100 + 25 + 35);
    // Hiding the table hides every cell; showing it shows them until the next draw lays out.
    table->setVisible(false);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(f.element("score" + std::to_string(i))->isVisible());
    table->setVisible(true);
    EXPECT_TRUE(s0->isVisible());
    f.render();
    EXPECT_FALSE(s0->isVisible());
}

TEST(GuiTable, SelectionByPointerAndKeys) {
    fixture f;
    f.run("calls = 0\nfunction unused() calls = calls + 1 end\n");
    simGuiTable* table = scoreTable(5, 5);
    f.render();
    struct clickCase {
        int y;
        float row;
    };
    // Row height 30, offset 0: the rows lie below the 25-pixel title row, where they are drawn,
    // and a click chooses the row under the pointer.
    const clickCase clicks[] = {
        {100 + 25 + 60 + 5, 2},   // 5 pixels into the third drawn row
        {100 + 25 + 60 + 15, 2},  // 15 pixels into it
        {100 + 25 + 1, 0},        // the first pixel of the first row
        {100 + 25 + 30 - 1, 0},   // its last pixel
        {100 + 25 + 30 + 1, 1},   // the second row's first
        {100 + 10, 1},            // the title row chooses nothing: the choice before stays
    };
    for (const auto& c : clicks) {
        f.advance(1000);
        f.click(150, c.y);
        EXPECT_EQ(table->getValue(), c.row) << c.y;
        EXPECT_EQ(table->hoverRow, c.y < 100 + 25 ? -1 : static_cast<int>(c.row)) << c.y;
    }
    EXPECT_EQ(f.number("calls"), 0);  // a table calls no function
    // Keys: Down to the last row and no further, Up to 0 and no further.
    for (int i = 0; i < 7; ++i) f.key(40, 2);
    EXPECT_EQ(table->getValue(), 4);
    for (int i = 0; i < 7; ++i) f.key(38, 2);
    EXPECT_EQ(table->getValue(), 0);
    // The wheel scrolls a table under the mouse, the offset held within the rows.
    for (int i = 0; i < 5; ++i) g_input->mouse->onWheel(true);
    EXPECT_EQ(table->scrollOffset, 1);
    g_input->mouse->onWheel(false);
    g_input->mouse->onWheel(false);
    EXPECT_EQ(table->scrollOffset, 0);
    // The down arrow of the scroll bar: 26 pixels at the right end.
    f.advance(1000);
    f.click(390, 240);
    EXPECT_EQ(table->scrollOffset, 1);
}

TEST(GuiTable, ClearReleasesTheCellsAndANewCollectionIsBuilt) {
    fixture f;
    simGuiTable* table = scoreTable(2, 2);
    table->setValue(1);
    simGuiElement* first = f.element("pilot0");
    ASSERT_NE(first, nullptr);
    table->clear();
    EXPECT_EQ(table->getValue(), -1);
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(table->rowHeight, 30);  // kept
    f.deletePending();
    EXPECT_EQ(f.element("pilot0"), nullptr);  // released with the collection
    // Rebuilt: new columns and cells join a fresh collection of the same name.
    auto* column = table->addColumn(new simGuiTableColumn("Pilot", 150, table));
    column->addElement(new simGuiTableElement(new simGuiLabel("again", 0, 0, 50, 20, "", "x", "left"), 30, column));
    column->addElement(new simGuiTableElement(nullptr, 30, column));  // a cell without an element
    ASSERT_NE(g_resources->getCollection("table_scores_collection"), nullptr);
    EXPECT_EQ(g_resources->getCollection("table_scores_collection")->members.size(), 1u);
    f.render();
    EXPECT_EQ(table->rowCount(), 2);
    // Deleting the table releases its cells as well.
    table->safeDelete();
    f.deletePending();
    f.deletePending();
    EXPECT_EQ(f.element("again"), nullptr);
    // An empty table draws its frame only and ignores selection.
    auto* empty = new simGuiTable("empty", 100, 100, 300, 145, "");
    f.render();
    f.advance(1000);
    f.click(150, 150);
    f.key(40, 2);
    EXPECT_EQ(empty->getValue(), 0);
}

// While an edit box has the key focus, Up and Down move its caret, not the table's row; once
// the box lets the focus go, they select rows again.
TEST(GuiTable, ArrowKeysLeaveTheRowWhileAnEditBoxHasTheFocus) {
    fixture f;
    simGuiTable* table = scoreTable(5, 5);
    auto* edit = new simGuiEditBox("name", 500, 100, 100, 26, "");
    f.render();
    table->setValue(2);
    edit->beginEdit();
    for (int key : {40, 38, 40}) {
        f.key(key, 2);
        EXPECT_EQ(table->getValue(), 2) << "key " << key << " while editing";
    }
    edit->endEdit();
    f.key(40, 2);
    EXPECT_EQ(table->getValue(), 3);
}
