/*
 * Turns a model's "editableAttributeList" into the aircraft editor's controls and reacts to their
 * changes. setupValues drives it: it puts defaults into the model's Lua type table, records rows
 * and original values, runs the chosen variant, rebuilds the controls if asked and shows the
 * selected page. Rows, values and element lists share one row number, which edit boxes also carry
 * so that a key press finds its original value. Changes go through valueChangedFor, which moves
 * the centre of gravity marker or picks the pilot figure; dragging the marker takes the opposite
 * way through onCentreOfGravityMoved.
 */
#include "app/screens/zarnAttributeDialog.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/core/zarnApplication.h"
#include "app/core/zarnInflightTuningItem.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnModelType.h"
#include "app/screens/vxColourPicker.h"
#include "app/screens/zarnAircraftEditor.h"
#include "app/screens/zarnAircraftPreview.h"
#include "app/screens/zarnAircraftSelection.h"
#include "app/screens/zarnScreens.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInput.h"
#include "engine/core/simKeyboard.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptArguments.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiCheckBox.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiGroupFrame.h"
#include "engine/gui/simGuiImage.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiSlider.h"
#include "engine/gui/simGuiWheel.h"
#include "engine/render/simFont.h"
#include "engine/scene/manipulator.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simHeirachyNode.h"
#include "engine/scene/simTexture.h"

namespace zarnAttributeDialog {

namespace {

using zarnVariantFiles::attributeRow;
namespace kinds = zarnVariantFiles;

// One entry per row of the attribute list, headers included. The index is the row number used in
// control names, in rowElements and in valueTable.
std::vector<attributeRow> rowTable;
// Holds what the type table gave after applyDefaults and before the variant ran, in the model's
// units. keyHandler restores from it.
std::vector<valueRecord> valueTable;
std::vector<simGuiElement*> editorElementList;
// Every element of each row (frames, labels, controls), for the visibility pass.
std::vector<std::vector<simGuiElement*>> rowElements;
std::vector<simGuiElement*> headerTabs;
centreOfGravity centre;
// Set while the dialog changes its own controls: their change handlers return at once.
bool updating = false;

// Stored pointers can outlive their elements, so the manager is asked whether it still knows one
// before it is used.
bool live(simGuiElement* e) { return e && g_guiManager && g_guiManager->isElement(e); }

// Gives a copy of the stored choice, or a freshly made selection when there are no options or the
// pilot number is outside 0 to 7.
zarnModelSelection pilotSelection() {
    return g_zarnOptions && setupPilot >= 0 && setupPilot < 8 ? g_zarnOptions->default_model[setupPilot] : zarnModelSelection();
}

// Leaves one value on the stack for the caller to pop. The index must be absolute: the key is
// pushed before the lookup, so a negative index would be one place off. The read is raw, so no
// metamethod of the model runs.
void pushField(lua_State* L, int table, const std::string& field) {
    lua_pushlstring(L, field.data(), field.size());
    lua_rawget(L, table);
}

// A number gives one entry, a string only text, and a list its elements, with 0 for those that are
// not numbers. Nil and other types give the single entry -99. Infinite and NaN entries end as 0.
valueRecord readRecord(lua_State* L, int table, const std::string& field) {
    valueRecord r;
    pushField(L, table, field);
    if (lua_type(L, -1) == LUA_TNUMBER) {
        r.numbers.push_back(lua_tonumber(L, -1));
    } else if (lua_type(L, -1) == LUA_TSTRING) {
        r.text = lua_tostring(L, -1);
    } else if (lua_istable(L, -1)) {
        const int n = int(lua_objlen(L, -1));
        // At most 1000 elements are read, however long the model's list is.
        for (int i = 1; i <= n && i <= 1000; ++i) {
            lua_rawgeti(L, -1, i);
            r.numbers.push_back(lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0);
            lua_pop(L, 1);
        }
    } else {
        r.numbers.push_back(-99);
    }
    lua_pop(L, 1);
    for (double& v : r.numbers)
        if (!std::isfinite(v)) v = 0;
    return r;
}

// The kind of the model's current value: 0 nil, 1 number, 2 text, 3 table, 4 other.
int valueKind(lua_State* L, int table, const std::string& field) {
    // The type is tested exactly: the string "12" counts as text (2), although lua_isnumber would
    // accept it.
    pushField(L, table, field);
    const int t = lua_type(L, -1);
    lua_pop(L, 1);
    return t == LUA_TNIL ? 0 : t == LUA_TNUMBER ? 1 : t == LUA_TSTRING ? 2 : t == LUA_TTABLE ? 3 : 4;
}

// A missing field, a numeric string and a NaN or infinite number all give the fallback.
double numberOr(lua_State* L, int table, const std::string& field, double fallback) {
    pushField(L, table, field);
    double v = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : fallback;
    lua_pop(L, 1);
    return std::isfinite(v) ? v : fallback;
}

// The pilot figure of a pilot number: the n-th geometry below "geometry/pilots", loaded.
void choosePilot(int n) {
    // Cleared first, so a number below 1 or beyond the list leaves no figure chosen.
    aircraftPreviewState.pilotGeometry.clear();
    if (n < 1) return;
    std::vector<std::string> files;
    simResources::listFolder("geometry/pilots", "geo", files, true, 0);
    if (n > int(files.size())) return;
    // Counted from 1 because the pilot box has "None" as item 0: item 1 is files[0]. The fill
    // function for that box must list the folder in the same way, or item and figure drift apart.
    aircraftPreviewState.pilotGeometry = files[size_t(n - 1)];
    if (g_resources && aircraftPreviewState.pilotGeometry != "None")
        g_resources->loadResource(g_zarnApplication, "geometry/pilots", aircraftPreviewState.pilotGeometry, "", false, true, 0);
}

// Searched by the row's name, whereas the Lua type table is read by the row's field.
const zarnInflightTuningItem* tuningItemOf(const std::string& rowName) {
    return g_zarnApplication ? findNamedEntry(g_zarnApplication->inflightTuningItems, rowName) : nullptr;
}

// The label's own line break (made for the narrow list) is a blank in the description box, which
// is wide enough for the whole name on one line.
std::string tooltipOf(const attributeRow& row) {
    std::string label = row.label;
    std::replace(label.begin(), label.end(), '\n', ' ');
    return label + ":\n" + row.description;
}

// Files an element under its row, so that visibilityPass can show or hide it with its page, and
// returns it with its own type for further calls. rowElements must already have a slot for the
// row; setupValues sizes it before the rows are built.
template <class T>
T* made(T* e, int row, const attributeRow& r, bool tooltip = true) {
    if (tooltip) e->setTooltip(tooltipOf(r), "text_editAircraft_tooltip");
    rowElements[size_t(row)].push_back(e);
    return e;
}

// Ticked when the row already has a tuning item. The box is not registered through valueElement,
// so findAttributeElement returns the control holding the value and not this box.
simGuiElement* tuningBox(int i, const attributeRow& r, int y) {
    auto* box = made(new simGuiCheckBox(utils::format("inflightEditableCheckbox_%d", i), 31, y, 22, 22, "",
                                        "func_editAircraft_valueChanged"),
                     i, r, false);
    box->setValue(tuningItemOf(r.name) ? 1.0f : 0.0f);
    return box;
}

// Data string 0 is the key by which valueChangedFor and findAttributeElement recognise a control.
simGuiElement* valueElement(simGuiElement* e, const std::string& field) {
    e->setDataString(0, field);
    editorElementList.push_back(e);
    return e;
}

// The value a control shows: the tuning item's current value when the row has one.
double shownValue(const attributeRow& r, int k, double modelValue) {
    // The item's value is returned unconverted, while callers convert modelValue to the display
    // unit beforehand where the row has one. An element beyond the item's maximum falls back to
    // modelValue.
    const zarnInflightTuningItem* item = tuningItemOf(r.name);
    if (item && k < zarnInflightTuningItem::maximumValues) return item->values[k];
    return modelValue;
}

// Goes through the rows twice: first the header tabs from left to right, then the controls from
// top to bottom. The height restarts at each header, so the pages lie on top of one another until
// visibilityPass picks one. The caller sets `updating`, since values are put into controls here.
void buildRows(lua_State* L, int table) {
    simFont* font = g_guiManager->getFontInSlot(0);
    int x = 35;
    int headerNumber = 0;
    for (const attributeRow& r : rowTable) {
        if (r.kind != kinds::header) continue;
        const std::string text = utils::underscoresToSpaces(r.field);
        gfxRect rect{};
        if (font) font->getTextRect(text, -1, rect);
        // The text's width sizes the tab: a text 60 wide gives a tab of 80, and the next one
        // starts 85 further on, leaving a gap of 5. Without a font the width is 0 and the tab is
        // 20 wide.
        const int width = int(rect.right);
        auto* tab = new simGuiCheckBox(utils::format("headerCheckbox_%d", headerNumber++), x, 10, width + 20, 26, text,
                                       "func_editAircraft_headerSelected");
        // The text with spaces serves as the page's name. visibilityPass converts the header
        // fields in the same way before comparing, so both must change together.
        tab->setDataString(0, text);
        tab->setValue(text == zarnAircraftSelection::selectedHeader() ? 1.0f : 0.0f);
        headerTabs.push_back(tab);
        x += width + 25;
    }
    int r0 = 0;
    // Not reset at a header, so the tab order runs through all the edit boxes in row order, across
    // pages.
    simGuiEditBox* previousBox = nullptr;
    const bool bounded = g_zarnOptions && g_zarnOptions->default_useAttributeBounds;
    for (size_t n = 0; n < rowTable.size(); ++n) {
        const attributeRow& r = rowTable[n];
        // The first row of a page lies at 41; after a check box row, which takes 22, the next one
        // lies at 63.
        const int i = int(n), y = r0 + 41;
        const std::string index = std::to_string(i);
        // Equal limits mean that the row has no range. Such number, slider and wheel rows get no
        // box for in-flight tuning.
        const bool ranged = r.high - r.low != 0;
        switch (r.kind) {
            case kinds::header:
                r0 = 0;
                break;
            case kinds::checkBox: {
                made(new simGuiGroupFrame("attributeGroupFrame_" + index, 31, y, 275, 24, 2), i, r, false);
                made(new simGuiLabel("attributeName_" + index, 53, y, 275, 22, "simGuiFontId_main", r.label, "left"), i, r);
                tuningBox(i, r, y);
                auto* box = made(new simGuiCheckBox("attributeCheckBox_" + index, 282, y, 22, 22, "", "func_editAircraft_valueChanged"), i, r);
                valueElement(box, r.name);
                // Only a number counts as a check box's state. A Lua boolean is reported here and
                // read as 0.
                if (valueKind(L, table, r.field) != 1) reportSeriousError("Attribute not found: " + r.field);
                box->setValue(float(shownValue(r, 0, numberOr(L, table, r.field, 0))));
                r0 += 22;
                break;
            }
            case kinds::subCategory: {
                auto* frame = made(new simGuiGroupFrame("attributeFrame_" + index, 31, y, 275, 22, 2), i, r, false);
                simColour orange;
                orange.set(255, 255, 174, 87);
                frame->setColour(orange);
                made(new simGuiLabel("attributeLabel_" + index, 31, y, 275, 22, "simGuiFontId_bold", r.label, "left"), i, r);
                r0 += 22;
                break;
            }
            case kinds::combo: {
                made(new simGuiGroupFrame("attributeFrame_" + index, 31, y, 275, 50, 2), i, r, false);
                made(new simGuiLabel("attributeName_" + index, 31, r0 + 42, 275, 22, "simGuiFontId_main", r.label, "left"), i, r);
                auto* combo = made(new simGuiComboBox("attributeComboBox_" + index, 35, r0 + 62, 267, 26, "", "", "",
                                                      "func_editAircraft_valueChanged"),
                                   i, r);
                valueElement(combo, r.field);
                // The fill function is called by name through the Lua API with the box's name.
                if (g_scriptManager && !r.units.empty() && g_scriptManager->hasGlobalFunction(r.units))
                    g_scriptManager->callGlobalFunction(r.units, {combo->getName()});
                // The model may store the item's index or its text. Both are checked against the
                // filled box, so the fill function has to run first; an index outside the list
                // leaves the selection alone.
                const int kind = valueKind(L, table, r.field);
                if (kind == 1) {
                    const int selected = int(numberOr(L, table, r.field, -1));
                    if (selected != -1 && selected >= 0 && selected < combo->getItemCount()) combo->setValue(float(selected));
                } else if (kind == 2) {
                    pushField(L, table, r.field);
                    // Copied before the pop, as Lua may free the string once it is off the stack.
                    const std::string text = lua_tostring(L, -1);
                    lua_pop(L, 1);
                    if (!text.empty() && combo->findItem(text)) combo->selectItem(text, false);
                } else {
                    reportSeriousError("Attribute not found: " + r.field);
                }
                r0 += 50;
                break;
            }
            case kinds::slider:
            case kinds::wheel: {
                const bool slider = r.kind == kinds::slider;
                made(new simGuiGroupFrame("attributeFrame_" + index, 31, y, 275, slider ? 50 : 128, 2), i, r, false);
                if (ranged) tuningBox(i, r, y);
                made(new simGuiLabel("attributeName_" + index, 53, y, 275, 22, "simGuiFontId_main", r.label, "left"), i, r);
                simGuiElement* control = nullptr;
                const std::string unit = zarnApplication::getMeasurementUnit(r.units);
                // Range and value in the pilot's unit, like every figure shown with a unit.
                const std::string low = utils::format("%f", zarnApplication::toDisplayUnit(r.low, r.units));
                const std::string high = utils::format("%f", zarnApplication::toDisplayUnit(r.high, r.units));
                if (slider) {
                    control = new simGuiSlider("attributeSlider_" + index, 39, r0 + 63, 259, 24, "func_editAircraft_valueChanged");
                    control->setAttribute("rangeLow", low);
                    control->setAttribute("rangeHigh", high);
                } else {
                    control = new simGuiWheel("attributeWheel_" + index, 39, r0 + 67, "", "func_editAircraft_valueChanged");
                    control->setAttribute("rangeMin", low);
                    control->setAttribute("rangeMax", high);
                }
                control->setAttribute("unitsText", unit);
                made(control, i, r);
                valueElement(control, r.field);
                // The row's default stands in when the type table holds no finite number for the
                // field.
                const double value = numberOr(L, table, r.field, r.defaultValue);
                control->setValue(float(shownValue(r, 0, zarnApplication::toDisplayUnit(value, r.units))));
                // A slider takes 55 although its frame is 50 high, which leaves a gap of 5; a
                // wheel's frame fills its 128.
                r0 += slider ? 55 : 128;
                break;
            }
            case kinds::colour: {
                made(new simGuiGroupFrame("attributeFrame_" + index, 31, y, 275, 46, 2), i, r, false);
                made(new simGuiGroupFrame("attributeFrame2_" + index, 203, r0 + 44, 100, 40, 2), i, r, false);
                made(new simGuiLabel("attributeName_" + index, 31, r0 + 44, 275, 40, "simGuiFontId_main", r.label, "left"), i, r);
                auto* swatch = made(new simGuiImage("attributeColour_" + index, 205, r0 + 46, 96, 36, nullptr), i, r);
                valueElement(swatch, r.field);
                swatch->setFunction("func_editAircraft_colourClicked");
                // White is shown unless the model holds a table with at least four entries, which
                // are passed on in their stored order.
                simColour c;
                c.set(255, 255, 255, 255);
                const valueRecord v = readRecord(L, table, r.field);
                if (valueKind(L, table, r.field) == 3 && v.numbers.size() >= 4)
                    c.set(int(v.numbers[0]), int(v.numbers[1]), int(v.numbers[2]), int(v.numbers[3]));
                swatch->setColour(c);
                r0 += 46;
                break;
            }
            default: {
                // A label with a line break gets a row of double height.
                const int h = r.label.find('\n') != std::string::npos ? 44 : 22;
                made(new simGuiGroupFrame("attributeFrame_" + index, 31, y, 275, h, 2), i, r, false);
                made(new simGuiLabel("attributeName_" + index, 53, y, 175, h, "simGuiFontId_main", r.label, "left"), i, r);
                if (ranged) tuningBox(i, r, y);
                const int kind = valueKind(L, table, r.field);
                const valueRecord v = readRecord(L, table, r.field);
                // A table gets one box per element, sharing a width of 68. Three elements are 22
                // wide each and lie at 206, 228 and 250.
                const int count = kind == 3 ? int(v.numbers.size()) : 1;
                const int w = count > 0 ? 68 / count : 68;
                // An empty table still gets one box, 68 wide, which starts from the row's default.
                // The limit of 68 keeps each box at least 1 wide.
                for (int k = 0; k < std::max(count, 1) && k < 68; ++k) {
                    const std::string name = kind == 3 ? utils::format("attributeEditBox_%d_element%d", i, k) : "attributeEditBox_" + index;
                    auto* box = made(new simGuiEditBox(name, 206 + k * (kind == 3 ? w : 0), y, kind == 3 ? w : 68, 22,
                                                       "func_editAircraft_valueChanged"),
                                     i, r);
                    // A single box is found by the row's name. The boxes of a table carry the name
                    // in string 1 instead, so a search by name does not take one element for the
                    // whole value.
                    valueElement(box, kind == 3 ? std::string() : r.name);
                    if (kind == 3) box->setDataString(1, r.name);
                    // Number 0 is the row and number 1 the element, with -1 for a single value.
                    // keyHandler uses both to find the original value.
                    box->setDataNumber(0, float(i));
                    box->setDataNumber(1, kind == 3 ? float(k) : -1.0f);
                    box->setKeyHandlerFunction("func_editAircraft_keyHandler");
                    box->setAttribute("numericOnlyFloat", "1");
                    if (bounded) {
                        // The limits are converted because the number typed into the box is in the
                        // display unit as well.
                        box->rangeLow = zarnApplication::toDisplayUnit(r.low, r.units);
                        box->rangeHigh = zarnApplication::toDisplayUnit(r.high, r.units);
                    }
                    double modelValue = r.defaultValue;
                    if (kind == 1) modelValue = v.numbers[0];
                    else if (kind == 3 && size_t(k) < v.numbers.size()) modelValue = v.numbers[size_t(k)];
                    box->showNumber(shownValue(r, k, zarnApplication::toDisplayUnit(modelValue, r.units)));
                    if (previousBox) {
                        previousBox->setTabStopElement(box->getName());
                        box->setReverseTabStopElement(previousBox->getName());
                    }
                    previousBox = box;
                }
                made(new simGuiLabel("attributeUnit_" + index, 274, y, 32, 22, "simGuiFontId_main",
                                     zarnApplication::getMeasurementUnit(r.units), "centre"),
                     i, r, false);
                r0 += h;
                break;
            }
        }
    }
}

// A row belongs to the last header before it, so `page` follows the headers during the walk. Size
// and centre of gravity are read from the boxes of all pages, shown or not, because the marker's
// place depends on them whichever page is open.
void visibilityPass(lua_State* L, int table) {
    std::string page;
    bool rotor = false;
    const std::string& selected = zarnAircraftSelection::selectedHeader();
    for (size_t n = 0; n < rowTable.size(); ++n) {
        const attributeRow& r = rowTable[n];
        if (r.kind == kinds::header) page = utils::underscoresToSpaces(r.field);
        const bool shown = page == selected;
        if (n < rowElements.size())
            for (simGuiElement* e : rowElements[n])
                if (live(e)) e->setVisible(shown);
        if (r.kind != kinds::number) continue;
        // `table` is 0 when the model has no usable type table, and 0 is not a stack index that
        // Lua could read.
        if (table && valueKind(L, table, r.field) == 4) {
            reportSeriousError("Attribute not found: " + r.name);
            continue;
        }
        auto* box = dynamic_cast<simGuiEditBox*>(guiElement("attributeEditBox_" + std::to_string(n)));
        if (!box) continue;
        const float value = box->getNumber(false);
        // The rotor's diameter wins over the wingspan in either order: it overwrites an earlier
        // wingspan, and the flag keeps out a later one.
        if (r.name == "Frontal_centre_of_gravity") centre.frontal = value;
        else if (r.name == "Vertical_centre_of_gravity") centre.vertical = value * centre.direction;
        else if (r.name == "Main_rotor_diameter") rotor = true, centre.sizeReference = value;
        else if (r.name == "Wingspan" && !rotor) centre.sizeReference = value;
    }
    // The tabs belong to no row, so the loop above does not reach them; they are shown on every
    // page.
    for (simGuiElement* tab : headerTabs)
        if (live(tab)) tab->setVisible(true);
}

simGeometry* modelGeometry() {
    const std::string model = pilotSelection().modelName;
    return g_resources ? dynamic_cast<simGeometry*>(g_resources->getResource(model + ".geo", false)) : nullptr;
}

}  // namespace

// Without a canopy node the result is the origin, which could also be a real place. A caller that
// must tell the two apart passes `found`.
simVector3 canopyPosition(simGeometry& geometry, bool* found) {
    simHeirachyNode* canopy = geometry.findNode("__helper_canopy");
    if (found) *found = canopy != nullptr;
    if (!canopy) return simVector3(0, 0, 0);
    // A helper node's place is the centre of its box.
    return canopy->bounds.centre;
}

namespace {

simVector3 canopyOf(simGeometry& geometry) { return canopyPosition(geometry, nullptr); }

int headerSelected(lua_State* L) {
    simScriptArguments args(L, 1);
    simGuiElement* tab = guiElement(args.getString(0));
    // All tabs are cleared before the clicked one is set, so exactly one is ticked, and a click on
    // the current tab leaves it ticked.
    for (simGuiElement* t : headerTabs)
        if (live(t)) t->setValue(0);
    if (!tab) return 0;
    tab->setValue(1);
    const std::string header = tab->getDataString(0);
    if (header == zarnAircraftSelection::selectedHeader()) return 0;
    zarnAircraftSelection::selectedHeader() = header;
    // No rebuild is asked for: the controls of all pages exist already and the page change is a
    // matter of visibility.
    setupValues(false);
    return 0;
}

// The element a value handler names: the next-to-last argument when it names an element, else
// the last.
simGuiElement* handlerElement(lua_State* L) {
    const int top = lua_gettop(L);
    if (top >= 2 && lua_type(L, top - 1) == LUA_TSTRING)
        if (simGuiElement* e = guiElement(lua_tostring(L, top - 1))) return e;
    if (top >= 1 && lua_type(L, top) == LUA_TSTRING) return guiElement(lua_tostring(L, top));
    return nullptr;
}

// Also called with null by onCentreOfGravityMoved; the marker and pilot steps are then skipped,
// but a locked variant is still replaced. newVariant comes last because it may rebuild the
// controls, after which `e` must not be used.
void valueChangedFor(simGuiElement* e) {
    simGeometry* geometry = modelGeometry();
    if (e && geometry) {
        const std::string field = e->getDataString(0);
        manipulator* marker = zarnAircraftEditor::marker();
        const float s = float(geometry->scale);
        const simVector3 canopy = canopyOf(*geometry);
        // Divides below, so a size of 0 is replaced by 1.
        const float size = centre.sizeReference != 0 ? centre.sizeReference : 1.0f;
        auto* box = dynamic_cast<simGuiEditBox*>(e);
        const float value = box ? box->getNumber(false) : e->getValue();
        if (field == "Frontal_centre_of_gravity" && marker && s != 0) {
            simVector3 p = marker->position;
            // With scale 2, value 0.05, size 2 and canopy 4 this gives (2 * 5 / 2 + 4) / 2 = 4.5.
            // onCentreOfGravityMoved holds the inverse, so the two formulas must change together.
            p.z = (s * value * 100 / size + canopy.z) / s;
            marker->setPosition(p);
        } else if (field == "Vertical_centre_of_gravity" && marker && s != 0) {
            simVector3 p = marker->position;
            // The direction is a factor here and again when the marker is read back, which cancels
            // out for 1 and -1.
            p.y = (s * value * 100 * centre.direction / size + canopy.y) / s;
            marker->setPosition(p);
        } else if (field == "Main_rotor_diameter" || field == "Wingspan") {
            centre.sizeReference = value;
        } else if (field == "Pilot") {
            // The item's index is the pilot number that choosePilot expects, with 0 for no figure.
            choosePilot(int(e->getValue()));
        }
    }
    if (zarnAircraftEditor::lockedVariantSelected()) zarnAircraftEditor::newVariant();
}

int valueChanged(lua_State* L) {
    if (updating) return 0;
    valueChangedFor(handlerElement(L));
    return 0;
}

// Ctrl+Z puts the value from before the variant back into the box. Other keys are left alone.
int keyHandler(lua_State* L) {
    simScriptArguments args(L, 2);
    auto* box = dynamic_cast<simGuiEditBox*>(guiElement(args.getString(0)));
    if (!box) return 0;
    const int key = int(args.getNumber(1));
    simKeyboard* keyboard = g_input ? g_input->keyboard : nullptr;
    const bool control = keyboard && keyboard->isKeyDown(0x11);
    const bool shift = keyboard && keyboard->isKeyDown(0x10);
    const char c = utils::keyToCharacter(key, shift);
    if (!control || (c != 'Z' && c != 'z')) return 0;
    const int row = int(box->getDataNumber(0));
    // A single value carries -1, which becomes element 0 here, so single values and tables index
    // the record alike.
    const int k = std::max(0, int(box->getDataNumber(1)));
    // The row number was stored when the box was made and the tables may have been refilled since,
    // so it is checked against both.
    if (row < 0 || size_t(row) >= valueTable.size() || size_t(row) >= rowTable.size()) return 0;
    const valueRecord& v = valueTable[size_t(row)];
    // A record without that element, such as one holding text, falls back to the row's default.
    // Both are in the model's unit and are converted when shown.
    const double original = size_t(k) < v.numbers.size() ? v.numbers[size_t(k)] : rowTable[size_t(row)].defaultValue;
    // Kept before the edit ends, because the box itself may be gone afterwards.
    const std::string name = box->getName();
    box->setNumber(zarnApplication::toDisplayUnit(original, rowTable[size_t(row)].units));
    box->endEdit();
    // Ending the edit may have rebuilt the controls (a locked variant's first change).
    if (auto* again = dynamic_cast<simGuiEditBox*>(guiElement(name))) again->beginEdit();
    return 0;
}

// The click already counts as a change, before any colour is picked. A locked variant is thus
// replaced first, and the picker gets the swatch that exists after that.
int colourClicked(lua_State* L) {
    simScriptArguments args(L, 1);
    const std::string name = args.getString(0);
    valueChangedFor(guiElement(name));
    // A first change may have rebuilt the controls: the swatch is looked up again.
    simGuiElement* swatch = guiElement(name);
    if (!swatch) return 0;
    auto* picker = new vxColourPicker(swatch->colour);
    picker->targetElement = swatch;
    return 0;
}

// The four fill functions of combo rows; the item index is the stored value.
simGuiComboBox* comboArgument(lua_State* L) {
    simScriptArguments args(L, 1);
    return dynamic_cast<simGuiComboBox*>(guiElement(args.getString(0)));
}

int fillItems(lua_State* L, std::initializer_list<const char*> items) {
    if (simGuiComboBox* combo = comboArgument(L))
        for (const char* item : items) combo->addItem(item, false, nullptr, 0);
    return 0;
}

int gyroModes(lua_State* L) { return fillItems(L, {"Rate", "Heading hold"}); }
// Reordering these names would change what the stored numbers 0, 1 and 2 mean.
int tailDriveModes(lua_State* L) { return fillItems(L, {"Separate motor", "Engine driven", "Head driven"}); }

int pilots(lua_State* L) {
    simGuiComboBox* combo = comboArgument(L);
    if (!combo) return 0;
    // Has to come first, since choosePilot takes 0 as no figure and n as the n-th file.
    combo->addItem("None", false, nullptr, 0);
    std::vector<std::string> files;
    simResources::listFolder("geometry/pilots", "geo", files, true, 0);
    for (const std::string& f : files) combo->addItem(utils::cutString(utils::removeExtension(f), 6, false), false, nullptr, 0);
    return 0;
}

// One airfoil entry at the top of the stack, either {name, icon} or {name = ..., icon = ...};
// false when it is neither (a malformed airfoil script), which is then left out.
bool readAirfoil(lua_State* S, std::string& name, std::string& icon) {
    if (!lua_istable(S, -1)) return false;
    // Each read pushes a value, so the entry's index moves from -1 to -4. After the four reads the
    // entry lies at -5 and element 1, element 2, name and icon at -4 to -1.
    lua_rawgeti(S, -1, 1);
    lua_rawgeti(S, -2, 2);
    lua_getfield(S, -3, "name");
    lua_getfield(S, -4, "icon");
    // The list form is preferred, and name and icon are chosen separately, so an entry that mixes
    // both forms is read too.
    const int nameAt = lua_type(S, -4) == LUA_TSTRING ? -4 : -2;
    const int iconAt = lua_type(S, -3) == LUA_TSTRING ? -3 : -1;
    const bool ok = lua_type(S, nameAt) == LUA_TSTRING;
    if (ok) name = lua_tostring(S, nameAt);
    // A missing icon gives an empty text and does not make the entry invalid; only the name
    // decides that.
    icon = lua_type(S, iconAt) == LUA_TSTRING ? lua_tostring(S, iconAt) : "";
    // Removes just the four values read here; the entry itself stays for the caller to pop.
    lua_pop(S, 4);
    return ok;
}

// The airfoils of `airfoilData`: its list entries in order, then the entries the airfoil
// scripts file under their own keys, sorted by key so that an airfoil's index (the stored
// value) stays the same from run to run.
int airfoils(lua_State* L) {
    simGuiComboBox* combo = comboArgument(L);
    if (!combo || !g_scriptManager) return 0;
    lua_State* S = g_scriptManager->getState();
    // The height is noted so that whatever is pushed below can be dropped in one step.
    const int top = lua_gettop(S);
    lua_getglobal(S, "airfoilData");
    std::vector<std::pair<std::string, std::string>> found;
    if (lua_istable(S, -1)) {
        const int data = lua_gettop(S);
        const int n = int(lua_objlen(S, data));
        std::string name, icon;
        auto leftOut = [](const std::string& entry) {
            simLogLine("ERROR (func_editAircraft_populateAirfoilCombo): the airfoil entry " + entry +
                       " of airfoilData has no name; it is left out of the list");
        };
        // An entry left out takes no index: if the second of three has no name, the third becomes
        // item 1.
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(S, data, i);
            if (readAirfoil(S, name, icon)) found.emplace_back(name, icon);
            else leftOut(std::to_string(i));
            lua_pop(S, 1);
        }
        std::vector<std::pair<std::string, std::pair<std::string, std::string>>> keyed;
        lua_pushnil(S);
        while (lua_next(S, data) != 0) {
            // The list part was read above, so number keys are passed over. Testing the type first
            // also matters because lua_tostring would change a number key in place and confuse
            // lua_next.
            if (lua_type(S, -2) == LUA_TSTRING) {
                const std::string key = lua_tostring(S, -2);
                if (readAirfoil(S, name, icon)) keyed.push_back({key, {name, icon}});
                else leftOut("\"" + key + "\"");
            }
            // Pops the value only; lua_next needs the key to go on.
            lua_pop(S, 1);
        }
        std::sort(keyed.begin(), keyed.end());
        for (const auto& k : keyed) found.push_back(k.second);
    }
    // The names and icons are copies by now, so the stack can be restored before any icon is
    // loaded.
    lua_settop(S, top);
    for (const auto& [name, icon] : found) {
        simTexture* image = nullptr;
        // An airfoil whose icon is unusable or does not load is still added, without a picture;
        // leaving it out would shift the indexes of those after it.
        if (g_resources && zarnVariantFiles::isUsableName(icon) &&
            g_resources->loadResource(g_zarnApplication, "GUI/icons/airfoils", icon, "noMipmaps | noCompression", false,
                                      true, 0))
            image = dynamic_cast<simTexture*>(g_resources->getResource(icon, false));
        combo->addItem(name, false, image, 0);
    }
    return 0;
}

// The last figure matches the count that a handler gives simScriptArguments. valueChanged, with 0,
// reads the stack itself through handlerElement.
const simScriptFunction table[] = {
    {"func_editAircraft_valueChanged", &valueChanged, 0},
    {"func_editAircraft_keyHandler", &keyHandler, 2},
    {"func_editAircraft_headerSelected", &headerSelected, 1},
};
const simScriptFunction colourTable[] = {
    {"func_editAircraft_colourClicked", &colourClicked, 1},
};
// buildRows calls the global function named in a combo row's units before it selects the stored
// value; these are the fill functions defined here.
const simScriptFunction choiceTable[] = {
    {"func_editAircraft_populateAirfoilCombo", &airfoils, 1},
    {"func_editAircraft_populateCombo_tailDriveMode", &tailDriveModes, 1},
    {"func_editAircraft_populateCombo_gyroMode", &gyroModes, 1},
    {"func_editAircraft_populateCombo_pilot", &pilots, 1},
};

}  // namespace

// setupValues refills the table, so a reference to one of its rows does not outlast that call.
const std::vector<attributeRow>& rows() { return rowTable; }
const std::vector<valueRecord>& values() { return valueTable; }
centreOfGravity& cog() { return centre; }

simGuiElement* findAttributeElement(const std::string& name) {
    for (simGuiElement* e : editorElementList)
        if (live(e) && e->getDataString(0) == name) return e;
    return nullptr;
}

// The order is essential: list defaults, applyDefaults, recording of rows and values, and only
// then the variant. valueTable thus keeps the figures without the variant, while controls built
// afterwards show those with it. With `build` false the tables are read again but no control is
// made.
void setupValues(bool build) {
    simLog("[func_editAircraft_setupValues");
    editorElementList.clear();
    const zarnModelSelection selection = pilotSelection();
    if (simGuiElement* name = guiElement("edit_varName")) name->setText(selection.variantName);
    // Has to happen before the rows are built, because tuning values are shown in place of the
    // model's.
    if (selection.variantName == "Default" && g_zarnApplication) g_zarnApplication->clearInflightTuningItems();
    if (!g_scriptManager) return;
    lua_State* L = g_scriptManager->getState();
    const int top = lua_gettop(L);
    // Stays 0 until a usable type table is found; building and the checks in visibilityPass depend
    // on it.
    int typeTable = 0;
    if (zarnModelType::push(L, selection.modelName)) {
        typeTable = lua_gettop(L);
        pushField(L, typeTable, "editableAttributeList");
        if (lua_istable(L, -1)) {
            const int list = lua_gettop(L);
            for (const attributeRow& r : zarnVariantFiles::readAttributeRows(L, list)) {
                if (r.kind != kinds::number && r.kind != kinds::slider && r.kind != kinds::wheel) continue;
                // A multi-value attribute keeps its table: a single default would turn it into one number.
                if (r.field.empty() || valueKind(L, typeTable, r.field) == 3) continue;
                lua_pushlstring(L, r.field.data(), r.field.size());
                lua_pushnumber(L, r.defaultValue);
                lua_rawset(L, typeTable);
            }
            centre.direction = float(numberOr(L, typeTable, "COGdirection", centre.direction));
            if (zarnModelType::call(L, selection.modelName, "applyDefaults") == zarnModelType::callResult::noFunction)
                simLogLine("ERROR (zarnAttributeDialog::setupValues): the model \"" + selection.modelName +
                           "\" has no applyDefaults function");
            simLog("retrieve attribute list...");
            // Read a second time because applyDefaults has run in between and may have changed the
            // list.
            rowTable = zarnVariantFiles::readAttributeRows(L, list);
            valueTable.clear();
            for (const attributeRow& r : rowTable) valueTable.push_back(readRecord(L, typeTable, r.field));
            // "Default" stands for no variant file, and other names are checked before they are
            // used to find one.
            if (selection.variantName != "Default" && zarnVariantFiles::isUsableName(selection.variantName))
                zarnAircraftSelection::runVariant(selection.modelName, selection.variantName);
            // Read after the variant has run, so a pilot set by the variant wins over the model's
            // own.
            choosePilot(int(numberOr(L, typeTable, "Pilot", 0)));
            pushField(L, typeTable, "pilotPosition");
            if (lua_istable(L, -1)) {
                // Entries 1 to 3 are the place and entry 4 the size: {10, 20, 30, 2} puts the
                // pilot at 10, 20, 30 with size 2. A coordinate that is not a finite number
                // becomes 0.
                for (int i = 0; i < 4; ++i) {
                    lua_rawgeti(L, -1, i + 1);
                    const double v = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
                    if (i < 3) aircraftPreviewState.pilotPosition[i] = std::isfinite(v) ? float(v) : 0.0f;
                    else aircraftPreviewState.pilotSize = std::isfinite(v) ? float(v) : 1.0f;
                    lua_pop(L, 1);
                }
            }
            lua_pop(L, 1);
        } else {
            rowTable.clear();
            valueTable.clear();
            // Without an attribute list the type table is treated as absent, so no rows are built
            // from it.
            typeTable = 0;
        }
    } else {
        rowTable.clear();
        valueTable.clear();
    }
    simLog("done...");
    // The build switches to a collection of its own, so the current one is remembered and set
    // again at the end.
    std::string previous = g_resources ? g_resources->getCurrentCollection() : std::string();
    if (build && g_resources && g_guiManager) {
        simLog("creating GUI...");
        // Values set during the build must not count as the user's changes; for a locked variant
        // such a change would start a new variant in the middle of the build.
        updating = true;
        // Takes the old controls away, which is why the lists pointing at them are emptied before
        // new ones are added.
        g_resources->destroyCollection("editAircraft_attributeCollection");
        g_resources->setCurrentCollection("editAircraft_attributeCollection");
        headerTabs.clear();
        // One empty slot per row, since elements are filed by row number without a further check.
        rowElements.assign(rowTable.size(), {});
        simGuiElement* form = g_guiManager->currentDialogForm;
        // The editor's dialog is the current form only while its controls are made; the previous
        // form is put back right after.
        g_guiManager->currentDialogForm = guiElement("dialogEditAircraft");
        simLog("headers...");
        simLog("edit boxes...");
        if (typeTable) buildRows(L, typeTable);
        g_guiManager->currentDialogForm = form;
        updating = false;
    }
    simLog("visibility...");
    visibilityPass(L, typeTable);
    if (g_resources) g_resources->setCurrentCollection(previous);
    // Drops the type table, the list and whatever else was pushed, on every path that reaches this
    // point.
    lua_settop(L, top);
    simLog("-func_editAircraft_setupValues]");
}

// The change is announced first, so that a locked variant is replaced before any figure is
// written. As this may rebuild things, geometry and marker are fetched afterwards and the marker
// passed in is not used.
void onCentreOfGravityMoved(manipulator* marker, int, void*) {
    valueChangedFor(nullptr);
    simGeometry* geometry = modelGeometry();
    marker = zarnAircraftEditor::marker();
    if (!geometry || !marker) return;
    bool found = false;
    const simVector3 canopy = canopyPosition(*geometry, &found);
    // Stays zero without a canopy node or with a scale of 0, and both figures then become 0.
    simVector3 d(0, 0, 0);
    const float s = float(geometry->scale);
    if (found && s != 0) {
        // Inverse of the steps in valueChangedFor: position 4.5, scale 2, canopy 4 and size 2 give
        // (9 - 4) * 2 / 2 = 5, which the factor 0.01 below turns back into 0.05.
        d.x = (s * marker->position.x - canopy.x) * centre.sizeReference / s;
        d.y = (s * marker->position.y - canopy.y) * centre.sizeReference / s;
        d.z = (s * marker->position.z - canopy.z) * centre.sizeReference / s;
    }
    centre.vertical = centre.direction * d.y * 0.01f;
    centre.frontal = d.z * 0.01f;
    // The boxes show two decimals, while `centre` keeps the unrounded figures.
    if (simGuiElement* v = findAttributeElement("Vertical_centre_of_gravity")) v->setText(utils::format("%0.2f", centre.vertical));
    if (simGuiElement* f = findAttributeElement("Frontal_centre_of_gravity")) f->setText(utils::format("%0.2f", centre.frontal));
}

std::vector<simScriptFunction> functions() {
    std::vector<simScriptFunction> all(std::begin(table), std::end(table));
    all.insert(all.end(), std::begin(colourTable), std::end(colourTable));
    return all;
}

// Kept apart from functions(), which does not include them, so both lists have to be registered
// for the combo rows to be filled.
std::vector<simScriptFunction> choiceFunctions() { return {std::begin(choiceTable), std::end(choiceTable)}; }

}  // namespace zarnAttributeDialog
