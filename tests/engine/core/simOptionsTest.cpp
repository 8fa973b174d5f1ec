/*
 * Checks how the options are saved and loaded. The file is a Lua script of assignments to a table
 * named options: save() writes it into the Settings folder, and load() runs it through the script
 * manager and reads the values from that table. Values that cannot be used are logged one by one
 * and named together in a single message box, while the object keeps usable values. The fixture
 * gives each test its own temporary settings folder, log and script state.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simOptions.h"
#include "engine/core/simScriptManager.h"
#include "platform/files/platformFiles.h"
#include "tests/support/testSupport.h"

namespace {

// An application whose settings folder is a temporary folder, with a log there.
struct optionsFixture {
    optionsFixture() {
        // The application reads its command line during construction, so the folder is set before
        // and the line emptied afterwards, to keep it from the next application.
        simApplication::setProcessCommandLine("\"" + folder.path() + "/CorvaneSim\" -SETTINGSPATH \"" + folder.path() + "/\"");
        app = std::make_unique<simApplication>(simVersion(1, 0, 'a'), "OptionsTest", nullptr, true, 100.0f);
        simApplication::setProcessCommandLine(std::string());
        // Needs the application first, because the log is placed in its settings folder.
        new simConsole(false, "test.log");
        logStart = testSupport::readFile(folder.file("test.log")).size();
        // The options file goes into this subfolder, which the tests need in place before they
        // write there.
        platformFiles::createFolder(folder.file("Settings"));
    }
    // The console is deleted before the application whose folder it logs to.
    ~optionsFixture() {
        delete g_console;
        app.reset();
    }
    // Leaves out the opening block, whose length was measured in the constructor.
    std::string log() const { return testSupport::readFile(folder.file("test.log")).substr(logStart); }
    void writeOptions(const std::string& text) const { testSupport::writeFile(folder.file("Settings/options.sim"), text); }
    std::string luaString(const std::string& expression) const {
        g_scriptManager->runString("probe = " + expression);
        g_scriptManager->getGlobal("probe");
        std::string v = g_scriptManager->isString(0, 1) ? g_scriptManager->getString(0, 1) : "<none>";
        g_scriptManager->pop(1);
        return v;
    }

    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    std::unique_ptr<simApplication> app;
    size_t logStart = 0;
};

// The complete file for untouched defaults, compared character by character, so the order of keys
// and the blank lines count too. Another test uses it as a valid base and appends lines to it.
const char* const defaultFile =
    "options = {}\n"
    "\n"
    "--###########################\n"
    "--simEngine Options\n"
    "\n"
    "options.default_simulationSpeed = 100\n"
    "options.default_windowPosition_x = 0\n"
    "options.default_windowPosition_y = 0\n"
    "options.default_windowSize_x = 1024\n"
    "options.default_windowSize_y = 768\n"
    "options.default_windowState = 1\n"
    "options.default_screenResolution_x = 1024\n"
    "options.default_screenResolution_y = 768\n"
    "options.default_screenRefresh = 60\n"
    "options.default_fullscreen = 0\n"
    "options.default_guiTheme = \"default.thm\"\n"
    "options.default_renderProfiler = 0\n"
    "options.default_renderFrameCounter = 0\n"
    "options.default_vsync = 1\n"
    "options.default_antialiasing = 0\n"
    "options.default_glows = 0\n"
    "options.default_sunGlow = 0\n"
    "options.default_reflections = 1\n"
    "options.default_waterQuality = \"High\"\n"
    "options.default_shadowQuality = \"Medium\"\n"
    "options.default_particleQuality = \"High\"\n"
    "options.default_masterVolume = 100\n"
    "options.multiplayer_clientPort = 9002\n"
    "options.multiplayer_serverPort = 9003\n"
    "options.default_forceNoMipmaps = 0\n"
    "options.default_forceNoCompression = 0\n"
    "options.default_soundLibrary = \"XAudio\"\n"
    "\n"
    "\n";

}  // namespace

TEST(Options, WritesTheEngineBlockExactly) {
    optionsFixture f;
    simOptions options;
    ASSERT_TRUE(options.save("options.sim"));
    EXPECT_EQ(testSupport::readFile(f.folder.file("Settings/options.sim")), defaultFile);
    // Without a name there is nothing to write to, and the save must be refused.
    EXPECT_FALSE(options.save(""));
}

TEST(Options, RoundTripsEveryKeyIncludingAwkwardTexts) {
    optionsFixture f;
    simOptions written;
    // Fractions are cut off towards zero when written: 10.9 becomes 10, and -3.7 becomes -3, not
    // -4.
    written.default_windowPosition_x = 10.9f;
    written.default_windowPosition_y = -3.7f;
    written.default_windowSize_x = 800;
    written.default_windowSize_y = 600;
    written.default_screenResolution_x = 1920;
    written.default_screenResolution_y = 1080;
    written.default_windowState = 0;  // minimised is saved as normal
    written.default_screenRefresh = 75;
    written.default_masterVolume = 87.9f;
    written.default_simulationSpeed = 50;
    written.multiplayer_clientPort = 1234;
    written.multiplayer_serverPort = 4321;
    written.default_fullscreen = written.default_renderProfiler = written.default_renderFrameCounter = true;
    written.default_vsync = written.default_reflections = false;
    written.default_antialiasing = written.default_sunGlow = written.default_glows = true;
    written.default_forceNoMipmaps = written.default_forceNoCompression = true;
    // These texts hold characters that would end or change a Lua string if written plainly:
    // quotes, a backslash, line breaks and a control character. They must come back unchanged.
    written.default_guiTheme = "my \"best\" theme.thm";
    written.default_shadowQuality = "back\\slash";
    written.default_waterQuality = "two\nlines\r\x01";
    written.default_particleQuality = "caf\xe9";  // Windows-1252 text stays as it is
    written.default_soundLibrary = "openal";
    ASSERT_TRUE(written.save("options.sim"));
    // The save corrects the object itself, not just the text in the file.
    EXPECT_EQ(written.default_windowState, 1);
    std::string file = testSupport::readFile(f.folder.file("Settings/options.sim"));
    // Looking at the file before loading shows that truncation and escaping happen while writing,
    // not while reading.
    EXPECT_NE(file.find("options.default_masterVolume = 87\n"), std::string::npos);
    EXPECT_NE(file.find("options.default_windowPosition_y = -3\n"), std::string::npos);
    EXPECT_NE(file.find("options.default_guiTheme = \"my \\\"best\\\" theme.thm\"\n"), std::string::npos);

    simOptions read;
    ASSERT_TRUE(read.load("options.sim"));
    // A complete file must load without a report.
    EXPECT_TRUE(f.boxes.shown.empty());
    EXPECT_EQ(read.default_windowPosition_x, 10);
    EXPECT_EQ(read.default_windowPosition_y, -3);
    EXPECT_EQ(read.default_windowSize_x, 800);
    EXPECT_EQ(read.default_windowSize_y, 600);
    EXPECT_EQ(read.default_screenResolution_x, 1920);
    EXPECT_EQ(read.default_screenResolution_y, 1080);
    EXPECT_EQ(read.default_windowState, 1);
    EXPECT_EQ(read.default_screenRefresh, 75);
    EXPECT_EQ(read.default_masterVolume, 87);
    EXPECT_EQ(read.default_simulationSpeed, 50);
    EXPECT_EQ(read.multiplayer_clientPort, 1234);
    EXPECT_EQ(read.multiplayer_serverPort, 4321);
    EXPECT_TRUE(read.default_fullscreen && read.default_renderProfiler && read.default_renderFrameCounter);
    EXPECT_FALSE(read.default_vsync || read.default_reflections);
    EXPECT_TRUE(read.default_antialiasing && read.default_sunGlow && read.default_glows);
    EXPECT_TRUE(read.default_forceNoMipmaps && read.default_forceNoCompression);
    EXPECT_EQ(read.default_guiTheme, written.default_guiTheme);
    EXPECT_EQ(read.default_shadowQuality, written.default_shadowQuality);
    EXPECT_EQ(read.default_waterQuality, written.default_waterQuality);
    EXPECT_EQ(read.default_particleQuality, written.default_particleQuality);
    EXPECT_EQ(read.default_soundLibrary, "openal");
}

TEST(Options, MissingKeysFallBackAndAreReportedOnce) {
    optionsFixture f;
    // Sets just four keys, chosen to be difficult: a fraction for two switches, a number given as
    // text, and a text that is no number. The other keys are left out.
    f.writeOptions("options = {}\n"
                   "options.default_forceNoMipmaps = 0.5\n"
                   "options.default_vsync = 0.5\n"
                   "options.default_windowSize_x = \"800\"\n"
                   "options.default_glows = 'lots'\n");
    simOptions o;
    // These two start away from their defaults, so the checks can tell a kept value from one that
    // load() has set.
    o.default_guiTheme = "kept.thm";
    o.default_forceNoMipmaps = true;
    ASSERT_TRUE(o.load("options.sim"));
    EXPECT_FALSE(o.default_forceNoMipmaps);  // truncated first
    EXPECT_TRUE(o.default_vsync);            // compared with 0
    // A text that reads as a number is accepted.
    EXPECT_EQ(o.default_windowSize_x, 800);
    EXPECT_TRUE(o.default_sunGlow);  // missing: true, unlike the constructor's false
    // This fallback for an absent key differs from the constructor's "XAudio", which applies when
    // no table could be read.
    EXPECT_EQ(o.default_soundLibrary, "OpenAL");
    EXPECT_EQ(o.default_guiTheme, "kept.thm");
    EXPECT_EQ(o.default_simulationSpeed, 100);  // required but missing: default kept
    EXPECT_EQ(o.default_shadowQuality, "Medium");
    // The text 'lots' cannot become a number, so the old value stays and the key is listed in the
    // report.
    EXPECT_FALSE(o.default_glows);
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    // One box names all the keys concerned. Absent keys that have a fallback, such as
    // default_sunGlow and default_soundLibrary, are not listed.
    EXPECT_EQ(f.boxes.shown[0].text,
              "simOptions::load - missing or invalid options, defaults kept: default_simulationSpeed, "
              "default_screenResolution_x, default_screenResolution_y, default_screenRefresh, default_fullscreen, "
              "default_renderProfiler, default_renderFrameCounter, default_glows, default_reflections, "
              "default_shadowQuality, default_particleQuality, default_antialiasing, default_masterVolume");
    EXPECT_NE(f.log().find("ERROR: options: missing or invalid value for default_glows, default kept\n"), std::string::npos);
}

TEST(Options, NonFiniteNumbersKeepTheDefaultAndAreReported) {
    // Covers NaN with either sign, both infinities, and the same ideas given as text.
    const struct {
        const char* value;
    } cases[] = {{"0/0"}, {"1/0"}, {"-1/0"}, {"-(0/0)"}, {"\"nan\""}, {"\"inf\""}};
    for (const auto& c : cases) {
        optionsFixture f;
        // In Lua the last assignment wins, so the appended lines replace three values of an
        // otherwise valid file, and only those three may be reported.
        f.writeOptions(std::string(defaultFile) + "options.default_masterVolume = " + c.value +
                       "\noptions.default_windowSize_x = " + c.value + "\noptions.default_simulationSpeed = " +
                       c.value + "\n");
        simOptions o;
        // 80 differs from the constructor's 100, so the check shows that the held value was kept
        // and not reset.
        o.default_masterVolume = 80;
        ASSERT_TRUE(o.load("options.sim")) << c.value;
        EXPECT_EQ(o.default_masterVolume, 80) << c.value;      // required: the value held is kept
        EXPECT_EQ(o.default_windowSize_x, 1024) << c.value;    // has a default: the default, reported too
        EXPECT_EQ(o.default_simulationSpeed, 100) << c.value;  // an integer key alike
        ASSERT_EQ(f.boxes.shown.size(), 1u) << c.value;
        // The names follow the order in which load() reads the keys: the file assigns the volume
        // first, yet it is reported last.
        EXPECT_EQ(f.boxes.shown[0].text,
                  "simOptions::load - missing or invalid options, defaults kept: default_simulationSpeed, "
                  "default_windowSize_x, default_masterVolume")
            << c.value;
        EXPECT_NE(f.log().find("ERROR: options: missing or invalid value for default_masterVolume, default kept\n"),
                  std::string::npos)
            << c.value;
    }
}

TEST(Options, BadFilesKeepDefaultsAndLeaveAFallbackTable) {
    // A null content means that no file is written. The box count is 1 where the script fails to
    // compile or run, and 0 where the file or the table is absent.
    struct badCase { const char* content; const char* logLine; size_t boxes; };
    const badCase cases[] = {
        {nullptr, "ERROR: options file not located\n", 0},
        {"this is not lua at all {{{", "ERROR: issue loading options file\n", 1},
        {"options = {}\nerror('half way')", "ERROR: issue loading options file\n", 1},
        {"options = 5", "ERROR: could not locate options table\n", 0},
        {"", "ERROR: could not locate options table\n", 0},
    };
    for (const auto& c : cases) {
        optionsFixture f;
        // Removes an existing table, so the one found at the end must have been made by load().
        g_scriptManager->runString("options = nil");
        if (c.content) f.writeOptions(c.content);
        simOptions o;
        EXPECT_FALSE(o.load("options.sim")) << (c.content ? c.content : "(no file)");
        EXPECT_NE(f.log().find(c.logLine), std::string::npos) << f.log();
        EXPECT_EQ(f.boxes.shown.size(), c.boxes);
        // The constructor's values remain, even where the script had already created the table
        // before it failed.
        EXPECT_EQ(o.default_soundLibrary, "XAudio");
        EXPECT_EQ(o.default_screenRefresh, 60);
        // A failed load still leaves a table with a language entry, so scripts that index options
        // do not meet nil.
        EXPECT_EQ(f.luaString("options.language"), "Unknown");
    }
}

TEST(Options, LoadWithoutFileNameReadsTheExistingTable) {
    optionsFixture f;
    // An empty name skips the file and reads the table already in the Lua state. Other keys are
    // absent here, and load() still returns true.
    g_scriptManager->runString("options = {default_simulationSpeed = 250, default_screenResolution_x = 640}");
    simOptions o;
    EXPECT_TRUE(o.load(""));
    EXPECT_EQ(o.default_simulationSpeed, 250);
    EXPECT_EQ(o.default_screenResolution_x, 640);
}

TEST(Options, FailedWriteIsReported) {
    optionsFixture f;
    // A neighbouring file with known content, to show at the end that the failed save did not
    // touch it.
    testSupport::writeFile(f.folder.file("Settings/options.sim"), "keep me");
    platformFiles::createFolder(f.folder.file("Settings/options.sim.dir"));
    simOptions o;
    // A folder where the file should be cannot be replaced by the file.
    EXPECT_FALSE(o.save("options.sim.dir"));
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_NE(f.boxes.shown[0].text.find("options could not be saved"), std::string::npos);
    EXPECT_EQ(testSupport::readFile(f.folder.file("Settings/options.sim")), "keep me");
}
