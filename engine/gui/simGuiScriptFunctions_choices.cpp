// Script functions of the choice and text controls: check boxes, radio buttons, edit boxes,
// text boxes, list boxes and combo boxes.
#include <lua.hpp>

#include <cmath>

#include "engine/core/simScriptFunction.h"
#include "engine/gui/simGuiCheckBox.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiListBox.h"
#include "engine/gui/simGuiRadioButton.h"
#include "engine/gui/simGuiRadioButtonGroup.h"
#include "engine/gui/simGuiScriptFunctions.h"
#include "engine/gui/simGuiTextBox.h"

namespace {

// Gives the element as a T when its type name equals typeName, else nullptr, also for a null
// element. The static_cast is unchecked, so T and typeName must always name the same class. The
// match is exact, so a derived class with a type name of its own is not accepted.
template <typename T>
T* elementOf(simGuiElement* e, const char* typeName) {
    return (e && e->getTypeName() == typeName) ? static_cast<T*>(e) : nullptr;
}

int createGuiCheckBox(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    int x = guiPixelArgument(a.getNumber(1)), y = guiPixelArgument(a.getNumber(2));
    int w = guiPixelArgument(a.getNumber(3)), h = guiPixelArgument(a.getNumber(4));
    std::string text = a.getString(5), function = a.getString(6);
    // As with the other creation functions, the pointer is not kept here; later calls look
    // elements up by name.
    new simGuiCheckBox(name, x, y, w, h, text, function);
    return 0;
}

int createGuiRadioButtonGroup(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0), function = a.getString(1);
    // A group takes no position or size, only its name and the function called on a choice.
    new simGuiRadioButtonGroup(name, function);
    return 0;
}

int createGuiRadioButton(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    // The group has to exist before its buttons: the name is resolved now, and a missing name or
    // an element of another type passes a null group to the button. The group name takes index 1,
    // so the position and size move up to indices 2 to 5.
    auto* group = elementOf<simGuiRadioButtonGroup>(guiElementArgument(a, 1), "simGuiRadioButtonGroup");
    int x = guiPixelArgument(a.getNumber(2)), y = guiPixelArgument(a.getNumber(3));
    int w = guiPixelArgument(a.getNumber(4)), h = guiPixelArgument(a.getNumber(5));
    std::string text = a.getString(6), function = a.getString(7);
    new simGuiRadioButton(name, group, x, y, w, h, text, function);
    return 0;
}

int createGuiEditBox(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    int x = guiPixelArgument(a.getNumber(1)), y = guiPixelArgument(a.getNumber(2));
    int w = guiPixelArgument(a.getNumber(3)), h = guiPixelArgument(a.getNumber(4));
    std::string function = a.getString(5);
    new simGuiEditBox(name, x, y, w, h, function);
    return 0;
}

int createGuiTextBox(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    int x = guiPixelArgument(a.getNumber(1)), y = guiPixelArgument(a.getNumber(2));
    int w = guiPixelArgument(a.getNumber(3)), h = guiPixelArgument(a.getNumber(4));
    std::string fontId = a.getString(5), text = a.getString(6), alignment = a.getString(7);
    new simGuiTextBox(name, x, y, w, h, fontId, text, alignment);
    return 0;
}

int createGuiListBox(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    int x = guiPixelArgument(a.getNumber(1)), y = guiPixelArgument(a.getNumber(2));
    int w = guiPixelArgument(a.getNumber(3)), h = guiPixelArgument(a.getNumber(4));
    std::string stored = a.getString(5), function = a.getString(6);
    new simGuiListBox(name, x, y, w, h, stored, function);
    return 0;
}

int createGuiComboBox(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    int x = guiPixelArgument(a.getNumber(1)), y = guiPixelArgument(a.getNumber(2));
    int w = guiPixelArgument(a.getNumber(3)), h = guiPixelArgument(a.getNumber(4));
    // Three strings come between the size and the function, which puts the function at index 8.
    std::string t1 = a.getString(5), t2 = a.getString(6), t3 = a.getString(7), function = a.getString(8);
    new simGuiComboBox(name, x, y, w, h, t1, t2, t3, function);
    return 0;
}

int guiSetEditBoxTabStopElement(lua_State* L) {
    simScriptArguments a(L);
    auto* box = elementOf<simGuiEditBox>(guiElementArgument(a, 0), "simGuiEditBox");
    std::string target = a.getString(1);
    // The target must already exist when this is called, otherwise the edit box keeps its former
    // tab stop. Two boxes that point at each other therefore both have to be created before either
    // is linked. The target is handed over by name, not as a pointer.
    if (box && g_guiManager && g_guiManager->getElement(target)) box->setTabStopElement(target);
    return 0;
}

int textBoxAddLine(lua_State* L) {
    simScriptArguments a(L);
    auto* box = elementOf<simGuiTextBox>(guiElementArgument(a, 0), "simGuiTextBox");
    std::string text = a.getString(1), fontId = a.getString(2);
    // A box that was found implies a GUI manager, since the lookup gives nullptr without one; that
    // is why g_guiManager is used here with no test of its own. The line is built with the box's
    // colour at the time of the call.
    if (box) box->addLine(simGuiTextLine(text, g_guiManager->getFont(fontId), box->colour));
    return 0;
}

// Empties a list box, text box or combo box (a list box's selection goes with its rows).
int guiClear(lua_State* L) {
    simScriptArguments a(L);
    simGuiElement* e = guiElementArgument(a, 0);
    // The type names differ, so at most one branch runs, and an element of any other type is left
    // alone. Each class is tried by itself because clear is called on the concrete type.
    if (auto* list = elementOf<simGuiListBox>(e, "simGuiListBox")) list->clear();
    else if (auto* text = elementOf<simGuiTextBox>(e, "simGuiTextBox")) text->clear();
    else if (auto* combo = elementOf<simGuiComboBox>(e, "simGuiComboBox")) combo->clear();
    return 0;
}

// The last number of each row is the argument count and has to cover the highest index read:
// createGuiRadioButton reads 0 to 7 and states 8.
const simScriptFunction choiceCreationFunctions[] = {
    {"createGuiCheckBox", &createGuiCheckBox, 7},
    {"createGuiRadioButtonGroup", &createGuiRadioButtonGroup, 2},
    {"createGuiRadioButton", &createGuiRadioButton, 8},
    {"createGuiEditBox", &createGuiEditBox, 6},
    {"createGuiTextBox", &createGuiTextBox, 8},
    {"createGuiListBox", &createGuiListBox, 7},
    {"createGuiComboBox", &createGuiComboBox, 9},
};

// The script names in this table do not share one prefix; scripts call them exactly as spelled
// here.
const simScriptFunction choiceElementFunctions[] = {
    {"gui_setEditBoxTabStopElement", &guiSetEditBoxTabStopElement, 2},
    {"simGuiTextBox_addLine", &textBoxAddLine, 3},
    {"gui_clear", &guiClear, 1},
};

}  // namespace

// Called from simRegisterGuiScriptFunctions, so a host that calls that one needs no separate call
// to this.
void simRegisterGuiChoiceScriptFunctions() {
    simRegisterScriptFunctions(choiceCreationFunctions);
    simRegisterScriptFunctions(choiceElementFunctions);
}
