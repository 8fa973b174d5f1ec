#include <gtest/gtest.h>

#include <string>

#include "engine/core/simInput.h"
#include "engine/core/simKeyboard.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "tests/app/core/headlessSimulator.h"

namespace {

const char* choiceScript =
    "-- A screen of choice and text controls built only with the GUI's script functions.\n"
    "log = ''\n"
    "function note(text) log = log .. text .. ';' end\n"
    "function onSmoke(name) note(name .. '=' .. gui_getData(name)) end\n"
    "function onRates(group, button) note(group .. '>' .. button) end\n"
    "function onName(name, text) note(name .. ':' .. text) error('this handler fails') end\n"
    "function onModel(name, text) note(name .. '#' .. tostring(text)) end\n"
    "function onSite(name) note(name .. '@' .. gui_getText(name)) end\n"
    "createGuiDialogBox('choices', 100, 100, 400, 300, 'Choices', 'floating', '')\n"
    "gui_setCurrentDialogForm('choices')\n"
    "createGuiCheckBox('smoke', 110, 140, 22, 22, '', 'onSmoke')\n"
    "createGuiRadioButtonGroup('rates', 'onRates')\n"
    "createGuiRadioButton('low', 'rates', 110, 170, 100, 20, 'Low', '')\n"
    "createGuiRadioButton('high', 'rates', 110, 195, 100, 20, 'High', '')\n"
    "createGuiEditBox('name', 110, 225, 150, 26, 'onName')\n"
    "createGuiListBox('models', 300, 140, 180, 100, '', 'onModel')\n"
    "gui_setText('models', 'Pitts Special')\n"
    "gui_setText('models', 'Trainer 40')\n"
    "createGuiTextBox('help', 300, 250, 180, 60, '', 'Choose a model.', 'left')\n"
    "createGuiComboBox('site', 110, 330, 150, 26, '', '', '', 'onSite')\n"
    "gui_setText('site', 'Flying field')\n"
    "gui_setText('site', 'Lake')\n"
    "gui_setCurrentDialogForm('')\n";

}  // namespace

// The simulator itself, headless on a manual clock: a screen script builds check box, radio
// buttons, edit box, list, text box and combo box; synthetic mouse and keyboard input reaches
// them through the application's frame and calls their Lua handlers in order.
TEST(GuiChoiceScreenScript, ControlsWorkInTheSimulator) {
    headlessSimulator sim("choiceScreen.sim", choiceScript);
    ASSERT_TRUE(sim.started());
    ASSERT_TRUE(g_scriptManager->executeFile("screens", "choiceScreen.sim", 1));

    auto clickAt = [&](int x, int y) {
        sim.moveMouse(x, y);
        g_input->mouse->setButton(0, true);
        sim.frames(2);
        g_input->mouse->setButton(0, false);
        sim.frames(2);
    };
    auto type = [&](const std::string& text) {
        for (char c : text) g_input->keyboard->onCharacter(static_cast<unsigned char>(c));
        sim.frames(1);
    };
    auto tap = [&](int code) {
        g_input->keyboard->onKey(code, true);
        sim.frames(1);
        g_input->keyboard->onKey(code, false);
        sim.frames(1);
    };
    sim.frames(40);

    clickAt(121, 151);  // the check box
    clickAt(150, 205);  // the second radio button
    clickAt(180, 238);  // the edit box starts editing
    sim.frames(15);
    type("Trainer");
    tap(13);  // its handler fails after noting the commit: reported, and the program goes on
    EXPECT_FALSE(sim.boxes.shown.empty());
    clickAt(350, 172);  // row 1 of the list
    tap(38);            // Up: the list the user clicked moves
    clickAt(180, 343);  // the combo box opens below itself
    clickAt(180, 401);  // its first item, already chosen: the list closes, nothing is called
    clickAt(180, 343);
    clickAt(180, 420);  // its second item
    EXPECT_EQ(screenLuaText("log"), "smoke=1;rates>high;name:Trainer;models#Trainer 40;models#Pitts Special;site@Lake;");
    EXPECT_TRUE(sim.app->isRunning());
}
