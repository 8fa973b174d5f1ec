#include <gtest/gtest.h>

#include <lua.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/screens/zarnVariantFiles.h"

// Variant files: the attribute rows read from a model's list, the names and folders of the
// files, and the exact text the writer makes from the editor's values.
namespace {

using namespace zarnVariantFiles;

attributeRow row(const std::string& name, double defaultValue = 0) {
    attributeRow r;
    r.name = name;
    r.kind = kindOf(name, &r.field);
    r.defaultValue = defaultValue;
    return r;
}

rowValue shown(std::vector<double> numbers, int modelValues = 0) {
    rowValue v;
    v.present = true;
    v.modelValues = modelValues;
    v.numbers = std::move(numbers);
    return v;
}

rowValue comboText(const std::string& text, double index) {
    rowValue v = shown({index});
    v.comboText = true;
    v.text = text;
    return v;
}

struct luaState {
    lua_State* L = newState();
    static lua_State* newState() {
        lua_State* s = luaL_newstate();
        luaL_openlibs(s);
        return s;
    }
    ~luaState() { lua_close(L); }
    void run(const std::string& source) { ASSERT_EQ(luaL_dostring(L, source.c_str()), 0) << lua_tostring(L, -1); }
};

}  // namespace

TEST(VariantFiles, KindsAndFieldsFollowTheFirstKindWordFound) {
    struct kindCase {
        std::string name, field;
        int kind;
    };
    const kindCase cases[] = {
        {"Wingspan", "Wingspan", number},
        {"Engine_HEADER", "Engine", header},
        {"Looks_SUBCATEGORY", "Looks", subCategory},
        {"Retracts_CHECKBOX", "Retracts", checkBox},
        {"Airfoil_COMBO", "Airfoil", combo},
        {"Throw_SLIDER", "Throw", slider},
        {"Trim_WHEEL", "Trim", wheel},
        {"Smoke_colour_COLOUR", "Smoke_colour", colour},
        // CHECKBOX is searched before COMBO and HEADER before COMBO: the first word found decides.
        {"COMBO_CHECKBOX", "COMBO", checkBox},
        {"COMBO_HEADER", "COMBO", header},
        {"HEADER", "", header},
    };
    for (const kindCase& c : cases) {
        std::string field;
        EXPECT_EQ(kindOf(c.name, &field), c.kind) << c.name;
        EXPECT_EQ(field, c.field) << c.name;
    }
}

TEST(VariantFiles, TheTextOfEveryRowKindIsExact) {
    const std::vector<attributeRow> rows = {
        row("Engine_HEADER"),  row("Looks_SUBCATEGORY"), row("Wingspan"),           row("Weight"),
        row("Trim"),           row("Name"),              row("Retracts_CHECKBOX"), row("Gyro_COMBO"),
        row("Airfoil_COMBO"),  row("Throw_SLIDER"),      row("Rate_WHEEL"),        row("Smoke_COLOUR"),
        row("Missing_SLIDER"),
    };
    rowValue other = shown({1});
    other.modelValues = -1;  // the model holds a text: nothing is written
    rowValue missing;         // no control for the row
    const std::vector<rowValue> values = {
        shown({}),           shown({}),       shown({1.2}),        shown({2.5}),
        shown({0.5, -0.25, 1}, 3), other,     shown({1}),          shown({1}),
        comboText("Flat \"bottom\"", 2), shown({0.75}), shown({-12.5}), shown({255, 10, 20, 30}),
        missing,
    };
    const std::string expected =
        "function applyVariant()\n\n"
        "\n--Engine\n"
        "  newObjectType.Wingspan = 1.200000\n"
        "  newObjectType.Weight = 2.500000\n"
        "  newObjectType.Trim = { 0.500, -0.250, 1.000}\n"
        "  newObjectType.Retracts = 1\n"
        "  newObjectType.Gyro = 1\n"
        "  newObjectType.Airfoil = \"Flat \\\"bottom\\\"\"\n"
        "  newObjectType.Throw = 0.750000\n"
        "  newObjectType.Rate = -12.500000\n"
        "  newObjectType.Smoke = { 255, 10, 20, 30 }\n"
        "\n\nend";
    EXPECT_EQ(variantText(rows, values), expected);
}

TEST(VariantFiles, EmptyListsAndNonFiniteValuesWriteValidLua) {
    EXPECT_EQ(variantText({}, {}), "function applyVariant()\n\n\n\nend");
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::vector<attributeRow> rows = {row("Span", 1.5), row("Trim", 0.25), row("Pick_COMBO"), row("Tint_COLOUR")};
    const std::vector<rowValue> values = {shown({nan}), shown({inf, 2}, 2), shown({inf}), shown({nan, 1e30, -3, 4})};
    const std::string text = variantText(rows, values);
    EXPECT_EQ(text,
              "function applyVariant()\n\n"
              "  newObjectType.Span = 1.500000\n"
              "  newObjectType.Trim = { 0.250, 2.000}\n"
              "  newObjectType.Pick = 0\n"
              "  newObjectType.Tint = { 0, 0, -3, 4 }\n"
              "\n\nend");
    // The text runs and sets the fields.
    luaState s;
    s.run("newObjectType = {}\n" + text + "\napplyVariant()");
    s.run("assert(newObjectType.Span == 1.5 and newObjectType.Trim[2] == 2)");
}

TEST(VariantFiles, HostileComboTextsStayTexts) {
    const std::vector<std::string> texts = {"\"]] os.exit(1) --", "a\\b", std::string("nul\0byte", 8), "line\nbreak",
                                            "\xE9t\xE9"};
    for (const std::string& t : texts) {
        const std::string text = variantText({row("Pick_COMBO")}, {comboText(t, 0)});
        luaState s;
        s.run("newObjectType = {}\n" + text + "\napplyVariant()");
        lua_getglobal(s.L, "newObjectType");
        lua_getfield(s.L, -1, "Pick");
        size_t length = 0;
        const char* read = lua_tolstring(s.L, -1, &length);
        ASSERT_NE(read, nullptr) << t;
        EXPECT_EQ(std::string(read, length), t);
    }
}

TEST(VariantFiles, NamesAndClassFolders) {
    struct nameCase {
        std::string model, file, variant;
    };
    const nameCase names[] = {
        {"trainer", "trainer_Aerobatic.vxv", "Aerobatic"},
        {"trainer", "trainer_Race Copy.vxv", "Race Copy"},
        {"trainer", "other_Aerobatic.vxv", ""},
        {"trainer", "trainerAerobatic.vxv", ""},
        // The model's name followed by "_" anywhere in the file name: the first characters go.
        {"trainer", "mytrainer_x.vxv", "r_x"},
        {"trainer", "trainer_Fast", "Fast"},
        {"2-seater", "2-seater_Long wing.vxv", "Long wing"},
        {"", "_x.vxv", ""},
    };
    for (const nameCase& c : names) EXPECT_EQ(getVariantNameFromFile(c.model, c.file), c.variant) << c.file;

    struct classCase {
        std::string path, folder;
    };
    const classCase classes[] = {
        {"/p/resources/objects/aircraft/gliders/trainer/trainer.vxm", "gliders"},
        {"/p/resources/objects/aircraft/helicopters/x/x.vxm", "helicopters"},
        {"objects/aircraft/fixedWing", "fixedWing"},
        {"/p/objects/aircraft", ""},
        {"/p/objects/aircraftX/a/b.vxm", ""},
        {"/nothing/here.vxm", ""},
    };
    for (const classCase& c : classes) EXPECT_EQ(getModelClassFolder(c.path), c.folder) << c.path;

    for (const char* bad : {"", "..", "a/b", "a\\b", "x\x01y", "say \"hi\"", "../../etc"})
        EXPECT_FALSE(isUsableName(bad)) << bad;
    for (const char* good : {"Race Copy", "2-seater", "v1.5", "Copy (2)"}) EXPECT_TRUE(isUsableName(good)) << good;
}

TEST(VariantFiles, AttributeRowsReadWholeRowsOfCheckedEntries) {
    luaState s;
    s.run("list = { 'Engine_HEADER', 0, 0, 0, 'Engine', 'The engine', '',"
          "         'Wingspan', 0.5, 0/0, 1.2, 'Wing\\nspan', 'Tip to tip', 'distance',"
          "         {}, 'low', 1/0, 3, 7, false, 'x',"
          "         'Extra', 1, 2 }");
    lua_getglobal(s.L, "list");
    const std::vector<attributeRow> rows = readAttributeRows(s.L, -1);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].kind, header);
    EXPECT_EQ(rows[0].field, "Engine");
    EXPECT_EQ(rows[1].name, "Wingspan");
    EXPECT_EQ(rows[1].low, 0.5);
    EXPECT_EQ(rows[1].high, 0);  // NaN bound read as 0
    EXPECT_EQ(rows[1].defaultValue, 1.2);
    EXPECT_EQ(rows[1].label, "Wing\nspan");
    EXPECT_EQ(rows[1].units, "distance");
    // A row of wrong types reads as empty texts and zeros.
    EXPECT_EQ(rows[2].name, "");
    EXPECT_EQ(rows[2].low, 0);
    EXPECT_EQ(rows[2].high, 0);
    EXPECT_EQ(rows[2].label, "7");
    EXPECT_EQ(rows[2].description, "");
    lua_pushnumber(s.L, 3);
    EXPECT_TRUE(readAttributeRows(s.L, -1).empty());
}
