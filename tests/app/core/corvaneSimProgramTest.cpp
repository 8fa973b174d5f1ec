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

extern char** environ;

namespace {

// Starts the staged program with the given settings folder; returns its process id.
pid_t startProgram(const std::string& settings) {
    std::string program = std::string(CORVANE_PROGRAM_DIR) + "/CorvaneSim";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("-SETTINGSPATH"),
                    const_cast<char*>(settings.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    return pid;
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
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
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
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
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
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string text = testSupport::readFile(log);
    EXPECT_NE(text.find("Application destroyed\n"), std::string::npos) << text;
    std::string options = testSupport::readFile(settings.path() + "/CorvaneSim/Settings/options.sim");
    EXPECT_NE(options.find("options.language = \"Unknown\""), std::string::npos) << options;
}
