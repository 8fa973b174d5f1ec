/*
 * Exercises the application's helpers for localised texts, measurement units, model categories,
 * hotkeys, screenshot names, screen layouts and the mouse cursor. Tests that need Lua tables or
 * model files build a scriptFrame, whose run changes Lua globals; static zarnApplication calls
 * then read those globals through the shared script state. The language and display units come
 * from the options object the frame holds, so the frame must stay alive during those calls.
 * Hotkeys, names and layouts are checked by direct calls, and the mouse test drives time with a
 * manual clock.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/core/kfMouse.h"
#include "app/core/zarnApplication.h"
#include "app/core/zarnInput.h"
#include "app/core/zarnOptions.h"
#include "engine/core/simApplication.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simScriptManager.h"
#include "platform/files/platformFiles.h"
#include "platform/window/platformCursor.h"
#include "tests/support/testSupport.h"

namespace {

// An engine frame with options and a script state, for the application's script-table
// operations; the program folder is a temporary folder holding what each test writes.
struct scriptFrame {
    scriptFrame() {
        // The application is built while this command line is in place, which makes the temporary
        // folder the program folder. The program path is quoted so that a space in it does not
        // split the argument. The line is emptied afterwards because the folders live only as long
        // as the frame.
        simApplication::setProcessCommandLine("\"" + program.path() + "/prog\" -SETTINGSPATH " + folder.path() + "/");
        app.reset(new simApplication(simVersion(2, 0, 'n'), "CorvaneTest", nullptr, true, 100.0f));
        simApplication::setProcessCommandLine("");
        options.reset(new zarnOptions());
    }
    // A fatal assertion leaves only this helper, not the calling test, so a test goes on after a
    // script that failed. Lua assert calls inside the source also surface here, as a non-zero
    // result.
    void run(const std::string& source) { ASSERT_EQ(g_scriptManager->runString(source), 0) << source; }
    // Declaration order matters: the folders and the clock exist before the constructor body uses
    // them, and destruction runs backwards, so the options go first, then the application, and the
    // folders last.
    testSupport::tempFolder program;
    testSupport::tempFolder folder;
    testSupport::manualClock clock;
    std::unique_ptr<simApplication> app;
    std::unique_ptr<zarnOptions> options;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Localised texts

struct textCase {
    const char* setup;
    const char* key;
    // An empty language means that the active language below is used instead.
    const char* language;
    const char* active;
    const char* expected;
};

TEST(ApplicationTexts, GetTextFallsBackToEnglishOnlyForAMissingLanguage) {
    const textCase cases[] = {
        {"text = { English = { a = 'A' }, Deutsch = { a = 'Ä' } }", "a", "Deutsch", "English", "Ä"},
        {"text = { english = { a = 'en' } }", "a", "", "Klingon", "en"},          // no table: "english"
        {"text = { english = { a = 'en' }, Deutsch = {} }", "a", "", "Deutsch", ""},  // no per-key fallback
        {"text = { Deutsch = { n = 42 } }", "n", "Deutsch", "", "42"},            // numbers become text
        {"text = { Deutsch = { t = {} } }", "t", "Deutsch", "", ""},              // other kinds: empty
        {"text = 5", "a", "English", "", ""},
        {"text = nil", "a", "English", "", ""},
        {"text = { english = 'not a table' }", "a", "x", "", ""},
    };
    // One frame serves all rows, since each setup replaces the whole text table. In the second row
    // the language is empty, so Klingon is looked up, has no table, and the lower-case english
    // table answers. In the third row Deutsch has a table without the key, so the result is empty
    // although English has it.
    scriptFrame f;
    for (const auto& c : cases) {
        f.run(c.setup);
        f.options->activeLanguage = c.active;
        int top = lua_gettop(g_scriptManager->getState());
        EXPECT_EQ(zarnApplication::getText(c.key, c.language), c.expected) << c.setup;
        // Each lookup must leave the Lua stack as it found it, also on the paths that stop at a
        // missing or wrongly typed value; otherwise repeated calls would pile up values.
        EXPECT_EQ(lua_gettop(g_scriptManager->getState()), top);
    }
}

TEST(ApplicationTexts, TheEnglishScriptDefinesEveryTable) {
    scriptFrame f;
    // The language script adds to these two tables, so they must exist before it runs.
    f.run("text = {} languageList = {}");
    std::string script = testSupport::readFile(std::string(CORVANE_SOURCE_DIR) + "/data/resources/language/english.sim");
    ASSERT_FALSE(script.empty());
    f.run(script);
    f.run("assert(#languageList == 1 and languageList[1].displayName == 'English')");
    // Lua compares tables by identity here, so both spellings must name one table, not two equal
    // copies. The lower-case name is the one getText falls back to.
    f.run("assert(text.english == text.English and languageList[1].flag == 'flag_english.bmp')");
    f.options->activeLanguage = "English";
    for (const char* key : {"common_yes", "common_no", "common_pleaseWait", "gui_menu_quit", "gui_menu_quitText",
                            "gui_menu_simulationPaused", "gui_checkTransmitter_title", "gui_checkTransmitter_line1",
                            "gui_checkTransmitter_line2", "gui_checkTransmitter_doNotShow", "gui_checkTransmitter_ignore",
                            "gui_menu_multiplayer_fly", "gui_menu_multiplayer_spectate",
                            "message_editingDisabledRecording", "training_cannotChangeScenery"})
        EXPECT_FALSE(zarnApplication::getText(key).empty()) << key;
}

// ---------------------------------------------------------------------------------------------
// Measurement units

struct unitCase {
    const char* unit;
    double value;
    // The unit shown to the user, followed by the value in the unit the conversion yields.
    const char* display;
    double converted;
};

TEST(ApplicationUnits, ConversionsOfTheProgramsTable) {
    scriptFrame f;
    testSupport::messageBoxRecorder boxes;
    f.run(testSupport::readFile(std::string(CORVANE_SOURCE_DIR) + "/data/resources/script/conversions.sim"));
    // These two options decide what is displayed for distances and velocities, and they do not
    // alter the factors. That is why 10 m is labelled ft yet stays 10, while 10 given as ft
    // becomes 32.808399.
    f.options->default_units_distance = "ft";
    f.options->default_units_velocity = "km/h";
    const unitCase cases[] = {
        {"m", 10, "ft", 10},             // internal unit: display unit of the category, factor 1
        {"ft", 10, "ft", 32.808399},
        {"m/s", 10, "km/h", 10},
        {"km/h", 10, "km/h", 36},
        {"m\xB2", 2, "m\xB2", 2},
        {"\xB0", 90, "\xB0", 90},
        {"rad", 180, "\xB0", 3.14159274},
        {"furlong", 7, "furlong", 7},    // listed nowhere: unchanged
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zarnApplication::getMeasurementUnit(c.unit), c.display) << c.unit;
        EXPECT_NEAR(zarnApplication::convertMeasurement(c.value, c.unit), c.converted, 1e-4) << c.unit;
        // The inverse must lead back to the input: 36 given as km/h returns 10, as 36 / 3.6. The
        // tolerance absorbs the rounding of the factors.
        EXPECT_NEAR(zarnApplication::convertMeasurementInverse(c.converted, c.unit), c.value, 1e-4) << c.unit;
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(ApplicationUnits, TableRulesAndErrors) {
    scriptFrame f;
    testSupport::messageBoxRecorder boxes;
    // The later entry of a doubled unit wins; a unit in two categories is converted by both.
    f.run("conversions = { categories = { 'distance', 'weight' },"
          " distance = { { 'm', '', 1 }, { 'x', '', 2 }, { 'x', '', 4 } }, weight = { { 'x', '', 3 } },"
          " area = {}, velocity = {}, power = {}, angle = {} }");
    // Distance contributes 4, the later of its two entries, and weight contributes 3, so 1 becomes
    // 1 x 4 x 3 = 12. The inverse divides by both factors.
    EXPECT_DOUBLE_EQ(zarnApplication::convertMeasurement(1, "x"), 12);
    EXPECT_DOUBLE_EQ(zarnApplication::convertMeasurementInverse(12, "x"), 1);
    EXPECT_EQ(zarnApplication::getMeasurementUnit("m"), "m");
    EXPECT_TRUE(boxes.shown.empty());
    // A category missing from the table is reported and the search goes on.
    f.run("conversions.area = nil");
    EXPECT_EQ(zarnApplication::getMeasurementUnit("x"), "m");  // found in distance first
    EXPECT_EQ(zarnApplication::getMeasurementUnit("kg"), "kg");
    // Fatal, because back() on an empty list would be undefined behaviour.
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().text, "getMeasurementUnit_findUnitInTable - nUnitCategory not found");
    boxes.shown.clear();
    // A factor that is not a number: reported and taken as 0; no table at all: 0 and a report.
    f.run("conversions.distance[2][3] = 'two'");
    // Removes the entry with factor 4. While it stood, it would win over the damaged second entry
    // and the bad factor would not decide the result.
    f.run("conversions.distance[3] = nil");
    EXPECT_DOUBLE_EQ(zarnApplication::convertMeasurement(5, "x"), 0);
    EXPECT_EQ(boxes.shown.back().text, "getNumber - invalid value");
    f.run("conversions = nil");
    EXPECT_DOUBLE_EQ(zarnApplication::convertMeasurement(5, "m"), 0);
    EXPECT_EQ(boxes.shown.back().text, "zarnApplication::convertMeasurement - conversions table not found");
    EXPECT_EQ(zarnApplication::getMeasurementUnit("m"), "");
    EXPECT_EQ(boxes.shown.back().text, "zarnApplication::getMeasurementUnit - conversions table not found");
    // Checked once at the end, so it covers the error paths above as well: none of them may leave
    // a value on the stack.
    EXPECT_EQ(lua_gettop(g_scriptManager->getState()), 0);
}

// ---------------------------------------------------------------------------------------------
// Model categories

struct categoryCase {
    const char* file;   // below resources/objects/aircraft; empty: none written
    const char* model;
    int category;
};

// The category is decided by the folder directly below aircraft, compared with case; deeper
// folders such as club do not matter. The model is found by its file name without the extension.
// Category 5 is the answer for a loose file, an unknown folder and a model that has no file.
TEST(ApplicationCategories, FromTheFolderOfTheGeometryFile) {
    const categoryCase cases[] = {
        {"helicopters/heli.geo", "heli", 0},
        {"fixedWing/pitts/pitts.geo", "pitts", 1},
        {"gliders/club/asw.geo", "asw", 2},
        {"Gliders/club/wrongCase.geo", "wrongCase", 5},
        {"watercraft/boat.geo", "boat", 3},
        {"others/blimp.geo", "blimp", 4},
        {"loose.geo", "loose", 5},
        {"jets/f16.geo", "f16", 5},
        {"", "missing", 5},
    };
    scriptFrame f;
    for (const auto& c : cases) {
        if (!*c.file) continue;
        std::string path = f.program.path() + "/resources/objects/aircraft/" + c.file;
        // The folder is the path up to its last slash, and it must exist before the file can be
        // written.
        platformFiles::createFolder(path.substr(0, path.rfind('/')));
        testSupport::writeFile(path, "geo");
    }
    for (const auto& c : cases) EXPECT_EQ(zarnApplication::getModelCategory(c.model), c.category) << c.model;
    // The folder name counts even when nothing follows it. In the second path no slash separates
    // aircraft from gliders, so it is not a folder below aircraft and gives 5.
    EXPECT_EQ(zarnApplication::categoryOfPath("/x/objects/aircraft/gliders"), 2);
    EXPECT_EQ(zarnApplication::categoryOfPath("/x/objects/aircraftgliders/a.geo"), 5);
}

// ---------------------------------------------------------------------------------------------
// Hotkeys and screenshots

TEST(ApplicationHotkeys, TheTwentyTwoBindingsFireOnReleaseWithExactModifiers) {
    // Codes 84 and 67 each occur twice, at 1 and 14 and at 3 and 15. Only the control flag tells
    // these pairs apart: the first six bindings want it released, the other sixteen want it held.
    // The index is also the action number, so reordering the table changes which action a key
    // triggers.
    const int keys[22] = {19, 84, 32, 67, 123, 66, 49, 50, 51, 52, 80, 79, 88, 81, 84, 67, 75, 78, 77, 69, 70, 87};
    const zarnHotkey* table = zarnOptions::builtInHotkeys();
    for (int i = 0; i < 22; ++i) {
        EXPECT_EQ(table[i].keyCode, keys[i]) << i;
        EXPECT_EQ(table[i].ctrl, i >= 6) << i;
        EXPECT_FALSE(table[i].shift) << i;
        // Every key state is combined with every mix of modifiers, where bit 0 is control and bit
        // 1 is shift. Of these 16 combinations exactly one fires for each binding: state 2 with
        // the wanted control flag and no shift.
        for (int state : {1, 3, 0, 2})
            for (int modifiers = 0; modifiers < 4; ++modifiers) {
                simInputEvent e;
                e.type = simInputEvent::key;
                e.code = keys[i];
                e.keyState = state;
                e.control = modifiers & 1;
                e.shift = (modifiers & 2) != 0;
                bool expected = state == 2 && e.control == table[i].ctrl && !e.shift;
                EXPECT_EQ(table[i].matches(e), expected) << i << " state " << state << " modifiers " << modifiers;
            }
        EXPECT_EQ(zarnApplication::getHotkeyActionName(i).empty(), false);
    }
    EXPECT_EQ(zarnApplication::getHotkeyActionName(4), "Take screenshot");
    EXPECT_EQ(zarnApplication::getHotkeyActionName(22), "Unknown");
    EXPECT_EQ(zarnApplication::getHotkeyActionName(-1), "Unknown");
    zarnHotkey unmapped;
    simInputEvent e;
    e.type = simInputEvent::key;
    e.keyState = 2;
    EXPECT_FALSE(unmapped.matches(e));  // key code 0 never fires
    e.type = simInputEvent::character;
    e.code = 84;
    // Code 84 and state 2 would fit binding 1, so the event type alone must reject this one.
    EXPECT_FALSE(table[1].matches(e));
}

TEST(ApplicationScreenshots, NamesNeverReplaceAnEarlierPicture) {
    // Slashes and colons cannot stand in file names on Windows, so both become dashes.
    EXPECT_EQ(zarnApplication::screenshotName("07/03/2009", "14:05:09"), "07-03-2009_14-05-09.bmp");
    testSupport::tempFolder folder;
    std::string dir = folder.path() + "/";
    EXPECT_EQ(zarnApplication::newScreenshotPath(dir, "07/03/2009", "14:05:09"), dir + "07-03-2009_14-05-09.bmp");
    // newScreenshotPath only proposes a free name, so the test writes the file itself to make the
    // name taken. The numbering starts at 2 and goes up by one for each name that already exists.
    testSupport::writeFile(dir + "07-03-2009_14-05-09.bmp", "x");
    EXPECT_EQ(zarnApplication::newScreenshotPath(dir, "07/03/2009", "14:05:09"), dir + "07-03-2009_14-05-09_2.bmp");
    testSupport::writeFile(dir + "07-03-2009_14-05-09_2.bmp", "x");
    EXPECT_EQ(zarnApplication::newScreenshotPath(dir, "07/03/2009", "14:05:09"), dir + "07-03-2009_14-05-09_3.bmp");
}

// ---------------------------------------------------------------------------------------------
// Loading screen

TEST(ApplicationLoadingScreen, ChevronsStandOnTheCircle) {
    struct chevronCase {
        int i;
        float x, y;
    };
    // The four cases lie a quarter turn apart, so 16 steps make the full circle. Its centre is
    // near (224, 158) and its radius 180: 224 - 180 = 44 and 158 + 180 = 338. The positions are
    // compared exactly, including the 223 at step 4, so a change in rounding shows up here.
    const chevronCase cases[] = {{0, 44, 158}, {4, 223, 338}, {8, 404, 158}, {12, 224, -22}};
    for (const auto& c : cases) {
        float x, y, uv[8];
        zarnApplication::chevronPlacement(c.i, x, y, uv);
        EXPECT_EQ(x, c.x) << c.i;
        EXPECT_EQ(y, c.y) << c.i;
    }
    // Chevron 0 is turned by half a turn: its top-left texture corner is the square's bottom-right.
    float x, y, uv[8];
    // The array holds four u, v pairs. Entries 0 and 1 belong to the first corner, 4 and 5 to the
    // one diagonally opposite. Half a turn swaps these two, so (0, 0) and (1, 1) trade places; the
    // tolerance allows for rounding in the rotation.
    zarnApplication::chevronPlacement(0, x, y, uv);
    EXPECT_NEAR(uv[0], 1, 1e-3);
    EXPECT_NEAR(uv[1], 1, 1e-3);
    EXPECT_NEAR(uv[4], 0, 1e-3);
    EXPECT_NEAR(uv[5], 0, 1e-3);
}

// ---------------------------------------------------------------------------------------------
// First-run language dialog

TEST(ApplicationLanguageScreen, DialogHoldsItsFlagsAndTheWholeRequest) {
    struct layoutCase {
        int languages;
        float requestWidth;
        int width, firstFlagX;
    };
    // The expected width is the larger of n x 90 + 20 and the request width + 30, rounded up. The
    // first flag stands at 20 plus half of the width the row leaves over. With one flag, 110 is
    // less than 200, so it starts at 20 + 90 / 2 = 65. With two, 181.2 + 30 = 211.2 becomes 212,
    // and the flags start at 20 + 12 / 2 = 26.
    const layoutCase cases[] = {
        {3, 170.0f, 290, 20},   // three flags: n x 90 + 20 wide, flags at 20, 110, 200
        {8, 170.0f, 740, 20},   // many flags: the row sets the width
        {1, 170.0f, 200, 65},   // one flag: the request sets the width, the flag stands mid-way
        {0, 170.0f, 200, 110},  // no language at all: the request is still whole
        {2, 181.2f, 212, 26},   // a text width in between rounds up, never cutting the text
    };
    for (const auto& c : cases) {
        int width = 0, firstFlagX = 0;
        zarnApplication::languageDialogLayout(c.languages, c.requestWidth, width, firstFlagX);
        EXPECT_EQ(width, c.width) << c.languages;
        EXPECT_EQ(firstFlagX, c.firstFlagX) << c.languages;
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse

TEST(ApplicationMouse, CursorHidesAfterThreeSecondsStill) {
    testSupport::manualClock clock;
    // Showing the cursor raises the display counter and returns the new value, so subtracting 1
    // gives the value from before the call. The hide call that follows undoes the increment.
    int desktopCounter = platformCursor::show(true) - 1;
    platformCursor::show(false);
    {
        // The inner block ends the life of the input, and with it that of the mouse, before the
        // counter is compared below. The clock stands outside the block and outlives both.
        zarnInput input;
        // The constructor registers the mouse with the existing input, so the input has to be
        // created first.
        auto* mouse = new kfMouse();  // the input owns it
        ASSERT_EQ(input.mouse, mouse);
        mouse->update();
        clock.advanceMs(3000);
        mouse->update();
        EXPECT_FALSE(mouse->cursorHidden);  // exactly 3000 ms: still shown
        clock.advanceMs(1);
        mouse->update();
        EXPECT_TRUE(mouse->cursorHidden);
        // The display counter goes down until the cursor disappears, and no further.
        mouse->update();
        mouse->update();
        // The cursor disappears at -1. Further updates must not lower the counter, or a single
        // increment would no longer bring the cursor back.
        EXPECT_EQ(mouse->cursorCount, -1);
        mouse->update();
        EXPECT_EQ(mouse->cursorCount, -1);
        int hiddenCount = mouse->cursorCount;
        mouse->onMove(mouse->x + 5, mouse->y);
        mouse->x += 5;
        // One update after the movement raises the counter by one, from -1 to 0, which is enough
        // to make the cursor visible again.
        mouse->update();
        EXPECT_FALSE(mouse->cursorHidden);
        EXPECT_EQ(mouse->cursorCount, hiddenCount + 1);
        EXPECT_GE(mouse->cursorCount, 0);
    }
    // The desktop's counter is as the mouse found it.
    EXPECT_EQ(platformCursor::show(true) - 1, desktopCounter);
    platformCursor::show(false);
}
