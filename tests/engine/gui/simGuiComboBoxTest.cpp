#include <gtest/gtest.h>

#include "engine/gui/simGuiComboBox.h"
#include "guiChoiceInput.h"

using guiTest::fixture;

namespace {

// A combo box whose function counts its calls; rendered once so that its list is laid out.
simGuiComboBox* countingCombo(fixture& f, int y, int items) {
    f.run("changes = 0\nfunction onChange(name) changes = changes + 1 lastName = name end\n");
    auto* c = new simGuiComboBox("combo", 100, y, 200, 26, "", "", "", "onChange");
    for (int i = 0; i < items; ++i) c->addItem("item " + std::to_string(i), false, nullptr, 0);
    return c;
}

void renderFrame(fixture& f) {
    g_graphics->renderer->beginScene(true, true, false);
    f.render();
    g_graphics->renderer->endScene(false, nullptr);
}

}  // namespace

TEST(GuiComboBox, OpeningDirection) {
    struct direction {
        int y, items;
        bool upward;
        int listTop;
    };
    const direction cases[] = {
        {100, 5, false, 126},
        {400, 10, true, 400 + 13 - 300 - 45},  // 400 + 26 + 20 + 300 > 600
        {400, 5, false, 426},                  // 400 + 26 + 20 + 150 fits
        {560, 1, true, 560 + 13 - 30 - 45},
    };
    for (const direction& c : cases) {
        fixture f;
        auto* combo = countingCombo(f, c.y, c.items);
        combo->layout();
        EXPECT_EQ(combo->opensUpward, c.upward) << c.y;
        EXPECT_EQ(combo->listTop, c.listTop) << c.y;
    }
}

// In the 600-pixel-high window a list of 15 items opened at mid-height has room for a whole
// page neither below nor above the box (as the profile editor's input lists have in the middle
// rows of its table): it opens where there is more room, with as many rows as fit, and every
// item can be reached and chosen, the first one included.
TEST(GuiComboBox, AListWithoutRoomForAPageStaysInsideTheWindow) {
    struct roomCase {
        int y;
        bool upward;
        int rows;
    };
    const roomCase cases[] = {
        {274, false, 9},  // 9 rows below, 8 above
        {306, true, 9},   // 8 below, 9 above
        {290, false, 8},  // 8 below and 8 above: below, as a list that fits opens
    };
    for (const roomCase& c : cases) {
        fixture f;
        auto* combo = countingCombo(f, c.y, 15);
        combo->setValue(7);
        renderFrame(f);
        f.advance(1000);
        f.click(150, c.y + 13);
        renderFrame(f);
        ASSERT_TRUE(combo->open) << c.y;
        EXPECT_EQ(combo->opensUpward, c.upward) << c.y;
        EXPECT_EQ(combo->visibleItems, c.rows) << c.y;
        const int top = combo->listTop, bottom = combo->listTop + (combo->visibleItems + 1) * 30;
        EXPECT_GE(top, 0) << c.y;
        EXPECT_LE(bottom, 600 + 10) << c.y;  // as a whole list below may: its last row inside
        EXPECT_TRUE(combo->scrollableList) << c.y;
        // The first item, in the list's first row.
        f.moveTo(150, top + 16 + 15);
        f.click(150, top + 16 + 15);
        EXPECT_EQ(combo->getValue(), 0) << c.y;
        // The last item, after scrolling to the end with the wheel.
        f.click(150, c.y + 13);
        renderFrame(f);
        ASSERT_TRUE(combo->open) << c.y;
        for (int i = 0; i < 20; ++i) guiTest::wheel(true);
        renderFrame(f);
        EXPECT_EQ(combo->offset, 15 - c.rows) << c.y;
        const int lastRow = combo->listTop + 16 + (c.rows - 1) * 30 + 15;
        f.moveTo(150, lastRow);
        f.click(150, lastRow);
        EXPECT_EQ(combo->getValue(), 14) << c.y;
    }
}

TEST(GuiComboBox, ChoosingClosingAndNotifying) {
    fixture f;
    auto* combo = countingCombo(f, 100, 3);
    renderFrame(f);
    f.click(150, 113);
    EXPECT_TRUE(combo->open);
    renderFrame(f);
    // The list's items start 16 pixels below the list top (126): item 0 at 142..172.
    f.click(150, 157);  // item 0, already selected: closes without a call
    EXPECT_FALSE(combo->open);
    EXPECT_EQ(f.number("changes"), 0);
    f.click(150, 113);
    renderFrame(f);
    f.click(150, 190);  // item 1
    EXPECT_EQ(combo->getValue(), 1);
    EXPECT_EQ(combo->getText(), "item 1");
    EXPECT_EQ(f.number("changes"), 1);
    EXPECT_EQ(f.text("lastName"), "combo");
    EXPECT_EQ(combo->previousValue, 0);
    // selectItem with notify calls even without a match.
    EXPECT_EQ(combo->selectItem("nothing", true), -1);
    EXPECT_EQ(f.number("changes"), 2);
    EXPECT_EQ(combo->getValue(), 1);
}

TEST(GuiComboBox, TenVisibleItemsWithAScrollBar) {
    fixture f;
    auto* combo = countingCombo(f, 50, 12);
    f.click(150, 63);
    renderFrame(f);
    EXPECT_TRUE(combo->open);
    EXPECT_EQ(combo->visibleItems, 10);
    EXPECT_TRUE(combo->scrollableList);
    f.moveTo(150, 200);
    guiTest::wheel(true);
    EXPECT_EQ(combo->offset, 1);
    guiTest::wheel(true);
    guiTest::wheel(true);
    renderFrame(f);
    EXPECT_EQ(combo->offset, 2);  // corrected so that the last page is full
    // The up arrow (x between X + W - 16 and X + W + 10, at the list top) moves one item and
    // keeps the list open.
    f.click(295, 80);
    EXPECT_EQ(combo->offset, 1);
    EXPECT_TRUE(combo->open);
    f.moveTo(150, 200);
    f.click(150, 200);  // item (200 - 76 - 16) / 30 + 1 = 4
    EXPECT_EQ(combo->getValue(), 4);
    EXPECT_FALSE(combo->open);
}

TEST(GuiComboBox, DisabledItemsCannotBeChosen) {
    fixture f;
    auto* combo = countingCombo(f, 100, 3);
    combo->getItem(1)->enabled = false;
    EXPECT_EQ(combo->getItem(7), nullptr);
    f.click(150, 113);
    renderFrame(f);
    f.click(150, 190);  // item 1, disabled
    EXPECT_EQ(combo->getValue(), 0);
    EXPECT_EQ(f.number("changes"), 0);
    EXPECT_FALSE(combo->open);
}

TEST(GuiComboBox, RemovalAndTexts) {
    fixture f;
    auto* combo = countingCombo(f, 100, 0);
    for (const char* t : {"A", "B", "C"}) combo->setText(t);
    combo->setValue(1);
    combo->removeItem(1);
    ASSERT_EQ(combo->getItemCount(), 2);
    EXPECT_EQ(combo->getItem(0)->text, "A");
    EXPECT_EQ(combo->getItem(1)->text, "C");
    EXPECT_EQ(combo->getValue(), 0);
    combo->removeItem(5);
    combo->removeItemByText("nothing");
    EXPECT_EQ(combo->getItemCount(), 2);
    EXPECT_EQ(combo->findItem("C"), combo->getItem(1));
    combo->setItemValue(0, 0.5f);
    combo->setItemValue(9, 0.5f);
    EXPECT_FLOAT_EQ(combo->getItem(0)->barFraction, 0.5f);
    ASSERT_EQ(f.run("createGuiComboBox('c2', 10, 10, 100, 26, 'a', 'b', 'c', '')\n"
                    "gui_setText('c2', 'x')\ngui_setData('c2', 55)\nt = gui_getText('c2')\n"
                    "gui_clear('c2')\n"),
              0);
    EXPECT_EQ(f.text("t"), "");
    EXPECT_EQ(static_cast<simGuiComboBox*>(f.element("c2"))->getItemCount(), 0);
    combo->open = true;
    renderFrame(f);
}

// After a removal the selection still names the item it named (the last item moves into the
// removed one's place), falls back to the first item when it was the one removed, and is
// cleared when nothing is left; the remembered previous choice follows the same way.
TEST(GuiComboBox, ARemovalKeepsTheSelectionOnItsItem) {
    struct removal {
        int items, selected, removed;
        std::string text;
        int previousBefore, previousAfter;
    };
    const removal cases[] = {
        {4, 3, 1, "item 3", 1, -1},  // the selected last item moves into the gap
        {4, 1, 1, "item 0", 3, 1},   // the selected item goes: the first item
        {4, 0, 3, "item 0", 2, 2},   // the last item goes, the selection stays
        {4, 2, 0, "item 2", 0, -1},
        {1, 0, 0, "", 0, -1},        // nothing left: no selection
        {3, 2, 7, "item 2", 1, 1},   // an invalid index changes nothing
    };
    for (const removal& c : cases) {
        fixture f;
        auto* combo = countingCombo(f, 100, c.items);
        combo->setValue(static_cast<float>(c.selected));
        combo->previousValue = c.previousBefore;
        combo->removeItem(c.removed);
        EXPECT_EQ(combo->getText(), c.text) << c.items << " " << c.selected << " " << c.removed;
        if (c.items == 1) EXPECT_EQ(combo->getValue(), -1);
        EXPECT_EQ(combo->previousValue, c.previousAfter) << c.items << " " << c.selected << " " << c.removed;
        EXPECT_EQ(f.number("changes"), 0);
    }
}

TEST(GuiComboBox, DraggingTheThumbScrollsAndKeepsTheListOpen) {
    fixture f;
    auto* combo = countingCombo(f, 50, 12);
    f.click(150, 63);
    renderFrame(f);
    ASSERT_TRUE(combo->open);
    // The thumb spans 92 + 260 * offset / 12 to 92 + 260 * (10 + offset) / 12, at x 284..310.
    f.moveTo(295, 150);
    f.press();
    EXPECT_EQ(combo->partStates[2], 2);
    f.moveTo(295, 175);
    f.moveTo(295, 200);
    EXPECT_EQ(combo->offset, 2);
    f.release();
    EXPECT_EQ(combo->partStates[2], 0);
    EXPECT_TRUE(combo->open);
    EXPECT_EQ(f.number("changes"), 0);
}
