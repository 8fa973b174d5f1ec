/*
 * Checks the options object through the Lua text it writes and reads back. Most tests follow one
 * path: build an options object, turn it into text or save it, change the text, load it into a
 * second object, then compare fields, written text and recorded message boxes. An optionsFrame has
 * to be built first, because it provides the application and the settings folder that loading and
 * saving work in. The script state is shared through g_scriptManager, and some tests look into it
 * after a load to see what was left there.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/vxControlProfileManager.h"
#include "app/core/zarnOptions.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "platform/files/platformFiles.h"
#include "tests/support/precompiledChunk.h"
#include "tests/support/testSupport.h"

namespace {

// An engine frame whose settings folder is a fresh temporary folder (ending with a separator,
// as the program's does), for loading and saving options.
struct optionsFrame {
    // The application is made in the body, not in the initialiser list, because the command line
    // naming the temporary folder must be set before its constructor runs.
    explicit optionsFrame(const std::string& switches = std::string()) {
        simApplication::setProcessCommandLine("prog -SETTINGSPATH " + folder.path() + "/ " + switches);
        app.reset(new simApplication(simVersion(2, 0, 'n'), "CorvaneTest", nullptr, true, 100.0f));
        // The command line belongs to the whole process; clearing it keeps this frame's switches
        // out of whatever is built next.
        simApplication::setProcessCommandLine("");
        platformFiles::createFolder(folder.file("Settings"));
    }
    std::string optionsPath() const { return folder.file("Settings/options.sim"); }
    void writeOptions(const std::string& text) const { testSupport::writeFile(optionsPath(), text); }
    // The order of the members counts: the folder exists before the constructor body asks for its
    // path, and as members are destroyed in reverse, it outlives the application.
    testSupport::tempFolder folder;
    testSupport::manualClock clock;
    std::unique_ptr<simApplication> app;
};

std::string written(zarnOptions& options) {
    // The written lines assign to fields of options, so the table has to be created first for the
    // text to run as a script. writeValues() appends to what is already there.
    std::string text = "options = {}\n\n";
    options.writeValues(text);
    return text;
}

// The value written for a key ("options.<key> = <value>"), or "(absent)".
std::string valueOf(const std::string& text, const std::string& key) {
    // The line break in front and the " = " behind make the match exact: a search for
    // default_simulationSpeed cannot stop at default_simulationSpeed_position.
    std::string head = "\noptions." + key + " = ";
    size_t at = text.find(head);
    if (at == std::string::npos) return "(absent)";
    at += head.size();
    // The value ends at the line's end, so lists written over several lines cannot be read this
    // way.
    return text.substr(at, text.find('\n', at) - at);
}

// Replaces one key's value and leaves all other text as it is; a key that is not found gives the
// text back unchanged. The key's line must end with a line break, since the rest is copied from
// there.
std::string withValue(const std::string& text, const std::string& key, const std::string& value) {
    std::string head = "\noptions." + key + " = ";
    size_t at = text.find(head);
    if (at == std::string::npos) return text;
    at += head.size();
    return text.substr(0, at) + value + text.substr(text.find('\n', at));
}

// One key: the value a fresh object writes, the value written after loading a file in which
// only this key holds a value of the wrong kind, and the serious errors that load reports.
struct keyCase {
    // The name without the "options." in front.
    std::string key;
    // The exact text after the equals sign, with quotes, spaces and trailing commas, as it is
    // compared character for character.
    std::string defaultValue;
    // Often the default again, but not for every key: default_playerEnabled2 starts as 0 and falls
    // back to 1, and initialSetup goes from 1 to 0.
    std::string afterWrongKind;
    // The number of message boxes expected from that one load.
    int reports;
};

std::vector<keyCase> keyCases() {
    const std::string pair55 = "{ 5,5 }";
    // Rows fall into groups. Many keys keep their default silently; some drop to 0 or an empty
    // text with one report; a few have a fallback for loading that differs from the fresh value,
    // such as "New pilot" becoming "New Pilot". The units hold single bytes, \xB2 and \xB0, not
    // UTF-8 pairs. A new option needs a row here or the test below fails.
    std::vector<keyCase> c = {
        {"initialSetup", "1", "0", 1},
        {"language", "\"Unknown\"", "\"\"", 1},
        {"default_lastTuitionVideoPlayed", "\"\"", "\"\"", 0},
        {"lastUpdateCheckDate", "\"00/00/0000\"", "\"00/00/0000\"", 0},
        {"updates_serverAddress", "\"https://files.corvane.net\"", "\"https://files.corvane.net\"", 0},
        {"default_showHelperDialogs", "{ 1, 1, 1, 1,  }", "{ 1, 1, 1, 1,  }", 0},
        {"default_editControlProfile_detailedMode", "0", "0", 0},
        {"default_graphicsQuality_scheme", "\"Medium\"", "\"Medium\"", 0},
        {"default_crashBehaviour", "2", "2", 0},
        {"default_useTextureCompression", "1", "0", 1},
        {"default_loadSceneryTextures", "1", "0", 1},
        {"default_useAttributeBounds", "1", "0", 1},
        {"default_windSound", "1", "0", 1},
        {"default_units_scheme", "\"Metric\"", "\"\"", 1},
        {"default_units_distance", "\"m\"", "\"\"", 1},
        {"default_units_velocity", "\"m/s\"", "\"\"", 1},
        {"default_units_area", "\"m\xB2\"", "\"\"", 1},
        {"default_units_weight", "\"kg\"", "\"\"", 1},
        {"default_units_power", "\"kw\"", "\"\"", 1},
        {"default_units_angle", "\"\xB0\"", "\"\"", 1},
        {"default_cameraMode", "0", "0", 0},
        {"default_cameraSpeed", "50.000000", "50.000000", 0},
        {"default_autozoom", "1", "1", 0},
        {"default_cameraManualZoom", "0.000000", "0.000000", 0},
        {"default_flyingSite", "\"flyingField\"", "\"flyingField\"", 0},
        {"default_flyingSiteQuality", "\"Medium\"", "\"Medium\"", 0},
        {"default_flightRecorder_position", "{ 0,32 }", "{ 0,32 }", 0},
        {"default_flightRecorder_dockPosition", "3", "3", 0},
        {"default_showSimulationSpeed", "0", "0", 0},
        {"default_simulationSpeed_position", pair55, pair55, 0},
        {"default_simulationSpeed_size", "{ 215,215 }", "{ 215,215 }", 0},
        {"default_simulationSpeed_dockPosition", "1", "1", 0},
        {"default_showController", "0", "0", 0},
        {"default_transmitterDisplay_position", pair55, pair55, 0},
        {"default_transmitterDisplay_size", "{ 300,216 }", "{ 300,216 }", 0},
        {"default_transmitterDisplay_dockPosition", "7", "7", 0},
        {"default_transmitterDisplay_mode", "2", "2", 0},
        {"default_showBinoculars", "0", "0", 0},
        {"default_binoculars_position", pair55, pair55, 0},
        {"default_binoculars_size", "{ 300,216 }", "{ 300,216 }", 0},
        {"default_binoculars_dockPosition", "13", "13", 0},
        {"default_showVariometer", "0", "0", 0},
        {"default_variometer_position", pair55, pair55, 0},
        {"default_variometer_size", "{ 200,240 }", "{ 200,240 }", 0},
        {"default_variometer_dockPosition", "12", "12", 0},
        {"default_variometer_muted", "0", "0", 0},
        {"default_variometer_volume", "100.000000", "100.000000", 0},
        {"default_showWindCompass", "0", "0", 0},
        {"default_windCompass_position", pair55, pair55, 0},
        {"default_windCompass_size", "{ 215,215 }", "{ 215,215 }", 0},
        {"default_windCompass_dockPosition", "5", "5", 0},
        {"default_showFlightInfo", "0", "0", 0},
        {"default_flightInfo_position", pair55, pair55, 0},
        {"default_flightInfo_size", "{ 175,160 }", "{ 175,160 }", 0},
        {"default_flightInfo_dockPosition", "10", "10", 0},
        {"default_showMessageBar", "0", "0", 0},
        {"default_messageBar_position", pair55, pair55, 0},
        {"default_messageBar_size", "{ 800,125 }", "{ 800,125 }", 0},
        {"default_messageBar_dockPosition", "13", "13", 0},
        {"default_sessionInfo_position", pair55, pair55, 0},
        {"default_sessionInfo_dockPosition", "12", "12", 0},
        {"default_showWindsock", "0", "0", 0},
        {"default_showSkyOrientation", "0", "0", 0},
        {"default_showThermals", "0", "0", 1},
        {"default_splitScreenOrientation", "0", "0", 1},
        {"default_playerEnabled1", "1", "1", 0},
        {"default_playerEnabled2", "0", "1", 0},
        {"default_playerEnabled3", "0", "1", 0},
        {"default_playerEnabled4", "0", "1", 0},
        {"weather_currentSetup", "\"Custom\"", "\"Custom\"", 0},
        {"weather_useUserConditions", "1", "1", 0},
        {"weather_useFlyingSiteConditions", "1", "1", 0},
        {"weather_windspeed_base", "0.000000", "0.000000", 0},
        {"weather_windspeed_gust", "0.000000", "0.000000", 0},
        {"weather_base_randomness", "0.000000", "0.000000", 0},
        {"weather_gust_randomness", "0.000000", "0.000000", 0},
        {"weather_winddirection_base", "{ 0.000000,0.000000,1.000000 }", "{ 0.000000,0.000000,1.000000 }", 0},
        {"weather_winddirection_gust", "{ 0.000000,0.000000,1.000000 }", "{ 0.000000,0.000000,1.000000 }", 0},
        {"weather_gust_frequency", "0.000000", "0.000000", 0},
        {"weather_turbulence", "0.000000", "0.000000", 0},
        {"weather_thermal_strength", "0.000000", "0.000000", 0},
        {"weather_thermal_duration", "0.000000", "0.000000", 0},
        {"default_showMultiplayerNames", "0", "1", 0},
        {"multiplayer_pilotName", "\"New pilot\"", "\"New Pilot\"", 0},
        {"multiplayer_location", "\"Europe\"", "\"Europe\"", 0},
        {"multiplayer_sessionName", "\"New Corvane session\"", "\"CorvaneSim Session\"", 0},
        {"multiplayer_password", "\"\"", "\"\"", 0},
        {"multiplayer_masterServerIp", "\"master.corvanesim.net\"", "\"master.corvanesim.net\"", 0},
        {"multiplayer_lastPrivateSession", "\"\"", "\"<Enter address here>\"", 0},
        {"multiplayer_autoSelectPort", "1", "1", 0},
        {"multiplayer_advertiseServer", "1", "1", 0},
        {"multiplayer_allowVoiceChat", "1", "1", 0},
        {"multiplayer_maxPilots", "8", "8", 0},
    };
    for (int i = 1; i <= 3; ++i) {
        c.push_back({utils::format("default_streamerWidth%d", i), "1", "1", 0});
        c.push_back({utils::format("default_streamerLength%d", i), "1", "1", 0});
        // The texture is the streamer key whose fallback differs from its fresh value: empty
        // becomes "None".
        c.push_back({utils::format("default_streamerTexture%d", i), "\"\"", "\"None\"", 0});
    }
    // Four names only, matching the number of pilots whose profile is written.
    for (int i = 1; i <= 4; ++i) c.push_back({utils::format("default_mappingProfile_Player%d", i), "\"\"", "\"\"", 1});
    for (int i = 1; i <= 8; ++i) {
        c.push_back({utils::format("default_model_%d", i), "{ \"pittsSpecial\",\"Default\",\"Default\" }",
                     "{ \"pittsSpecial\",\"Default\",\"Default\" }", 0});
        // The start's name carries its own number, so the third one ends in "default 3".
        std::string start = utils::format("{ 0.000000,0.000000,0.000000, 0.000000,0.000000, \"default %d\" }", i);
        c.push_back({utils::format("default_modelStart_%d", i), start, start, 0});
    }
    for (const char* k : {"default_training_landing_startHeight", "default_training_landing_startDistance",
                          "default_training_torque_startOrient", "default_training_torque_setup",
                          "default_training_hover_startOrient", "default_training_hover_setup",
                          "default_training_hover_inverted", "default_training_auto_startOrient",
                          "default_training_auto_startHeight", "streamerCutting_roundTime",
                          "streamerCutting_streamerLength", "balloonBursting_roundTime", "balloonBursting_difficulty",
                          "thermalGliding_initialHeight", "preciseAutorotation_orientation",
                          "preciseAutorotation_height", "bombDrop_roundTime", "bombDrop_difficulty"})
        c.push_back({k, "0", "0", 0});
    // Built in the writer's own layout: every element is followed by a comma and a space, the last
    // one too. The positions count from 1 here, so 15 and 17 are the array indexes 14 and 16.
    std::string showData = "{";
    for (int i = 1; i <= 50; ++i)
        showData += (i == 3 || i == 4 || i == 5 || i == 6 || i == 7 || i == 15 || i == 17) ? "1, " : "0, ";
    showData += "}";
    c.push_back({"default_flightInfo_showData", showData, showData, 0});
    return c;
}

}  // namespace

TEST(ApplicationOptions, EveryKeyHasItsDefaultAndItsLoadRule) {
    optionsFrame h;
    std::string defaults;
    {
        zarnOptions fresh;
        defaults = written(fresh);
    }
    // The table covers every key of the application block.
    size_t block = defaults.find("--zarn Options\n");
    // The engine's keys are written before this heading; starting the scan here leaves them out.
    ASSERT_NE(block, std::string::npos);
    std::vector<keyCase> cases = keyCases();
    for (size_t at = defaults.find("\noptions.", block); at != std::string::npos;
         at = defaults.find("\noptions.", at + 1)) {
        // Nine is the length of "\noptions.", and the key runs from there to the next space.
        std::string key = defaults.substr(at + 9, defaults.find(' ', at + 9) - at - 9);
        // These two are written over several lines, which valueOf() and withValue() do not handle.
        if (key == "hotkeys" || key == "savedColours") continue;
        bool listed = false;
        for (const auto& c : cases) listed = listed || c.key == key;
        EXPECT_TRUE(listed) << "key without a case: " << key;
    }
    for (const auto& c : cases) {
        EXPECT_EQ(valueOf(defaults, c.key), c.defaultValue) << c.key;
        // A list key gets a number, every other key a list: both are the wrong kind.
        bool listKey = c.defaultValue[0] == '{';
        // All other keys keep valid values, so a changed result or a message box comes from this
        // key alone. For example default_crashBehaviour = {} stays 2 without a box, while
        // default_windSound = {} turns 0 with one.
        h.writeOptions(withValue(defaults, c.key, listKey ? "7" : "{}"));
        // Made anew for each key and before the load, so it counts the boxes of this load only.
        testSupport::messageBoxRecorder boxes;
        zarnOptions loaded;
        ASSERT_TRUE(loaded.load("options.sim")) << c.key;
        EXPECT_EQ(valueOf(written(loaded), c.key), c.afterWrongKind) << c.key;
        EXPECT_EQ(static_cast<int>(boxes.shown.size()), c.reports) << c.key;
    }
}

// Every number of a written file (engine and application keys, list elements too) replaced by a
// value that is not a finite number: each keeps its default, and each is reported by name.
TEST(ApplicationOptions, NumbersThatAreNotFiniteKeepTheirDefaultsAndAreReported) {
    optionsFrame h;
    std::string defaults;
    {
        zarnOptions fresh;
        defaults = written(fresh);
    }
    // The first four are Lua expressions giving NaN or an infinity. The last two are texts that a
    // conversion from text to number could turn into the same values.
    for (const char* bad : {"0/0", "1/0", "-1/0", "-(0/0)", "\"nan\"", "\"-inf\""}) {
        // Each number outside quotes becomes the bad value; texts stay as they are.
        std::string text;
        int replaced = 0;
        bool quoted = false;
        for (size_t i = 0; i < defaults.size(); ++i) {
            const char c = defaults[i];
            // A number starts only after a space, a comma or an opening brace. Digits inside key
            // names, as in default_model_1, follow another character and stay. Testing i > 0 first
            // keeps defaults[i - 1] inside the text.
            const bool startsNumber = !quoted && (std::isdigit(static_cast<unsigned char>(c)) || c == '-') &&
                                      i > 0 && std::string(" ,{").find(defaults[i - 1]) != std::string::npos;
            if (c == '"') quoted = !quoted;
            if (!startsNumber) {
                text += c;
                continue;
            }
            // The first character is already accepted, so a leading minus is covered and only
            // digits and points remain to be skipped.
            size_t end = i + 1;
            while (end < defaults.size() && (std::isdigit(static_cast<unsigned char>(defaults[end])) || defaults[end] == '.'))
                ++end;
            text += bad;
            ++replaced;
            // The loop adds one, so the scan goes on at the character right after the number.
            i = end - 1;
        }
        // Guards against a scan that finds next to nothing, which would let the comparisons below
        // pass without testing much.
        ASSERT_GT(replaced, 200) << bad;
        h.writeOptions(text);
        testSupport::messageBoxRecorder boxes;
        zarnOptions loaded;
        ASSERT_TRUE(loaded.load("options.sim")) << bad;
        // The engine's sun glow takes 1, as when its key is missing; every other key its default.
        EXPECT_EQ(written(loaded), withValue(defaults, "default_sunGlow", "1")) << bad;
        // The engine's keys and the application's, each read in its own pass, each named once.
        size_t reports = 0;
        const std::string head = "missing or invalid options, defaults kept: ";
        // Names are separated by a comma and a space, so a box counts one for the heading and one
        // for each separator: "a, b, c" gives 1 + 2 = 3. Boxes without the heading are passed
        // over.
        for (const auto& b : boxes.shown) {
            const size_t list = b.text.find(head);
            if (list == std::string::npos) continue;
            ++reports;
            for (size_t at = b.text.find(", ", list + head.size()); at != std::string::npos; at = b.text.find(", ", at + 1))
                ++reports;
        }
        // Equal counts mean that no replaced number went unreported and none was reported twice.
        EXPECT_EQ(reports, static_cast<size_t>(replaced)) << bad;
        // List elements are named by index, nested lists by two. The trailing comma shows that the
        // name ends there; the last entry has none, so it may also stand at the end of a list.
        for (const char* key : {"default_crashBehaviour, ", "default_cameraSpeed, ", "default_windSound, ",
                                "default_showHelperDialogs[2], ", "default_binoculars_position[1], ",
                                "default_modelStart_1[4], ", "hotkeys[3][1], ", "default_masterVolume"}) {
            bool named = false;
            for (const auto& b : boxes.shown) named = named || b.text.find(key) != std::string::npos;
            EXPECT_TRUE(named) << bad << " " << key;
        }
    }
}

TEST(ApplicationOptions, FreshObjectHoldsTheDefaults) {
    optionsFrame h;
    zarnOptions o;
    EXPECT_EQ(o.activeLanguage, "Unknown");
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(o.default_model[i], zarnModelSelection("pittsSpecial", "Default", "Default"));
        EXPECT_EQ(o.modelCategory[i], 1);
        EXPECT_EQ(o.default_modelStart[i].name, utils::format("default %d", i + 1));
        // Each start begins as kind 5, and its name counts from 1 while the array counts from 0.
        EXPECT_EQ(o.default_modelStart[i].kind, 5);
    }
    std::string text = written(o);
    size_t block = text.find("--###########################\n--zarn Options\n\noptions.initialSetup = 1\n");
    ASSERT_NE(block, std::string::npos);
    EXPECT_LT(text.find("--simEngine Options"), block);
    // The developer switch is left out of the text while it is off.
    EXPECT_EQ(text.find("developerVersion"), std::string::npos);
    EXPECT_NE(text.find("options.hotkeys = {\n\n   { 19,0,0 },\n   { 84,0,0 },"), std::string::npos);
    EXPECT_NE(text.find("   { 87,1,0 },\n\n}\n\noptions.savedColours = {\n\n   { 255,150,150,150 },"), std::string::npos);
    // The result is an index into the hotkeys, not a key code: 84 stands in the second entry,
    // hence 1. A code that no entry uses gives -1, and so does 0.
    EXPECT_EQ(o.findHotkey(84), 1);
    EXPECT_EQ(o.findHotkey(49), -1);
    EXPECT_EQ(o.findHotkey(0), -1);
}

TEST(ApplicationOptions, TextsRoundTripWhateverTheyHold) {
    optionsFrame h;
    testSupport::messageBoxRecorder boxes;
    // Each text holds something that could end or bend a quoted Lua string: quotes, backslashes,
    // line breaks, bytes above 127, comment brackets, control characters, and nothing at all.
    const std::string texts[] = {
        "quote \" inside", "back\\slash \\\" both", "line\nbreak\r\n", "Windows-1252 \xE9\xE8\xFC\x80\x9F\xFF",
        "]] --[[ closing", "tab\tand nul-free \x01\x1F", "",
    };
    for (const std::string& t : texts) {
        {
            // This object is gone before the load, so what comes back can only have come through
            // the file.
            zarnOptions o;
            o.language = t;
            o.multiplayer_password = t;
            o.default_mappingProfile_Player[0] = t;
            // The added "v" and "s" make the three parts differ, so parts written or read in the
            // wrong order would show.
            o.default_model[2] = zarnModelSelection(t, t + "v", "s" + t);
            o.default_modelStart[1].name = t;
            o.recentFlyingSites.push_back(t);
            o.favourites.push_back({t, true, zarnModelSelection(t, t, t), 0});
            ASSERT_TRUE(o.save("options.sim"));
        }
        zarnOptions loaded;
        ASSERT_TRUE(loaded.load("options.sim"));
        EXPECT_EQ(loaded.language, t);
        // The loaded language also becomes the active one, replacing "Unknown".
        EXPECT_EQ(loaded.activeLanguage, t);
        EXPECT_EQ(loaded.multiplayer_password, t);
        EXPECT_EQ(loaded.default_mappingProfile_Player[0], t);
        EXPECT_EQ(loaded.default_model[2], zarnModelSelection(t, t + "v", "s" + t));
        EXPECT_EQ(loaded.default_modelStart[1].name, t);
        ASSERT_EQ(loaded.recentFlyingSites.size(), 1u);
        EXPECT_EQ(loaded.recentFlyingSites.front(), t);
        // Holds for the empty text as well: an entry with an empty name still counts and does not
        // end the list.
        ASSERT_EQ(loaded.favourites.size(), 1u);
        EXPECT_EQ(loaded.favourites.front().text, t);
    }
    // One recorder covers all the texts, so not a single save or load may have raised a box.
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(ApplicationOptions, SavedValuesComeBackValueForValue) {
    optionsFrame h;
    testSupport::messageBoxRecorder boxes;
    std::string first;
    {
        zarnOptions o;
        o.initialSetup = false;
        o.developerVersion = true;
        o.default_showHelperDialogs[2] = false;
        o.default_cameraSpeed = 12.5;
        o.default_cameraManualZoom = 0.1;
        o.default_binoculars_position = {-17.9f, 640.2f};
        // Index 49 is the last of the fifty entries, where a loop ending one too early would lose
        // the value.
        o.default_flightInfo_showData[49] = true;
        o.weather_winddirection_gust[0] = 0.25f;
        o.default_playerEnabled[3] = true;
        o.multiplayer_maxPilots = 4;
        o.hotkeys[5].set(66, true, true);
        o.savedColours[39].set(10, 20, 30, 40);
        o.recentModels.push_back(zarnModelSelection("glider", "light", "red"));
        o.default_simulationSpeed = 50;
        // Taken before the save, so it can be compared with what the loaded object writes.
        first = written(o);
        ASSERT_TRUE(o.save("options.sim"));
    }
    zarnOptions loaded;
    ASSERT_TRUE(loaded.load("options.sim"));
    // Comparing the whole text also covers the keys that this test does not set.
    EXPECT_EQ(written(loaded), first);
    EXPECT_TRUE(loaded.developerVersion);
    // The fraction is cut towards zero: -17.9 comes back as -17, not -18.
    EXPECT_EQ(loaded.default_binoculars_position.x, -17.0f);  // written as whole numbers
    EXPECT_EQ(loaded.hotkeys[5], zarnHotkey(66, true, true));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(ApplicationOptions, ListsAndPartialTables) {
    optionsFrame h;
    testSupport::messageBoxRecorder boxes;
    std::string defaults;
    {
        zarnOptions fresh;
        defaults = written(fresh);
    }
    // The lines are added after the defaults; in Lua the later assignment to a field wins, so they
    // replace what the defaults set.
    h.writeOptions(defaults +
                   "options.favouriteModel1 = { \"Gliders\", 1, \"a\", \"b\", \"c\" }\n"
                   "options.favouriteModel3 = { \"x\", 0, \"d\", \"e\", \"f\" }\n"
                   "options.recentModel1 = { \"m\", \"v\", \"s\" }\n"
                   "options.recentFlyingSite1 = \"field\"\noptions.recentFlyingSite2 = {}\n"
                   "options.default_flightInfo_showData = {1,1,1,1,1,1,1,1,1,1}\n"
                   "options.default_showHelperDialogs = { 0, \"x\", 0, 0, 0, 0 }\n"
                   "options.developerVersion = 2\n"
                   "options.hotkeys = { { 70, 1, 1 }, \"not a list\", { 71 } }\n");
    zarnOptions o;
    ASSERT_TRUE(o.load("options.sim"));
    // Entry 1 is read, entry 2 is missing, so entry 3 is not reached although the file holds it.
    ASSERT_EQ(o.favourites.size(), 1u);  // the list ends at the first missing number
    EXPECT_EQ(o.favourites.front().text, "Gliders");
    EXPECT_TRUE(o.favourites.front().folder);
    EXPECT_EQ(o.favourites.front().selection, zarnModelSelection("a", "b", "c"));
    ASSERT_EQ(o.recentModels.size(), 1u);
    // The second entry is a table and not a text, so it is not taken.
    ASSERT_EQ(o.recentFlyingSites.size(), 1u);
    // The file gives ten values for fifty places: the first ten are set, and the others keep their
    // defaults, of which 14 and 16 are on.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(o.default_flightInfo_showData[i]) << i;
    for (int i = 10; i < 50; ++i) EXPECT_EQ(o.default_flightInfo_showData[i], i == 14 || i == 16) << i;
    EXPECT_FALSE(o.default_showHelperDialogs[0]);
    EXPECT_TRUE(o.default_showHelperDialogs[1]);  // not a number: unchanged
    // The file gives six values for a list written with four; this is the last of the four.
    EXPECT_FALSE(o.default_showHelperDialogs[3]);
    EXPECT_FALSE(o.developerVersion);  // set only by exactly 1
    EXPECT_EQ(o.hotkeys[0], zarnHotkey(70, true, true));
    // The second entry is not a list, so the default key 84 stays in its place and the entries
    // after it do not move up.
    EXPECT_EQ(o.hotkeys[1], zarnHotkey(84, false, false));
    // The missing flags of { 71 } count as off.
    EXPECT_EQ(o.hotkeys[2], zarnHotkey(71, false, false));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(ApplicationOptions, FileIsReadableOnlyByTheUser) {
    optionsFrame h;
    zarnOptions o;
    o.multiplayer_password = "secret";
    ASSERT_TRUE(o.save("options.sim"));
    // The password is stored in this file as text, which is why its access rights matter.
    struct stat s {};
    ASSERT_EQ(stat(h.optionsPath().c_str(), &s), 0);
    // The mask drops the file type bits; 0600 lets the owner read and write and gives group and
    // others nothing.
    EXPECT_EQ(s.st_mode & 0777, 0600u);
}

TEST(ApplicationOptions, SafeModeAndDirectSoundChangeTheSettingsTheySave) {
    optionsFrame h("-SAFEMODE -DIRECTSOUND");
    {
        // Values well away from those of the safe mode, so the checks after the load can tell them
        // apart.
        zarnOptions o;
        o.default_screenResolution_x = 1920;
        o.default_screenRefresh = 144;
        o.default_fullscreen = true;
        o.default_shadowQuality = "High";
        o.default_guiTheme = "dark.thm";
        ASSERT_TRUE(o.save("options.sim"));
    }
    zarnOptions o;
    ASSERT_TRUE(o.load("options.sim"));
    EXPECT_EQ(o.default_screenResolution_x, 1024);
    // The height and the water quality below were not set by this test, yet they take their safe
    // mode values too.
    EXPECT_EQ(o.default_screenResolution_y, 768);
    EXPECT_EQ(o.default_screenRefresh, 60);
    EXPECT_FALSE(o.default_fullscreen);
    EXPECT_EQ(o.default_shadowQuality, "Low");
    EXPECT_EQ(o.default_waterQuality, "Low");
    EXPECT_EQ(o.default_guiTheme, "default.thm");
    EXPECT_EQ(o.default_soundLibrary, "DirectSound");
    // Saving after the load makes the changed values permanent: the file now holds a refresh rate
    // of 60, not 144.
    ASSERT_TRUE(o.save("options.sim"));
    std::string text = testSupport::readFile(h.optionsPath());
    EXPECT_NE(text.find("options.default_screenRefresh = 60\n"), std::string::npos);
    EXPECT_NE(text.find("options.default_soundLibrary = \"DirectSound\"\n"), std::string::npos);
}

TEST(ApplicationOptions, ProfileNamesReachTheControlProfileManager) {
    optionsFrame h;
    zarnOptions options;
    options.default_mappingProfile_Player[0] = "Mode 2";
    // The manager is not handed the options object; it reaches the live one by itself, so an
    // options object must exist before these calls. Pilots count from 0.
    EXPECT_EQ(vxControlProfileManager::readPilotProfileName(0), "Mode 2");
    vxControlProfileManager::writePilotProfileName(1, "Trainer");
    // A name written through the manager lands in the same array that the options save.
    EXPECT_EQ(options.default_mappingProfile_Player[1], "Trainer");
    options.default_mappingProfile_Player[5] = "only in memory";
    EXPECT_EQ(written(options).find("Player5"), std::string::npos);  // pilots 5 to 8 are not saved
}

// Damaged or hostile files: the messages, the defaults, no crash, and the user's file kept.
struct hostileCase {
    // Printed with a failed check to tell which case it was.
    const char* name;
    // The whole content of the options file, run as a script by the load.
    std::string text;
    // The expected result of load().
    bool loads;
};

TEST(ApplicationOptions, DamagedOrHostileFilesKeepTheDefaults) {
    // The refused scripts must end by themselves, through an error or a budget. The call in f() +
    // 1 is no tail call, so the stack grows until it is stopped; s .. s doubles the text each
    // round, reaching 2^30 bytes after thirty rounds. In the case that loads, 1e999 exceeds a
    // double and becomes infinite, while 1e300 is a finite double but too large for a float.
    const hostileCase cases[] = {
        {"not Lua", "this is not Lua (", false},
        {"runs forever", "options = {}\nwhile true do end\n", false},
        {"recursion", "local function f() return f() + 1 end\noptions = {} f()\n", false},
        {"memory", "options = {}\nlocal s = 'x'\nwhile true do s = s .. s end\n", false},
        {"calls os", "options = {}\nos.execute('touch /tmp/corvane_pwned')\n", false},
        {"calls io", "options = {}\nio.open('/tmp/corvane_pwned', 'w')\n", false},
        {"no table", "options = 5\n", false},
        {"error object", "error({})\n", false},
        {"huge numbers",
         "options = {}\noptions.default_cameraSpeed = 1e999\noptions.default_crashBehaviour = -1e300\n"
         "options.default_variometer_volume = 1e300\noptions.default_binoculars_position = { 1e300, -1e300 }\n"
         "options.default_simulationSpeed = 0/0\n",
         true},
        {"wrong types", "options = {}\noptions.language = {}\noptions.hotkeys = 'x'\noptions.savedColours = { 5 }\n",
         true},
    };
    for (const auto& c : cases) {
        // Each case gets its own application and folder, so nothing that an earlier script did
        // reaches the next one.
        optionsFrame h;
        testSupport::messageBoxRecorder boxes;
        // A file left by an earlier run would make the check after the load fail for no reason.
        std::remove("/tmp/corvane_pwned");
        h.writeOptions(c.text);
        zarnOptions o;
        EXPECT_EQ(o.load("options.sim"), c.loads) << c.name;
        EXPECT_FALSE(platformFiles::fileExists("/tmp/corvane_pwned")) << c.name;
        EXPECT_EQ(o.default_flyingSite, "flyingField") << c.name;
        EXPECT_TRUE(o.default_showHelperDialogs[0]) << c.name;
        // Also holds for -1e300, which must not come out as some large number.
        EXPECT_LE(o.default_crashBehaviour, 2) << c.name;
        std::string text = written(o);
        // The search is case sensitive, so the keys with "Info" in their names do not match.
        EXPECT_EQ(text.find("inf"), std::string::npos) << c.name;
        EXPECT_EQ(text.find("nan"), std::string::npos) << c.name;
        // The script state goes on working, with its budgets lifted.
        EXPECT_EQ(g_scriptManager->runString("local n = 0 for i = 1, 30000000 do n = n + 1 end"), 0) << c.name;
        if (!c.loads) {
            // The kept copy sits beside the original name with ".damaged" added and must match the
            // user's text byte for byte.
            EXPECT_EQ(testSupport::readFile(h.folder.file("Settings/options.sim.damaged")), c.text) << c.name;
            // After a failed load the script table holds only the language.
            EXPECT_EQ(g_scriptManager->runString("assert(options.language == 'Unknown')"), 0) << c.name;
        }
    }
}

// A precompiled options file, plain or scrambled, is refused by the script host's text-only
// check as every script is: nothing of it runs, the defaults stay and the user's file is kept.
TEST(ApplicationOptions, APrecompiledFileIsRefusedAndNothingOfItRuns) {
    for (bool scrambled : {false, true}) {
        optionsFrame h;
        // Must exist before the load, since the refusal is looked for in its log file.
        simConsole console(false, "test.log");
        testSupport::messageBoxRecorder boxes;
        // The global compiledRan is a witness: if it is still nil afterwards, no statement of the
        // chunk was run.
        std::string chunk = precompiledChunk("options = {} options.default_flyingSite = 'compiled' compiledRan = 1");
        // Escape and "Lua" open every precompiled Lua chunk. The check proves that the helper made
        // a real one, and it has to come before the scrambling changes those bytes.
        ASSERT_EQ(chunk.compare(0, 4, "\x1bLua"), 0);
        if (scrambled) chunk = simScriptManager::scramble(chunk);
        h.writeOptions(chunk);
        zarnOptions o;
        EXPECT_FALSE(o.load("options.sim")) << scrambled;
        EXPECT_EQ(o.default_flyingSite, "flyingField") << scrambled;
        EXPECT_NE(testSupport::readFile(console.getPath())
                      .find("ERROR: options.sim: precompiled chunk refused: scripts are loaded as text only\n"),
                  std::string::npos)
            << scrambled;
        // The table left in the script state is the one with the default language, not the one the
        // chunk would have made.
        EXPECT_EQ(g_scriptManager->runString("assert(compiledRan == nil and options.language == 'Unknown')"), 0);
        // In the scrambled case the copy is still scrambled: the file is kept as it was found, not
        // as it was decoded.
        EXPECT_EQ(testSupport::readFile(h.folder.file("Settings/options.sim.damaged")), chunk) << scrambled;
        ASSERT_EQ(boxes.shown.size(), 1u);
    }
}

TEST(ApplicationOptions, MissingFileOrUnwritableFolder) {
    optionsFrame h;
    testSupport::messageBoxRecorder boxes;
    zarnOptions o;
    // Nothing has been saved in this fresh folder, so there is no file to read.
    EXPECT_FALSE(o.load("options.sim"));
    EXPECT_EQ(o.language, "Unknown");
    // "Settings" is a file: nothing can be written below it, and the user is told.
    platformFiles::deleteFile(h.optionsPath());
    // Only an empty folder can be removed this way, so the options file has to go first.
    platformFiles::removeEmptyFolder(h.folder.file("Settings"));
    testSupport::writeFile(h.folder.file("Settings"), "a file");
    EXPECT_FALSE(o.save("options.sim"));
    // The recorder also covers the failed load above, so this is the only box of both steps.
    EXPECT_EQ(boxes.shown.size(), 1u);
    // The failed save has not replaced or changed what stood in its way.
    EXPECT_EQ(testSupport::readFile(h.folder.file("Settings")), "a file");
    // An empty file name is refused as well.
    EXPECT_FALSE(o.save(""));
}
