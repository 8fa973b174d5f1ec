// The updates screen: the table of the listing, its check boxes and the screen's own buttons.
#include <cstdint>

#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "app/updates/vxGui_updates.h"
#include "app/updates/vxUpdateBoxes.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInternetConnection.h"
#include "engine/core/simResources.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiCheckBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiImage.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiTable.h"
#include "engine/gui/simGuiTableColumn.h"
#include "engine/gui/simGuiTableElement.h"

// While false, installed entries are left out of the table. onInitialise puts it back to false,
// and the screen's check box changes it through onShowInstalledChanged.
bool vxGui_updates::showInstalledUpdates = false;

namespace {

// Indexed by updateClass 0 to 3; countEntries supplies the number.
const char* const headerTexts[4] = {"Program updates (%d)", "Models (%d)", "Flying sites (%d)", "Extras (%d)"};

void addCell(simGuiTableColumn* column, simGuiElement* cell) {
    column->addElement(new simGuiTableElement(cell, 26, column));
}

}  // namespace

// Rebuilds the whole table from updateListing, so it is called again after any change the boxes
// must show. It expects entries grouped by class, as sortListing leaves them; otherwise a class
// would get its header several times.
void vxGui_updates::buildTable() {
    auto* table = dynamic_cast<simGuiTable*>(guiElement("table_updates"));
    if (!table || !g_resources) return;
    table->clear();
    const char* titles[5] = {"Install", "Ignore", "Description", "Date", "Size"};
    const int widths[5] = {50, 50, 400, 90, 90};
    simGuiTableColumn* c[5];
    for (int i = 0; i < 5; ++i) c[i] = table->addColumn(new simGuiTableColumn(titles[i], widths[i], table));
    // The cells belong to the table's collection and to the dialog the table is in.
    std::string previousCollection = g_resources->getCurrentCollection();
    simGuiElement* previousForm = g_guiManager->currentDialogForm;
    g_resources->setCurrentCollection(table->collectionName());
    g_guiManager->currentDialogForm = table->getParent();
    // Starts outside 0..3, so the first row shown with a real class gets a header.
    int group = 4;
    for (size_t i = 0; i < updateListing.size(); ++i) {
        const vxUpdateEntry& e = updateListing[i];
        // Skipping before the header test means that a class whose entries are all hidden shows no
        // header either.
        if (e.installed && !showInstalledUpdates) continue;
        if (e.updateClass != group && e.updateClass >= 0 && e.updateClass < 4) {
            group = e.updateClass;
            auto* image = new simGuiImage("header_image", 0, 0, 660, 23, nullptr);
            simColour grey;
            grey.set(255, 36, 36, 36);
            image->setColour(grey);
            addCell(c[0], image);
            auto* label = new simGuiLabel("header_label", -40, 0, 670, 23, "simGuiFontId_bold",
                                          utils::format(headerTexts[group], countEntries(group)), "left");
            simColour white;
            white.set(255, 255, 255, 255);
            label->setColour(white);
            addCell(c[1], label);
            // The header puts a cell in each of the five columns, which keeps the rows below
            // aligned across them.
            for (int k = 2; k < 5; ++k) addCell(c[k], new simGuiLabel("header_empty", 0, 0, 10, 23, "", "", "left"));
        }
        // The position in updateListing, not the visible row: with entry 0 hidden, the first row
        // carries 1.
        const int index = static_cast<int>(i);
        auto* install = new simGuiCheckBox(utils::format("check_install_%d", index), 0, 0, 45, 23, "Install",
                                           "func_updates_itemInstallChanged");
        // The index itself is stored as the pointer's value, so there is nothing to free.
        // rowChanged converts it back to find the entry.
        install->setDataPointer(0, reinterpret_cast<void*>(static_cast<intptr_t>(index)));
        install->setValue(e.selected ? 1.0f : 0.0f);
        c[0]->addElement(new simGuiTableElement(install, 26, c[0]));
        if (e.installed) {
            simColour shade;
            shade.set(55, 0, 0, 0);
            c[0]->cells.back()->colour = shade;
        }
        auto* ignore = new simGuiCheckBox(utils::format("button_ignore_%d", index), 0, 0, 45, 23, "Ignore",
                                          "func_updates_itemIgnore");
        ignore->setDataPointer(0, reinterpret_cast<void*>(static_cast<intptr_t>(index)));
        ignore->setValue(e.ignored ? 1.0f : 0.0f);
        addCell(c[1], ignore);
        addCell(c[2], new simGuiLabel(utils::format("label_description_%d", index), 0, 0, 430, 26, "", e.description, "left"));
        addCell(c[3], new simGuiLabel(utils::format("label_date_%d", index), 0, 0, 100, 26, "", e.date, "left"));
        addCell(c[4], new simGuiLabel(utils::format("label_size_%d", index), 0, 0, 100, 26, "",
                                      utils::format("%d KB", e.size), "left"));
    }
    // Both settings are global and would affect elements created later, so they are put back as
    // found. A return added between the change and this point would have to do the same.
    g_guiManager->currentDialogForm = previousForm;
    g_resources->setCurrentCollection(previousCollection);
}

// Writes the same option that onInitialise reads to set the box. When the element is not found,
// the option keeps its value.
void vxGui_updates::setAutoCheckFromElement(const std::string& elementName) {
    simGuiElement* box = guiElement(elementName);
    if (box && g_zarnOptions) g_zarnOptions->default_showHelperDialogs[3] = box->getValue() != 0;
}

// Runs the check from start to end: message box, connection, download, sort, table. On success it
// returns without closeConnection, leaving that to a later step such as onCancel. On failure it
// shows a box whose button runs onCancel, and closes the connection itself.
void vxGui_updates::onInitialise() {
    if (isInstallRunning()) return;
    showInstalledUpdates = false;
    if (simGuiElement* check = guiElement("checkAutoCheck"))
        check->setValue(g_zarnOptions && g_zarnOptions->default_showHelperDialogs[3] ? 1.0f : 0.0f);
    vxUpdateBoxes::show(zarnApplication::getText("gui_updates_checkingTitle"), zarnApplication::getText("gui_updates_checking"),
                        "", "");
    warnIfPlainHttp();
    bool connected = openConnection();
    if (connected && downloadListing("/files/update_file_listing.crv")) {
        // The user has seen what the server offers today only once the listing arrived.
        if (g_zarnOptions) g_zarnOptions->lastUpdateCheckDate = today();
        if (g_resources) g_resources->destroyCollection("currentMessageBoxCollection");
        // Must come before buildTable, whose headers and row indices both depend on the final
        // order.
        sortListing();
        buildTable();
        vxUpdateBoxes::logProblems();
        return;
    }
    simLog(connected ? "vxGui_updates::onInitialise - file retrieval failed\n"
                     : "vxGui_updates::onInitialise - connection failed\n");
    vxUpdateBoxes::logProblems();
    if (g_resources) g_resources->destroyCollection("currentMessageBoxCollection");
    vxUpdateBoxes::show(zarnApplication::getText("gui_updates_connectionFailedTitle"),
                        zarnApplication::getText("gui_updates_connectionFailed"), zarnApplication::getText("common_ok"),
                        "func_updates_onCancel");
    closeConnection();
}

// Does nothing while an install is running. The auto-check box is read first, while the screen's
// elements still exist; the "updates" collection is destroyed last.
void vxGui_updates::onCancel() {
    if (isInstallRunning()) return;
    setAutoCheckFromElement("checkAutoCheck");
    if (!g_resources) return;
    g_resources->destroyCollection("currentMessageBoxCollection");
    closeConnection();
    g_resources->destroyCollection("updates");
}
