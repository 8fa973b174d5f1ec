#pragma once
#include <string>
#include <vector>

struct lua_State;

// Variant files: a model's editable attributes (the `editableAttributeList` of its type table,
// seven entries a row), the names and folders of its ".vxv" files, and the writer that turns
// the aircraft editor's controls into a variant file ("function applyVariant() ... end").
//
// User variants live in the settings folder's "variants/<class folder>/", where the class folder
// is the folder below "objects/aircraft" that holds the model; system variants ship below the
// program's "objects/aircraft".
namespace zarnVariantFiles {

enum attributeKind { number = 0, header = 1, subCategory = 2, checkBox = 3, combo = 4, slider = 5, wheel = 6, colour = 7 };

// One row of an attribute list.
struct attributeRow {
    std::string name;         // the row name, with its kind word
    std::string field;        // the field of the model's type table (the name less its suffix)
    int kind = number;
    double low = 0, high = 0, defaultValue = 0;
    std::string label, description;
    std::string units;        // unit category; for a combo row the function that fills its box
};

// The kind of a row name and its field name (the name less the kind's suffix).
int kindOf(const std::string& rowName, std::string* field = nullptr);
// The rows of the attribute list at the stack index: entries of the wrong type read as empty
// texts or 0, non-finite bounds and defaults as 0; entries beyond the last whole row are ignored.
std::vector<attributeRow> readAttributeRows(lua_State* L, int index);

// What the editor shows for one row when the file is written.
struct rowValue {
    bool present = false;           // the row's control exists
    // The model's current value of the field: -1 another type (nothing written), 0 a number
    // or nil, n > 0 a table of n numbers.
    int modelValues = 0;
    std::vector<double> numbers;    // the values to write (colour: alpha, red, green, blue)
    bool comboText = false;         // a combo whose stored value was a text
    std::string text;               // that combo's selected text
};

// The bytes of a variant file for the rows and their values (numbers in the C locale, texts as
// Lua string literals, a non-finite number written as the row's default).
std::string variantText(const std::vector<attributeRow>& rows, const std::vector<rowValue>& values);

// The folder name after the first "aircraft/" of the path, up to the next "/" (or the end).
std::string getModelClassFolder(const std::string& path);
// The variant named by a file of the model: the file name less "<model>_" and ".vxv", when it
// contains "<model>_"; otherwise empty.
std::string getVariantNameFromFile(const std::string& model, const std::string& file);
// A model or variant name that may become part of a file name: not empty, no folder separator,
// "..", control byte or quote.
bool isUsableName(const std::string& name);
// The variants found in a folder (recursively; search base as the resource finder takes it).
std::vector<std::string> listVariants(const std::string& model, const std::string& folder, int searchBase);
// The variants of the model among a listing of ".vxv" file names.
std::vector<std::string> variantsAmong(const std::string& model, const std::vector<std::string>& files);
// The user's variants of the model.
std::vector<std::string> listUserVariants(const std::string& model);
// Whether "<model>_<variant>.vxv" ships below the program's "objects/aircraft".
bool isSystemVariant(const std::string& model, const std::string& variant);
// The class folder of an installed model (the folder below "objects/aircraft" that holds it);
// empty when the model is not installed. modelPath gets the model file's path or "NULL".
std::string modelClassFolder(const std::string& model, std::string* modelPath);
// The model's user-variant folder ("<settings>variants/<class folder>"); empty when the model is
// not installed or its name is not usable.
std::string userVariantFolder(const std::string& model);
// The full name of the model's user variant file; empty when a name is not usable.
std::string userVariantFile(const std::string& model, const std::string& variant);

// Writes the variant file of the set-up pilot's model from the editor's controls and records the
// in-flight tuning items of the rows marked for tuning. The text is made in memory and replaces
// the file only once it is whole; a file that cannot be written shows the permissions box and
// keeps the previous file. False when nothing was written.
bool writeVariantFile(const std::string& variant);
// Deletes the model's user variant (found below the settings folder's "variants"); false when a
// name is not usable, or when the file was there and could not be deleted (logged, and the
// permissions box shown). No file to delete counts as done.
bool deleteUserVariant(const std::string& model, const std::string& variant);
// The same for the set-up pilot's model.
bool deleteUserVariantFile(const std::string& variant);

}  // namespace zarnVariantFiles
