/*
 * Checks how weather set-ups are written to and read from Lua files, and how the set-up screen
 * lists, edits, saves, deletes and applies them. Tests that write files build a fixture with
 * temporary program and settings folders and a real application. The file tests call the write and
 * read functions directly, while the screen tests drive vxWeatherSetupScreen over an in-memory GUI
 * and settings. There the test plays the user: it changes a wheel, an edit or the selection in the
 * fake, calls the screen's handler, then looks at what the fakes, the weather and the disk hold.
 * Set-up files have to be on disk before init(), which fills the list.
 */
#include <gtest/gtest.h>

#include <lua.hpp>
#include <cstdio>
#include <map>

#include "app/site/vxWeather.h"
#include "app/site/vxWeatherScriptFunctions.h"
#include "app/site/vxWeatherSetup.h"
#include "app/site/vxWeatherSetupGui.h"
#include "app/site/vxWeatherSetupScreen.h"
#include "engine/core/simApplication.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/simConsole.h"
#include "platform/files/platformFiles.h"
#include "tests/app/site/siteTestSupport.h"
#include "tests/support/precompiledChunk.h"

namespace {

// An application whose program folder holds system set-ups, with a fresh settings folder.
struct setupFixture {
    // The system files are put in place before the application is built, so it never runs with a
    // half-filled program folder.
    explicit setupFixture(const std::vector<std::pair<std::string, std::string>>& systemFiles = {}) {
        platformFiles::createFolder(program.path() + "/resources/environments/weatherSetups");
        for (const auto& f : systemFiles)
            testSupport::writeFile(program.path() + "/resources/environments/weatherSetups/" + f.first, f.second);
        // The command line is state of the whole process: it is set just before the application is
        // built and emptied straight after, so that these folders do not leak into whatever is
        // built next. Both paths are quoted, as a temporary folder's path may hold spaces.
        simApplication::setProcessCommandLine("\"" + program.path() + "/CorvaneSim\" -SETTINGSPATH \"" +
                                              settings.path() + "\"");
        app = std::make_unique<simApplication>(simVersion(1, 0, 'a'), "CorvaneTest", nullptr, true, 100.0f);
        simApplication::setProcessCommandLine("");
    }
    // The application goes first, while the folders, the clock and the message box recorder it may
    // use are still alive.
    ~setupFixture() { app.reset(); }
    // Gives the path only. A test that writes here directly creates the folder first, as a fresh
    // settings folder has none.
    std::string userFile(const std::string& name) const { return settings.path() + "/Weather Setups/" + name; }

    testSupport::tempFolder program, settings;
    testSupport::manualClock clock;
    testSupport::messageBoxRecorder boxes;
    std::unique_ptr<simApplication> app;
};

// The screen's elements, recorded; selecting a row runs the list's handler as the GUI does.
class fakeGui : public vxWeatherSetupGui {
public:
    // The default range is wide enough that values pass unchanged until setWheelRange() narrows
    // it.
    struct wheel {
        float value = 0, low = -1e9f, high = 1e9f;
        std::string unit;
    };
    struct row {
        std::string text;
        vxWeatherSetup* setup;
    };
    // Creates the ten wheels by name; the calls below ignore any other name. The two direction
    // wheels get an upper limit of 360 degrees from the start, and their lower limit stays wide
    // open.
    fakeGui() {
        for (const char* name : {"wheel_windSpeed_base", "wheel_windDirection_base", "wheel_randomness_base",
                                 "wheel_windSpeed_gust", "wheel_windDirection_gust", "wheel_randomness_gust",
                                 "wheel_gustFrequency", "wheel_turbulence", "wheel_thermalStrength",
                                 "wheel_thermalDuration"})
            wheels[name] = wheel();
        wheels["wheel_windDirection_base"].high = wheels["wheel_windDirection_gust"].high = 360;
    }
    // An unknown wheel returns false and leaves value as the caller had it.
    bool getWheelValue(const std::string& name, float& value) override {
        auto it = wheels.find(name);
        if (it == wheels.end()) return false;
        value = it->second.value;
        return true;
    }
    // Clamps to the range in force at the time: with a high of 30, a value of 40 is stored as 30.
    // The range therefore has to be set before the value.
    void setWheelValue(const std::string& name, float value) override {
        auto it = wheels.find(name);
        if (it != wheels.end()) it->second.value = std::min(std::max(value, it->second.low), it->second.high);
    }
    // Does not clamp the value already stored; only the next setWheelValue() applies the new
    // range.
    void setWheelRange(const std::string& name, float low, float high) override {
        auto it = wheels.find(name);
        if (it != wheels.end()) {
            it->second.low = low;
            it->second.high = high;
        }
    }
    void setWheelUnit(const std::string& name, const std::string& unit) override {
        auto it = wheels.find(name);
        if (it != wheels.end()) it->second.unit = unit;
    }
    bool hasList() override { return true; }
    // The selection is reset along with the rows, as an old index could point past the end of the
    // new list.
    void clearList() override {
        rows.clear();
        selected = -1;
    }
    // The row keeps the bare pointer and does not own the set-up. It is null for rows without one,
    // such as "Custom" and the empty row.
    void addRow(const std::string& text, vxWeatherSetup* setup) override { rows.push_back({text, setup}); }
    int getRowCount() override { return int(rows.size()); }
    int getSelectedRow() override { return selected; }
    std::string getRowText(int r) override { return rows[size_t(r)].text; }
    // There is no bounds check: -1, the value for no selection, must not be passed on to here.
    vxWeatherSetup* getRowSetup(int r) override { return rows[size_t(r)].setup; }
    // The first row with the text wins when names repeat, and an unknown text leaves the selection
    // alone without calling the handler. The index is stored before the handler runs, so that the
    // handler sees the new row through getSelectedRow(). The loop ends right after the call, so it
    // does not go on over rows the handler may have changed.
    void selectRowByText(const std::string& text) override {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].text == text) {
                selected = int(i);
                if (screen) screen->setupSelected();
                return;
            }
    }
    void select(const std::string& text) { selectRowByText(text); }
    // Drops the selection without running the handler, so the wheels keep their values until a row
    // is selected again.
    void removeRow(int r) override {
        rows.erase(rows.begin() + r);
        selected = -1;
    }
    // An edit exists only once a test has put text under its name; before that the call returns
    // false.
    bool getEditText(const std::string& name, std::string& text) override {
        auto it = edits.find(name);
        if (it == edits.end()) return false;
        text = it->second;
        return true;
    }
    // Building the same collection again replaces the elements recorded earlier.
    void buildDialog(const std::string& collection, const std::vector<vxGuiElementDescription>& elements) override {
        dialogs[collection] = elements;
    }
    void showErrorBox(const std::string& collection, const std::string& text) override { errors.push_back(text); }
    // Titles pile up over the test, but the buttons are those of the latest box only.
    void showMessageBox(const std::string&, const std::string& title, const std::string&,
                        const std::vector<std::pair<std::string, std::string>>& buttons) override {
        messageBoxes.push_back(title);
        messageButtons = buttons;
    }
    // Only records the name. Dialogs, rows and wheels stay, so a test can still look at them or go
    // on using the screen after it has closed.
    void destroyCollection(const std::string& collection) override { destroyed.push_back(collection); }
    std::string getVelocityUnit() override { return unit; }
    // Only "km/h" is converted: 4.5 m/s becomes 4.5 * 3.6 = 16.2. Any other unit returns the value
    // unchanged, which suits the default "m/s".
    float convertMeasurement(float value, const std::string& u) override { return u == "km/h" ? value * 3.6f : value; }
    float convertMeasurementInverse(float value, const std::string& u) override {
        return u == "km/h" ? value / 3.6f : value;
    }

    std::map<std::string, wheel> wheels;
    std::vector<row> rows;
    int selected = -1;
    std::map<std::string, std::string> edits;
    std::map<std::string, std::vector<vxGuiElementDescription>> dialogs;
    std::vector<std::string> errors, messageBoxes, destroyed;
    std::vector<std::pair<std::string, std::string>> messageButtons;
    std::string unit = "m/s";
    // Null until screenFixture links the two; a selection made before that runs no handler.
    vxWeatherSetupScreen* screen = nullptr;
};

// Keeps the chosen weather and the current set-up's name in memory, where a test can preset them
// before init() and read them after finished().
class fakeSettings : public vxWeatherSetupScreen::settings {
public:
    vxWeatherConditions getWeather() override { return weather; }
    void setWeather(const vxWeatherConditions& c) override { weather.assign(c); }
    std::string getCurrentSetup() override { return current; }
    void setCurrentSetup(const std::string& name) override { current = name; }
    vxWeatherConditions weather;
    // The reason a first init() ends with row 0 selected, unless a test names another set-up.
    std::string current = "Custom";
};

// The screen over the fake GUI, the settings and a weather.
struct screenFixture : setupFixture {
    // The base class comes first, so the application and the system files exist before the weather
    // and the screen are built. The GUI gets its pointer back to the screen only in the body, once
    // the screen exists.
    explicit screenFixture(const std::vector<std::pair<std::string, std::string>>& systemFiles = {})
        : setupFixture(systemFiles), weather(&siteHost, false), screen(&gui, &options, &siteHost) {
        siteHost.weather = &weather;
        gui.screen = &screen;
    }
    // The order of these members matters: the screen points at the host, the GUI and the settings,
    // so it is declared last, built after them and destroyed before them.
    siteTest::host siteHost;
    vxWeather weather;
    fakeGui gui;
    fakeSettings options;
    vxWeatherSetupScreen screen;
};

// Sets only three values; the rest keep their defaults.
const std::pair<std::string, std::string> calmFile = {
    "calm.vxw", "weatherSetup.name = \"Calm\"\nweatherSetup.weather_windspeed_base = 1\n"
                "weatherSetup.weather_winddirection_base = { -1, 0, 0 }\n"};
// The base speed of 40 lies above the speed wheel's limit of 30 m/s on purpose, for the test that
// clamps it.
const std::pair<std::string, std::string> gustyFile = {
    "gusty.vxw", "weatherSetup.name = \"Gusty\"\nweatherSetup.weather_windspeed_base = 40\n"
                 "weatherSetup.weather_windspeed_gust = 6\nweatherSetup.weather_gust_frequency = 200\n"};

// No two numbers are the same, so a value written or read under the wrong key shows up. The speeds
// 4.5 and 2.25 are exact in binary and print without rounding. The directions show on the wheels
// as 90 and 180 degrees. The file name stays empty, as reading fills it in.
vxWeatherSetup sample(const std::string& name) {
    vxWeatherSetup e;
    e.name = name;
    e.isUserSetup = true;
    vxWeatherConditions& c = e.conditions;
    c.baseSpeed = 4.5f;
    c.gustSpeed = 2.25f;
    c.baseRandomness = 30;
    c.gustRandomness = 60;
    c.baseDirection = simVector3(-1, 0, 0);
    c.gustDirection = simVector3(0, 0, -1);
    c.gustFrequency = 150;
    c.turbulence = 20;
    c.thermalStrength = 45;
    c.thermalDuration = 3;
    return e;
}

// Looks in the program's own globals, not in those a set-up file runs with. The value pushed by
// lua_getglobal is popped again, so the stack is left as it was.
bool globalIsNil(const char* name) {
    lua_State* L = g_scriptManager->getState();
    lua_getglobal(L, name);
    bool nil = lua_isnil(L, -1);
    lua_pop(L, 1);
    return nil;
}

}  // namespace

// Pins the text to the character: the name, a blank line, then ten values in a fixed order with
// six decimals.
TEST(WeatherSetup, FileHasTheElevenLines) {
    std::string text = formatWeatherSetup(sample("Evening"));
    EXPECT_EQ(text,
              "weatherSetup.name = \"Evening\"\n\n"
              "weatherSetup.weather_windspeed_base = 4.500000\n"
              "weatherSetup.weather_windspeed_gust = 2.250000\n"
              "weatherSetup.weather_base_randomness = 30.000000\n"
              "weatherSetup.weather_gust_randomness = 60.000000\n"
              "weatherSetup.weather_winddirection_base = { -1.000000,0.000000,0.000000 }\n"
              "weatherSetup.weather_winddirection_gust = { 0.000000,0.000000,-1.000000 }\n"
              "weatherSetup.weather_gust_frequency = 150.000000\n"
              "weatherSetup.weather_turbulence = 20.000000\n"
              "weatherSetup.weather_thermal_strength = 45.000000\n"
              "weatherSetup.weather_thermal_duration = 3.000000\n");
}

// The name is written into Lua source, so each of these must be escaped on the way out. Unescaped,
// the fifth would close the string and run its own assignment, and the line break in the fourth
// would be a syntax error. The last is built with its length, 3 + 1 + 6 = 10, as a plain literal
// would end at the zero byte.
TEST(WeatherSetup, RoundTripKeepsHostileNamesAsText) {
    setupFixture f;
    const std::string names[] = {
        "Evening calm",
        "with \"quotes\"",
        "back\\slash\\",
        "two\nlines\r",
        "\"; pwned = 1; --",
        "]] pwned = 2 --[[",
        "caf\xE9 \x80 \xFF",
        std::string("nul\0inside", 10),
    };
    int n = 0;
    for (const auto& name : names) {
        // The file is named by a counter, so only the text inside the file carries the difficult
        // name.
        std::string file = "setup" + std::to_string(n++) + ".vxw";
        ASSERT_TRUE(writeWeatherSetup(vxWeatherSetup::userFolder, file, sample(name))) << name;
        vxWeatherSetup back;
        ASSERT_TRUE(readWeatherSetup(vxWeatherSetup::userFolder, file, back, true)) << name;
        EXPECT_EQ(back.name, name);
        EXPECT_TRUE(back.isUserSetup);
        EXPECT_EQ(back.fileName, file);
        EXPECT_FLOAT_EQ(back.conditions.baseSpeed, 4.5f);
        EXPECT_FLOAT_EQ(back.conditions.gustDirection.z, -1.0f);
        EXPECT_FLOAT_EQ(back.conditions.thermalDuration, 3.0f);
        EXPECT_TRUE(globalIsNil("pwned")) << name;
    }
}

TEST(WeatherSetup, SavingCreatesTheUserFolderAndReportsAFailure) {
    {
        // The inner block destroys this fixture before g is built, so that two applications never
        // exist side by side.
        setupFixture f;
        EXPECT_FALSE(platformFiles::folderExists(f.settings.path() + "/Weather Setups"));
        ASSERT_TRUE(writeWeatherSetup(vxWeatherSetup::userFolder, "a.vxw", sample("A")));
        EXPECT_TRUE(platformFiles::fileExists(f.userFile("a.vxw")));
        // Names that would leave the folder are not written.
        EXPECT_FALSE(writeWeatherSetup(vxWeatherSetup::userFolder, "../escape.vxw", sample("B")));
        EXPECT_FALSE(platformFiles::fileExists(f.settings.path() + "/escape.vxw"));
    }
    // A file where the folder should be: the save fails, and says so.
    setupFixture g;
    testSupport::writeFile(g.settings.path() + "/Weather Setups", "in the way");
    EXPECT_FALSE(writeWeatherSetup(vxWeatherSetup::userFolder, "a.vxw", sample("A")));
}

// A value of the wrong type is passed over and the entry keeps what it had: the name, the base
// speed, the whole gust direction. A number out of range is brought into it: -4 becomes 0, 0/0
// (not a number) becomes 0 and 1e30 becomes maxPercent. In the base direction only the "x" is
// passed over, and the -1 beside it still counts.
TEST(WeatherSetup, ReadingKeepsMistypedValuesAndLimitsTheRest) {
    setupFixture f;
    platformFiles::createFolder(f.settings.path() + "/Weather Setups");
    testSupport::writeFile(f.userFile("odd.vxw"),
                           "weatherSetup.name = 12\n"
                           "weatherSetup.weather_windspeed_base = \"fast\"\n"
                           "weatherSetup.weather_windspeed_gust = -4\n"
                           "weatherSetup.weather_turbulence = 0/0\n"
                           "weatherSetup.weather_thermal_strength = 1e30\n"
                           "weatherSetup.weather_winddirection_base = { \"x\", 0, -1 }\n"
                           "weatherSetup.weather_winddirection_gust = 7\n");
    vxWeatherSetup e;
    // Preset to values other than the defaults, so that a kept value can be told from one that was
    // reset.
    e.name = "kept";
    e.conditions.baseSpeed = 3;
    ASSERT_TRUE(readWeatherSetup(vxWeatherSetup::userFolder, "odd.vxw", e, true));
    EXPECT_EQ(e.name, "kept");
    EXPECT_EQ(e.conditions.baseSpeed, 3.0f);
    EXPECT_EQ(e.conditions.gustSpeed, 0.0f);
    EXPECT_EQ(e.conditions.turbulence, 0.0f);
    EXPECT_EQ(e.conditions.thermalStrength, vxWeatherConditions::maxPercent);
    EXPECT_NEAR(e.conditions.baseDirection.z, -1.0f, 1e-6);
    EXPECT_NEAR(e.conditions.gustDirection.z, 1.0f, 1e-6);
    // A file that does not run leaves the entry as it was.
    testSupport::writeFile(f.userFile("broken.vxw"), "weatherSetup.name = \n");
    vxWeatherSetup untouched;
    EXPECT_FALSE(readWeatherSetup(vxWeatherSetup::userFolder, "broken.vxw", untouched, true));
    EXPECT_TRUE(untouched.fileName.empty());
}

// A set-up file runs in globals of its own that hold only its table, text only and bounded:
// whatever else it tries is refused with a logged error and a report, the entry is left as it
// was, nothing of the program is touched, and the script state goes on working.
TEST(WeatherSetup, FilesCanOnlySetTheSetupsValues) {
    const struct {
        const char* name;
        // Left empty for the precompiled case, whose bytes are made inside the loop.
        std::string text;
        const char* logged;  // null: the file reads
    } cases[] = {
        {"reads the environment", "weatherSetup.name = os.getenv('HOME')\n", "attempt to index global 'os'"},
        {"writes a file", "io.open('/tmp/corvane_vxw_pwned', 'w')\nweatherSetup.name = 'x'\n",
         "attempt to index global 'io'"},
        {"loads code", "weatherSetup.name = loadstring('return 1')()\n", "attempt to call global 'loadstring'"},
        {"runs long", "for i = 1, 100000000 do end\nweatherSetup.name = 'late'\n", "the script ran too long"},
        {"fills memory", "local s = ('x'):rep(8000000)\nweatherSetup.name = 'big'\n", "the script used too much memory"},
        {"raises", "weatherSetup.name = 'a' .. {}\n", "attempt to concatenate a table value"},
        {"precompiled", "", "precompiled chunk refused: scripts are loaded as text only"},
        {"own globals", "ranGlobal = 1\nweatherSetup.name = 'Own'\nweatherSetup.weather_turbulence = 7\n", nullptr},
    };
    for (const auto& c : cases) {
        setupFixture f;
        simConsole console(false, "test.log");
        std::string text = c.text;
        // This chunk would set a global and the name if it ran, so the checks below would notice
        // either.
        if (text.empty()) text = precompiledChunk("ranGlobal = 1 weatherSetup.name = 'compiled'");
        platformFiles::createFolder(f.settings.path() + "/Weather Setups");
        testSupport::writeFile(f.userFile("hostile.vxw"), text);
        // A file left by an earlier run would look like a successful write, so it is removed
        // first. There is normally nothing to remove, and the result is ignored.
        std::remove("/tmp/corvane_vxw_pwned");
        vxWeatherSetup e;
        e.name = "kept";
        EXPECT_EQ(readWeatherSetup(vxWeatherSetup::userFolder, "hostile.vxw", e, true), c.logged == nullptr) << c.name;
        EXPECT_FALSE(platformFiles::fileExists("/tmp/corvane_vxw_pwned")) << c.name;
        // Holds for the last case too: that file does run and sets ranGlobal, but only in its own
        // globals.
        EXPECT_TRUE(globalIsNil("ranGlobal")) << c.name;
        EXPECT_TRUE(globalIsNil("weatherSetup")) << c.name;
        if (c.logged) {
            EXPECT_EQ(e.name, "kept") << c.name;
            EXPECT_TRUE(e.fileName.empty()) << c.name;
            const std::string log = testSupport::readFile(console.getPath());
            EXPECT_NE(log.find("ERROR: weather setup hostile.vxw: "), std::string::npos) << c.name;
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << "\n" << log;
            ASSERT_EQ(f.boxes.shown.size(), 1u) << c.name;
        } else {
            EXPECT_EQ(e.name, "Own");
            EXPECT_FLOAT_EQ(e.conditions.turbulence, 7.0f);
            EXPECT_TRUE(f.boxes.shown.empty());
        }
        // The state's limits are lifted again.
        EXPECT_EQ(g_scriptManager->runString("local n = 0 for i = 1, 3000000 do n = n + 1 end"), 0) << c.name;
    }
}

// Each file starts from an empty table: a value one file sets does not reach the next file
// that leaves it out.
TEST(WeatherSetup, NoValueCarriesOverFromTheFileReadBefore) {
    setupFixture f;
    platformFiles::createFolder(f.settings.path() + "/Weather Setups");
    testSupport::writeFile(f.userFile("windy.vxw"),
                           "weatherSetup.name = 'Windy'\nweatherSetup.weather_windspeed_base = 12\n"
                           "weatherSetup.weather_winddirection_base = { 1, 0, 0 }\n");
    testSupport::writeFile(f.userFile("named.vxw"), "weatherSetup.name = 'Only a name'\n");
    // Two separate entries, so a speed of 12 could reach the second only through the script's
    // table, not through the struct. The second must show the defaults instead: speed 0 and
    // direction (0, 0, 1).
    vxWeatherSetup windy, named;
    ASSERT_TRUE(readWeatherSetup(vxWeatherSetup::userFolder, "windy.vxw", windy, true));
    ASSERT_TRUE(readWeatherSetup(vxWeatherSetup::userFolder, "named.vxw", named, true));
    EXPECT_FLOAT_EQ(windy.conditions.baseSpeed, 12.0f);
    EXPECT_EQ(named.name, "Only a name");
    EXPECT_FLOAT_EQ(named.conditions.baseSpeed, 0.0f);
    EXPECT_FLOAT_EQ(named.conditions.baseDirection.z, 1.0f);
}

TEST(WeatherSetupScreen, ListsSystemSetupsThenTheUsersAfterAnEmptyRow) {
    screenFixture f({calmFile});
    f.screen.init();
    // "Custom" and "Calm" only: without user set-ups there is no empty row.
    ASSERT_EQ(f.gui.rows.size(), 2u);
    EXPECT_EQ(f.gui.rows[0].text, "Custom");
    EXPECT_EQ(f.gui.rows[0].setup, nullptr);
    EXPECT_EQ(f.gui.rows[1].text, "Calm");
    EXPECT_FALSE(f.gui.rows[1].setup->isUserSetup);
    EXPECT_EQ(f.gui.wheels["wheel_windSpeed_base"].high, 30.0f);
    EXPECT_EQ(f.gui.selected, 0);

    // The file, the current set-up and the unit all change between two calls on the same screen,
    // so init() has to read each of them afresh and rebuild the list.
    ASSERT_TRUE(writeWeatherSetup(vxWeatherSetup::userFolder, "mine.vxw", sample("Mine")));
    f.options.current = "Mine";
    f.gui.unit = "km/h";
    f.screen.init();
    // "Custom", "Calm", the empty row and "Mine".
    ASSERT_EQ(f.gui.rows.size(), 4u);
    EXPECT_EQ(f.gui.rows[2].text, "");
    EXPECT_EQ(f.gui.rows[2].setup, nullptr);
    EXPECT_EQ(f.gui.rows[3].text, "Mine");
    EXPECT_EQ(f.gui.selected, 3);
    // Selecting it set the wheels: speeds in the user's unit, directions in degrees.
    EXPECT_NEAR(f.gui.wheels["wheel_windSpeed_base"].value, 4.5f * 3.6f, 1e-4);
    // The limit is converted like the value: 30 m/s * 3.6 = 108 km/h.
    EXPECT_NEAR(f.gui.wheels["wheel_windSpeed_base"].high, 108.0f, 1e-4);
    // Degrees run from (0, 0, 1) as 0 through (-1, 0, 0) as 90 to (0, 0, -1) as 180.
    EXPECT_NEAR(f.gui.wheels["wheel_windDirection_base"].value, 90.0f, 0.01f);
    EXPECT_NEAR(f.gui.wheels["wheel_windDirection_gust"].value, 180.0f, 0.01f);
    EXPECT_EQ(f.gui.wheels["wheel_thermalStrength"].value, 45.0f);
}

TEST(WeatherSetupScreen, CustomShowsTheOptionsWeather) {
    screenFixture f;
    // The "Custom" row has no set-up behind it, so the wheels take their values from the settings,
    // which must be filled before init().
    f.options.weather.baseSpeed = 7;
    f.options.weather.baseDirection = simVector3(0, 0, 1);
    f.screen.init();
    EXPECT_EQ(f.gui.wheels["wheel_windSpeed_base"].value, 7.0f);
    EXPECT_NEAR(f.gui.wheels["wheel_windDirection_base"].value, 0.0f, 1e-4);
}

TEST(WeatherSetupScreen, TurningAWheelOnASystemSetupSelectsCustom) {
    screenFixture f({calmFile});
    // The user set-up also brings in the empty row, which the last step of this test selects.
    ASSERT_TRUE(writeWeatherSetup(vxWeatherSetup::userFolder, "mine.vxw", sample("Mine")));
    f.screen.init();
    f.gui.select("Calm");
    // Writing the wheel's value runs no handler, so wheelChanged() is called by hand after it, as
    // the GUI would.
    f.gui.wheels["wheel_turbulence"].value = 80;
    f.screen.wheelChanged();
    EXPECT_EQ(f.gui.rows[size_t(f.gui.selected)].text, "Custom");
    // On a user set-up the set-up takes the wheels.
    f.gui.select("Mine");
    f.gui.wheels["wheel_turbulence"].value = 80;
    f.screen.wheelChanged();
    EXPECT_EQ(f.gui.rows[size_t(f.gui.selected)].setup->conditions.turbulence, 80.0f);
    // Custom or the empty row: nothing happens.
    f.gui.select("");
    f.screen.wheelChanged();
    EXPECT_EQ(f.gui.rows[size_t(f.gui.selected)].text, "");
}

TEST(WeatherSetupScreen, SavingMakesANewCurrentUserSetup) {
    screenFixture f({calmFile});
    f.screen.init();
    // Opens the dialog only; nothing is written until saveSetupConfirmed() takes the name from the
    // edit.
    f.screen.saveSetup();
    const auto& dialog = f.gui.dialogs["setupWeather_saveSetup"];
    ASSERT_EQ(dialog.size(), 5u);
    EXPECT_EQ(dialog[0].text, "Save weather setup");
    EXPECT_EQ(dialog[2].name, "setupWeather_saveSetup_name");
    EXPECT_EQ(dialog[2].text, "New weather setup");
    EXPECT_EQ(dialog[3].function, "func_setupWeather_saveSetup_confirmed");

    f.gui.edits["setupWeather_saveSetup_name"] = "Breezy / \"evening\"";
    f.gui.wheels["wheel_windSpeed_base"].value = 5;
    f.screen.saveSetupConfirmed();
    // Characters unfit for a file name become underscores one for one: space, slash, space and
    // quote give the four in the middle, the closing quote the last. The set-up's own name,
    // checked next, keeps them.
    EXPECT_TRUE(platformFiles::fileExists(f.userFile("Breezy____evening_.vxw")));
    EXPECT_EQ(f.options.current, "Breezy / \"evening\"");
    EXPECT_EQ(f.gui.rows.back().text, "Breezy / \"evening\"");
    EXPECT_EQ(f.gui.rows[size_t(f.gui.selected)].text, "Breezy / \"evening\"");
    EXPECT_EQ(f.gui.destroyed.back(), "setupWeather_saveSetup");
    EXPECT_TRUE(f.gui.errors.empty());
}

TEST(WeatherSetupScreen, AFailedSaveIsReported) {
    screenFixture f;
    testSupport::writeFile(f.settings.path() + "/Weather Setups", "in the way");
    f.screen.init();
    f.gui.edits["setupWeather_saveSetup_name"] = "Lost";
    f.screen.saveSetupConfirmed();
    // Stops the test here if no error was shown, as the next line reads the first entry.
    ASSERT_EQ(f.gui.errors.size(), 1u);
    EXPECT_NE(f.gui.errors[0].find("could not be saved"), std::string::npos);
    // The dialog closes after a failed save as well.
    EXPECT_EQ(f.gui.destroyed.back(), "setupWeather_saveSetup");
}

TEST(WeatherSetupScreen, DeletingAsksFirstAndSparesSystemSetups) {
    screenFixture f({calmFile});
    ASSERT_TRUE(writeWeatherSetup(vxWeatherSetup::userFolder, "mine.vxw", sample("Mine")));
    f.screen.init();
    f.gui.select("Calm");
    f.screen.deleteSetup();
    EXPECT_EQ(f.gui.errors, (std::vector<std::string>{"This is a system weather setup and cannot be deleted"}));
    // Confirming without the question having been asked must still spare a system set-up: all four
    // rows remain.
    f.screen.deleteSetupConfirmed();
    EXPECT_EQ(f.gui.rows.size(), 4u);
    f.gui.select("Mine");
    f.screen.deleteSetup();
    // Comparing the whole list also shows that no question was asked for "Calm" earlier.
    EXPECT_EQ(f.gui.messageBoxes, (std::vector<std::string>{"Confirm weather setup delete"}));
    EXPECT_EQ(f.gui.messageButtons[0].second, "func_setupWeather_deleteSetup_confirmed");
    f.screen.deleteSetupConfirmed();
    EXPECT_FALSE(platformFiles::fileExists(f.userFile("mine.vxw")));
    // Four rows less "Mine": the empty row stays although no user set-up follows it.
    EXPECT_EQ(f.gui.rows.size(), 3u);
    EXPECT_EQ(f.gui.destroyed.back(), "currentMessageBoxCollection");
}

TEST(WeatherSetupScreen, FinishingAppliesAndSaves) {
    screenFixture f({gustyFile});
    ASSERT_TRUE(writeWeatherSetup(vxWeatherSetup::userFolder, "mine.vxw", sample("Mine")));
    f.screen.init();
    // A speed above 30 m/s shows as 30 and is applied as 30.
    f.gui.select("Gusty");
    EXPECT_EQ(f.gui.wheels["wheel_windSpeed_base"].value, 30.0f);
    // finished() takes the weather from the wheels, so the clamped 30 goes to both the running
    // weather and the settings, not the file's 40.
    f.screen.finished();
    EXPECT_EQ(f.options.current, "Gusty");
    EXPECT_EQ(f.weather.userConditions.baseSpeed, 30.0f);
    EXPECT_EQ(f.options.weather.baseSpeed, 30.0f);
    EXPECT_EQ(f.options.weather.gustFrequency, 200.0f);
    EXPECT_EQ(f.gui.destroyed.back(), "setupWeather");
    // A changed user set-up is written again.
    f.gui.select("Mine");
    f.gui.wheels["wheel_turbulence"].value = 66;
    f.screen.wheelChanged();
    f.siteHost.sessionClient = true;  // in someone else's session the running weather stays
    f.screen.finished();
    EXPECT_NE(testSupport::readFile(f.userFile("mine.vxw")).find("weather_turbulence = 66.000000"), std::string::npos);
    // "Mine" has a base speed of 4.5, so the 30 left by "Gusty" shows that the running weather was
    // not touched, while the settings and the file did change.
    EXPECT_EQ(f.weather.userConditions.baseSpeed, 30.0f);
    EXPECT_EQ(f.options.weather.turbulence, 66.0f);
    EXPECT_EQ(f.options.current, "Mine");
}

TEST(WeatherSetupScreen, HandlersAreScriptFunctions) {
    screenFixture f({calmFile});
    registerWeatherSetupScriptFunctions(&f.screen);
    g_scriptManager->runString("func_setupWeather_init()");
    EXPECT_EQ(f.gui.rows.size(), 2u);
    g_scriptManager->runString("func_setupWeather_saveSetup()");
    EXPECT_EQ(f.gui.dialogs.count("setupWeather_saveSetup"), 1u);
    // With null the functions can still be called from scripts but no longer reach a screen. Had
    // finished() run, "setupWeather" would be among the destroyed collections.
    registerWeatherSetupScriptFunctions(nullptr);
    g_scriptManager->runString("func_setupWeather_finished()");
    EXPECT_TRUE(f.gui.destroyed.empty());
}

TEST(WeatherSetupScreen, ShippedSystemSetupsAllRead) {
    const std::string shipped = std::string(CORVANE_SOURCE_DIR) + "/data/resources/environments/weatherSetups";
    std::vector<platformFiles::entry> entries;
    ASSERT_TRUE(platformFiles::listFolder(shipped, "*.vxw", entries));
    std::vector<std::pair<std::string, std::string>> files;
    // The shipped files are copied into the fixture's program folder, so the screen finds them by
    // its usual search.
    for (const auto& e : entries) files.push_back({e.name, testSupport::readFile(shipped + "/" + e.name)});
    ASSERT_GE(files.size(), 4u);
    screenFixture f(files);
    f.screen.init();
    // One row for each file plus "Custom"; a file that failed to read would leave the list short.
    ASSERT_EQ(f.gui.rows.size(), files.size() + 1);
    // Starts at 1 because row 0 is "Custom", whose set-up is null.
    for (size_t i = 1; i < f.gui.rows.size(); ++i) {
        const vxWeatherSetup* s = f.gui.rows[i].setup;
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(s->name.empty()) << s->fileName;
        EXPECT_TRUE(s->conditions.isValid()) << s->fileName;
        // A higher speed would be cut to 30 by the wheel, and the weather applied would differ
        // from the file.
        EXPECT_LE(s->conditions.baseSpeed, 30.0f) << s->fileName;
        // Each file is exactly what the writer would write for it.
        EXPECT_EQ(formatWeatherSetup(*s), testSupport::readFile(shipped + "/" + s->fileName)) << s->fileName;
    }
}
