/*
 * Builds a table with one row per failure and moves the values of its combo boxes to and from the
 * application's failure settings. Four script handlers drive it: init fills the table from the
 * stored pairs, accept writes the combos back, reset zeroes both sides and cancel only closes the
 * dialog. The row number is the shared key, picking the texts, the element names and the settings
 * pair. Accept and reset find the combos through the table's columns, so they rely on init having
 * built the rows.
 */
#include "app/screens/zarnFailuresScreen.h"

#include <lua.hpp>

#include <string>

#include "app/core/zarnApplication.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiTable.h"
#include "engine/gui/simGuiTableColumn.h"
#include "engine/gui/simGuiTableElement.h"

namespace zarnFailuresScreen {

namespace {

// The position decides which settings pair a row edits. Rows 1 to 4 also take their element names
// from these texts, so row 3 owns "combo_frequency_Rudder" and a changed text renames its
// elements.
const char* const failureTexts[5] = {"Engine", "Elevator", "Aileron", "Rudder", "Tail-rotor"};
const char* const frequencyTexts[7] = {"Never", "Randomly", "After Take-off", "After 10 s",
                                       "After 30 s", "After 1 min", "After 5 mins"};
const char* const engineOptions[2] = {"Random engine", "All engines"};
const char* const stickOptions[4] = {"Stick at min", "Stick at max", "Stick at centre", "Stick at last input"};

simGuiTable* table() {
    return g_guiManager ? dynamic_cast<simGuiTable*>(g_guiManager->getElement("table_failures")) : nullptr;
}

// The element names of a row end in "engine" for the engine and in the failure's text otherwise.
std::string suffix(int row) { return row == 0 ? std::string("engine") : std::string(failureTexts[row]); }

void fillFrequencyCombo(simGuiComboBox* combo) {
    for (const char* text : frequencyTexts) combo->addItem(text, false, nullptr, 0);
}

int init(lua_State*) {
    // The models go before any check, so they are gone even when the table is missing and nothing
    // is built.
    if (g_zarnApplication) g_zarnApplication->destroyAllModels(true);
    simGuiTable* t = table();
    if (!t || !g_resources || !g_zarnApplication) return 0;
    simGuiTableColumn* failure = t->addColumn(new simGuiTableColumn("Failure", 200, t));
    simGuiTableColumn* frequency = t->addColumn(new simGuiTableColumn("Frequency", 160, t));
    simGuiTableColumn* options = t->addColumn(new simGuiTableColumn("Options", 160, t));
    // The table's collection and parent form are made current while the new elements are created,
    // and both are put back after the loop. The early return above comes before the switch, so it
    // has nothing to restore.
    const std::string previousCollection = g_resources->getCurrentCollection();
    simGuiElement* previousForm = g_guiManager->currentDialogForm;
    g_resources->setCurrentCollection(t->collectionName());
    g_guiManager->currentDialogForm = t->getParent();
    for (int row = 0; row < 5; ++row) {
        const int height = row == 0 ? 30 : 26;
        const int32_t* pair = g_zarnApplication->failureSettings[row];
        auto* label = new simGuiLabel("label_failure_" + suffix(row), 0, 0, 150, 26, "", failureTexts[row], "left");
        failure->addElement(new simGuiTableElement(label, height, failure));
        auto* often = new simGuiComboBox("combo_frequency_" + suffix(row), 0, 0, 155, 26, "", "", "", "");
        fillFrequencyCombo(often);
        frequency->addElement(new simGuiTableElement(often, height, frequency));
        // The stored code is applied after the items are in, because a combo without items has
        // nothing to select.
        often->setValueAndNotify(pair[0], true);
        auto* how = new simGuiComboBox("combo_options_" + suffix(row), 0, 0, 160, 26, "", "", "", "");
        // The engine row offers two choices and the others four, so an option code can only be
        // read together with its row.
        if (row == 0)
            for (const char* text : engineOptions) how->addItem(text, false, nullptr, 0);
        else
            for (const char* text : stickOptions) how->addItem(text, false, nullptr, 0);
        options->addElement(new simGuiTableElement(how, height, options));
        how->setValueAndNotify(pair[1], true);
    }
    g_resources->setCurrentCollection(previousCollection);
    g_guiManager->currentDialogForm = previousForm;
    return 0;
}

// Calls visit(row, frequency combo, options combo) for the rows the table holds.
template <typename F>
void forEachRow(F&& visit) {
    simGuiTable* t = table();
    if (!t) return;
    simGuiTableColumn* failure = t->getColumn("Failure");
    simGuiTableColumn* frequency = t->getColumn("Frequency");
    simGuiTableColumn* options = t->getColumn("Options");
    // A missing column or an empty combo column means that no row is visited at all.
    if (!failure || !frequency || !options || !frequency->getCellCount() || !options->getCellCount()) return;
    for (int i = 0; i < failure->getCellCount() && i < 25; ++i) {
        simGuiTableElement* f = frequency->getCell(i);
        simGuiTableElement* o = options->getCell(i);
        if (f && o && f->element && o->element) visit(i, f->element, o->element);
    }
}

int accept(lua_State*) {
    if (!g_zarnApplication) return 0;
    // Clearing first leaves zeroed whatever pair the loop below does not reach, for instance when
    // the table is missing.
    g_zarnApplication->clearFailureSettings();
    forEachRow([](int i, simGuiElement* frequency, simGuiElement* option) {
        g_zarnApplication->failureSettings[i][0] = static_cast<int32_t>(frequency->getValue());
        g_zarnApplication->failureSettings[i][1] = static_cast<int32_t>(option->getValue());
    });
    // The dialog goes last, since the combos must still exist while their values are read.
    if (g_resources) g_resources->destroyCollection("dialog_setupFailures");
    return 0;
}

int reset(lua_State*) {
    if (!g_zarnApplication) return 0;
    // The stored settings are cleared right away and not at accept, so a cancel after a reset does
    // not bring them back.
    g_zarnApplication->clearFailureSettings();
    forEachRow([](int, simGuiElement* frequency, simGuiElement* option) {
        frequency->setValueAndNotify(0, true);
        option->setValueAndNotify(0, true);
    });
    return 0;
}

int cancel(lua_State*) {
    if (g_resources) g_resources->destroyCollection("dialog_setupFailures");
    return 0;
}

const simScriptFunction table_[] = {
    {"func_setupFailures_init", &init, 0},
    {"func_setupFailures_accept", &accept, 0},
    {"func_setupFailures_cancel", &cancel, 0},
    {"func_setupFailures_reset", &reset, 0},
};

}  // namespace

std::vector<simScriptFunction> screenFunctions() { return {std::begin(table_), std::end(table_)}; }

}  // namespace zarnFailuresScreen
