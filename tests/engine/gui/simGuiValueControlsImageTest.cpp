/*
 * Renders one screen of GUI controls and checks the picture against a stored reference. The
 * controls are built partly through C++ constructors and partly by a script, then looked up by
 * name to be given rows, items and values. Only after that are they updated, laid out, drawn and
 * read back, so a change in any control's look or default state shows up in the one comparison.
 */
#include <gtest/gtest.h>

#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiMenuBar.h"
#include "engine/gui/simGuiMenuBarItem.h"
#include "engine/gui/simGuiSlider.h"
#include "engine/gui/simGuiTable.h"
#include "engine/gui/simGuiTableColumn.h"
#include "engine/gui/simGuiTableElement.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "guiImageTest.h"

using guiTest::compareWithReference;
using guiTest::readBack;
using guiTest::renderGui;

// A small screen with a menu bar, a tree view, a table, a wheel, a slider and a progress bar,
// drawn on OpenGL (offscreen) and compared with a reference kept with the tests.
namespace {

// Hands the new item its parent's tree, and returns the added child so that calls can be nested to
// build deeper levels.
simGuiTreeViewBoxItem* addItem(simGuiTreeViewBoxItem* parent, const std::string& text, bool bold = false) {
    return parent->addChild(new simGuiTreeViewBoxItem(text, nullptr, bold, parent->tree));
}

}  // namespace

class GuiValueControlsImage : public guiTest::imageFixture {};

TEST_F(GuiValueControlsImage, ScreenWithOneOfEach) {
    auto* bar = new simGuiMenuBar("mainMenuBar", nullptr, "");
    bar->addItem(new simGuiMenuBarItem("file", "File", nullptr, false, "", 0));
    bar->addItem(new simGuiMenuBarItem("view", "View", nullptr, false, "", 0));
    bar->addItem(new simGuiMenuBarItem("help", "Help", nullptr, false, "", 1));
    bar->highlightedItem = bar->getItem(0);

    // The slider's divisions are set before its labels because a label whose index is outside the
    // current count is dropped. With 5 marks the valid indexes are 0 to 4, so the two labels sit
    // at the ends of the track.
    ASSERT_EQ(f->run("createGuiTreeViewBox('models', 8, 32, 140, 96, '', '')\n"
                     "createGuiTable('scores', 8, 136, 140, 96, '')\n"
                     "createGuiWheel('rate', 168, 34, 'Rate', '')\n"
                     "gui_setAttribute('rate', 'unitsText', '%')\n"
                     "gui_setData('rate', 40)\n"
                     "createGuiSlider('trim', 168, 160, 140, 12, '')\n"
                     "gui_setAttribute('trim', 'divisions', '5')\n"
                     "gui_setAttribute('trim', 'showDivisions', '1')\n"
                     "gui_setAttribute('trim', 'divisionLabel', '0:0')\n"
                     "gui_setAttribute('trim', 'divisionLabel', '4:100')\n"
                     "createGuiProgressBar('battery', 168, 204, 140, 20)\n"
                     "gui_setAttribute('battery', 'positionMarkers', '1')\n"),
              0)
        << f->log();
    auto* tree = static_cast<simGuiTreeViewBox*>(f->element("models"));
    simGuiTreeViewBoxItem* models = addItem(tree->root, "Models", true);
    addItem(models, "Trainer 40");
    addItem(models, "Glider");
    // The inner call returns Sites and the outer one Airfield, so the parent collapsed here is
    // Sites: its row shows closed while Models stays open.
    addItem(addItem(tree->root, "Sites"), "Airfield")->parent->collapse();
    tree->selectedItem = models->getChild(0);

    auto* table = static_cast<simGuiTable*>(f->element("scores"));
    auto* pilot = table->addColumn(new simGuiTableColumn("Pilot", 80, table));
    auto* score = table->addColumn(new simGuiTableColumn("Score", 60, table));
    const char* rows[][2] = {{"Alex", "920"}, {"Sam", "870"}};
    for (const auto& r : rows) {
        // Each pass adds one cell to both columns, which keeps their rows paired. The prefixes
        // keep the label names distinct, as in pAlex and sAlex.
        pilot->addElement(new simGuiTableElement(
            new simGuiLabel(std::string("p") + r[0], 0, 0, 70, 18, "", r[0], "left"), 24, pilot));
        score->addElement(new simGuiTableElement(
            new simGuiLabel(std::string("s") + r[0], 0, 0, 50, 18, "", r[1], "left"), 24, score));
    }
    table->setValue(0);

    // On the 0 to 100 range 5 marks are 25 apart, so 75 puts the knob on mark 3.
    f->element("trim")->setValue(75);
    // The value is a fraction of the width: 0.65 of 140 pixels fills 91.
    f->element("battery")->setValue(0.65f);
    g_guiManager->bringToFront(bar);
    f->update();
    f->advance(400);
    f->render();  // lays the table's cells out
    // Drawn after the layout pass, so the picture read back has the cells in place.
    renderGui();
    compareWithReference(readBack(), "valueControls");
}
