// The flight-information panel's options dialog: a modal table of check boxes, one per row of
// the panel, grouped under four headers; accepting copies the ticks into the options' show-data
// flags, cancelling discards them.
#include <lua.hpp>

#include "app/core/zarnApplication.h"
#include "app/widgets/vxFlightInformation.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiCheckBox.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiTable.h"
#include "engine/gui/simGuiTableColumn.h"
#include "engine/gui/simGuiTableElement.h"

namespace {

// showOptions creates the dialog under this collection and closeDialog destroys it by the same
// name.
const char* const dialogCollection = "vxFlightInformation_options";

// The dialog's rows: a header (index -1) or an item with its suffix, text key and flag.
struct optionRow {
    // Completes the element name "check_" + suffix, by which onOptionsAccept finds the box again,
    // so each item needs a suffix of its own. Headers leave it empty.
    const char* suffix;
    const char* key;
    // Position in the show-data flags. Headers carry -1, so it must be tested before it is used as
    // an array index.
    int index;
};
// Four headers and 19 items, each flag once. The items follow the same sequence as rowOrder, so
// the dialog lists the read-outs as the panel shows them; a change to one order needs the same
// change in the other.
const optionRow optionRows[23] = {
    {"", "gui_flightInfo_header_system", -1},
    {"FPS", "gui_flightInfo_data_FPS", 0},
    {"resolution", "gui_flightInfo_data_resolution", 1},
    {"", "gui_flightInfo_header_model", -1},
    {"altitude", "gui_flightInfo_data_altitude", 2},
    {"velocity", "gui_flightInfo_data_velocity", 3},
    {"heading", "gui_flightInfo_data_heading", 4},
    {"modelDistance", "gui_flightInfo_data_modelDistance", 18},
    {"windHeading", "gui_flightInfo_data_windHeading", 5},
    {"windSpeed", "gui_flightInfo_data_windSpeed", 6},
    {"throttle", "gui_flightInfo_data_throttle", 7},
    {"gearState", "gui_flightInfo_data_gear", 8},
    {"", "gui_flightInfo_header_fixedWing", -1},
    {"elevator", "gui_flightInfo_data_elevator", 9},
    {"rudder", "gui_flightInfo_data_rudder", 12},
    {"leftAileron", "gui_flightInfo_data_leftAileron", 10},
    {"rightAileron", "gui_flightInfo_data_rightAileron", 11},
    {"flaps", "gui_flightInfo_data_flaps", 13},
    {"", "gui_flightInfo_header_helicopter", -1},
    {"mainRotorRpm", "gui_flightInfo_data_rotorRpm", 14},
    {"collective", "gui_flightInfo_data_collective", 16},
    {"governorRpm", "gui_flightInfo_data_governorRpm", 17},
    {"tailRotorRpm", "gui_flightInfo_data_tailRpm", 15},
};

void closeDialog() {
    if (g_resources) g_resources->destroyCollection(dialogCollection);
}

}  // namespace

// Builds the dialog anew on each call, with the ticks taken from the current flags. The flags
// themselves change only in onOptionsAccept.
void vxFlightInformation::showOptions() {
    if (!g_guiManager || !g_resources || !g_zarnOptions) return;
    // Made current before the first element is created, and set back to "general" at the end. The
    // early return stands before this switch, so no path leaves the dialog's collection current.
    g_resources->setCurrentCollection(dialogCollection);
    auto* dialog = new simGuiDialogBox("flightInfoOptions", 0, 0, 300, 500, "Flight information settings", "centre",
                                       nullptr);
    dialog->dialogStyle = simGuiDialogBox::divider;
    // The buttons and the table are not handed the dialog in their constructors; the manager's
    // current form is set before they are made and cleared once the table is complete.
    g_guiManager->currentDialogForm = dialog;
    dialog->setModal(true);
    new simGuiButton("button_cancel", 190, 455, 100, 26, "Cancel", "vxFlightInformation_func_onOptionsCancel");
    new simGuiButton("button_accept", 80, 455, 100, 26, "Accept", "vxFlightInformation_func_onOptionsAccept");
    auto* table = new simGuiTable("table_main", 10, 37, 280, 395, "");
    table->drawRowHighlight = false;
    // No row is selected: the rows are a list of check boxes, not a choice.
    table->setValue(-1);
    // The column widths, 220 and 60, add up to the table's 280.
    auto* items = table->addColumn(new simGuiTableColumn("Item to display", 220, table));
    auto* ticks = table->addColumn(new simGuiTableColumn("", 60, table));
    simColour headerColour;
    headerColour.set(55, 0, 0, 255);
    // Every pass adds one element of height 28 to both columns, which keeps each tick level with
    // its text.
    for (const optionRow& row : optionRows) {
        const std::string text = zarnApplication::getText(row.key);
        if (row.index < 0) {
            auto* label = new simGuiLabel("label_header", 10, 0, 300, 26, "simGuiFontId_bold", text, "left");
            items->addElement(new simGuiTableElement(label, 28, items))->colour = headerColour;
            // A header has no check box, but the tick column still needs an empty element here, or
            // the boxes below would move up a row.
            ticks->addElement(new simGuiTableElement(nullptr, 28, ticks))->colour = headerColour;
            continue;
        }
        auto* label = new simGuiLabel(std::string("label_") + row.suffix, 10, 0, 300, 26, "simGuiFontId_main", text,
                                      "left");
        items->addElement(new simGuiTableElement(label, 28, items));
        auto* box = new simGuiCheckBox(std::string("check_") + row.suffix, 250, 0, 26, 26, "", "");
        box->setValue(g_zarnOptions->default_flightInfo_showData[row.index] ? 1.0f : 0.0f);
        ticks->addElement(new simGuiTableElement(box, 28, ticks));
    }
    // Called after the last row has been added, so that it covers all the cells.
    table->layoutCells();
    g_guiManager->currentDialogForm = nullptr;
    g_resources->setCurrentCollection("general");
}

// Reads the boxes first and closes afterwards, since closing destroys the collection they were
// created in.
int vxFlightInformation::onOptionsAccept(lua_State*) {
    if (g_guiManager && g_zarnOptions)
        for (const optionRow& row : optionRows) {
            if (row.index < 0) continue;
            // A box that is not found leaves its flag as it was. The test above 0 matches the 1
            // and 0 that showOptions sets.
            if (simGuiElement* box = g_guiManager->getElement(std::string("check_") + row.suffix))
                g_zarnOptions->default_flightInfo_showData[row.index] = box->getValue() > 0;
        }
    closeDialog();
    return 0;
}

// Nothing has to be undone: the ticks live only in the boxes until they are accepted.
int vxFlightInformation::onOptionsCancel(lua_State*) {
    closeDialog();
    return 0;
}
