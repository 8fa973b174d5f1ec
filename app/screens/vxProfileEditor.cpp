// The profile editor: building its two tables from the selected profile, the live bars and the
// interface check of every frame, keeping the tables in step when a row changes, the copy of a
// stock profile on its first change, and saving.
#include "app/screens/vxProfileEditor.h"

#include <lua.hpp>

#include <algorithm>
#include <deque>
#include <memory>

#include "app/controls/vxControlDefinition.h"
#include "app/controls/vxControlInputText.h"
#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileFolder.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/controls/vxUsbInterface.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "app/core/zarnOptions.h"
#include "app/screens/vxControlGroups.h"
#include "app/screens/vxCustomProfiles.h"
#include "app/screens/vxScreenParts.h"
#include "app/screens/zarnScreens.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiCheckBox.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/gui/simGuiProgressBar.h"
#include "engine/gui/simGuiTable.h"
#include "engine/gui/simGuiTableColumn.h"
#include "engine/gui/simGuiTableElement.h"
#include "platform/files/platformFiles.h"

namespace {

// The collection of the whole editor; createProfile destroys it after a successful save, which
// closes the screen.
const char* const editorCollection = "editControlProfileCollection";
const char* const detailedTable = "table_controls";
const char* const simpleTable = "table_controlsSimple";

}  // namespace

// Set while code rather than the pilot changes the widgets. The handlers changed, inputChanged and
// rowChanged return at once while it is true; otherwise filling a row could pass for an edit,
// which would replace a stock profile by a copy and overwrite the linked rows of the other table.
bool vxProfileEditorUpdating = false;

namespace {

bool& updating = vxProfileEditorUpdating;
// The rows' own curves (the Curve buttons point at them), per table; rebuilt with the table.
std::deque<vxControlCurve> rowCurves[2];
// A profile the editor holds that no folder lists yet: the unsaved copy of a stock profile, or
// the empty profile of the create-profile wizard. Listed (and given up) when saved.
std::unique_ptr<vxControlProfile> unlisted;

vxControlProfileManager* editorManager() { return g_controlProfileManager; }
vxControlProfile* selected() { return editorManager() ? editorManager()->selectedProfile : nullptr; }

// A missing element and one of another type both give null, so callers need a single test.
simGuiTable* table(const char* name) {
    simGuiElement* e = guiElement(name);
    return e && e->getTypeName() == "simGuiTable" ? static_cast<simGuiTable*>(e) : nullptr;
}

template <typename T>
T* as(simGuiElement* e, const char* type) {
    // The type name is compared first because static_cast checks nothing. The match is exact: an
    // element that reports a different name, even for a derived type, gives null.
    return e && e->getTypeName() == type ? static_cast<T*>(e) : nullptr;
}

// These titles are also lookup keys, since cellElement finds a column by its text. Their order has
// to match columnWidths and the enum below.
const char* const columnNames[7] = {"Control", "Min", "Status", "Max", "Invert", "Curve", "Input"};
// The Control column gives five pixels to the Curve column, whose title needs 43 from its
// left edge; the names of the controls get the width of their column. The Status column gives
// ten to the Input column, whose list shows "Controller channel 8" whole left of its button.
const int columnWidths[7] = {175, 40, 190, 40, 45, 45, 175};
enum { colControl, colMin, colStatus, colMax, colInvert, colCurve, colInput };

// One row's widgets, found through the row index in every column.
struct rowWidgets {
    // Members stay null where a cell is missing or holds another type. In a group header row only
    // the label is set, because the other cells are plain labels that fail the type tests.
    simGuiElement* label = nullptr;
    simGuiEditBox* low = nullptr;
    simGuiProgressBar* status = nullptr;
    simGuiEditBox* high = nullptr;
    simGuiCheckBox* invert = nullptr;
    simGuiButton* curve = nullptr;
    simGuiComboBox* input = nullptr;
};

// The table must not be null and the row not negative; a row past the end gives null. Elements the
// manager no longer knows, or that are queued, count as absent, so callers do not write into
// widgets on their way out.
simGuiElement* cellElement(simGuiTable* t, int column, int row) {
    simGuiTableColumn* c = t->getColumn(columnNames[column]);
    simGuiTableElement* cell = c && row < c->getCellCount() ? c->getCell(row) : nullptr;
    simGuiElement* e = cell ? cell->element : nullptr;
    return e && g_guiManager->isElement(e) && !e->isQueued() ? e : nullptr;
}

rowWidgets widgetsAt(simGuiTable* t, int row) {
    rowWidgets w;
    w.label = cellElement(t, colControl, row);
    w.low = as<simGuiEditBox>(cellElement(t, colMin, row), "simGuiEditBox");
    w.status = as<simGuiProgressBar>(cellElement(t, colStatus, row), "simGuiProgressBar");
    w.high = as<simGuiEditBox>(cellElement(t, colMax, row), "simGuiEditBox");
    w.invert = as<simGuiCheckBox>(cellElement(t, colInvert, row), "simGuiCheckBox");
    w.curve = as<simGuiButton>(cellElement(t, colCurve, row), "simGuiButton");
    w.input = as<simGuiComboBox>(cellElement(t, colInput, row), "simGuiComboBox");
    return w;
}

// The rows of the table whose control label names this control.
std::vector<int> rowsOf(simGuiTable* t, const std::string& control) {
    // A vector, because a control may fill several rows or none; callers loop over the result and
    // do nothing when it is empty.
    std::vector<int> rows;
    simGuiTableColumn* c = t ? t->getColumn("Control") : nullptr;
    for (int i = 0; c && i < c->getCellCount(); ++i) {
        simGuiElement* label = cellElement(t, colControl, i);
        if (label && label->getDataString(0) == control) rows.push_back(i);
    }
    return rows;
}

bool isKeyInput(int type) { return type == vxControlProfileMapping::oneKey || type == vxControlProfileMapping::keyPair; }

// The pointer leads into rowCurves, not to a copy: writing through it changes the row's curve at
// once, though the button's picture follows only after showCurveButton.
vxControlCurve* rowCurve(const rowWidgets& w) {
    return w.curve ? static_cast<vxControlCurve*>(w.curve->getDataPointer(0)) : nullptr;
}

// The Curve button shows "..." for a straight curve, else the curve picture.
void showCurveButton(simGuiButton* button, const vxControlCurve& curve) {
    if (curve.isLinear()) {
        button->setText("...");
        button->image = nullptr;
    } else {
        button->setText("");
        button->image = vxScreenParts::texture("curve_expoSquareRoot.bmp");
    }
}

void addCell(simGuiTableColumn* column, simGuiElement* e) { column->addElement(new simGuiTableElement(e, 32, column)); }

// These tags link a widget back to its row: string 0 is the control's name, string 1 its display
// name, number 1 tells whether it takes a single key, and number 0 is the table. rowsOf searches
// the labels by string 0, and rowChanged uses number 0 to choose the direction of the update.
// Labels get no table number, as rowChanged does not start from them.
void tagRow(simGuiElement* e, const vxControlDefinition& d, int tableNumber, bool withTable) {
    e->setDataString(0, d.name);
    e->setDataString(1, d.displayName);
    e->setDataNumber(1, d.singleKey ? 1.0f : 0.0f);
    if (withTable) e->setDataNumber(0, static_cast<float>(tableNumber));
}

// Needs the manager. The list holds the general sources; the text of a particular key is not among
// them and is added by buildTable or copyRow when a row needs it.
void fillInputList(simGuiComboBox& list, const vxControlDefinition& d) {
    list.clear();
    for (const std::string& source : editorManager()->inputSourceNames) {
        if (source == "Keyboard key(s)" && !d.keysAllowed) continue;
        list.addItem(source, false, nullptr, 0);
    }
}

void setMultipleInputs(simGuiTable* t, const std::string& control, bool multiple);

// Rebuilds one table from the profile, with number 0 for the detailed and 1 for the simple one.
// Rows follow the order of defs, group headers included, so row i belongs to defs[i]; updateBars
// and refreshCurveButtons rely on this. The caller sets the updating flag, since filling the
// widgets must not count as an edit.
void buildTable(const char* tableName, int number, const std::vector<vxControlDefinition>& defs, vxControlProfile& profile) {
    simGuiTable* t = table(tableName);
    if (!t) return;
    t->clear();
    t->drawRowHighlight = false;
    simGuiTableColumn* columns[7];
    for (int c = 0; c < 7; ++c) columns[c] = t->addColumn(new simGuiTableColumn(columnNames[c], columnWidths[c], t));
    // Cleared after the table, whose old Curve buttons pointed at these curves. The container is a
    // deque because push_back leaves the addresses of earlier elements valid; in a vector, growth
    // would break the pointers held by rows already built.
    rowCurves[number].clear();
    const std::string previousCollection = g_resources->getCurrentCollection();
    simGuiElement* previousForm = g_guiManager->currentDialogForm;
    // New widgets join the current collection and form, so both are switched to the table's for
    // the loop and put back at the end.
    g_resources->setCurrentCollection(t->collectionName());
    g_guiManager->currentDialogForm = t->getParent();
    // The prefix keeps the element names of the two tables apart: row 3 has button_curve_3 in the
    // detailed table and simple_button_curve_3 in the simple one. Lookups by name depend on it.
    const std::string prefix = number ? "simple_" : "";
    for (size_t i = 0; i < defs.size(); ++i) {
        const vxControlDefinition& d = defs[i];
        const int n = static_cast<int>(i);
        auto name = [&](const char* format) { return prefix + utils::format(format, n); };
        if (d.groupHeader) {
            addCell(columns[colControl],
                    new simGuiLabel(name("mapping_label_%d"), 0, 0, 170, 26, "simGuiFontId_bold", d.displayName, "left"));
            for (int c = 1; c < 7; ++c) addCell(columns[c], new simGuiLabel(name("mapping_empty_%d"), 0, 0, 10, 26, "", "", "left"));
            // Tints the cells just added at the back of each column, so it has to follow all seven
            // addCell calls.
            for (int c = 0; c < 7; ++c) columns[c]->cells.back()->colour.set(55, 0, 0, 255);
            continue;
        }
        const vxControlProfileMapping* m = profile.findMapping(d.name);
        // A control the profile does not mention is shown as Unmapped with the range 0 to 100, not
        // inverted and with a default curve; the profile itself is not changed.
        const vxControlProfileMapping fallback(d.name, "Unmapped", false, 0, 100, vxControlCurve());
        if (!m) m = &fallback;
        auto* label = new simGuiLabel(name("mapping_label_%d"), 0, 0, 170, 26, "", d.displayName, "left");
        tagRow(label, d, number, false);
        addCell(columns[colControl], label);
        auto* low = new simGuiEditBox(name("edit_rangeMapping_low_%d"), 0, 0, 35, 26, "func_editControlProfile_changed");
        auto* high = new simGuiEditBox(name("edit_rangeMapping_high_%d"), 0, 0, 35, 26, "func_editControlProfile_changed");
        for (simGuiEditBox* box : {low, high}) {
            box->setAttribute("numericOnlyInteger", "1");
            box->setAttribute("rangeLow", "0");
            box->setAttribute("rangeHigh", "100");
            tagRow(box, d, number, true);
        }
        low->setText(utils::format("%d", m->lowEndPoint));
        high->setText(utils::format("%d", m->highEndPoint));
        addCell(columns[colMin], low);
        auto* status = new simGuiProgressBar(name("mapping_progress_%d"), 0, 0, 185, 23);
        status->setAttribute("positionMarkers", "1");
        addCell(columns[colStatus], status);
        addCell(columns[colMax], high);
        auto* invert = new simGuiCheckBox(name("check_reverseInput_%d"), 0, 0, 26, 26, "", "func_editControlProfile_changed");
        tagRow(invert, d, number, true);
        invert->setValue(m->reverse ? 1.0f : 0.0f);
        addCell(columns[colInvert], invert);
        auto* curve = new simGuiButton(name("button_curve_%d"), 0, 0, 26, 26, "...", "func_editControlProfile_onClickedCurve");
        tagRow(curve, d, number, true);
        // The row gets a copy of the curve, so edits stay out of the profile until it is saved.
        // The address is taken after push_back, when the element is in its final place.
        rowCurves[number].push_back(m->curve);
        curve->setDataPointer(0, &rowCurves[number].back());
        showCurveButton(curve, m->curve);
        addCell(columns[colCurve], curve);
        // 15 pixels short of its column: the list's scroll bar, when it has one, stays clear.
        auto* input = new simGuiComboBox(name("mapping_comboInput_%d"), 0, 0, 160, 26, "", "", "",
                                         "func_editControlProfile_inputChanged");
        tagRow(input, d, number, true);
        fillInputList(*input, d);
        const std::string text = displayInputText(m->inputType, m->a, m->b);
        // A key's text is not one of the general sources, so it has to be added before it can be
        // selected.
        if (isKeyInput(m->inputType) && !input->findItem(text)) input->addItem(text, false, nullptr, 0);
        addCell(columns[colInput], input);
        if (number == 1 && m->inputType == vxControlProfileMapping::multipleInputs) {
            // The detailed rows of this group differ: the simple row stands for none of them.
            g_resources->setCurrentCollection(previousCollection);
            g_guiManager->currentDialogForm = previousForm;
            // The label and the input cell must be in their columns by now, because
            // setMultipleInputs finds the row through the table. The call disables the row's range
            // boxes, bar, Invert and Curve; the bar and the Curve button are enabled again right
            // after it. The collection and form are switched back for the rows still to come.
            setMultipleInputs(t, d.name, true);
            g_resources->setCurrentCollection(t->collectionName());
            g_guiManager->currentDialogForm = t->getParent();
            status->enable();
            curve->enable();
        } else {
            input->selectItem(text, true);
        }
    }
    g_guiManager->currentDialogForm = previousForm;
    g_resources->setCurrentCollection(previousCollection);
    t->layoutCells();
}

// Both tables exist all the time and the option only decides which is visible, so a switch of mode
// loses no edits. Setting both check boxes here makes them act as a pair. Without options the
// simple table is shown.
void showMode() {
    const bool detailed = g_zarnOptions && g_zarnOptions->default_editControlProfile_detailedMode;
    if (simGuiTable* t = table(detailedTable)) t->setVisible(detailed);
    if (simGuiTable* t = table(simpleTable)) t->setVisible(!detailed);
    if (simGuiElement* e = guiElement("check_simpleControls")) e->setValue(detailed ? 0 : 1);
    if (simGuiElement* e = guiElement("check_detailedControls")) e->setValue(detailed ? 1 : 0);
}

// Settles who owns the selected profile and then fills the name box and both tables from it. Both
// tables are built whatever the mode, because a change in one is carried over to the other and
// createProfile reads both.
int editorInit(lua_State*) {
    vxControlProfile* profile = selected();
    if (!profile || !g_resources || !g_guiManager) return 0;
    // A profile no folder lists is the editor's to keep until it is saved.
    bool listed = false;
    for (int f = 0; f < editorManager()->getFolderCount() && !listed; ++f) {
        vxControlProfileFolder* folder = editorManager()->getFolder(f);
        for (int i = 0; folder && i < folder->getProfileCount(); ++i)
            if (folder->getProfile(i) == profile) listed = true;
    }
    // The test for the same pointer matters: resetting a unique_ptr to the object it already holds
    // would delete that object. When a listed profile is selected instead, a copy still held from
    // earlier has no further use and is deleted.
    if (!listed && unlisted.get() != profile) unlisted.reset(profile);
    if (listed && unlisted) unlisted.reset();
    updating = true;
    if (simGuiElement* name = guiElement("edit_profileName")) name->setText(profile->getName());
    buildTable(detailedTable, 0, editorManager()->detailedControls, *profile);
    buildTable(simpleTable, 1, editorManager()->simpleControls, *profile);
    updating = false;
    showMode();
    return 0;
}

// The name of the clicked box decides the mode, and showMode then corrects the other box.
int modeChanged(lua_State* L) {
    const std::string name = simScriptArguments(L).getString(0);
    if (g_zarnOptions) {
        if (name == "check_simpleControls") g_zarnOptions->default_editControlProfile_detailedMode = false;
        if (name == "check_detailedControls") g_zarnOptions->default_editControlProfile_detailedMode = true;
    }
    showMode();
    return 0;
}

// Called on each update while the connection is missing, so it returns when a message box is
// already up. True means the interface is there but not active; false means there is no interface
// at all.
void showConnectionMessage(bool transmitter) {
    if (guiElement("messageBox_dialog")) return;
    simGuiDialogBox* box = simGuiMessageBox::showMessageBox(
        vxScreenParts::texture(transmitter ? "connectTransmitter.bmp" : "icon_connectInterface.bmp"),
        vxScreenParts::text("menu_editProfileError"),
        vxScreenParts::text(transmitter ? "menu_editProfileError_transmitter_text" : "menu_editProfileError_USB_text"),
        vxScreenParts::texture(transmitter ? "icon_connectTX_large.bmp" : "icon_connectInterface_large.bmp"),
        vxScreenParts::text("menu_editProfileError_cancel"), "func_editControlProfile_cancel", "", "", "", "",
        "cannotCalibrateMessage");
    if (box) box->icon = vxScreenParts::texture("icon_warning.bmp");
}

float barOf(const vxControlProfileMapping& m) {
    const float v = std::clamp(m.getValue(setupPilot, true), -1.0f, 1.0f);
    return (v + 1.0f) * 0.5f;
}

// Row i of the table has to stand for defs[i], as buildTable lays it out. Rows whose bar, list,
// check box or curve is missing are skipped, which covers a table that is being torn down.
void updateBars(simGuiTable* t, const std::vector<vxControlDefinition>& defs) {
    if (!t) return;
    for (size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].groupHeader) continue;
        const rowWidgets w = widgetsAt(t, static_cast<int>(i));
        const vxControlCurve* curve = rowCurve(w);
        if (!w.status || !w.input || !w.invert || !curve) continue;
        // The mapping is put together from the widgets, not taken from the profile, so the bar
        // shows edits that are not saved yet. It has no control name, since it serves only for
        // this one reading.
        vxControlProfileMapping m("", w.input->getText(), w.invert->getValue() != 0,
                                  w.low ? simGuiElement::readInteger(w.low->getText()) : 0,
                                  w.high ? simGuiElement::readInteger(w.high->getText()) : 100, *curve);
        w.status->setValue(barOf(m));
        // While the list is open, each entry shows its own source live, with the full range and a
        // default curve. This lets the pilot move a stick and see which channel answers.
        if (!w.input->open) continue;
        for (int j = 0; j < w.input->getItemCount(); ++j) {
            const vxControlProfileMapping item("", w.input->getItem(j)->text, false, 0, 100, vxControlCurve());
            w.input->setItemValue(j, barOf(item));
        }
    }
}

// Runs once per frame. Without an active interface the bars are left as they are and the message
// is shown. Once the interface is back, that message's collection is destroyed; boxes in other
// collections are not affected.
int editorUpdate(lua_State*) {
    if (!g_usbInterfaceManager) return 0;
    vxUsbInterface* usb = g_usbInterfaceManager->getInterface(setupPilot);
    if (!usb || !usb->active) {
        showConnectionMessage(usb != nullptr);
        return 0;
    }
    if (guiElement("messageBox_dialog") && g_resources) g_resources->destroyCollection("cannotCalibrateMessage");
    if (!editorManager()) return 0;
    updateBars(table(detailedTable), editorManager()->detailedControls);
    updateBars(table(simpleTable), editorManager()->simpleControls);
    return 0;
}

// Copies range, direction, curve and input from one row to the rows of a control in the other
// table. It clears the updating flag at the end instead of restoring it, so it must not be called
// while an outer update is still running; setMultipleInputs does restore it.
void copyRow(const char* sourceTable, const std::string& source, const char* targetTable, const std::string& target,
             bool invert) {
    simGuiTable* from = table(sourceTable);
    simGuiTable* to = table(targetTable);
    if (!from || !to) return;
    updating = true;
    const vxControlProfileMapping m = vxProfileEditor::readRow(from, source);
    for (int row : rowsOf(to, target)) {
        const rowWidgets w = widgetsAt(to, row);
        if (w.low) w.low->setText(utils::format("%d", m.lowEndPoint));
        if (w.high) w.high->setText(utils::format("%d", m.highEndPoint));
        // With invert set, the target gets the opposite direction: a reversed source gives an
        // unreversed target and the other way round. Without it the direction is copied as it is.
        if (w.invert) w.invert->setValue(m.reverse != invert ? 1.0f : 0.0f);
        // Changes the curve behind the button only. The button's own look is refreshed by
        // refreshCurveButtons.
        if (vxControlCurve* curve = rowCurve(w)) *curve = m.curve;
        if (!w.input) continue;
        const std::string text = displayInputText(m.inputType, m.a, m.b);
        // The target's list may not hold this key yet, so its text is added first; the test keeps
        // repeated copies from adding it twice.
        if (isKeyInput(m.inputType)) {
            if (!w.input->findItem(text)) w.input->addItem(text, false, nullptr, 0);
            w.input->selectItem(text, true);
        } else {
            w.input->selectItem(text, false);
        }
    }
    updating = false;
}

// Marks a simple row whose detailed rows no longer agree, or takes the mark away. A marked row has
// its widgets disabled except the input list, through which the pilot can give the whole group one
// input again. The former value of the updating flag is restored because buildTable calls this in
// the middle of its own update.
void setMultipleInputs(simGuiTable* t, const std::string& control, bool multiple) {
    if (!t) return;
    const bool wasUpdating = updating;
    updating = true;
    for (int row : rowsOf(t, control)) {
        const rowWidgets w = widgetsAt(t, row);
        for (simGuiElement* e : std::initializer_list<simGuiElement*>{w.low, w.high, w.status, w.invert, w.curve})
            if (e) multiple ? e->disable() : e->enable();
        if (!w.input) continue;
        if (multiple) {
            // The extra entry is added at most once, which is why the removal below can stop at
            // the first match.
            if (!w.input->findItem("Multiple inputs")) w.input->addItem("Multiple inputs", false, nullptr, 0);
            w.input->selectItem("Multiple inputs", false);
        } else {
            for (int j = w.input->getItemCount() - 1; j >= 0; --j)
                if (w.input->getItem(j)->text == "Multiple inputs") {
                    // Read before the removal, while the index still points at this entry. If it
                    // was the selected one, the selection falls back to the first entry.
                    const bool wasSelected = static_cast<int>(w.input->getValue()) == j;
                    w.input->removeItem(j);
                    if (wasSelected) w.input->setValue(0);
                    break;
                }
        }
    }
    updating = wasUpdating;
}

// The collective pitch has a simple counterpart of its own, so its row can be copied across. For
// any other control one simple row stands for a group, and a change to a single member turns that
// row into "Multiple inputs".
void detailedRowChanged(const std::string& control) {
    if (control == "collective_pitch") {
        copyRow(detailedTable, control, simpleTable, "simple_collective_pitch", false);
        return;
    }
    for (const vxControlGroup& g : vxControlGroup::all())
        for (const char* d : g.detailed)
            if (control == d) setMultipleInputs(table(simpleTable), g.simple, true);
}

// Passes the simple row on to each detailed control of its group, with the direction flipped for
// those that invertsReverse names. After that the group agrees again, so the "Multiple inputs"
// mark is taken off; the collective pitch is left out, as its detailed changes are copied back and
// do not set the mark.
void simpleRowChanged(const std::string& control) {
    for (const vxControlGroup& g : vxControlGroup::all()) {
        if (control != g.simple) continue;
        for (const char* d : g.detailed) copyRow(simpleTable, control, detailedTable, d, vxControlGroup::invertsReverse(d));
        if (control != "simple_collective_pitch") setMultipleInputs(table(simpleTable), control, false);
    }
}

// The first change of a stock profile puts an unsaved copy in "Custom" in its place.
void copyStockProfile() {
    // Needs the manager only when a profile is selected, which already implies it. A custom
    // profile is edited as it is, so the function ends here for it.
    vxControlProfile* profile = selected();
    if (!profile || profile->isCustom()) return;
    simGuiElement* nameBox = guiElement("edit_profileName");
    const std::string typed = nameBox ? nameBox->getText() : std::string();
    // The copy's name never takes another custom profile's name or file.
    const std::string wanted = typed != profile->getName() && !typed.empty() ? typed : profile->getName() + " Copy";
    std::string name = vxCustomProfiles::freeName(wanted);
    // When no free name is found the wanted one is used although it is taken; createProfile
    // refuses it until the pilot types another.
    if (name.empty()) name = wanted;
    // The copy holds the mappings of the stock profile, not the edited rows. Those stay in the
    // widgets until createProfile reads them.
    auto copy = std::make_unique<vxControlProfile>(*profile);
    copy->setName(name);
    copy->setFolder("Custom");
    // The selection moves to the copy while the tables stay as they are, so the change that led
    // here remains visible. The unlisted pointer keeps the copy alive until it is saved or
    // replaced.
    editorManager()->selectedProfile = copy.get();
    unlisted = std::move(copy);
    if (nameBox) nameBox->setText(name);
    const std::string collection = "cannotEditStockMessageBoxCollection";
    if (g_resources) g_resources->destroyCollection(collection);
    simGuiMessageBox::showMessageBox(vxScreenParts::texture("icon_warning.bmp"),
                                     vxScreenParts::text("menu_yourControls_cannotEditStock_title"),
                                     vxScreenParts::text("menu_yourControls_cannotEditStock_text"), nullptr,
                                     vxScreenParts::text("common_ok"), simGuiMessageBox::closeSource(collection, false),
                                     "", "", "", "", collection);
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The element name is the last argument; the edit boxes pass their name and then their text.
int changed(lua_State* L) {
    // Example: an edit box passes "edit_rangeMapping_low_3" and then "50". The last argument "50"
    // names no row widget, so the one before it is taken.
    if (updating) return 0;
    const simScriptArguments last(L, 1), beforeLast(L, 2);
    std::string name = last.isString(0) ? last.getString(0) : std::string();
    if (!contains(name, "mapping_comboInput") && !contains(name, "check_reverseInput") && !contains(name, "button_curve")) {
        name = beforeLast.isString(0) ? beforeLast.getString(0) : std::string();
        if (contains(name, "edit_rangeMapping")) simLog(name + "\n");
        else name.clear();
    }
    // An unrecognised sender leaves the name empty. rowChanged is called all the same, because it
    // also puts the copy in place of a stock profile.
    vxProfileEditor::rowChanged(name);
    return 0;
}

// The keyboard entry is not an input yet: it leads to requestKey with the control's display name
// and single-key tag, and the row is not passed on here. Other entries count as a finished change.
int inputChanged(lua_State* L) {
    if (updating) return 0;
    const std::string name = simScriptArguments(L).getString(0);
    simGuiElement* e = guiElement(name);
    if (!e) return 0;
    if (e->getText() == "Keyboard key(s)") {
        vxProfileEditor::requestKey(name, e->getDataString(1), e->getDataNumber(1) != 0);
        return 0;
    }
    vxProfileEditor::rowChanged(name);
    return 0;
}

void editorWarn(const std::string& key) {
    if (g_resources) g_resources->destroyCollection("currentWarningCollection");
    simGuiMessageBox::showWarningBox(vxScreenParts::text(key), "currentWarningCollection");
}

// Whether the profile is one of those listed in "Custom": the one that owns its file there.
bool ownsCustomFile(const vxControlProfile* profile) {
    // Compares pointers, not names: a profile that merely says it is in "Custom", like the unsaved
    // copy, is not listed there and owns no file yet.
    vxControlProfileFolder* custom = editorManager()->findFolder("Custom");
    for (int i = 0; custom && i < custom->getProfileCount(); ++i)
        if (custom->getProfile(i) == profile) return true;
    return false;
}

// Saves what the tables show under the name in the box. The order protects the pilot's data: first
// the checks that can refuse, then the write of a separate object, and only after that the removal
// of the old file and the update of the profile in memory. An early return leaves the tables open
// with their edits.
int createProfile(lua_State*) {
    vxControlProfile* profile = selected();
    if (!profile) return 0;
    simGuiElement* nameBox = guiElement("edit_profileName");
    const std::string name = nameBox ? nameBox->getText() : std::string("newUnnamedProfile");
    // The length is counted in bytes and the shortest accepted name has five. Without a name box
    // the fixed name above is used.
    if (name.size() < 5) {
        editorWarn("menu_yourControls_nameMinLength");
        return 0;
    }
    // A profile another folder lists (a stock profile saved without a change) stays where it
    // is: the save writes a profile of the pilot's own, an unsaved copy until it is listed.
    if (unlisted.get() != profile && !ownsCustomFile(profile)) {
        unlisted = std::make_unique<vxControlProfile>(*profile);
        profile = unlisted.get();
        editorManager()->selectedProfile = profile;
    }
    // Another custom profile's name, or its file, is refused.
    if (vxCustomProfiles::isTaken(name, profile)) {
        editorWarn("menu_yourControls_cannotSaveSameName");
        return 0;
    }
    // The rows go into a copy that is written first; the profile takes them only once its
    // file is safe, and an old file goes only after the new one is written.
    vxControlProfile edited(*profile);
    edited.setName(name);
    edited.setFolder("Custom");
    // Both tables are read, so the simple rows are saved along with the detailed ones and the
    // editor can show either mode again later. Header rows have no mapping.
    for (const auto* defs : {&editorManager()->detailedControls, &editorManager()->simpleControls}) {
        simGuiTable* t = table(defs == &editorManager()->detailedControls ? detailedTable : simpleTable);
        for (const vxControlDefinition& d : *defs)
            if (!d.groupHeader) edited.setMapping(vxProfileEditor::readRow(t, d.name));
    }
    vxControlProfileFolder* custom = editorManager()->makeFolder("Custom");
    if (!custom || !edited.save()) {
        vxCustomProfiles::showSaveFailed(name);
        return 0;
    }
    // The comparison and the old path have to be taken before setName below, after which the
    // former name and path are lost.
    const bool renamed = profile->getName() != name;
    const std::string oldPath = profile->getPath();
    // A new name need not mean a new file: renaming "a b" to "a_b" keeps the path. Without the
    // path test the deletion would hit the file just written.
    if (ownsCustomFile(profile) && oldPath != edited.getPath()) {
        profile->deleteFile();
        if (platformFiles::fileExists(oldPath))
            simLog("ERROR (vxProfileEditor::createProfile): Could not delete profile:" + oldPath + "\n");
    }
    profile->setName(name);
    profile->setFolder("Custom");
    // The object stays the same and only its contents change, so folders and pilots that point at
    // it see the new mappings without being told.
    profile->mappings = edited.mappings;
    // The editor gives the profile up before the folder lists it, or it would be deleted when
    // unlisted is next reset.
    if (unlisted.get() == profile) unlisted.release();
    custom->addProfile(profile);
    // The options keep each pilot's profile by name: a pilot flying the renamed profile keeps it.
    if (renamed)
        for (int pilot = 0; pilot < 8; ++pilot)
            if (editorManager()->getPilotProfile(pilot) == profile) editorManager()->setPilotProfile(pilot, profile);
    if (g_resources) {
        // Destroys the editor's widgets, so no element pointer from above may be used after this.
        g_resources->destroyCollection(editorCollection);
        g_resources->destroyCollection("currentMessageBoxCollection");
    }
    // The guard inside the script lets this run when the refresh function is not defined.
    if (g_scriptManager) g_scriptManager->runString("if func_yourControls_refresh then func_yourControls_refresh() end");
    return 0;
}

const simScriptFunction editorFunctionTable[] = {
    {"func_editControlProfile_init", &editorInit, 0},
    {"func_editControlProfile_modeChanged", &modeChanged, 1},
    {"func_editControlProfile_update", &editorUpdate, 0},
    {"func_editControlProfile_changed", &changed, 1},
    {"func_editControlProfile_inputChanged", &inputChanged, 1},
    {"func_editControlProfile_createProfile", &createProfile, 0},
};

}  // namespace

namespace vxProfileEditor {

// Turns the widgets of a control's row into a mapping, and is the one way rows are read for
// copyRow and createProfile. Without a table or a matching row the result is Unmapped with the
// range 0 to 100; a missing widget leaves its default in place. If several rows match, the last
// one wins.
vxControlProfileMapping readRow(simGuiTable* t, const std::string& control) {
    vxControlProfileMapping m(control, "Unmapped", false, 0, 100, vxControlCurve());
    if (!t) return m;
    for (int row : rowsOf(t, control)) {
        const rowWidgets w = widgetsAt(t, row);
        if (w.low) m.lowEndPoint = simGuiElement::readInteger(w.low->getText());
        if (w.high) m.highEndPoint = simGuiElement::readInteger(w.high->getText());
        if (w.invert) m.reverse = w.invert->getValue() != 0;
        if (w.input) m.setInput(w.input->getText());
        if (const vxControlCurve* curve = rowCurve(w)) m.curve = *curve;
    }
    return m;
}

// Brings the buttons of both tables in line with their curves after these were changed through the
// pointers. Rows are found by the names buildTable gave them, so header rows have no such button
// and are skipped.
void refreshCurveButtons() {
    if (!editorManager()) return;
    for (int number = 0; number < 2; ++number) {
        const std::vector<vxControlDefinition>& defs = number ? editorManager()->simpleControls : editorManager()->detailedControls;
        for (size_t i = 0; i < defs.size(); ++i) {
            auto* button = as<simGuiButton>(
                guiElement((number ? "simple_" : "") + utils::format("button_curve_%d", static_cast<int>(i))), "simGuiButton");
            const auto* curve = button ? static_cast<const vxControlCurve*>(button->getDataPointer(0)) : nullptr;
            if (curve) showCurveButton(button, *curve);
        }
    }
}

// Uses the same numbering as the table tag of the widgets: 0 is the detailed table, any other
// number the simple one.
simGuiTable* tableOf(int number) { return table(number ? simpleTable : detailedTable); }

// The common end of every edit: it first brings the other table in step and then makes sure that a
// stock profile is replaced by a copy. The table tag of the element tells which way to copy. A
// name that belongs to no row widget skips the first part but still leads to the copy.
void rowChanged(const std::string& elementName) {
    if (updating) return;
    auto isRowElement = [](const std::string& n) {
        return contains(n, "mapping_comboInput") || contains(n, "check_reverseInput") || contains(n, "button_curve") ||
               contains(n, "edit_rangeMapping");
    };
    simGuiElement* e = isRowElement(elementName) ? guiElement(elementName) : nullptr;
    if (e) {
        const std::string control = e->getDataString(0);
        if (e->getDataNumber(0) == 0) detailedRowChanged(control);
        else simpleRowChanged(control);
    }
    copyStockProfile();
}

simScriptFunctionTable functions() { return simScriptFunctionTable(editorFunctionTable); }

}  // namespace vxProfileEditor
