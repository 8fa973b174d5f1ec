#include <gtest/gtest.h>

#include <string>

#include "engine/core/simInput.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "tests/app/core/headlessSimulator.h"

namespace {

const char* valueScreenScript =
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

}  // namespace

// The simulator itself, headless on a manual clock: a screen script builds the value controls,
// the table and the tree through their script functions; synthetic input drags the slider onto
// a mark, scrubs the bar and picks a tree item, each reaching its Lua handler.
TEST(GuiValueControlsScreen, RunsInTheSimulator) {
    headlessSimulator sim("valueScreen.sim", valueScreenScript);
    ASSERT_TRUE(sim.started());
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
    EXPECT_EQ(sim.boxes.shown.size(), 0u);

    sim.frames(40);
    // The slider's knob sits at its left end (value 0); dragged to 30 % it snaps to the 25 % mark.
    simGuiElement* trim = g_guiManager->getElement("tuning_trim");
    sim.moveMouse(trim->getX(), trim->getY() + 4);
    g_input->mouse->setButton(0, true);
    sim.frames(2);
    sim.moveMouse(trim->getX() + 60, trim->getY() + 40);
    g_input->mouse->setButton(0, false);
    sim.frames(2);
    EXPECT_EQ(screenLuaText("slider"), "tuning_trim");
    EXPECT_DOUBLE_EQ(screenLuaNumber("slid"), 25);
    // Scrubbing the progress bar reports the fraction under the pointer.
    simGuiElement* bar = g_guiManager->getElement("tuning_battery");
    sim.moveMouse(bar->getX() + 20, bar->getY() + 10);
    g_input->mouse->setButton(0, true);
    sim.frames(2);
    sim.moveMouse(bar->getX() + 150, bar->getY() + 10);
    g_input->mouse->setButton(0, false);
    sim.frames(2);
    EXPECT_NEAR(screenLuaNumber("scrubbed"), 0.75, 1e-6);
    // The tree's second item is the text "#CLEAR", not a command.
    simGuiElement* tree = g_guiManager->getElement("tuning_tree");
    sim.moveMouse(tree->getX() + 40, tree->getY() + 5 + 20 + 10);
    g_input->mouse->setButton(0, true);
    sim.frames(2);
    g_input->mouse->setButton(0, false);
    sim.frames(2);
    EXPECT_EQ(screenLuaText("picked"), "#CLEAR");
    EXPECT_TRUE(sim.app->isRunning());
}
