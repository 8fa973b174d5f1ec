#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/app/core/returningPilot.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

extern char** environ;

namespace {

// The folder of the single-instance lock for the programs these tests start: one of this test
// process's own, so that a simulator running elsewhere for the same user is not taken for a
// first instance.
const std::string& lockFolder() {
    static testSupport::tempFolder folder;
    return folder.path();
}

// Starts the staged program with the given settings folder; returns its process id. With
// errorFile, the program's standard error goes there.
pid_t startProgram(const std::string& settings, const std::string& errorFile = std::string()) {
    std::string program = std::string(CORVANE_PROGRAM_DIR) + "/CorvaneSim";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("XDG_RUNTIME_DIR", lockFolder().c_str(), 1);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("-SETTINGSPATH"),
                    const_cast<char*>(settings.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

bool waitForText(const std::string& path, const std::string& text, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (testSupport::readFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Whether the process has its own handler for a signal (the "SigCgt" mask of /proc/<pid>/status):
// before the program's window system is up, a close request would end it as the default action.
bool catchesSignal(pid_t pid, int signal, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        std::string status = testSupport::readFile("/proc/" + std::to_string(pid) + "/status");
        size_t at = status.find("SigCgt:");
        if (at != std::string::npos) {
            unsigned long long mask = std::strtoull(status.c_str() + at + 7, nullptr, 16);
            if (mask & (1ull << (signal - 1))) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Waits for the process: it must end by itself with exit status 0.
::testing::AssertionResult endsCleanly(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return ::testing::AssertionFailure() << "the process could not be waited for";
    if (!WIFEXITED(status)) return ::testing::AssertionFailure() << "ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) != 0) return ::testing::AssertionFailure() << "exit status " << WEXITSTATUS(status);
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(CorvaneSimProgram, RunsLogsAndEndsCleanlyOnACloseRequest) {
    // A returning pilot: the first-run language choice would wait for a click.
    testSupport::tempFolder settings;
    writeReturningPilotOptions(settings.path() + "/CorvaneSim");
    pid_t pid = startProgram(settings.path());
    ASSERT_GT(pid, 0);
    std::string log = settings.path() + "/CorvaneSim/diagnostic.log";
    ASSERT_TRUE(waitForText(log, "Entering program runtime...\n", 30)) << testSupport::readFile(log);
    kill(pid, SIGTERM);  // a close request, as the desktop sends when the window is closed
    ASSERT_TRUE(endsCleanly(pid));
    std::string text = testSupport::readFile(log);
    EXPECT_EQ(text.rfind("Application information:\nversion: 2.00.n\n", 0), 0u) << text;
    const char* lines[] = {"Creating application:\n", "Creating application systems:\n", "Creating engine systems:\n",
                           "Engine systems created\n\n", "Application systems created\n", "Initialising engine:\n",
                           "Engine initialised\n\n", "Initialising application:\n", "Application initialised\n",
                           "Application created\n",
                           "Entering program runtime...\n", "Exiting program runtime...\n",
                           "Destroying application:\n", "[zarnOptions::save:options.sim...done]\n",
                           "Application destroyed\n", "Destroying engine:\n", "Engine destroyed\n"};
    size_t at = 0;
    for (const char* l : lines) {
        size_t p = text.find(l, at);
        ASSERT_NE(p, std::string::npos) << "missing in order: " << l << "\n" << text;
        at = p;
    }
}

TEST(CorvaneSimProgram, UnwritableSettingsFolderStillRunsAndEnds) {
    testSupport::tempFolder settings;
    std::string blocked = settings.path() + "/file";
    testSupport::writeFile(blocked, "not a folder");
    pid_t pid = startProgram(blocked);
    ASSERT_GT(pid, 0);
    // Its settings folder cannot hold a log to wait for: the program is given its start-up
    // (on a busy machine that takes longer than any fixed wait) and runs on without the folder.
    ASSERT_TRUE(catchesSignal(pid, SIGTERM, 60));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(pid, SIGTERM);
    ASSERT_TRUE(endsCleanly(pid));
}

// The first start waits at the language choice for the pilot; closing the program there ends it
// cleanly, and the saved options still ask for a language at the next start.
TEST(CorvaneSimProgram, FirstStartWaitsForTheLanguageAndCanBeClosedThere) {
    testSupport::tempFolder settings;
    pid_t pid = startProgram(settings.path());
    ASSERT_GT(pid, 0);
    std::string log = settings.path() + "/CorvaneSim/diagnostic.log";
    ASSERT_TRUE(waitForText(log, "query user...", 30)) << testSupport::readFile(log);
    ASSERT_TRUE(waitForText(log, "waiting...", 30)) << testSupport::readFile(log);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(testSupport::readFile(log).find("Loading primary resources"), std::string::npos);  // still waiting
    kill(pid, SIGTERM);
    ASSERT_TRUE(endsCleanly(pid));
    std::string text = testSupport::readFile(log);
    EXPECT_NE(text.find("Application destroyed\n"), std::string::npos) << text;
    std::string options = testSupport::readFile(settings.path() + "/CorvaneSim/Settings/options.sim");
    EXPECT_NE(options.find("options.language = \"Unknown\""), std::string::npos) << options;
}

// A second start on the settings folder of a running simulator raises the first one's window
// and ends at once, with no log of its own; it says so on standard error. A start on another
// settings folder (a second pilot on the same computer, same user, same runtime folder) runs
// beside it.
TEST(CorvaneSimProgram, SecondStartOnTheSameSettingsSaysTheFirstIsRunningAndAnotherFolderRuns) {
    testSupport::tempFolder first, second, errorsFolder;
    pid_t pid = startProgram(first.path());
    ASSERT_GT(pid, 0);
    std::string log = first.path() + "/CorvaneSim/diagnostic.log";
    ASSERT_TRUE(waitForText(log, "query user...", 30)) << testSupport::readFile(log);
    const std::string logBefore = testSupport::readFile(log);
    std::string errors = errorsFolder.file("stderr.txt");
    pid_t again = startProgram(first.path(), errors);
    ASSERT_GT(again, 0);
    ASSERT_TRUE(endsCleanly(again));
    EXPECT_NE(testSupport::readFile(errors).find("CorvaneSim v2.00.n is already running"), std::string::npos)
        << testSupport::readFile(errors);
    EXPECT_EQ(testSupport::readFile(log).compare(0, logBefore.size(), logBefore), 0)
        << "the second start wrote over the first one's log";

    std::string besideErrors = errorsFolder.file("beside.txt");
    pid_t beside = startProgram(second.path(), besideErrors);
    ASSERT_GT(beside, 0);
    std::string besideLog = second.path() + "/CorvaneSim/diagnostic.log";
    EXPECT_TRUE(waitForText(besideLog, "query user...", 30)) << testSupport::readFile(besideLog);
    EXPECT_EQ(testSupport::readFile(besideErrors).find("already running"), std::string::npos);
    kill(beside, SIGTERM);
    EXPECT_TRUE(endsCleanly(beside));
    kill(pid, SIGTERM);
    EXPECT_TRUE(endsCleanly(pid));
}

// The program as a pilot starts it with the scripted transmitter: it loads the flying site and
// the model, flies 30 seconds (the transmitter opens the throttle and moves the sticks), and
// ends on a close request. Nothing the shipped scripts load is missing, and no script fails.
// A process started from outside cannot click, so the pilot is a returning one as the flight
// runner makes them (the program's default settings with the language chosen and the interface
// calibrated; the in-process start-up tests answer the language screen with a click). The
// transmitter plays the standard flight of the flight runner.
TEST(CorvaneSimProgram, FliesThirtySecondsWithTheScriptedTransmitterWithoutMissingResources) {
    testSupport::tempFolder settings;
    const std::string user = settings.path() + "/CorvaneSim";
    flightRunOptions o;
    o.programFolder = CORVANE_PROGRAM_DIR;
    o.userFolder = settings.path();
    ASSERT_TRUE(prepareFlightUserFolder(o));
    const std::string script = settings.file("transmitter.txt");
    testSupport::writeFile(script, standardFlightScript());
    setenv("CORVANE_SCRIPTED_USB", script.c_str(), 1);
    pid_t pid = startProgram(settings.path());
    unsetenv("CORVANE_SCRIPTED_USB");
    ASSERT_GT(pid, 0);
    std::string log = user + "/diagnostic.log";
    ASSERT_TRUE(waitForText(log, "Entering program runtime...\n", 60)) << testSupport::readFile(log);
    std::this_thread::sleep_for(std::chrono::seconds(30));
    kill(pid, SIGINT);
    ASSERT_TRUE(endsCleanly(pid));
    std::string text = testSupport::readFile(log);
    EXPECT_NE(text.find("Application destroyed\n"), std::string::npos) << text;
    // The model was built for the transmitter's pilot. (Whether the simulation was held a moment
    // is not asked: on a loaded machine the scripted transmitter's thread can miss its reports'
    // deadline, which the program rightly answers with a hold; the in-process flight tests on the
    // manual clock check the flight itself.)
    EXPECT_NE(text.find("Creating model:\n  pittsSpecial\n"), std::string::npos) << text;
    std::string problems;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        for (const char* sign : {"Resource not found", "error running script", "ERROR IN FILE", "Script not found",
                                 "Script not opened", "Precompiled script refused", "LUA_"})
            if (line.find(sign) != std::string::npos) problems += line + "\n";
        start = end + 1;
    }
    EXPECT_EQ(problems, "") << problems;
}
