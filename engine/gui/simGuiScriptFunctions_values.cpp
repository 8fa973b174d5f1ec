/*
 * Lets scripts create sliders, wheels, progress bars, tables and tree views, and carries an edited
 * label back into its tree. The creation functions read name, position and, except for the wheel,
 * size, then pass the rest to the constructor. The label commit works from names alone: it gets
 * the edit box's name, derives the tree's name from it and hands the new text to the tree.
 */
#include "engine/gui/simGuiScriptFunctions_values.h"

#include <lua.hpp>

#include <cmath>

#include "engine/core/simScriptFunction.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiProgressBar.h"
#include "engine/gui/simGuiScriptFunctions.h"
#include "engine/gui/simGuiSlider.h"
#include "engine/gui/simGuiTable.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/gui/simGuiWheel.h"

namespace {

int createGuiSlider(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    int x = guiPixelArgument(a.getNumber(1)), y = guiPixelArgument(a.getNumber(2));
    int w = guiPixelArgument(a.getNumber(3)), h = guiPixelArgument(a.getNumber(4));
    new simGuiSlider(name, x, y, w, h, a.getString(5));
    return 0;
}

int createGuiWheel(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    int x = guiPixelArgument(a.getNumber(1)), y = guiPixelArgument(a.getNumber(2));
    std::string text = a.getString(3), function = a.getString(4);
    // A wheel takes no width or height, so its text and function follow directly at indices 3 and
    // 4.
    new simGuiWheel(name, x, y, text, function);
    return 0;
}

int createGuiProgressBar(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    int x = guiPixelArgument(a.getNumber(1)), y = guiPixelArgument(a.getNumber(2));
    int w = guiPixelArgument(a.getNumber(3)), h = guiPixelArgument(a.getNumber(4));
    new simGuiProgressBar(name, x, y, w, h);
    return 0;
}

int createGuiTable(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    int x = guiPixelArgument(a.getNumber(1)), y = guiPixelArgument(a.getNumber(2));
    int w = guiPixelArgument(a.getNumber(3)), h = guiPixelArgument(a.getNumber(4));
    new simGuiTable(name, x, y, w, h, a.getString(5));
    return 0;
}

int createGuiTreeViewBox(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    int x = guiPixelArgument(a.getNumber(1)), y = guiPixelArgument(a.getNumber(2));
    int w = guiPixelArgument(a.getNumber(3)), h = guiPixelArgument(a.getNumber(4));
    std::string text = a.getString(5), function = a.getString(6);
    new simGuiTreeViewBox(name, x, y, w, h, text, function);
    return 0;
}

// The commit of a tree's label edit box: the tree is named by the edit box's name without its
// "_editBox" suffix. The item renamed is the one whose label was being edited (the one that
// was clicked), not whatever the selection became meanwhile.
int treeViewBoxOnItemLabelEdited(lua_State* L) {
    simScriptArguments a(L);
    std::string editBoxName = a.getString(0);
    // The subtraction below is unsigned, so a name shorter than the eight characters of the suffix
    // would wrap round to a huge length.
    if (editBoxName.size() < 8 || !g_guiManager) return 0;
    simGuiElement* editBox = g_guiManager->getElement(editBoxName);
    // For example, "tree1_editBox" has 13 characters, so the first 5 are kept and "tree1" is
    // looked up.
    simGuiElement* e = g_guiManager->getElement(editBoxName.substr(0, editBoxName.size() - 8));
    // The edit box is needed for its text and the tree for the cast below, so the commit is
    // dropped when either is gone or the second name belongs to another kind of element.
    if (!editBox || !e || e->getTypeName() != "simGuiTreeViewBox") return 0;
    auto* tree = static_cast<simGuiTreeViewBox*>(e);
    // The item being edited comes first; itemToEdit is used only when there is none. With neither
    // set, nothing is renamed.
    simGuiTreeViewBoxItem* item = tree->itemBeingEdited ? tree->itemBeingEdited : tree->itemToEdit;
    if (item) tree->onItemLabelEdited(item, editBox->getText());
    return 0;
}

// The commit function is registered like the creation functions, which makes it callable by name
// from a function string.
const simScriptFunction valueControlFunctions[] = {
    {"createGuiSlider", &createGuiSlider, 6},
    {"createGuiWheel", &createGuiWheel, 5},
    {"createGuiProgressBar", &createGuiProgressBar, 5},
    {"createGuiTable", &createGuiTable, 6},
    {"createGuiTreeViewBox", &createGuiTreeViewBox, 7},
    {"simGuiTreeViewBox_onItemLabelEdited", &treeViewBoxOnItemLabelEdited, 2},
};

}  // namespace

void simRegisterGuiValueScriptFunctions() { simRegisterScriptFunctions(valueControlFunctions); }
