/*
 * Turns the values shown in the variant editor into a Lua script file (".vxv") for one aircraft
 * model, and lists, locates and deletes such files. writeVariantFile takes the setup pilot's
 * model, splits its editableAttributeList into rows, pairs each row with the value of its screen
 * control and lets variantText write the function applyVariant. Rows and controls are matched by
 * row index alone, so the editor must still be open and built from the same list in the same
 * order. Written files go to the settings folder, below "variants", in a folder named like the one
 * that holds the model under "objects/aircraft".
 */
#include "app/screens/zarnVariantFiles.h"

#include <lua.hpp>

#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/core/zarnApplication.h"
#include "app/core/zarnInflightTuningItem.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnModelNames.h"
#include "app/model/zarnModelType.h"
#include "app/screens/zarnScreens.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMessageBox.h"
#include "platform/files/platformFiles.h"

namespace zarnVariantFiles {

namespace {

struct kindWord {
    const char* word;
    int kind;
    // Characters to cut from the end of a row name to get the field: the word plus one separator,
    // so 9 for the eight letters of CHECKBOX. Keep it in step when a word is added.
    size_t suffix;
};
// Searched in this order; the first word found decides.
const kindWord kindWords[] = {
    {"CHECKBOX", checkBox, 9}, {"SUBCATEGORY", subCategory, 12}, {"HEADER", header, 7},
    {"COMBO", combo, 6},       {"SLIDER", slider, 7},            {"WHEEL", wheel, 6},
    {"COLOUR", colour, 7},
};

// A number is accepted too, and lua_tolstring then turns it into a string in its stack slot.
// Callers pass a pushed copy, so the table it came from keeps its number. The explicit length
// keeps text with embedded zero bytes whole.
std::string textAt(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TSTRING && lua_type(L, index) != LUA_TNUMBER) return std::string();
    size_t length = 0;
    const char* s = lua_tolstring(L, index, &length);
    return s ? std::string(s, length) : std::string();
}

// The strict type test means a string such as "12" gives 0 here, although Lua itself would convert
// it. NaN and infinities also become 0, so row limits and defaults are finite.
double numberAt(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TNUMBER) return 0;
    const double v = lua_tonumber(L, index);
    return std::isfinite(v) ? v : 0;
}

// "%f" of a finite value; another value is written as the fallback.
std::string fixed(const char* format, double value, double fallback) {
    // printf would write "inf" or "nan", which Lua reads as the name of a global and not as a
    // number. If the fallback is not finite either, 0 is written.
    return utils::format(format, std::isfinite(value) ? value : (std::isfinite(fallback) ? fallback : 0.0));
}

// userVariantFolder appends "variants/" without a separator, so this path has to end in one.
std::string settingsFolder() { return g_application ? g_application->getSettingsFolder() : std::string(); }

std::string setupModel() {
    // The pilot index is tested against the eight slots before the array is read; outside 0 to 7,
    // or without options, the model name is empty.
    return g_zarnOptions && setupPilot >= 0 && setupPilot < 8 ? g_zarnOptions->default_model[setupPilot].modelName
                                                              : std::string();
}

// Pushes objectType[model] (a table) and returns true; logs what is missing otherwise and
// leaves the stack as it was.
bool pushModelType(lua_State* L, const std::string& model, bool logMissing) {
    if (zarnModelType::push(L, model)) return true;
    if (logMissing) {
        // Fetched only to choose the message: if objectType is a table, it is the model's entry
        // that is absent.
        lua_getglobal(L, "objectType");
        simLog(lua_istable(L, -1) ? "Could not find model table\n" : "Could not find objectType table\n");
        lua_pop(L, 1);
    }
    return false;
}

// The kind of the model's current value of a field: -1 another type, 0 a number or nil, n a
// table of n numbers (its numbers go to out).
int modelValueOf(lua_State* L, int typeIndex, const std::string& field, std::vector<double>* out) {
    // The key is pushed before the lookup, which shifts relative positions, so typeIndex must be
    // an absolute stack index. The raw get bypasses metamethods: a value supplied through __index
    // is not seen.
    lua_pushlstring(L, field.data(), field.size());
    lua_rawget(L, typeIndex);
    int result = -1;
    // An unset field counts as a single number, so it can be edited and written although the model
    // does not define it.
    if (lua_isnil(L, -1) || lua_type(L, -1) == LUA_TNUMBER) {
        result = 0;
    } else if (lua_istable(L, -1)) {
        const int n = static_cast<int>(lua_objlen(L, -1));
        // An empty table gives -1, like a text or a boolean, and variantText then leaves the row
        // out.
        result = n > 0 ? n : -1;
        for (int i = 1; i <= n && out; ++i) {
            lua_rawgeti(L, -1, i);
            out->push_back(numberAt(L, -1));
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return result;
}

// Decides how a combo box is saved: as its text when the model holds a string, otherwise as its
// numeric value. A number is not taken for text, as lua_isstring would do.
bool isTextValue(lua_State* L, int typeIndex, const std::string& field) {
    lua_pushlstring(L, field.data(), field.size());
    lua_rawget(L, typeIndex);
    const bool text = lua_type(L, -1) == LUA_TSTRING;
    lua_pop(L, 1);
    return text;
}

float editBoxNumber(const std::string& name) {
    auto* box = dynamic_cast<simGuiEditBox*>(guiElement(name));
    return box ? box->getNumber(false) : 0.0f;
}

// What the editor shows for the row; present is false when its control is missing.
rowValue editorValue(lua_State* L, int typeIndex, const attributeRow& row, int i) {
    rowValue v;
    const std::string index = std::to_string(i);
    switch (row.kind) {
        case header:
        case subCategory:
            v.present = true;
            break;
        case number: {
            v.modelValues = modelValueOf(L, typeIndex, row.field, nullptr);
            // No control is looked up for a value of another type; the negative count alone makes
            // variantText skip the row.
            if (v.modelValues < 0) break;
            if (v.modelValues == 0) {
                auto* box = dynamic_cast<simGuiEditBox*>(guiElement("attributeEditBox_" + index));
                v.present = box != nullptr;
                if (box) v.numbers.push_back(zarnApplication::fromDisplayUnit(box->getNumber(false), row.units));
                break;
            }
            v.present = true;
            for (int k = 0; k < v.modelValues; ++k) {
                // Elements count from 0 in control names: row 4 with three numbers reads
                // attributeEditBox_4_element0 to attributeEditBox_4_element2.
                const std::string name = utils::format("attributeEditBox_%d_element%d", i, k);
                if (!guiElement(name)) {
                    // One absent box drops the whole row. Otherwise variantText would fill the gap
                    // with the row's default and save a mix of edited and default numbers.
                    v.present = false;
                    break;
                }
                v.numbers.push_back(zarnApplication::fromDisplayUnit(editBoxNumber(name), row.units));
            }
            break;
        }
        case checkBox:
        case slider:
        case wheel: {
            const char* prefix = row.kind == checkBox ? "attributeCheckBox_" : row.kind == slider ? "attributeSlider_"
                                                                                                : "attributeWheel_";
            simGuiElement* e = guiElement(prefix + index);
            v.present = e != nullptr;
            // A slider's or wheel's value is in the pilot's unit, as the edit boxes' are.
            if (e)
                v.numbers.push_back(row.kind == checkBox ? e->getValue()
                                                         : zarnApplication::fromDisplayUnit(e->getValue(), row.units));
            break;
        }
        case combo: {
            auto* box = dynamic_cast<simGuiComboBox*>(guiElement("attributeComboBox_" + index));
            v.present = box != nullptr;
            // Both the value and the text are collected below; this flag tells variantText which
            // of them to write.
            v.comboText = isTextValue(L, typeIndex, row.field);
            if (box) {
                v.numbers.push_back(box->getValue());
                v.text = box->getText();
            }
            break;
        }
        case colour: {
            simGuiElement* e = guiElement("attributeColour_" + index);
            v.present = e != nullptr;
            // Alpha comes first. variantText writes the four numbers by position, so this order is
            // also the order in the saved table.
            if (e) v.numbers = {double(e->colour.alpha), double(e->colour.red), double(e->colour.green), double(e->colour.blue)};
            break;
        }
    }
    return v;
}

// The tuning item of a row marked for tuning in flight, in display units.
zarnInflightTuningItem* tuningItem(const attributeRow& row, const rowValue& value, int i) {
    // The caller owns the item: writeVariantFile either hands it to the application's list or
    // deletes it.
    auto* item = new zarnInflightTuningItem;
    item->name = row.name;
    item->label = row.label;
    item->units = row.units;
    item->kind = row.kind;
    item->valueCount = row.kind == number && value.modelValues > 0 ? value.modelValues : 1;
    // The limits are converted to display units because the values below are taken from the
    // controls as shown, without the conversion that editorValue applies.
    item->rangeLow = float(zarnApplication::toDisplayUnit(row.low, row.units));
    item->rangeHigh = float(zarnApplication::toDisplayUnit(row.high, row.units));
    item->modelSlot = setupPilot;
    const std::string index = std::to_string(i);
    // Stays empty for a combo, colour or subcategory row, and the item then keeps the values it
    // was constructed with.
    std::vector<float> shown;
    if (row.kind == slider || row.kind == wheel || row.kind == checkBox) {
        const char* prefix = row.kind == checkBox ? "attributeCheckBox_" : row.kind == slider ? "attributeSlider_"
                                                                                            : "attributeWheel_";
        if (simGuiElement* e = guiElement(prefix + index)) shown.push_back(e->getValue());
    } else if (row.kind == number) {
        if (value.modelValues > 0)
            for (int k = 0; k < value.modelValues; ++k)
                shown.push_back(editBoxNumber(utils::format("attributeEditBox_%d_element%d", i, k)));
        else
            shown.push_back(editBoxNumber("attributeEditBox_" + index));
    }
    // Stops at maximumValues so that a longer table in the model cannot write past the item's
    // arrays. The current and initial values start out equal.
    for (size_t k = 0; k < shown.size() && k < size_t(zarnInflightTuningItem::maximumValues); ++k)
        item->values[k] = item->initialValues[k] = std::isfinite(shown[k]) ? shown[k] : 0.0f;
    return item;
}

bool insideFolder(const std::string& folder, const std::string& file) {
    std::error_code error;
    // Resolves links and ".." but, unlike canonical, accepts a path whose last parts do not exist
    // yet, as with a variant about to be created.
    const std::filesystem::path base = std::filesystem::weakly_canonical(folder, error);
    if (error) return false;
    const std::filesystem::path path = std::filesystem::weakly_canonical(file, error);
    if (error) return false;
    // Compares whole path parts, not characters, so "variants/jets2/a.vxv" does not count as
    // inside "variants/jets". The folder itself is not inside itself either.
    auto mismatch = std::mismatch(base.begin(), base.end(), path.begin(), path.end());
    return mismatch.first == base.end() && path != base;
}

void showPermissionsBox() {
    simGuiMessageBox::showErrorBox(
        "Corvane could not save or edit the variant - you may not have the correct permissions set.", false,
        "currentErrorCollection");
}

}  // namespace

// The word may stand anywhere in the name and is case-sensitive, but the cut is made at the end:
// "stallSpeed_SLIDER" has 17 characters, loses 7 and leaves the field "stallSpeed". A name shorter
// than the cut, such as "WHEEL" alone, gives an empty field. field may be null when only the kind
// is wanted.
int kindOf(const std::string& rowName, std::string* field) {
    for (const kindWord& k : kindWords) {
        if (rowName.find(k.word) == std::string::npos) continue;
        if (field) *field = rowName.size() >= k.suffix ? rowName.substr(0, rowName.size() - k.suffix) : std::string();
        return k.kind;
    }
    // Without a kind word the row is a plain number and its name is the field itself.
    if (field) *field = rowName;
    return number;
}

std::vector<attributeRow> readAttributeRows(lua_State* L, int index) {
    std::vector<attributeRow> rows;
    if (!lua_istable(L, index)) return rows;
    // Made absolute because the pushes below would shift a relative index: with five values on the
    // stack, -1 becomes 5.
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    // The list is flat, seven entries to a row. Integer division drops an incomplete last row: 16
    // entries give two rows.
    const int count = static_cast<int>(lua_objlen(L, index)) / 7;
    for (int r = 0; r < count; ++r) {
        const int first = r * 7 + 1;
        // Pushes all seven entries, so the first lies at -7 and the last at -1; row 2 takes
        // entries 15 to 21. The pop below must match this count, or the stack grows with every
        // row.
        for (int e = 0; e < 7; ++e) lua_rawgeti(L, index, first + e);
        attributeRow row;
        row.name = textAt(L, -7);
        row.low = numberAt(L, -6);
        row.high = numberAt(L, -5);
        row.defaultValue = numberAt(L, -4);
        row.label = textAt(L, -3);
        row.description = textAt(L, -2);
        row.units = textAt(L, -1);
        lua_pop(L, 7);
        row.kind = kindOf(row.name, &row.field);
        rows.push_back(row);
    }
    return rows;
}

// Expects values[i] to belong to rows[i]; surplus entries of the longer list are ignored.
std::string variantText(const std::vector<attributeRow>& rows, const std::vector<rowValue>& values) {
    std::string out = "function applyVariant()\n\n";
    for (size_t i = 0; i < rows.size() && i < values.size(); ++i) {
        const attributeRow& row = rows[i];
        const rowValue& v = values[i];
        const std::string lead = "  newObjectType." + row.field + " = ";
        if (row.kind == header) {
            out += "\n--" + row.field + "\n";
            continue;
        }
        // A skipped row gets no assignment at all, so applying the variant does not touch that
        // field.
        if (row.kind == subCategory || !v.present || v.modelValues < 0) continue;
        // A number that was not collected is replaced by the row's default, so indexing stays
        // within the vector.
        const auto at = [&](size_t k) { return k < v.numbers.size() ? v.numbers[k] : row.defaultValue; };
        const auto whole = [&](size_t k) {
            const double n = at(k);
            // The bound keeps the conversion within a 32-bit int, where an overflow would be
            // undefined. Fractions are cut toward zero, 2.9 to 2; a value outside the bound is
            // written as 0.
            return std::isfinite(n) && std::fabs(n) < 2e9 ? utils::format("%d", int(n)) : std::string("0");
        };
        switch (row.kind) {
            case number:
                if (v.modelValues == 0) {
                    out += lead + fixed("%f", at(0), row.defaultValue) + "\n";
                } else {
                    // Table elements get three decimals where a single number gets six: 1 and 2.5
                    // become "{ 1.000, 2.500}".
                    out += lead + "{ ";
                    for (int k = 0; k < v.modelValues; ++k)
                        out += (k ? ", " : "") + fixed("%0.3f", at(size_t(k)), row.defaultValue);
                    out += "}\n";
                }
                break;
            case checkBox:
                out += lead + whole(0) + "\n";
                break;
            case combo:
                // Quoting makes the selected text a Lua literal, so quotes or line breaks in it
                // cannot end the string early.
                out += lead + (v.comboText ? simScriptManager::quoteText(v.text) : whole(0)) + "\n";
                break;
            case slider:
            case wheel:
                out += lead + fixed("%f", at(0), row.defaultValue) + "\n";
                break;
            case colour:
                out += lead + "{ " + whole(0) + ", " + whole(1) + ", " + whole(2) + ", " + whole(3) + " }\n";
                break;
        }
    }
    return out + "\n\nend";
}

// Gives the path part after the first "aircraft": in "objects/aircraft/jets/x.vxm" the word starts
// at 8, the part at 17 and the next separator is at 21, which leaves "jets". Without a later
// separator the whole rest is returned. Empty when no slash or backslash directly follows the
// word.
std::string getModelClassFolder(const std::string& path) {
    const size_t at = path.find("aircraft");
    if (at == std::string::npos) return std::string();
    size_t start = at + 8;
    if (start < path.size() && (path[start] == '/' || path[start] == '\\')) ++start;
    else return std::string();
    const size_t end = path.find_first_of("/\\", start);
    return path.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Expects a bare file name that starts with the model name and an underscore, because the prefix
// is cut by length. For the model "Glider", "Glider_Heavy.vxv" loses 7 characters in front and the
// 4 of ".vxv" behind, leaving "Heavy".
std::string getVariantNameFromFile(const std::string& model, const std::string& file) {
    if (model.empty() || file.find(model + "_") == std::string::npos || file.size() < model.size() + 1)
        return std::string();
    std::string name = file.substr(model.size() + 1);
    if (file.find(".vxv") != std::string::npos) name = name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string();
    return name;
}

// The common gate for model, variant and class folder names before they become part of a path; it
// refuses the double quote on top of what zarnModelNames refuses.
bool isUsableName(const std::string& name) {
    return zarnModelNames::isUsable(name) && name.find('"') == std::string::npos;
}

std::vector<std::string> listVariants(const std::string& model, const std::string& folder, int searchBase) {
    std::vector<std::string> files;
    if (!isUsableName(model)) return files;
    simResources::listFolder(folder, "vxv", files, true, searchBase);
    return variantsAmong(model, files);
}

std::vector<std::string> variantsAmong(const std::string& model, const std::vector<std::string>& files) {
    std::vector<std::string> names;
    if (!isUsableName(model)) return names;
    for (const std::string& f : files) {
        // Folders are removed first, since getVariantNameFromFile counts from the start of the
        // text.
        const std::string file = utils::getFileName(f);
        if (file.find(model + "_") == std::string::npos) continue;
        const std::string name = getVariantNameFromFile(model, file);
        // "Glider_.vxv" has nothing between prefix and extension and is left out. The order of the
        // files is kept, and so are duplicates.
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

std::vector<std::string> listUserVariants(const std::string& model) { return listVariants(model, "variants", 1); }

bool isSystemVariant(const std::string& model, const std::string& variant) {
    // findInside reports a failed search with the text "NULL", not with an empty string.
    return isUsableName(model) && isUsableName(variant) &&
           zarnModelNames::findInside("objects/aircraft", model + "_" + variant + ".vxv") != "NULL";
}

std::string modelClassFolder(const std::string& model, std::string* modelPath) {
    const std::string path = isUsableName(model) ? zarnModelNames::findInside("objects/aircraft", model + ".vxm") : "NULL";
    // Set before the early return, so the caller gets "NULL" when the model is not found or its
    // name is refused.
    if (modelPath) *modelPath = path;
    if (path == "NULL") return std::string();
    // The class folder is read from the part below the resources folder.
    const std::string base = simResources::getSearchBase(0);
    // getModelClassFolder stops at the first "aircraft", so an installation path containing that
    // word would mislead it; removing the search base avoids this.
    const std::string classFolder = getModelClassFolder(path.compare(0, base.size(), base) == 0 ? path.substr(base.size()) : path);
    return isUsableName(classFolder) ? classFolder : std::string();
}

// Only builds the path; writeVariantFile creates the folder when needed. Empty when the model's
// class folder cannot be determined.
std::string userVariantFolder(const std::string& model) {
    const std::string classFolder = modelClassFolder(model, nullptr);
    if (classFolder.empty()) return std::string();
    return settingsFolder() + "variants/" + classFolder;
}

std::string userVariantFile(const std::string& model, const std::string& variant) {
    // "Default" is reserved and never gets a file of its own.
    if (!isUsableName(variant) || variant == "Default") return std::string();
    const std::string folder = userVariantFolder(model);
    if (folder.empty()) return std::string();
    const std::string file = folder + "/" + model + "_" + variant + ".vxv";
    // Checked again after links are resolved: a link at the file's place that points out of the
    // class folder gives an empty path, which callers treat as a refusal.
    return insideFolder(folder, file) ? file : std::string();
}

// True only once the file is on disk. Tuning items reach the application after that point, so a
// failed save leaves its list unchanged. The early returns after the stack is first used bring it
// back to its starting height.
bool writeVariantFile(const std::string& variant) {
    const std::string model = setupModel();
    simLog("Creating model variant:\n");
    simLog("  name: " + variant + "\n");
    std::string path;
    const std::string classFolder = modelClassFolder(model, &path);
    simLog("  path: " + path + "\n");
    simLog("  class folder: " + classFolder + "\n");
    const std::string file = userVariantFile(model, variant);
    if (file.empty()) {
        simLogLine("ERROR (zarnVariantFiles::writeVariantFile): the variant \"" + variant + "\" of the model \"" + model +
                   "\" cannot be written: the name is not usable or the model is not installed");
        return false;
    }
    simLog("  filename: " + file + "\n");
    if (!g_scriptManager) return false;
    lua_State* L = g_scriptManager->getState();
    const int top = lua_gettop(L);
    if (!pushModelType(L, model, true)) return false;
    const int typeIndex = lua_gettop(L);
    lua_pushstring(L, "editableAttributeList");
    lua_rawget(L, typeIndex);
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        simLog("Could not find attribute table\n");
        return false;
    }
    simLog("  writing values...");
    const std::vector<attributeRow> rows = readAttributeRows(L, -1);
    std::vector<rowValue> values;
    std::vector<zarnInflightTuningItem*> items;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Stored for headers too, before the skip below, so that values and rows keep the same
        // indices for variantText.
        values.push_back(editorValue(L, typeIndex, rows[i], int(i)));
        if (rows[i].kind == header) continue;
        simGuiElement* tune = guiElement(utils::format("inflightEditableCheckbox_%d", int(i)));
        if (tune && tune->getValue() != 0) items.push_back(tuningItem(rows[i], values.back(), int(i)));
    }
    // Must wait until the loop is done, because editorValue still reads the model's table through
    // typeIndex.
    lua_settop(L, top);
    const std::string text = variantText(rows, values);
    const std::string folder = userVariantFolder(model);
    // Creation is tried only when the folder is missing, and the file is written only when the
    // folder exists or was created.
    const bool written = (platformFiles::folderExists(folder) || platformFiles::createFolder(folder)) &&
                         platformFiles::writeFileAtomically(file, text);
    if (!written) {
        // Nothing else holds the items yet, so they are freed here before the function gives up.
        for (zarnInflightTuningItem* item : items) delete item;
        simLog("filename: " + file + "\n");
        showPermissionsBox();
        return false;
    }
    for (zarnInflightTuningItem* item : items) {
        // The list takes over the pointer. Items are appended to those already there, and without
        // an application they are freed instead.
        if (g_zarnApplication) g_zarnApplication->inflightTuningItems.push_back(item);
        else delete item;
    }
    simLog("  done\n");
    simLog("Variant created\n");
    return true;
}

bool deleteUserVariant(const std::string& model, const std::string& variant) {
    if (!isUsableName(model) || !isUsableName(variant)) return false;
    const std::string found = zarnModelNames::findInside("variants", model + "_" + variant + ".vxv", 1);
    // A variant that is already gone counts as deleted; false means a refused name or a file that
    // could not be removed, and only the latter shows the error box.
    if (found == "NULL") return true;
    if (platformFiles::deleteFile(found)) return true;
    simLogLine("ERROR (zarnVariantFiles::deleteUserVariant): could not delete \"" + found + "\"");
    showPermissionsBox();
    return false;
}

bool deleteUserVariantFile(const std::string& variant) { return deleteUserVariant(setupModel(), variant); }

}  // namespace zarnVariantFiles
