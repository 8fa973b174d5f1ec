#include <gtest/gtest.h>
#include <lua.hpp>

#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "guiChoiceInput.h"
#include "guiTestFixture.h"

using guiTest::fixture;
using guiTest::tapKey;
using guiTest::typeText;

namespace {

enum { upKey = 38, downKey = 40, leftKey = 37, rightKey = 39 };

simGuiTreeViewBoxItem* addRow(simGuiTreeViewBoxItem* parent, const std::string& text) {
    return parent->addChild(new simGuiTreeViewBoxItem(text, nullptr, false, parent->tree));
}

// A (a1 (a1x), a2), B (b1), C (c1), all expanded, in a tree at (100, 100), 200 x 300.
simGuiTreeViewBox* sampleTree(fixture& f, int height = 300) {
    f.run("calls = {}\nfunction onSelect(tree, text) calls[#calls + 1] = tree .. ':' .. text end\n");
    auto* tree = new simGuiTreeViewBox("tree", 100, 100, 200, height, "stored", "onSelect");
    simGuiTreeViewBoxItem* a = addRow(tree->root, "A");
    addRow(addRow(a, "a1"), "a1x");
    addRow(a, "a2");
    addRow(addRow(tree->root, "B"), "b1");
    addRow(addRow(tree->root, "C"), "c1");
    return tree;
}

std::string callsOf(fixture& f) {
    f.run("joined = table.concat(calls, ' ') calls = {}");
    return f.text("joined");
}

// The screen y of the middle of an item's row (rows start 5 below the top, 20 high).
int rowMiddle(simGuiTreeViewBox* tree, simGuiTreeViewBoxItem* item) {
    return tree->getY() + 5 + (tree->contentAbove(item) - 20) - static_cast<int>(tree->offset) + 10;
}

void clickItem(fixture& f, simGuiTreeViewBox* tree, simGuiTreeViewBoxItem* item) {
    f.advance(1000);
    f.click(150, rowMiddle(tree, item));
}

}  // namespace

TEST(GuiTreeViewBox, ExpandCollapseAndSingleExpansion) {
    fixture f;
    auto* empty = new simGuiTreeViewBox("empty", 400, 100, 200, 100, "", "");
    EXPECT_EQ(empty->contentHeight(), 20);  // only the hidden root
    empty->setText("first");
    empty->setText("#CLEAR");  // a text is an item, never a command
    EXPECT_EQ(empty->getItem(1)->text, "#CLEAR");
    empty->setText("");
    EXPECT_EQ(empty->getItem(0), nullptr);

    simGuiTreeViewBox* tree = sampleTree(f);
    simGuiTreeViewBoxItem* a = tree->findItem("A");
    simGuiTreeViewBoxItem* a1 = tree->findItem("a1");
    EXPECT_EQ(tree->contentHeight(), 20 + 8 * 20);
    // A click on an expanded item collapses it with its whole subtree.
    clickItem(f, tree, a);
    EXPECT_TRUE(a->collapsed);
    EXPECT_TRUE(a1->collapsed);
    EXPECT_EQ(tree->getText(), "A");
    EXPECT_EQ(callsOf(f), "tree:A");
    // Clicking it again expands only it: its children show collapsed.
    clickItem(f, tree, a);
    EXPECT_FALSE(a->collapsed);
    EXPECT_TRUE(a1->collapsed);
    // Single expansion: expanding a top-level item collapses every other one.
    tree->singleExpansion = 1;
    simGuiTreeViewBoxItem* b = tree->findItem("B");
    b->collapse();
    clickItem(f, tree, b);
    EXPECT_FALSE(b->collapsed);
    EXPECT_TRUE(a->collapsed);
    EXPECT_TRUE(tree->findItem("C")->collapsed);
    // The root stays expanded whatever collapses.
    tree->collapseAll();
    EXPECT_FALSE(tree->root->collapsed);
    EXPECT_EQ(tree->contentHeight(), 20 + 3 * 20);
}

TEST(GuiTreeViewBox, KeyboardWalk) {
    fixture f;
    simGuiTreeViewBox* tree = sampleTree(f);
    struct walkCase {
        const char* from;
        int key;
        const char* to;
    };
    const walkCase walks[] = {
        {"A", downKey, "a1"},   {"a1", downKey, "a1x"}, {"a1x", downKey, "a2"}, {"a2", downKey, "B"},
        {"b1", downKey, "C"},   {"c1", downKey, "C"},   // the last row, nested: its top-level ancestor
        {"C", upKey, "b1"},     {"B", upKey, "a2"},     {"a2", upKey, "a1x"},   {"a1", upKey, "A"},
        {"A", upKey, "A"},      // a top-level first row stays
    };
    for (const auto& w : walks) {
        tree->selectedItem = tree->findItem(w.from);
        f.key(w.key, 2);
        ASSERT_NE(tree->selectedItem, nullptr);
        EXPECT_EQ(tree->selectedItem->text, w.to) << w.from << " key " << w.key;
    }
    EXPECT_EQ(callsOf(f), "tree:a1 tree:a1x tree:a2 tree:B tree:C tree:C tree:b1 tree:a2 tree:a1x tree:A tree:A");
    // A top-level last row stays selected.
    tree->selectedItem = tree->findItem("C");
    tree->findItem("C")->collapse();
    f.key(downKey, 2);
    EXPECT_EQ(tree->selectedItem->text, "C");
    // Right expands, Left collapses, each notifying.
    f.key(rightKey, 2);
    EXPECT_FALSE(tree->selectedItem->collapsed);
    f.key(leftKey, 2);
    EXPECT_TRUE(tree->selectedItem->collapsed);
    EXPECT_EQ(callsOf(f), "tree:C tree:C tree:C");
    // Without a selection keys do nothing.
    tree->selectedItem = nullptr;
    f.key(downKey, 2);
    EXPECT_EQ(tree->selectedItem, nullptr);
}

TEST(GuiTreeViewBox, SelectItemExpandsAndScrollsInStepsOfTwo) {
    fixture f;
    f.run("function onSelect() end");
    auto* tree = new simGuiTreeViewBox("tree", 100, 100, 200, 100, "", "onSelect");
    for (int i = 0; i < 10; ++i) addRow(addRow(tree->root, "T" + std::to_string(i)), "child" + std::to_string(i));
    tree->collapseAll();
    // An item below the view: its row's bottom ends 2..4 pixels above the tree's bottom edge.
    simGuiTreeViewBoxItem* found = tree->selectItem("child7", true, true);
    ASSERT_NE(found, nullptr);
    EXPECT_FALSE(tree->findItem("T7")->collapsed);
    const float bottom = static_cast<float>(tree->contentAbove(found)) - tree->offset - 15 + 20;
    EXPECT_GE(100 - bottom, 2);
    EXPECT_LT(100 - bottom, 4);
    EXPECT_EQ(tree->selectedItem, found);
    // An item above the view: its row's top ends less than 2 pixels below the top edge.
    tree->selectItem("T0", false, false);
    const float top = static_cast<float>(tree->contentAbove(tree->findItem("T0"))) - tree->offset - 15;
    EXPECT_GE(top, 0);
    EXPECT_LT(top, 2);
    // An item inside a collapsed branch: the offset is unchanged.
    const float before = tree->offset;
    tree->scrollTo(tree->findItem("child3"));
    EXPECT_EQ(tree->offset, before);
    EXPECT_EQ(tree->selectItem("nothing", true, true), nullptr);
    EXPECT_EQ(tree->selectItem("", true, true), nullptr);  // never the hidden root
    EXPECT_EQ(tree->findItemById(tree->root->id), nullptr);
    EXPECT_EQ(tree->setSelectedItem(nullptr, true, true), nullptr);
    EXPECT_EQ(tree->setSelectedItem(tree->root, true, true), nullptr);
    // The wheel scrolls by 32 pixels, held within the content.
    f.render();
    ASSERT_TRUE(tree->scrollable);
    g_guiManager->mouseElement = tree;
    tree->offset = 0;
    for (int i = 0; i < 20; ++i) g_input->mouse->onWheel(true);
    EXPECT_EQ(tree->offset, tree->contentHeight() - 100);
}

TEST(GuiTreeViewBox, RemovalSelectionAndDrawing) {
    fixture f;
    simGuiTreeViewBox* tree = sampleTree(f, 100);
    simGuiTreeViewBoxItem* a1x = tree->findItem("a1x");
    tree->selectedItem = a1x;
    tree->removeItem(a1x, false);  // nested: its parent is selected all the same
    EXPECT_EQ(tree->selectedItem, tree->findItem("a1"));
    EXPECT_EQ(tree->findItem("a1x"), nullptr);
    delete a1x;  // the caller owns a removed item
    simGuiTreeViewBoxItem* b = tree->findItem("B");
    tree->selectedItem = tree->findItem("b1");
    tree->hoverItem = tree->findItem("b1");
    tree->removeItem(b, false);
    EXPECT_EQ(tree->hoverItem, nullptr);
    EXPECT_EQ(tree->selectedItem, nullptr);
    delete b;
    tree->selectedItem = tree->findItem("a2");
    EXPECT_EQ(tree->getSelectedItem(true, false), nullptr);
    EXPECT_EQ(tree->getSelectedItem(false, true), tree->findItem("a2"));
    EXPECT_EQ(tree->getSelectedItem(false, false), tree->findItem("a2"));
    EXPECT_EQ(tree->findItem("A")->getIndexInParent(), 0);
    EXPECT_EQ(tree->root->getIndexInParent(), -1);
    EXPECT_EQ(tree->findItemById(tree->findItem("c1")->id), tree->findItem("c1"));
    // Hostile texts: very long, control characters, bytes no code page maps, "#CLEAR".
    tree->setText(std::string(20000, 'W'));
    tree->setText("\x01\x02\t\x81\x8d\x8f\x90\x9d#CLEAR");
    addRow(tree->findItem("C"), std::string(300, '\xff'));
    f.render();
    f.advance(1000);
    f.render();
    // Rows below the view are not reached by the walk.
    EXPECT_TRUE(tree->findItem("A")->drawn);
    EXPECT_TRUE(tree->scrollable);
    // A failing selection handler is reported and the tree goes on.
    f.run("function onSelect(tree, text) error('select failed') end");
    lua_State* L = g_scriptManager->getState();
    const int top = lua_gettop(L);
    clickItem(f, tree, tree->findItem("a2"));
    EXPECT_FALSE(f.boxes.shown.empty());
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(tree->selectedItem, tree->findItem("a2"));
    // A handler that empties the tree leaves no dangling item behind.
    f.run("function onSelect(tree, text) gui_setText(tree, '') end");
    clickItem(f, tree, tree->findItem("A"));
    EXPECT_EQ(tree->getItem(0), nullptr);
    EXPECT_EQ(tree->selectedItem, nullptr);
    f.render();
    // The same from selectItem and setSelectedItem: nothing is returned or scrolled to.
    tree->setText("again");
    EXPECT_EQ(tree->selectItem("again", true, true), nullptr);
    tree->setText("more");
    EXPECT_EQ(tree->setSelectedItem(tree->getItem(0), true, true), nullptr);
}

TEST(GuiTreeViewBox, LabelEditRenamesTheClickedItem) {
    fixture f;
    simGuiTreeViewBox* tree = sampleTree(f);
    auto* editor = dynamic_cast<simGuiEditBox*>(f.element("tree_editBox"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor, tree->editor());
    EXPECT_EQ(editor->function, "simGuiTreeViewBox_onItemLabelEdited");
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(editor->isEnabled());
    f.run("edits = {}\nfunction onEdited(tree, id, text) edits[#edits + 1] = tree .. ':' .. id .. ':' .. text end\n");
    tree->labelEditedFunction = "onEdited";
    tree->labelEditing = true;
    simGuiTreeViewBoxItem* a2 = tree->findItem("a2");
    clickItem(f, tree, a2);
    EXPECT_EQ(tree->itemToEdit, a2);
    // The next draw opens the box on the item's label, editing the whole text with the key
    // focus; the tree draws it and feeds it input, so the manager never sees it visible.
    f.render();
    EXPECT_EQ(tree->itemBeingEdited, a2);
    EXPECT_EQ(editor->getState(), simGuiEditBox::editing);
    EXPECT_EQ(editor->buffer, "a2");
    EXPECT_TRUE(editor->selectAll);
    EXPECT_EQ(g_guiManager->focusedEditBox, editor);
    EXPECT_TRUE(editor->isEnabled());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->x, 100 + static_cast<int>(a2->labelRect[0]));
    EXPECT_EQ(editor->y, 100 + static_cast<int>(a2->labelRect[1]));
    // Typing reaches the box through the tree; the selection moving on before the commit still
    // renames the clicked item.
    f.advance(150);
    typeText("renamed");
    f.render();
    EXPECT_EQ(g_guiManager->focusedEditBox, editor);
    // The arrow keys belong to the editor: the selection stays and Left and Right leave the
    // item as it is.
    for (int key : {downKey, upKey, leftKey, rightKey}) {
        f.key(key, 2);
        EXPECT_EQ(tree->selectedItem, a2) << "key " << key;
        EXPECT_FALSE(a2->collapsed) << "key " << key;
    }
    tree->selectedItem = tree->findItem("B");
    tapKey(13);
    EXPECT_EQ(a2->text, "renamed");
    EXPECT_EQ(tree->findItem("B")->text, "B");
    f.run("e1 = edits[1] e2 = edits[2]");
    EXPECT_EQ(f.text("e1"), "tree:" + std::to_string(a2->id) + ":renamed");
    f.render();
    EXPECT_EQ(tree->itemBeingEdited, nullptr);
    EXPECT_FALSE(editor->isEnabled());
    EXPECT_EQ(g_guiManager->focusedEditBox, nullptr);
    // Names that find no tree, or no edit in progress, do nothing.
    f.run("simGuiTreeViewBox_onItemLabelEdited('short', 0)");
    f.run("simGuiTreeViewBox_onItemLabelEdited('tree_editBox', 0)");
    f.run("simGuiTreeViewBox_onItemLabelEdited('', 0)");
    EXPECT_EQ(a2->text, "renamed");
    f.run("e2 = edits[2]");
    EXPECT_EQ(f.text("e2"), "");
    // Esc closes the box and keeps the name; no label-edited call.
    clickItem(f, tree, a2);
    f.render();
    f.advance(150);
    typeText("dropped");
    tapKey(27);
    f.render();
    EXPECT_EQ(a2->text, "renamed");
    EXPECT_EQ(tree->itemBeingEdited, nullptr);
    EXPECT_EQ(tree->itemToEdit, nullptr);
    EXPECT_FALSE(editor->isEnabled());
    f.run("e2 = edits[2]");
    EXPECT_EQ(f.text("e2"), "");
    // A failing label-edited handler is reported, never fatal.
    f.run("function onEdited() error('edit handler failed') end");
    clickItem(f, tree, a2);
    f.render();
    f.advance(150);
    typeText("again");
    tapKey(13);
    EXPECT_EQ(a2->text, "again");
    EXPECT_FALSE(f.boxes.shown.empty());
}

// While any edit box has the key focus, the arrow keys neither walk the tree nor expand or
// collapse its items; once the box lets the focus go, they do again.
TEST(GuiTreeViewBox, ArrowKeysLeaveTheTreeWhileAnEditBoxHasTheFocus) {
    fixture f;
    simGuiTreeViewBox* tree = sampleTree(f);
    auto* edit = new simGuiEditBox("name", 500, 100, 100, 26, "");
    simGuiTreeViewBoxItem* a = tree->findItem("A");
    tree->selectedItem = a;
    edit->beginEdit();
    for (int key : {downKey, upKey, leftKey, rightKey}) {
        f.key(key, 2);
        EXPECT_EQ(tree->selectedItem, a) << "key " << key;
        EXPECT_FALSE(a->collapsed) << "key " << key;
    }
    EXPECT_EQ(callsOf(f), "");
    edit->endEdit();
    f.key(leftKey, 2);
    EXPECT_TRUE(a->collapsed);
    f.key(downKey, 2);
    EXPECT_EQ(tree->selectedItem->text, "B");
}
