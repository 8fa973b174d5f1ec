#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "app/core/zarnApplication.h"
#include "engine/core/simInput.h"
#include "engine/core/simKeyboard.h"
#include "engine/core/simMouse.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "platform/files/platformFiles.h"
#include "tests/app/core/returningPilot.h"
#include "tests/support/testSupport.h"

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

double luaNumber(const char* name) {
    lua_State* L = g_scriptManager->getState();
    lua_getglobal(L, name);
    double v = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return v;
}

std::string luaText(const char* name) {
    lua_State* L = g_scriptManager->getState();
    lua_getglobal(L, name);
    const char* s = lua_tostring(L, -1);
    std::string out = s ? s : "";
    lua_pop(L, 1);
    return out;
}

}  // namespace

// The simulator itself, headless on a manual clock: a screen script builds check box, radio
// buttons, edit box, list, text box and combo box; synthetic mouse and keyboard input reaches
// them through the application's frame and calls their Lua handlers in order.
TEST(GuiChoiceScreenScript, ControlsWorkInTheSimulator) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    testSupport::manualClock clock;
    const std::string user = folder.path() + "/CorvaneSim";
    platformFiles::createFolder(user + "/screens");
    testSupport::writeFile(user + "/screens/choiceScreen.sim", choiceScript);
    writeReturningPilotOptions(user);

    installEngineSystems();
    simApplication::setProcessCommandLine("\"" + std::string(CORVANE_PROGRAM_DIR) + "/CorvaneSim\" -SETTINGSPATH " +
                                          folder.path());
    auto* app = new zarnApplication(simVersion(2, 0, 'n'), nullptr);
    simApplication::setProcessCommandLine("");
    ASSERT_TRUE(app->getStatus());
    ASSERT_TRUE(g_scriptManager->executeFile("screens", "choiceScreen.sim", 1));

    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            clock.advanceMs(10);
            app->update();
            app->redraw();
        }
    };
    auto moveTo = [&](int x, int y) {
        simMouse* m = g_input->mouse;
        simInputEvent move;
        move.type = simInputEvent::mouseMove;
        move.dx = x - m->x;
        move.dy = y - m->y;
        m->x = move.x = x;
        m->y = move.y = y;
        g_input->postEvent(move);
        frames(1);
    };
    auto clickAt = [&](int x, int y) {
        moveTo(x, y);
        g_input->mouse->setButton(0, true);
        frames(2);
        g_input->mouse->setButton(0, false);
        frames(2);
    };
    auto type = [&](const std::string& text) {
        for (char c : text) g_input->keyboard->onCharacter(static_cast<unsigned char>(c));
        frames(1);
    };
    auto tap = [&](int code) {
        g_input->keyboard->onKey(code, true);
        frames(1);
        g_input->keyboard->onKey(code, false);
        frames(1);
    };
    frames(40);

    clickAt(121, 151);  // the check box
    clickAt(150, 205);  // the second radio button
    clickAt(180, 238);  // the edit box starts editing
    frames(15);
    type("Trainer");
    tap(13);  // its handler fails after noting the commit: reported, and the program goes on
    EXPECT_FALSE(boxes.shown.empty());
    clickAt(350, 172);  // row 1 of the list
    tap(38);            // Up: the list the user clicked moves
    clickAt(180, 343);  // the combo box opens below itself
    clickAt(180, 401);  // its first item, already chosen: the list closes, nothing is called
    clickAt(180, 343);
    clickAt(180, 420);  // its second item
    EXPECT_EQ(luaText("log"), "smoke=1;rates>high;name:Trainer;models#Trainer 40;models#Pitts Special;site@Lake;");
    EXPECT_TRUE(app->isRunning());
    delete app;
}
