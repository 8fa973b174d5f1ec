#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/core/returningPilot.h"
#include "tests/support/testSupport.h"

extern char** environ;

// The run command ends in scripts/start.sh. On a machine without a display it starts the
// simulator under a virtual X server, where nobody can click a message box: the sound systems
// must then play to their null devices instead of reporting a missing sound device in a box.
namespace {

bool waitForScriptText(const std::string& path, const std::string& text, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (testSupport::readFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The environment of a machine without a display or chosen sound drivers, with the tree's
// program folder for the script.
std::vector<std::string> headlessEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool dropped = false;
        for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "ALSOFT_DRIVERS=",
                                 "SDL_AUDIODRIVER=", "CORVANE_BUILD_DIR="})
            dropped = dropped || entry.rfind(name, 0) == 0;
        if (!dropped) env.push_back(entry);
    }
    std::string program = CORVANE_PROGRAM_DIR;
    env.push_back("CORVANE_BUILD_DIR=" + program.substr(0, program.rfind('/')));
    return env;
}

// Starts scripts/start.sh in a process group of its own (the script, the virtual X server and
// the simulator), so that the test can end all of them at once.
pid_t startScript(const std::string& settings) {
    std::string script = std::string(CORVANE_SOURCE_DIR) + "/scripts/start.sh";
    std::vector<std::string> env = headlessEnvironment();
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>("bash"), const_cast<char*>(script.c_str()),
                    const_cast<char*>("-SETTINGSPATH"), const_cast<char*>(settings.c_str()), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    int failed = posix_spawnp(&pid, "bash", nullptr, &attributes, argv, envp.data());
    posix_spawnattr_destroy(&attributes);
    return failed ? -1 : pid;
}

// The simulator among the processes of the group: the close request goes to it alone, so that it
// ends cleanly and the script then stops the X server itself.
pid_t simulatorOf(pid_t group) {
    for (int i = 0; i < 100; ++i) {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            if (testSupport::readFile(entry.path().string() + "/comm") != "CorvaneSim\n") continue;
            if (getpgid(std::stoi(name)) == group) return std::stoi(name);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

// Ends the started group: a close request to the simulator when it runs, and whatever is left
// after a minute (or at once when the simulator never ran) is killed.
void endGroup(pid_t group, bool running) {
    pid_t simulator = running ? simulatorOf(group) : -1;
    if (simulator > 0) kill(simulator, SIGTERM);
    int status = 0;
    for (int i = 0; simulator > 0 && i < 60 * 20; ++i) {
        if (waitpid(group, &status, WNOHANG) == group) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(-group, SIGKILL);
    waitpid(group, &status, 0);
}

// Starts the script on the settings folder, lets the simulator reach its runtime and closes it:
// whether it got there, and its diagnostic log.
bool startAndClose(const std::string& settings, std::string& log) {
    pid_t pid = startScript(settings);
    if (pid <= 0) return false;
    const std::string path = settings + "/CorvaneSim/diagnostic.log";
    bool running = waitForScriptText(path, "Entering program runtime...\n", 120);
    endGroup(pid, running);
    log = testSupport::readFile(path);
    return running;
}

}  // namespace

class StartScriptWithoutDisplay : public ::testing::TestWithParam<const char*> {};

// Each sound system has its own way to a device: OpenAL is told by ALSOFT_DRIVERS, the others
// open theirs through SDL (SDL_AUDIODRIVER).
TEST_P(StartScriptWithoutDisplay, ReachesTheFlyingSiteWithoutASoundErrorBox) {
    testSupport::tempFolder settings;
    std::string user = settings.path() + "/CorvaneSim";
    writeReturningPilotOptions(user);
    std::string options = testSupport::readFile(user + "/Settings/options.sim");
    testSupport::writeFile(user + "/Settings/options.sim",
                           options + "options.default_soundLibrary = \"" + GetParam() + "\"\n");
    std::string text;
    ASSERT_TRUE(startAndClose(settings.path(), text)) << text;
    EXPECT_NE(text.find("Flying site created\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Application destroyed\n"), std::string::npos) << text;
    // The box's text is logged before the box is shown.
    EXPECT_EQ(text.find("SERIOUS ERROR"), std::string::npos) << text;
    EXPECT_EQ(text.find("problem starting the sound system"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(SoundSystems, StartScriptWithoutDisplay, ::testing::Values("XAudio", "OpenAL", "DirectSound"));

// A first start asks for a language and waits for a click; on a virtual X server nobody can give
// it, so the script starts a folder without settings as a returning pilot's and the simulator
// goes straight on to the flying site. A folder that has settings is left as it is.
TEST(StartScriptWithoutDisplay, StartsAFreshUserFolderAsAReturningPilotsAndKeepsSavedSettings) {
    testSupport::tempFolder settings;
    std::string user = settings.path() + "/CorvaneSim";
    std::string text;
    ASSERT_TRUE(startAndClose(settings.path(), text)) << text;
    EXPECT_NE(text.find("Flying site created\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("query user"), std::string::npos) << text;
    // The seeded folder holds the whole default settings, as the program's own first copy would.
    EXPECT_TRUE(std::filesystem::is_directory(user + "/Settings/mappingProfiles"));
    std::string saved = testSupport::readFile(user + "/Settings/options.sim");
    EXPECT_NE(saved.find("options.language = \"English\""), std::string::npos) << saved;

    // A folder that has settings is started as it is: nothing is copied over the pilot's own files.
    std::string profile = user + "/Settings/mappingProfiles/Stock/Mode_2.vxc";
    testSupport::writeFile(profile, "edited by the pilot");
    ASSERT_TRUE(startAndClose(settings.path(), text)) << text;
    EXPECT_EQ(testSupport::readFile(profile), "edited by the pilot");
}
