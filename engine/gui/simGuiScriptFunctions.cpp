/*
 * Lets Lua scripts create, query and change GUI elements by name. Each binding wraps the Lua state
 * in simScriptArguments, reads its arguments by zero-based index, and returns the number of
 * results it pushed. Elements are looked up again on each call, so scripts hold names and never
 * pointers, and a name without an element makes setters do nothing and getters return 0 or an
 * empty string. The bindings sit in tables, which simRegisterGuiScriptFunctions registers together
 * with the choice and value families.
 */
#include "engine/gui/simGuiScriptFunctions.h"

#include <lua.hpp>

#include <cmath>

#include "engine/core/simResources.h"
#include "engine/core/simScriptFunction.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiGroupFrame.h"
#include "engine/gui/simGuiImage.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/gui/simGuiScriptFunctions_values.h"
#include "engine/scene/simTexture.h"

int guiPixelArgument(double v) {
    // NaN has to be caught first: it fails both comparisons below, and converting it to int is
    // undefined. The limits also come before the cast, which is undefined for a double outside the
    // range of int. So -3.7 gives -3 and 5e9 gives 10000000.
    if (std::isnan(v)) return 0;
    if (v > 1e7) return 10000000;
    if (v < -1e7) return -10000000;
    return static_cast<int>(v);
}

simGuiElement* guiElementArgument(const simScriptArguments& args, int argument) {
    std::string name = args.getString(argument);
    // With no GUI manager the result is nullptr too, so a caller that gets an element also knows
    // that g_guiManager is set.
    return g_guiManager ? g_guiManager->getElement(name) : nullptr;
}

namespace {

simTexture* scriptTexture(const std::string& name) {
    // A resource of another type fails the dynamic_cast and gives nullptr, the same as no resource
    // manager, so the creation functions may pass a null texture on.
    return g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(name, false)) : nullptr;
}

simGuiDialogBox* dialog(const simScriptArguments& args, int argument) {
    simGuiElement* e = guiElementArgument(args, argument);
    // The cast is unchecked, so the type name must match first. The match is exact: a class
    // derived from simGuiDialogBox that reports its own type name is turned down.
    return (e && e->getTypeName() == "simGuiDialogBox") ? static_cast<simGuiDialogBox*>(e) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Creation

int createGuiDialogBox(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    int x = guiPixelArgument(a.getNumber(1)), y = guiPixelArgument(a.getNumber(2));
    int w = guiPixelArgument(a.getNumber(3)), h = guiPixelArgument(a.getNumber(4));
    std::string title = a.getString(5), alignment = a.getString(6), icon = a.getString(7);
    // Nothing here keeps the pointer; the other script functions reach elements by name through
    // g_guiManager.
    new simGuiDialogBox(name, x, y, w, h, title, alignment, scriptTexture(icon));
    return 0;
}

int createGuiLabel(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    int x = guiPixelArgument(a.getNumber(1)), y = guiPixelArgument(a.getNumber(2));
    int w = guiPixelArgument(a.getNumber(3)), h = guiPixelArgument(a.getNumber(4));
    std::string fontId = a.getString(5), text = a.getString(6), alignment = a.getString(7);
    new simGuiLabel(name, x, y, w, h, fontId, text, alignment);
    return 0;
}

int createGuiGroupFrame(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    int x = guiPixelArgument(a.getNumber(1)), y = guiPixelArgument(a.getNumber(2));
    int w = guiPixelArgument(a.getNumber(3)), h = guiPixelArgument(a.getNumber(4));
    std::string style = a.getString(5);
    // The script gives the style as a string, and kindOfStyle turns it into the kind that the
    // constructor takes.
    new simGuiGroupFrame(name, x, y, w, h, simGuiGroupFrame::kindOfStyle(style));
    return 0;
}

int createGuiButton(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    int x = guiPixelArgument(a.getNumber(1)), y = guiPixelArgument(a.getNumber(2));
    int w = guiPixelArgument(a.getNumber(3)), h = guiPixelArgument(a.getNumber(4));
    std::string text = a.getString(5), function = a.getString(6);
    new simGuiButton(name, x, y, w, h, text, function);
    return 0;
}

int createGuiImage(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    int x = guiPixelArgument(a.getNumber(1)), y = guiPixelArgument(a.getNumber(2));
    int w = guiPixelArgument(a.getNumber(3)), h = guiPixelArgument(a.getNumber(4));
    std::string texture = a.getString(5);
    new simGuiImage(name, x, y, w, h, scriptTexture(texture));
    return 0;
}

int createGuiMessageBox(lua_State* L) {
    simScriptArguments a(L);
    std::string name = a.getString(0);
    int x = guiPixelArgument(a.getNumber(1)), y = guiPixelArgument(a.getNumber(2));
    int w = guiPixelArgument(a.getNumber(3)), h = guiPixelArgument(a.getNumber(4));
    std::string title = a.getString(5), text = a.getString(6), buttonText = a.getString(7),
                function = a.getString(8);
    // Unlike the other elements here, a message box is made by a static function of its class and
    // not by a plain new.
    simGuiMessageBox::createScriptMessageBox(name, x, y, w, h, title, text, buttonText, function);
    return 0;
}

// Each row holds the script name, the function and its argument count, which is one more than the
// highest index the function reads: createGuiDialogBox reads 0 to 7 and states 8. Keep the two in
// step when adding an argument.
const simScriptFunction creationFunctions[] = {
    {"createGuiDialogBox", &createGuiDialogBox, 8},   {"createGuiLabel", &createGuiLabel, 8},
    {"createGuiGroupFrame", &createGuiGroupFrame, 6}, {"createGuiButton", &createGuiButton, 7},
    {"createGuiImage", &createGuiImage, 6},           {"createGuiMessageBox", &createGuiMessageBox, 9},
};

// ---------------------------------------------------------------------------------------------
// Elements

int destroyGuiElement(lua_State* L) {
    simScriptArguments a(L);
    // Deletion is left to the element's safeDelete, not done with delete here.
    if (simGuiElement* e = guiElementArgument(a, 0)) e->safeDelete();
    return 0;
}

int guiExists(lua_State* L) {
    simScriptArguments a(L);
    // The result is a number, not a boolean. Lua treats 0 as true, so a script has to compare it
    // with 0 or 1.
    lua_pushnumber(L, guiElementArgument(a, 0) ? 1 : 0);
    return 1;
}

int guiSetText(lua_State* L) {
    simScriptArguments a(L);
    simGuiElement* e = guiElementArgument(a, 0);
    std::string text = a.getString(1);
    if (e) e->setText(text);
    return 0;
}

int guiGetText(lua_State* L) {
    simScriptArguments a(L);
    simGuiElement* e = guiElementArgument(a, 0);
    std::string text = e ? e->getText() : std::string();
    // The length is passed along, so text with embedded zero bytes arrives whole. A missing
    // element gives an empty string, not nil.
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int guiSetData(lua_State* L) {
    simScriptArguments a(L);
    simGuiElement* e = guiElementArgument(a, 0);
    double v = a.getNumber(1);
    // Values are floats in the elements, so a script number loses precision here: 16777217 is
    // stored as 16777216.
    if (e) e->setValue(static_cast<float>(v));
    return 0;
}

int guiGetData(lua_State* L) {
    simScriptArguments a(L);
    simGuiElement* e = guiElementArgument(a, 0);
    // A missing element reads as 0, the same as an element whose value is 0; gui_exists tells them
    // apart.
    lua_pushnumber(L, e ? e->getValue() : 0);
    return 1;
}

int guiSetTooltip(lua_State* L) {
    simScriptArguments a(L);
    simGuiElement* e = guiElementArgument(a, 0);
    std::string text = a.getString(1), target = a.getString(2);
    if (e) e->setTooltip(text, target);
    return 0;
}

int guiSetAttribute(lua_State* L) {
    simScriptArguments a(L);
    simGuiElement* e = guiElementArgument(a, 0);
    std::string attribute = a.getString(1), value = a.getString(2);
    if (e) e->setAttribute(attribute, value);
    return 0;
}

int guiSetEnabledState(lua_State* L) {
    simScriptArguments a(L);
    simGuiElement* e = guiElementArgument(a, 0);
    double v = a.getNumber(1);
    if (e) {
        // Every value but 0 enables, negative numbers and NaN included.
        if (v != 0) e->enable();
        else e->disable();
    }
    return 0;
}

int guiGetEnabledState(lua_State* L) {
    simScriptArguments a(L);
    simGuiElement* e = guiElementArgument(a, 0);
    // A missing element counts as disabled.
    lua_pushnumber(L, e && e->isEnabled() ? 1 : 0);
    return 1;
}

int guiSetVisibleState(lua_State* L) {
    simScriptArguments a(L);
    simGuiElement* e = guiElementArgument(a, 0);
    double v = a.getNumber(1);
    if (e) e->setVisible(v != 0);
    return 0;
}

int guiSetCurrentDialogForm(lua_State* L) {
    simScriptArguments a(L);
    simGuiElement* e = guiElementArgument(a, 0);
    // An unknown name stores nullptr, so it clears the current form instead of leaving the old one
    // in place. The OK and cancel elements below follow the same rule.
    if (g_guiManager) g_guiManager->currentDialogForm = e;
    return 0;
}

int guiSetOkElement(lua_State* L) {
    simScriptArguments a(L);
    simGuiElement* e = guiElementArgument(a, 0);
    if (g_guiManager) g_guiManager->okElement = e;
    return 0;
}

int guiSetCancelElement(lua_State* L) {
    simScriptArguments a(L);
    simGuiElement* e = guiElementArgument(a, 0);
    if (g_guiManager) g_guiManager->cancelElement = e;
    return 0;
}

// Element functions act through simGuiElement's own interface, so they need no check of the
// element's type; a new one has to be listed here to be registered.
const simScriptFunction elementFunctions[] = {
    {"destroyGuiElement", &destroyGuiElement, 1},
    {"gui_exists", &guiExists, 1},
    {"gui_setText", &guiSetText, 2},
    {"gui_getText", &guiGetText, 1},
    {"gui_setData", &guiSetData, 2},
    {"gui_getData", &guiGetData, 1},
    {"gui_setTooltip", &guiSetTooltip, 3},
    {"gui_setAttribute", &guiSetAttribute, 3},
    {"gui_setEnabledState", &guiSetEnabledState, 2},
    {"gui_getEnabledState", &guiGetEnabledState, 1},
    {"gui_setVisibleState", &guiSetVisibleState, 2},
    {"gui_setCurrentDialogForm", &guiSetCurrentDialogForm, 1},
    {"gui_setOkElement", &guiSetOkElement, 1},
    {"gui_setCancelElement", &guiSetCancelElement, 1},
};

// ---------------------------------------------------------------------------------------------
// Dialogs

int guiDialogBoxSetStyle(lua_State* L) {
    simScriptArguments a(L);
    simGuiDialogBox* d = dialog(a, 0);
    std::string style = a.getString(1);
    // An unknown name or an element that is not a dialog box ends the call before the style is
    // touched.
    if (!d) return 0;
    // The style is held as a number from 0 to 4. A string that matches none of the four names, a
    // misspelt one included, sets it back to 0.
    if (style == "simGuiDialogBoxStyle_noTitleBar") d->dialogStyle = 1;
    else if (style == "simGuiDialogBoxStyle_minimumTitleBar") d->dialogStyle = 2;
    else if (style == "simGuiDialogBoxStyle_divider") d->dialogStyle = 3;
    else if (style == "simGuiDialogBoxStyle_invisible") d->dialogStyle = 4;
    else d->dialogStyle = 0;
    return 0;
}

int guiSetDialogBoxAlignmentOffset(lua_State* L) {
    simScriptArguments a(L);
    simGuiDialogBox* d = dialog(a, 0);
    double ox = a.getNumber(1), oy = a.getNumber(2);
    if (d) {
        // The offsets go through the pixel conversion first, so they are whole numbers within ten
        // million either way, which a float holds exactly: 12.9 becomes 12.
        d->alignmentOffsetX = static_cast<float>(guiPixelArgument(ox));
        d->alignmentOffsetY = static_cast<float>(guiPixelArgument(oy));
    }
    return 0;
}

int guiAddDialogButton(lua_State* L) {
    simScriptArguments a(L);
    simGuiDialogBox* d = dialog(a, 0);
    std::string type = a.getString(1), argument = a.getString(2);
    if (!d || !g_guiManager) return 0;
    // The dialog becomes the current form only while its button is added. The form the script had
    // set is saved first and put back afterwards, so the call does not change where the script
    // stands.
    simGuiElement* form = g_guiManager->currentDialogForm;
    g_guiManager->currentDialogForm = d;
    // Only the help name gives a help button; every other string gives an exit button.
    d->addDialogButton(type == "simGuiDialogBoxButton_help" ? simGuiDialogBox::helpButton : simGuiDialogBox::exitButton,
                       argument);
    g_guiManager->currentDialogForm = form;
    return 0;
}

const simScriptFunction dialogFunctions[] = {
    {"gui_dialogBox_setStyle", &guiDialogBoxSetStyle, 2},
    {"gui_setDialogBoxAlignmentOffset", &guiSetDialogBoxAlignmentOffset, 3},
    {"gui_addDialogButton", &guiAddDialogButton, 3},
};

}  // namespace

void simRegisterGuiScriptFunctions() {
    // One call registers the whole GUI family: the three tables of this unit, then the choice and
    // value controls through their own functions.
    simRegisterScriptFunctions(creationFunctions);
    simRegisterScriptFunctions(elementFunctions);
    simRegisterScriptFunctions(dialogFunctions);
    simRegisterGuiChoiceScriptFunctions();
    simRegisterGuiValueScriptFunctions();
}
