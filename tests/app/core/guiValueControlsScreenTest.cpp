#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "app/core/zarnApplication.h"
#include "engine/core/simInput.h"
#include "engine/core/simMouse.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "platform/files/platformFiles.h"
#include "tests/app/core/returningPilot.h"
#include "tests/support/testSupport.h"

namespace {

const char* screenScript =
    "-- A screen with a slider, a wheel, a progress bar, a table and a tree view.\n"
    "slides = 0\n"
    "function onSlide(name, value) slides = slides + 1 slider = name slid = value end\n"
    "function onTurn(name, value) turned = value end\n"
    "function onScrub(name, fraction) scrubbed = fraction end\n"
    "function onTree(name, text) picked = text end\n"
    "createGuiDialogBox('tuning', 50, 50, 500, 400, 'Tuning', 'floating', '')\n"
    "gui_setCurrentDialogForm('tuning')\n"
    "createGuiSlider('tuning_trim', 100, 120, 200, 12, 'onSlide')\n"
    "gui_setAttribute('tuning_trim', 'divisions', '5')\n"
    "gui_setAttribute('tuning_trim', 'showDivisions', '1')\n"
    "gui_setAttribute('tuning_trim', 'divisionLabel', '2:centre')\n"
    "createGuiWheel('tuning_rate', 340, 100, 'Rate', 'onTurn')\n"
    "gui_setAttribute('tuning_rate', 'rangeMax', '200')\n"
    "gui_setData('tuning_rate', 50)\n"
    "createGuiProgressBar('tuning_battery', 100, 160, 200, 20)\n"
    "gui_setAttribute('tuning_battery', 'scrubbable', 'true')\n"
    "gui_setAttribute('tuning_battery', 'onScrubFunction', 'onScrub')\n"
    "createGuiTable('tuning_table', 100, 200, 200, 100, 'stored')\n"
    "createGuiTreeViewBox('tuning_tree', 320, 220, 160, 120, 'stored', 'onTree')\n"
    "gui_setText('tuning_tree', 'Trainer')\n"
    "gui_setText('tuning_tree', '#CLEAR')\n"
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

// The simulator itself, headless on a manual clock: a screen script builds the value controls,
// the table and the tree through their script functions; synthetic input drags the slider onto
// a mark, scrubs the bar and picks a tree item, each reaching its Lua handler.
TEST(GuiValueControlsScreen, RunsInTheSimulator) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    testSupport::manualClock clock;
    const std::string user = folder.path() + "/CorvaneSim";
    platformFiles::createFolder(user + "/screens");
    testSupport::writeFile(user + "/screens/valueScreen.sim", screenScript);
    writeReturningPilotOptions(user);

    installEngineSystems();
    simApplication::setProcessCommandLine("\"" + std::string(CORVANE_PROGRAM_DIR) + "/CorvaneSim\" -SETTINGSPATH " +
                                          folder.path());
    auto* app = new zarnApplication(simVersion(2, 0, 'n'), nullptr);
    simApplication::setProcessCommandLine("");
    ASSERT_TRUE(app->getStatus());
    ASSERT_TRUE(g_scriptManager->executeFile("screens", "valueScreen.sim", 1));
    const struct {
        const char* name;
        const char* type;
    } created[] = {{"tuning_trim", "simGuiSlider"},
                   {"tuning_rate", "simGuiWheel"},
                   {"tuning_battery", "simGuiProgressBar"},
                   {"tuning_table", "simGuiTable"},
                   {"tuning_tree", "simGuiTreeViewBox"}};
    for (const auto& c : created) {
        simGuiElement* e = g_guiManager->getElement(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->getTypeName(), c.type);
    }
    EXPECT_FLOAT_EQ(g_guiManager->getElement("tuning_rate")->getValue(), 50);
    EXPECT_EQ(boxes.shown.size(), 0u);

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
    frames(40);
    // The slider's knob sits at its left end (value 0); dragged to 30 % it snaps to the 25 % mark.
    simGuiElement* trim = g_guiManager->getElement("tuning_trim");
    moveTo(trim->getX(), trim->getY() + 4);
    g_input->mouse->setButton(0, true);
    frames(2);
    moveTo(trim->getX() + 60, trim->getY() + 40);
    g_input->mouse->setButton(0, false);
    frames(2);
    EXPECT_EQ(luaText("slider"), "tuning_trim");
    EXPECT_DOUBLE_EQ(luaNumber("slid"), 25);
    // Scrubbing the progress bar reports the fraction under the pointer.
    simGuiElement* bar = g_guiManager->getElement("tuning_battery");
    moveTo(bar->getX() + 20, bar->getY() + 10);
    g_input->mouse->setButton(0, true);
    frames(2);
    moveTo(bar->getX() + 150, bar->getY() + 10);
    g_input->mouse->setButton(0, false);
    frames(2);
    EXPECT_NEAR(luaNumber("scrubbed"), 0.75, 1e-6);
    // The tree's second item is the text "#CLEAR", not a command.
    simGuiElement* tree = g_guiManager->getElement("tuning_tree");
    moveTo(tree->getX() + 40, tree->getY() + 5 + 20 + 10);
    g_input->mouse->setButton(0, true);
    frames(2);
    g_input->mouse->setButton(0, false);
    frames(2);
    EXPECT_EQ(luaText("picked"), "#CLEAR");
    EXPECT_TRUE(app->isRunning());
    delete app;
}
