/*
 * Checks the application object from start-up to use: command line and folders, versions, the
 * instance lock, status, the message log, loading progress and text entry. Start-up tests build
 * the application through makeApp with a command line of their own, while tests of a running one
 * take it from the headless harness. The gui and network services are replaced by local recorders
 * that enter themselves in g_services and leave it when destroyed. The lock tests work with real
 * files, and one of them with a second process.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/core/simConsole.h"
#include "platform/files/platformFiles.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simInput.h"
#include "engine/core/simOptions.h"
#include "engine/core/simProfiler.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "platform/window/platformKeys.h"
#include "platform/window/platformWindowClass.h"
#include "tests/support/headlessHarness.h"

namespace {

// Builds an application for one command line. That line is process-wide and read during
// construction, so it is set before and emptied afterwards to keep it away from applications built
// later. The version is fixed here, and the lock names in the tests below must spell it the same
// way, as v2.00.n.
std::unique_ptr<simApplication> makeApp(const std::string& commandLine, bool allowSeveral = true,
                                        const std::string& name = "CorvaneTest") {
    simApplication::setProcessCommandLine(commandLine);
    auto app = std::make_unique<simApplication>(simVersion(2, 0, 'n'), name, nullptr, allowSeveral, 100.0f);
    simApplication::setProcessCommandLine(std::string());
    return app;
}

}  // namespace

TEST(CommandLine, SwitchesTakeTheValueThatFollows) {
    struct clCase {
        const char* line;
        const char* name;
        const char* value;
    };
    // A switch takes the last plain token before the next switch, so "-A x y" gives y. A switch
    // without a value gives an empty string, an absent one the text NULL.
    static const clCase cases[] = {
        {"prog -SETTINGSPATH \"D:\\My Settings\" -X", "-SETTINGSPATH", "D:\\My Settings"},
        {"prog -SETTINGSPATH \"D:\\My Settings\" -X", "-X", ""},
        {"prog -A x y", "-A", "y"},
        {"prog -A -B v", "-A", ""},
        {"prog -A -B v", "-B", "v"},
        {"prog stray -A first -A second", "-A", "first"},  // the first of two switches counts
        {"prog -A", "-a", "NULL"},                          // names are case-sensitive
        {"prog   -A    \"two  blanks\"  ", "-A", "two  blanks"},
        {"prog -A \"unterminated -B x", "-A", "unterminated -B x"},  // an open quote runs to the end
        {"prog -A \"\" -B", "-A", ""},                                  // an empty quoted token is dropped
        {"prog -", "-", ""},
    };
    for (const auto& c : cases) {
        auto app = makeApp(c.line);
        EXPECT_EQ(app->getCommandLineValue(c.name), c.value) << c.line;
    }
}

TEST(CommandLine, SettingsPathAndProgramFolder) {
    struct pathCase {
        const char* line;
        const char* settings;  // nullptr: the documents folder
        const char* program;
    };
    // The program folder is the first token up to and including its last slash, or just "/" when
    // it has none.
    static const pathCase cases[] = {
        {"\"/opt/corvane sim/CorvaneSim\" -SETTINGSPATH /tmp/x", "/tmp/x", "/opt/corvane sim/"},
        {"CorvaneSim -SETTINGSPATH", "", "/"},       // the last token: the empty folder
        {"/a/b -SETTINGSPATH NULL", nullptr, "/a/"},  // "NULL" counts as absent
        {"/a/b", nullptr, "/a/"},
    };
    for (const auto& c : cases) {
        auto app = makeApp(c.line);
        std::string expected = c.settings ? c.settings : platformFiles::documentsFolder();
        EXPECT_EQ(app->getSettingsFolder(), expected) << c.line;
        EXPECT_EQ(app->getProgramFolder(), c.program) << c.line;
    }
}

TEST(Version, ParsesAndCompares) {
    struct parseCase {
        const char* text;
        int major, minor;
        char letter;
    };
    // The last piece between dots supplies the letter and the first two before it the numbers. So
    // "2.1" reads as major 2, minor 0, letter 1, and the 3 in "1.2.3.x" is ignored.
    static const parseCase cases[] = {
        {"2.0.n", 2, 0, 'n'}, {"2.1", 2, 0, '1'}, {"3", 0, 0, '3'}, {"", 0, 0, 'a'}, {"1.2.3.x", 1, 2, 'x'},
    };
    for (const auto& c : cases) {
        simVersion v;
        v.parse(c.text);
        EXPECT_EQ(v.major, c.major) << c.text;
        EXPECT_EQ(v.minor, c.minor) << c.text;
        EXPECT_EQ(v.letter, c.letter) << c.text;
    }
    simVersion v(2, 0, 'n');
    EXPECT_EQ(v.toText(), "2.00.n");
    // Major outranks minor and minor outranks the letter: 2.1.a is newer than 2.0.n although its
    // letter is lower. Equal versions are not older.
    EXPECT_TRUE(v.isOlderThan(simVersion(2, 1, 'a')));
    EXPECT_TRUE(v.isOlderThan(simVersion(2, 0, 'o')));
    EXPECT_FALSE(v.isOlderThan(simVersion(2, 0, 'n')));
    EXPECT_FALSE(simVersion(3, 0, 'a').isOlderThan(v));
    EXPECT_FALSE(v.differs(simVersion(2, 0, 'n')));
    EXPECT_TRUE(v.differs(simVersion(2, 0, 'm')));
}

TEST(Application, ConstructionSetsTitleStatusAndSystems) {
    testSupport::headlessHarness h;
    EXPECT_EQ(h.app().getTitle(), "CorvaneTest v1.00.a");
    EXPECT_TRUE(h.app().getStatus());
    EXPECT_EQ(h.app().getStatusReason(), "Initial Reason");
    EXPECT_TRUE(h.app().isRunning());
    EXPECT_NE(g_profiler, nullptr);
    EXPECT_NE(g_scriptManager, nullptr);
    EXPECT_NE(g_resources, nullptr);
}

// The lock is per settings folder: a second start on the folder of a running program stops
// without logging; a start on another folder goes ahead beside it.
TEST(Application, SecondInstanceStopsWithoutLogging) {
    testSupport::tempFolder folder, otherFolder;
    // Must equal the name the application derives from its title and settings folder, or the child
    // would hold an unrelated lock.
    const std::string lockName = simApplication::instanceClassName("DupTest v2.00.n", folder.path());
    // One pipe reports that the child holds the lock, the other keeps the child alive until the
    // parent has finished with it.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    // The first instance has to be another process, because registering the same name twice within
    // one process succeeds with the same atom.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platformWindowClass::registerClass(lockName);
        char c = 1;
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        // Ends the copied process without running the destructors and exit handlers it inherited
        // from the test run.
        _exit(0);
    }
    char c;
    // Blocks until the child has registered, so the start below cannot get to the lock first.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    // The same folder named another way is the same folder.
    auto app = makeApp("prog -SETTINGSPATH " + folder.path() + "/.", false, "DupTest");
    EXPECT_FALSE(app->getStatus());
    EXPECT_EQ(app->getStatusReason(), "simApplication_multipleProgramInstance");
    EXPECT_EQ(g_console, nullptr);
    EXPECT_EQ(g_profiler, nullptr);  // nothing after the test was created
    app.reset();
    auto beside = makeApp("prog -SETTINGSPATH " + otherFolder.path(), false, "DupTest");
    EXPECT_TRUE(beside->getStatus());
    EXPECT_TRUE(beside->hasWindowClass());
    beside.reset();
    (void)!write(release[1], &c, 1);
    int status = 0;
    // The child holds the lock until it ends, so this wait has to come before the next start.
    waitpid(child, &status, 0);
    // With the first instance gone, a new start goes ahead.
    auto again = makeApp("prog -SETTINGSPATH " + folder.path(), false, "DupTest");
    EXPECT_TRUE(again->getStatus());
}

// The class lock is held by another open file (as a second process would hold it): the
// registration fails, the failure is reported with its error and start-up goes on.
TEST(Application, ClassLockThatCannotBeTakenIsReported) {
    testSupport::messageBoxRecorder boxes;
    testSupport::tempFolder folder;
    const std::string lockName = simApplication::instanceClassName("LockTest v2.00.n", folder.path());
    std::string path = platformWindowClass::lockPath(lockName);
    int holder = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0);
    // A flock belongs to the open file, not to the process, so this descriptor conflicts with the
    // application's own inside one process. LOCK_NB makes the test fail instead of hanging if the
    // lock is already taken.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    auto app = makeApp("prog -SETTINGSPATH " + folder.path(), true, "LockTest");
    EXPECT_FALSE(app->hasWindowClass());
    // A failed registration costs the window class but not the status.
    EXPECT_TRUE(app->getStatus());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "simApplication::_registerClass - window-class not registered");
    app.reset();
    ::close(holder);
    ::unlink(path.c_str());

    // A lock that can be taken gives a class; a second registration gives the same atom.
    auto free = makeApp("prog -SETTINGSPATH " + folder.path(), true, "LockTest");
    EXPECT_TRUE(free->hasWindowClass());
    uint16_t atom = platformWindowClass::registerClass(lockName);
    EXPECT_NE(atom, 0);
    EXPECT_EQ(platformWindowClass::registerClass(lockName), atom);
    // Still the one box from the failed start, as successful registrations report nothing.
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST(Application, StatusFailureIsLoggedWithItsReason) {
    testSupport::headlessHarness h;
    // The pointer is not kept here: the constructor enters the console in g_console, through which
    // it is deleted below. The relative file name lands in the settings folder.
    new simConsole(false, "diagnostic.log");
    h.app().setStatus(false, "simRenderer::_createDevice - failed");
    delete g_console;
    std::string log = testSupport::readFile(h.settingsFolder() + "/diagnostic.log");
    EXPECT_NE(log.find("failed: simRenderer::_createDevice - failed\n"), std::string::npos);
}

TEST(Application, MessageLogDropsRepeatsAndKeepsFiveHundred) {
    testSupport::headlessHarness h;
    h.app().addMessage(simMessageLogEntry("hello", 1));
    h.app().addMessage(simMessageLogEntry("hello", 1));
    EXPECT_EQ(h.app().getMessageCount(), 1);
    // Together with "hello" this makes 501 entries, so the oldest is dropped and m0 moves to index
    // 0. Valid indexes then run from 0 to 499, and others give null.
    for (int i = 0; i < 500; ++i) h.app().addMessage(simMessageLogEntry("m" + std::to_string(i), 1));
    EXPECT_EQ(h.app().getMessageCount(), 500);
    EXPECT_EQ(h.app().getMessage(0)->text, "m0");
    EXPECT_EQ(h.app().getMessage(499)->text, "m499");
    EXPECT_EQ(h.app().getMessage(500), nullptr);
    EXPECT_EQ(h.app().getMessage(-1), nullptr);
}

TEST(Application, LoadingProgressRedrawsAtMostEvery500ms) {
    testSupport::headlessHarness h;
    struct gui : simGuiService {
        gui() { g_services.gui = this; }
        ~gui() override { g_services.gui = nullptr; }
        bool setElementValue(const std::string& n, float v) override {
            values.push_back(v);
            return n == "loadingProgress";
        }
        void fadeOutElements(const std::vector<simGuiElement*>&, float) override {}
        std::vector<float> values;
    } g;
    h.app().beginLoading(4, true, "Loading");
    // The test clock has not been advanced since beginLoading, so these two calls count as
    // progress but draw nothing.
    h.app().updateLoadingProgress(0, false);
    h.app().updateLoadingProgress(0, false);
    EXPECT_TRUE(g.values.empty());
    h.clock().advanceMs(501);
    h.app().updateLoadingProgress(0, false);
    ASSERT_EQ(g.values.size(), 1u);
    // Three calls with 0 have each advanced the load by one of its 4 steps, drawn or not: 3 / 4 =
    // 0.75.
    EXPECT_FLOAT_EQ(g.values[0], 0.75f);
    h.app().updateLoadingProgress(9, true);  // clamped to the count
    h.app().updateLoadingProgress(-1, true);
    ASSERT_EQ(g.values.size(), 3u);
    EXPECT_FLOAT_EQ(g.values[1], 1.0f);
    EXPECT_FLOAT_EQ(g.values[2], 1.0f);
    h.app().endLoading();
    h.app().updateLoadingProgress(0, true);  // ignored outside loading
    EXPECT_EQ(g.values.size(), 3u);
}

// While something loads the main loop stands still; each loading step serves the network, so a
// long load in a session keeps its connections answered. Outside a load nothing is served here.
TEST(Application, LoadingStepsServeTheNetwork) {
    testSupport::headlessHarness h;
    struct network : simNetworkService {
        network() { g_services.network = this; }
        ~network() override { g_services.network = nullptr; }
        void update() override {
            ++updates;
            // A step reached from inside the service does not serve it again.
            if (updates == 1) g_application->updateLoadingProgress(0, false);
        }
        void disconnect() override {}
        bool hasClient() const override { return true; }
        int updates = 0;
    } net;
    h.app().updateLoadingProgress(0, false);
    EXPECT_EQ(net.updates, 0);
    h.app().beginLoading(10, false, "Loading");
    for (int i = 0; i < 6; ++i) h.app().updateLoadingProgress(0, false);
    // The first update calls back into the loading step. Were that nested call served as well, the
    // six calls would give 7 updates.
    EXPECT_EQ(net.updates, 6);
    h.app().endLoading();
    h.app().updateLoadingProgress(0, false);
    EXPECT_EQ(net.updates, 6);
}

TEST(Application, TextEntryCollectsKeysAndSubmits) {
    testSupport::headlessHarness h;
    struct app2 {
        static void type(simApplication& a, const std::string& keys) {
            // The cast keeps a char with its high bit set from becoming a negative key code.
            for (char c : keys) a.enterTextKey(static_cast<unsigned char>(c));
        }
    };
    h.app().toggleTextEntry(false);
    EXPECT_TRUE(h.app().isTextEntryActive());
    app2::type(h.app(), "HI");
    h.app().enterTextKey(16);  // Shift alone types nothing
    // Key 8 is a backspace and removes the I, so EY then completes HEY.
    h.app().enterTextKey(8);
    app2::type(h.app(), "EY");
    EXPECT_EQ(h.app().getTextEntryLine(), "HEY");
    h.app().enterTextKey(0x108);  // only the low byte counts: a backspace
    EXPECT_EQ(h.app().getTextEntryLine(), "HE");
    // Toggling again closes the entry, but the line keeps its last text and can still be read.
    h.app().toggleTextEntry(true);
    EXPECT_FALSE(h.app().isTextEntryActive());
    EXPECT_EQ(h.app().getTextEntryLine(), "HE");
}
