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

// A pixel argument truncated toward zero; values no screen has (and NaN) are held to a range
// that no arithmetic on them can overflow.
int pixel(double v) {
    if (std::isnan(v)) return 0;
    if (v > 1e7) return 10000000;
    if (v < -1e7) return -10000000;
    return static_cast<int>(v);
}

simGuiElement* element(const simScriptArguments& args, int argument) {
    std::string name = args.getString(argument);
    return g_guiManager ? g_guiManager->getElement(name) : nullptr;
}

template <typename T>
T* elementOf(simGuiElement* e, const char* typeName) {
    return (e && e->getTypeName() == typeName) ? static_cast<T*>(e) : nullptr;
}

int createGuiCheckBox(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    int x = pixel(a.getNumber(1)), y = pixel(a.getNumber(2)), w = pixel(a.getNumber(3)), h = pixel(a.getNumber(4));
    std::string text = a.getString(5), function = a.getString(6);
    new simGuiCheckBox(name, x, y, w, h, text, function);
    return 0;
}

int createGuiRadioButtonGroup(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0), function = a.getString(1);
    new simGuiRadioButtonGroup(name, function);
    return 0;
}

int createGuiRadioButton(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    auto* group = elementOf<simGuiRadioButtonGroup>(element(a, 1), "simGuiRadioButtonGroup");
    int x = pixel(a.getNumber(2)), y = pixel(a.getNumber(3)), w = pixel(a.getNumber(4)), h = pixel(a.getNumber(5));
    std::string text = a.getString(6), function = a.getString(7);
    new simGuiRadioButton(name, group, x, y, w, h, text, function);
    return 0;
}

int createGuiEditBox(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    int x = pixel(a.getNumber(1)), y = pixel(a.getNumber(2)), w = pixel(a.getNumber(3)), h = pixel(a.getNumber(4));
    std::string function = a.getString(5);
    new simGuiEditBox(name, x, y, w, h, function);
    return 0;
}

int createGuiTextBox(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    int x = pixel(a.getNumber(1)), y = pixel(a.getNumber(2)), w = pixel(a.getNumber(3)), h = pixel(a.getNumber(4));
    std::string fontId = a.getString(5), text = a.getString(6), alignment = a.getString(7);
    new simGuiTextBox(name, x, y, w, h, fontId, text, alignment);
    return 0;
}

int createGuiListBox(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    int x = pixel(a.getNumber(1)), y = pixel(a.getNumber(2)), w = pixel(a.getNumber(3)), h = pixel(a.getNumber(4));
    std::string stored = a.getString(5), function = a.getString(6);
    new simGuiListBox(name, x, y, w, h, stored, function);
    return 0;
}

int createGuiComboBox(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    int x = pixel(a.getNumber(1)), y = pixel(a.getNumber(2)), w = pixel(a.getNumber(3)), h = pixel(a.getNumber(4));
    std::string t1 = a.getString(5), t2 = a.getString(6), t3 = a.getString(7), function = a.getString(8);
    new simGuiComboBox(name, x, y, w, h, t1, t2, t3, function);
    return 0;
}

int guiSetEditBoxTabStopElement(lua_State* L) {
    simScriptArguments a(L);
    auto* box = elementOf<simGuiEditBox>(element(a, 0), "simGuiEditBox");
    std::string target = a.getString(1);
    if (box && g_guiManager && g_guiManager->getElement(target)) box->setTabStopElement(target);
    return 0;
}

int textBoxAddLine(lua_State* L) {
    simScriptArguments a(L);
    auto* box = elementOf<simGuiTextBox>(element(a, 0), "simGuiTextBox");
    std::string text = a.getString(1), fontId = a.getString(2);
    if (box) box->addLine(simGuiTextLine(text, g_guiManager->getFont(fontId), box->colour));
    return 0;
}

// Empties a list box, text box or combo box: the one way to clear them, so that no text shown
// in them (which may come from a user or a peer) is ever taken as a command.
int guiClear(lua_State* L) {
    simScriptArguments a(L);
    simGuiElement* e = element(a, 0);
    if (auto* list = elementOf<simGuiListBox>(e, "simGuiListBox")) list->clear();
    else if (auto* text = elementOf<simGuiTextBox>(e, "simGuiTextBox")) text->clear();
    else if (auto* combo = elementOf<simGuiComboBox>(e, "simGuiComboBox")) combo->clear();
    return 0;
}

const simScriptFunction choiceCreationFunctions[] = {
    {"createGuiCheckBox", &createGuiCheckBox, 7},
    {"createGuiRadioButtonGroup", &createGuiRadioButtonGroup, 2},
    {"createGuiRadioButton", &createGuiRadioButton, 8},
    {"createGuiEditBox", &createGuiEditBox, 6},
    {"createGuiTextBox", &createGuiTextBox, 8},
    {"createGuiListBox", &createGuiListBox, 7},
    {"createGuiComboBox", &createGuiComboBox, 9},
};

const simScriptFunction choiceElementFunctions[] = {
    {"gui_setEditBoxTabStopElement", &guiSetEditBoxTabStopElement, 2},
    {"simGuiTextBox_addLine", &textBoxAddLine, 3},
    {"gui_clear", &guiClear, 1},
};

}  // namespace

void simRegisterGuiChoiceScriptFunctions() {
    simRegisterScriptFunctions(choiceCreationFunctions);
    simRegisterScriptFunctions(choiceElementFunctions);
}
