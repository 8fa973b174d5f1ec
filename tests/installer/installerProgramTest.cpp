/*
 * Checks the installer around its dialog: how it reads its path and command line, how it starts
 * the simulator, how the watch decides that the simulator is running, and whole runs of the built
 * program. The first tests call the classes directly. The last three copy the installer into a
 * sandbox, run it through a shell and judge it by exit status, captured output and the files it
 * leaves. A recording script or a copy of sleep takes the simulator's place where one is needed.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "installer/CcorvaneUpdateInstallerApp.h"
#include "installer/simulatorWatch.h"
#include "tests/installer/installerTestSupport.h"
#include "tests/installer/testPackageWriter.h"

// POSIX leaves this declaration to the program; posix_spawn below gets it so that the child has
// the same environment.
extern char** environ;

namespace tpw = testPackageWriter;

namespace {

// A stand-in for the simulator: a script that writes its arguments beside itself.
void writeStandIn(const std::string& folder) {
    // The name is the one simulatorPath() builds, so the installer starts this script. Its record
    // has one argument per line, which is the form the checks on started.txt expect.
    testSupport::writeArgumentRecorder(folder + "/CorvaneSim", folder + "/started.txt");
}

// Runs a program under a virtual X server. Several test programs (and other builds on the same
// machine) start servers at once, so each starts its search for a free display at a number of
// its own and tries again when the server could not be started.
int runUnderVirtualDisplay(const std::string& environment, const std::string& program, const std::string& output,
                           std::string& text) {
    int result = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Gives numbers from 200 to 3199. Process 1234 starts its search at 200 + 8638 % 3000 =
        // 2838, and its second attempt at 200 + 8739 % 3000 = 2939.
        int display = 200 + static_cast<int>((getpid() * 7 + attempt * 101) % 3000);
        // The program text goes into the shell command as it is, so the caller must quote a path
        // that may hold spaces; the output path is quoted here.
        std::string command = environment + " xvfb-run -a -n " + std::to_string(display) + " " + program + " > '" +
                              output + "' 2>&1";
        // The result is a wait status, not the exit code itself, so callers should only compare it
        // with 0.
        result = std::system(command.c_str());
        text = testSupport::readFile(output);
        // Only an error of xvfb-run itself leads to another attempt. When the installer fails, the
        // loop ends, so it is not run again on a sandbox it has already changed.
        if (text.find("xvfb-run: error") == std::string::npos) break;
    }
    return result;
}

}  // namespace

TEST(InstallerApp, FindsTheProgramFolder) {
    struct folderCase { const char* path; const char* folder; };
    // The cases fix four rules: the folder ends in a slash, backslashes become slashes, an opening
    // quote is dropped, and a bare file name gives "/".
    const folderCase cases[] = {
        {"/opt/corvane/corvaneUpdateInstaller", "/opt/corvane/"},
        {"\"C:\\Program Files\\Corvane Sim\\corvaneUpdateInstaller.exe", "C:/Program Files/Corvane Sim/"},
        {"/home/pilot/Corvane Sim/corvaneUpdateInstaller", "/home/pilot/Corvane Sim/"},
        {"corvaneUpdateInstaller", "/"},
    };
    for (const folderCase& c : cases) EXPECT_EQ(CcorvaneUpdateInstallerApp::getProgramFolder(c.path), c.folder) << c.path;
}

TEST(InstallerApp, TakesTheUserFolderAndProcessFromTheCommandLine) {
    CcorvaneUpdateInstallerApp app;
    std::string error;
    ASSERT_TRUE(app.parseCommandLine({"-SETTINGSPATH", "/tmp/pilot settings", "-PID", "1234"}, "/opt/c/corvaneUpdateInstaller", error));
    EXPECT_EQ(app.programFolder, "/opt/c/");
    EXPECT_EQ(app.userFolder, "/tmp/pilot settings/CorvaneSim");
    EXPECT_EQ(app.simulatorProcess, 1234);
    EXPECT_EQ(app.simulatorPath(), "/opt/c/CorvaneSim");
    // Without "-SETTINGSPATH": the documents folder, as the simulator resolves it.
    ASSERT_TRUE(app.parseCommandLine({}, "/opt/c/corvaneUpdateInstaller", error));
    // The same object is parsed a second time, so this also shows that the folder from the first
    // command line does not linger.
    EXPECT_EQ(app.userFolder, platformFiles::userFolder(nullptr));
    // Needs XDG_DOCUMENTS_DIR in the test's environment, since getenv otherwise returns null, from
    // which no std::string can be made.
    EXPECT_EQ(app.userFolder, std::string(std::getenv("XDG_DOCUMENTS_DIR")) + "/CorvaneSim");
    // One resolver with the simulator: the settings root given, or the documents folder.
    struct rootCase { const char* root; const char* user; };
    // A slash at the end of the root is not doubled, and the root "/" itself works.
    for (const rootCase& c : {rootCase{"/a/b", "/a/b/CorvaneSim"}, rootCase{"/a/b/", "/a/b/CorvaneSim"},
                              rootCase{"/", "/CorvaneSim"}})
        EXPECT_EQ(platformFiles::userFolderOf(c.root), c.user) << c.root;
    // In turn: an option without its value, a process id that is no number, a negative one, one
    // too large for 32 bits, the settings option without its folder, and an unknown option.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"-PID"}, {"-PID", "x"}, {"-PID", "-3"}, {"-PID", "99999999999"}, {"-SETTINGSPATH"}, {"--other"}}) {
        EXPECT_FALSE(app.parseCommandLine(bad, "/opt/c/corvaneUpdateInstaller", error)) << bad[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(InstallerApp, StartsTheSimulatorByItsAbsolutePathAndReportsAFailedStart) {
    testSupport::tempFolder folder;
    CcorvaneUpdateInstallerApp app;
    std::string error;
    ASSERT_TRUE(app.parseCommandLine({"-SETTINGSPATH", folder.path()}, folder.path() + "/corvaneUpdateInstaller", error));
    EXPECT_FALSE(app.startSimulator(error));  // no program file yet
    EXPECT_NE(error.find("CorvaneSim"), std::string::npos) << error;
    writeStandIn(folder.path());
    pid_t id = 0;
    ASSERT_TRUE(app.startSimulator(error, &id)) << error;
    int status = 0;
    // Waiting for the script to end ensures that its record is complete before it is read, and
    // collects the child.
    waitpid(id, &status, 0);
    // The simulator receives the settings root as the installer got it, without the "CorvaneSim"
    // that userFolder adds; with that folder passed on, the name would be appended twice.
    EXPECT_EQ(testSupport::readFile(folder.file("started.txt")), "-SETTINGSPATH\n" + folder.path() + "\n");
    app.programFolder = "relative/";
    EXPECT_FALSE(app.startSimulator(error));
}

TEST(SimulatorWatch, FollowsTheProcessAndItsProgramFile) {
    testSupport::tempFolder folder;
    std::string program = folder.file("CorvaneSim");
    // A real binary is needed here: the process of a script has the interpreter as its program
    // file, so the watch could not find it by the script's path.
    std::filesystem::copy_file("/bin/sleep", program);
    chmod(program.c_str(), 0755);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("30"), nullptr};
    pid_t id = 0;
    ASSERT_EQ(posix_spawn(&id, program.c_str(), nullptr, nullptr, argv, environ), 0);
    // Gives the child time to be running the copied file before the watch looks for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(simulatorWatch(program, id).isRunning());
    EXPECT_TRUE(simulatorWatch(program, 0).isRunning());           // found by its program file
    EXPECT_FALSE(simulatorWatch(folder.file("other"), 0).isRunning());
    // Now the other file exists too, so the next check rests on comparing program files. Process
    // ids are reused, and an id alone does not prove that the simulator is still running.
    testSupport::writeFile(folder.file("other"), "x");
    EXPECT_FALSE(simulatorWatch(folder.file("other"), id).isRunning());  // that id runs another file
    // Until waitpid collects it, the killed child remains a zombie whose id still exists, so
    // merely testing for the id would report it as running.
    kill(id, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(simulatorWatch(program, id).isRunning());  // ended, not yet collected
    EXPECT_FALSE(simulatorWatch(program, 0).isRunning());
    int status = 0;
    waitpid(id, &status, 0);
    EXPECT_FALSE(simulatorWatch(program, id).isRunning());
    // Looking at the program file must leave it unchanged; a watch that opened it for writing with
    // truncation would have emptied it.
    EXPECT_EQ(testSupport::readFile(program).size(), std::filesystem::file_size("/bin/sleep"));
}

TEST(InstallerProgram, InstallsAPackageUnderAVirtualDisplayAndStartsTheSimulator) {
    installerSandbox box;
    // The installer derives the program folder from its own path, so it has to run from inside the
    // sandbox to install there.
    std::string installer = box.program + "corvaneUpdateInstaller";
    std::filesystem::copy_file(std::string(CORVANE_PROGRAM_DIR) + "/corvaneUpdateInstaller", installer);
    chmod(installer.c_str(), 0755);
    writeStandIn(box.program);
    // One package serves both roots: "/Program Folder" leads to box.program and "/Personal
    // Settings" to box.user.
    box.putPackage("pack.crv", tpw::package({"/Program Folder/models/pack"},
                                            {{"/Program Folder/models/pack/pack.vxm", "model"},
                                             {"/Personal Settings/Settings/pack.txt", "settings"}}));
    box.putPackage("hostile.crv", tpw::package({}, {{"/Program Folder/../../escape.txt", "x"}}));
    // A packaging tool that leaves the folder it staged the package in before the markers.
    box.putPackage("staged.crv", tpw::package({"C:/packaging/stage/Program Folder/models/staged"},
                                              {{"C:/packaging/stage/Program Folder/models/staged/staged.vxm", "staged"},
                                               {"stage/Personal Settings/Settings/staged.txt", "staged settings"}}));
    // The refused package is second of three, so staged.crv shows that the installation carries on
    // after it.
    box.putPackage("update_manifest.crv", "pack.crv;01/02/09;1;\nhostile.crv;01/02/09;1;\nstaged.crv;02/02/09;1;\n");
    std::string output = box.temp.file("output.txt");
    std::string text;
    // Nobody sits at the virtual display, so the answer to the installer's boxes comes from the
    // environment.
    int result = runUnderVirtualDisplay("CORVANE_INSTALLER_ANSWER=yes", "'" + installer + "' -SETTINGSPATH '" + box.settings + "'",
                                        output, text);
    // A refused package does not make the run a failure: the status stays 0, and the refusal shows
    // in the message and in the absence of a record.
    ASSERT_EQ(result, 0) << text;
    EXPECT_EQ(testSupport::readFile(box.program + "models/pack/pack.vxm"), "model") << text;
    EXPECT_EQ(testSupport::readFile(box.user + "/Settings/pack.txt"), "settings");
    EXPECT_EQ(testSupport::readFile(box.program + "models/staged/staged.vxm"), "staged") << text;
    EXPECT_EQ(testSupport::readFile(box.user + "/Settings/staged.txt"), "staged settings");
    EXPECT_EQ(testSupport::readFile(box.user + "/Settings/installedUpdates.crv"),
              "pack.crv;01/02/09;1;\nstaged.crv;02/02/09;1;\n");
    EXPECT_NE(text.find("message: Corvane Update Installer: "), std::string::npos) << text;
    EXPECT_NE(text.find("hostile.crv: "), std::string::npos) << text;
    EXPECT_NE(text.find("bar 1000: "), std::string::npos) << text;
    EXPECT_FALSE(platformFiles::fileExists(box.temp.path() + "/escape.txt"));
    EXPECT_FALSE(platformFiles::fileExists(box.downloads + "/pack.crv"));
    // The simulator is a process of its own and may write its record after the installer has
    // ended, hence the wait.
    EXPECT_EQ(testSupport::waitForFileText(box.program + "started.txt", 10), "-SETTINGSPATH\n" + box.settings + "\n") << text;
}

TEST(InstallerProgram, WithoutADisplayInstallsWhatTheFolderHoldsAndStartsTheSimulator) {
    installerSandbox box;
    std::string installer = box.program + "corvaneUpdateInstaller";
    std::filesystem::copy_file(std::string(CORVANE_PROGRAM_DIR) + "/corvaneUpdateInstaller", installer);
    chmod(installer.c_str(), 0755);
    writeStandIn(box.program);
    box.putPackage("found.crv", tpw::package({}, {{"/Personal Settings/Settings/found.txt", "found"}}));
    std::string output = box.temp.file("output.txt");
    // No manifest: the question gets its default answer, "yes".
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" + installer + "' -SETTINGSPATH '" + box.settings + "' > '" +
                          output + "' 2>&1";
    int result = std::system(command.c_str());
    std::string text = testSupport::readFile(output);
    ASSERT_EQ(result, 0) << text;
    EXPECT_NE(text.find("question: Manual update install: Do you wish to install updates manually? -> yes"), std::string::npos)
        << text;
    EXPECT_EQ(testSupport::readFile(box.user + "/Settings/found.txt"), "found");
    // The package is smaller than 1000 bytes, so its size in thousands is listed as 0.
    EXPECT_EQ(testSupport::readFile(box.user + "/Settings/installedUpdates.crv"), "found.crv;00/00/00;0;\n");
    EXPECT_EQ(testSupport::waitForFileText(box.program + "started.txt", 10), "-SETTINGSPATH\n" + box.settings + "\n") << text;
}

TEST(InstallerProgram, AMissingSimulatorIsReportedAsAFailedStart) {
    installerSandbox box;
    std::string installer = box.program + "corvaneUpdateInstaller";
    std::filesystem::copy_file(std::string(CORVANE_PROGRAM_DIR) + "/corvaneUpdateInstaller", installer);
    chmod(installer.c_str(), 0755);
    // With an empty manifest there is no question and nothing to install, which leaves the start
    // of the simulator as the step that fails; no script was written for it.
    box.putPackage("update_manifest.crv", "");
    std::string output = box.temp.file("output.txt");
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" + installer + "' -SETTINGSPATH '" + box.settings + "' > '" +
                          output + "' 2>&1";
    int result = std::system(command.c_str());
    std::string text = testSupport::readFile(output);
    EXPECT_NE(result, 0) << text;
    // A status other than 0 could also come from the shell, so the message and the full path in it
    // are checked as well.
    EXPECT_NE(text.find("The simulator could not be started:\n" + box.program + "CorvaneSim: "), std::string::npos) << text;
}
