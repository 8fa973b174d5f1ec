// Languages and localised texts, measurement units and model categories of the application.
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "engine/core/simConsole.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiImage.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/scene/simTexture.h"
#include "platform/time/platformClock.h"

namespace {

// Restores the script stack when it goes out of scope, on every path.
struct stackGuard {
    // The recorded height is the one the destructor cuts back to, so whatever is pushed afterwards
    // is dropped, even on an early return. Code under the guard must not pop below that height,
    // because lua_settop would then refill the gap with nils instead of the lost values.
    explicit stackGuard(lua_State* state) : L(state), top(lua_gettop(state)) {}
    ~stackGuard() { lua_settop(L, top); }
    lua_State* L;
    int top;
};

// Leaves exactly one new value on top, nil when the key is absent, and bypasses metamethods.
// Pushing the key moves a table given by a negative index one place deeper, so -1 has to become -2
// for the lookup. Pseudo-indices such as LUA_GLOBALSINDEX are negative too and would be shifted to
// a wrong one, so globals are fetched with lua_rawget directly.
void pushRawField(lua_State* L, int table, const std::string& key) {
    lua_pushlstring(L, key.data(), key.size());
    lua_rawget(L, table < 0 ? table - 1 : table);
}

// Passing the length keeps zero bytes inside the text. A number is converted to text in its stack
// slot, and any other type gives an empty string.
std::string stringAt(lua_State* L, int index) {
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return text ? std::string(text, length) : std::string();
}

// The loaded texture of that name, or none.
simTexture* textsTexture(const std::string& name) {
    if (!g_resources || name.empty()) return nullptr;
    // The cast also yields null when the name belongs to a resource that is not a texture.
    return dynamic_cast<simTexture*>(g_resources->getResource(name, false));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Languages

void zarnApplication::initialiseLanguages() {
    simLog("Initialising languages...");
    // Both tables are emptied on each call and have to exist before the language scripts run,
    // because the dialog below and getText read their entries.
    g_scriptManager->runString("text = {}");
    g_scriptManager->runString("languageList = {}");
    std::vector<std::string> scripts;
    simResources::listFolder("language", "sim", scripts, true, 0);
    for (const auto& s : scripts) g_scriptManager->executeFile("language", utils::getFileName(s), 0);

    zarnOptions* o = g_zarnOptions;
    simGuiElementManager* gui = g_guiManager;
    if (o && (o->activeLanguage == "Unknown" || o->initialSetup)) {
        simLog("query user...");
        // The collection current before the dialog is kept here and put back once the flags are
        // made, so that later resources do not land in the dialog's collection.
        std::string remembered = g_resources ? g_resources->getCurrentCollection() : std::string();
        if (g_resources) g_resources->setCurrentCollection("chooseLanguageCollection");
        // The number of script files stands for the number of languages. Where languageList has no
        // entry at a position, the name and flag stay empty and a button is still made.
        int n = static_cast<int>(scripts.size());
        // One flag button every 90 pixels; with few languages the dialog still holds the whole
        // three-line request, and the row of flags stands in its middle. The request is in
        // Windows-1252 like every text of the program ("\xE4" is a-umlaut).
        const std::string request =
            "Please choose a language:\nBitte eine Sprache w\xE4hlen:\nVeuillez choisir une langue :";
        int width = 0, firstFlagX = 0;
        if (gui) {
            float textWidth = 0, textHeight = 0;
            measureGuiText(gui->getFont("simGuiFontId_bold"), request, textWidth, textHeight);
            languageDialogLayout(n, textWidth, width, firstFlagX);
            new simGuiImage("blackBackground", -1600, -1200, 3200, 2400, textsTexture("black.bmp"));
            auto* dialog = new simGuiDialogBox("dialog_chooseLanguage", 0, 0, width, 250, "Select Language", "centre",
                                               textsTexture("icon_world.bmp"));
            dialog->setModal(true);
            // The label and the flag buttons are created while the dialog is the current form, and
            // their x positions count on its width. The form is cleared after the loop so that
            // later elements do not join it.
            gui->currentDialogForm = dialog;
            new simGuiLabel("label_chooseLanguage", 10, 75, 100, 1, "simGuiFontId_bold", request, "left");
        }
        lua_State* L = g_scriptManager->getState();
        for (int i = 0; i < n; ++i) {
            std::string displayName, flag;
            {
                // The guard lives only in this inner block, so each round starts from the same
                // stack height however deep the lookup got.
                stackGuard guard(L);
                lua_pushstring(L, "languageList");
                lua_rawget(L, LUA_GLOBALSINDEX);
                if (lua_istable(L, -1)) {
                    lua_rawgeti(L, -1, i + 1);
                    if (lua_istable(L, -1)) {
                        pushRawField(L, -1, "displayName");
                        if (lua_isstring(L, -1)) displayName = stringAt(L, -1);
                        lua_pop(L, 1);
                        pushRawField(L, -1, "flag");
                        if (lua_isstring(L, -1)) flag = stringAt(L, -1);
                        lua_pop(L, 1);
                    }
                }
            }
            // The flag has to be loaded before the button is made, because textsTexture only looks
            // up what is already there.
            if (!flag.empty() && g_resources)
                g_resources->loadResource(this, "textures/overlays", flag, "noMipmaps | noCompression", true, true, 0);
            if (!gui) continue;
            int x = firstFlagX + 90 * i;
            auto* button =
                new simGuiButton("button_language_" + displayName, x, 115, 74, 74, "", "func_initialLanguageSelection");
            button->image = textsTexture(flag);
            // The button carries the language's name and its position counted from 0, while the
            // script table counts from 1.
            button->setDataString(0, displayName);
            button->setDataNumber(0, static_cast<float>(i));
            new simGuiLabel("label_language_" + displayName, x, 190, 74, 26, "", displayName, "centre");
        }
        if (gui) gui->currentDialogForm = nullptr;
        if (g_resources) g_resources->setCurrentCollection(remembered);
        simLog("waiting...");
        // This nested loop keeps the caller waiting and drives updates and drawing itself, since
        // the dialog can only react while they run. The manager is tested again each round, and
        // without one the loop ends at once.
        while (g_guiManager && g_guiManager->getElement("dialog_chooseLanguage")) {
            if (running) {
                update();
                redraw();
                platformClock::sleep(1);
            } else {
                // The user closed the program: the scripts get English for this run only.
                g_scriptManager->runString("options.language = \"English\"");
                break;
            }
        }
    }
    // This has to follow the dialog so that a language chosen there is the one looked up. A
    // language without a table leaves currentLanguage nil.
    g_scriptManager->runString("currentLanguage = text[options.language]");
    simLog("done\n");
}

// The width is the larger of the flag row and the request with 30 pixels to spare, and spare width
// is split evenly around the row. With 3 languages and a text 200.4 wide, the row needs 290
// against 231, so the width is 290 and the first flag is at 20. With 1 language the row needs 110,
// the width is 231 and the flag is at 121 / 2 + 20 = 80.
void zarnApplication::languageDialogLayout(int languages, float requestWidth, int& width, int& firstFlagX) {
    const int rowWidth = std::max(0, languages) * 90 + 20;
    width = std::max(rowWidth, static_cast<int>(std::ceil(requestWidth)) + 30);
    firstFlagX = (width - rowWidth) / 2 + 20;
}

// An empty language means the active one. The fallback to "english" works for a whole language
// table, not for a single key: a key missing from an existing table gives an empty string.
std::string zarnApplication::getText(const std::string& key, const std::string& language) {
    if (!g_scriptManager) return std::string();
    std::string lang = language;
    if (lang.empty() && g_zarnOptions) lang = g_zarnOptions->activeLanguage;
    lua_State* L = g_scriptManager->getState();
    stackGuard guard(L);
    lua_pushstring(L, "text");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_istable(L, -1)) return std::string();
    pushRawField(L, -1, lang);
    if (!lua_istable(L, -1)) {
        // The failed lookup is removed so that the text table is on top again for the second one.
        lua_pop(L, 1);
        pushRawField(L, -1, "english");
        if (!lua_istable(L, -1)) return std::string();
    }
    pushRawField(L, -1, key);
    int t = lua_type(L, -1);
    if (t == LUA_TSTRING || t == LUA_TNUMBER) return stringAt(L, -1);
    return std::string();
}

// ---------------------------------------------------------------------------------------------
// Measurement units

namespace {

// With `conversions` on top: the position (from 1) of the unit in the category's list, the
// last match winning; 0 when absent. Reports a missing category.
int findUnitInTable(lua_State* L, const std::string& unit, const std::string& category) {
    stackGuard guard(L);
    pushRawField(L, -1, category);
    if (!lua_istable(L, -1)) {
        reportSeriousError("getMeasurementUnit_findUnitInTable - nUnitCategory not found");
        return 0;
    }
    int found = 0;
    int n = static_cast<int>(lua_objlen(L, -1));
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, -1, i);
        if (lua_istable(L, -1)) {
            // The first item of an entry is the unit's name; convert reads the factor from the
            // third.
            lua_rawgeti(L, -1, 1);
            if (lua_isstring(L, -1) && stringAt(L, -1) == unit) found = i;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    return found;
}

// The value stays on the stack even when it is not a table, so callers need a stackGuard in place
// before the call.
bool pushConversions(lua_State* L) {
    lua_pushstring(L, "conversions");
    lua_rawget(L, LUA_GLOBALSINDEX);
    return lua_istable(L, -1);
}

// Multiplies by the unit's factor, or divides when inverse: with a factor of 2, 10 becomes 20 or
// 5. The factor is applied once for each listed category that holds the unit, and a unit found in
// none leaves the value unchanged. Without a script manager or the conversions table the result is
// 0, not the input.
double convert(double value, const std::string& unit, bool inverse) {
    if (!g_scriptManager) return 0;
    lua_State* L = g_scriptManager->getState();
    stackGuard guard(L);
    if (!pushConversions(L)) {
        reportSeriousError("zarnApplication::convertMeasurement - conversions table not found");
        return 0;
    }
    std::vector<std::string> categories;
    pushRawField(L, -1, "categories");
    if (lua_istable(L, -1)) {
        int n = static_cast<int>(lua_objlen(L, -1));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, -1, i);
            categories.push_back(g_scriptManager->getString(0, 1));
            lua_pop(L, 1);
        }
    }
    // Removing the category list brings conversions back to the top, where findUnitInTable expects
    // it.
    lua_pop(L, 1);
    for (const auto& category : categories) {
        int position = findUnitInTable(L, unit, category);
        if (position == 0) continue;
        pushRawField(L, -1, category);
        lua_rawgeti(L, -1, position);
        double factor = 0;
        if (lua_istable(L, -1)) {
            lua_rawgeti(L, -1, 3);
            factor = g_scriptManager->getNumber(0, 1);
            lua_pop(L, 1);
        } else {
            reportSeriousError("getNumber - invalid value");
        }
        // Drops the entry and its category list, so conversions is on top again for the next
        // round.
        lua_pop(L, 2);
        // A factor of 0 cannot be inverted: the value is left as it is.
        if (inverse) value = factor != 0 ? value / factor : value;
        else value *= factor;
    }
    return value;
}

}  // namespace

// The given unit only serves to find its category; the result is the display unit set in the
// options for that category. An unknown unit, or missing options, returns the unit itself.
std::string zarnApplication::getMeasurementUnit(const std::string& unit) {
    if (!g_scriptManager) return std::string();
    lua_State* L = g_scriptManager->getState();
    stackGuard guard(L);
    if (!pushConversions(L)) {
        reportSeriousError("zarnApplication::getMeasurementUnit - conversions table not found");
        return std::string();
    }
    zarnOptions* o = g_zarnOptions;
    struct category {
        const char* name;
        std::string zarnOptions::*display;
    };
    // The order matters for a unit listed in two categories, as the first one found decides. The
    // member pointers tie each category name to its option.
    static const category order[] = {
        {"distance", &zarnOptions::default_units_distance}, {"area", &zarnOptions::default_units_area},
        {"velocity", &zarnOptions::default_units_velocity}, {"weight", &zarnOptions::default_units_weight},
        {"power", &zarnOptions::default_units_power},       {"angle", &zarnOptions::default_units_angle},
    };
    for (const auto& c : order)
        if (findUnitInTable(L, unit, c.name) != 0) return o ? o->*c.display : unit;
    return unit;
}

double zarnApplication::convertMeasurement(double value, const std::string& unit) { return convert(value, unit, false); }

double zarnApplication::convertMeasurementInverse(double value, const std::string& unit) {
    return convert(value, unit, true);
}

// Only the display unit's factor is applied, so the value must already be in the unit those
// factors are relative to. With a display factor of 3, 2 becomes 6, and fromDisplayUnit turns 6
// back into 2.
double zarnApplication::toDisplayUnit(double value, const std::string& internalUnit) {
    return convertMeasurement(value, getMeasurementUnit(internalUnit));
}

double zarnApplication::fromDisplayUnit(double value, const std::string& internalUnit) {
    return convertMeasurementInverse(value, getMeasurementUnit(internalUnit));
}

// ---------------------------------------------------------------------------------------------
// Model categories

int zarnApplication::categoryOfPath(const std::string& path) {
    const std::string marker = "objects/aircraft";
    size_t at = path.find(marker);
    if (at == std::string::npos) return 5;
    // Skips the marker and the separator after it: "objects/aircraft/gliders/a.geo" leaves
    // "gliders/a.geo", whose folder gives 2. The limit matters for a path ending right at the
    // marker, where the start would lie past the end and substr would throw.
    std::string rest = path.substr(std::min(path.size(), at + marker.size() + 1));
    size_t slash = rest.find('/');
    std::string folder = slash == std::string::npos ? rest : rest.substr(0, slash);
    // The position in this list is the category number, so reordering it changes the results. A
    // folder not listed gives 5, which is distinct from 4 for "others".
    static const char* const names[] = {"helicopters", "fixedWing", "gliders", "watercraft", "others"};
    for (int i = 0; i < 5; ++i)
        if (folder == names[i]) return i;
    return 5;
}

int zarnApplication::getModelCategory(const std::string& modelName) {
    std::string path = simResources::findFile("objects/aircraft", modelName + ".geo", 0);
    // A failed search is recognised by the text "NULL", not by an empty string, and shares the
    // result 5 with unknown folders.
    if (path == "NULL") return 5;
    return categoryOfPath(path);
}
