#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/testSupport.h"
#include "tools/explorer/explorer.h"

namespace {

struct explorerProcess {
    int exitCode = -1;
    std::string output;
    std::string steps;
    std::string log;      // the program's diagnostic log as the run left it
    std::string options;  // its options file
    std::vector<std::string> recordings;  // the files in its recordings folder
};

// Runs the explorer program as a pilot's run is started, in a settings folder of its own; by its
// absolute path, or as "./explorer" from the program folder.
explorerProcess runExplorerProgram(const std::string& arguments, const std::string& environment = std::string(),
                                   bool fromProgramFolder = false) {
    testSupport::tempFolder folder;
    const std::string stepsFile = folder.path() + "/steps.txt";
    const std::string program = fromProgramFolder ? "cd \"" + std::string(CORVANE_PROGRAM_DIR) + "\" && " + environment + " ./explorer"
                                                  : environment + " \"" + std::string(CORVANE_PROGRAM_DIR) + "/explorer\"";
    const std::string command = program + " --settings \"" + folder.path() + "/settings\" --steps-file \"" + stepsFile + "\" " +
                                arguments + " 2>&1";
    explorerProcess p;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) p.output.append(buffer, n);
        const int status = pclose(pipe);
        p.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    p.steps = testSupport::readFile(stepsFile);
    const std::string user = folder.path() + "/settings/CorvaneSim";
    p.log = testSupport::readFile(user + "/diagnostic.log");
    p.options = testSupport::readFile(user + "/Settings/options.sim");
    std::error_code error;
    for (std::filesystem::directory_iterator it(user + "/Recordings", error), end; !error && it != end; it.increment(error))
        p.recordings.push_back(it->path().filename().string());
    return p;
}

// Replays the steps given as a steps file's text (its first line names the seed, the start and
// the plant), from a file in a folder of its own.
explorerProcess replaySteps(const std::string& stepsText, const std::string& environment = std::string(),
                            bool fromProgramFolder = false) {
    testSupport::tempFolder folder;
    const std::string steps = folder.path() + "/steps.txt";
    testSupport::writeFile(steps, stepsText);
    return runExplorerProgram("--replay \"" + steps + "\"", environment, fromProgramFolder);
}

// Each planted fault against its sound twin, on the same seed and steps: the fault is found
// (the run fails and says why), its absence is not (the same run passes).
struct plantCase {
    const char* fault;
    const char* twin;
    const char* found;  // what the failing run prints
};

// The explorer program beside the test is built with the test's own flags: a read past the end
// of a list is seen only where AddressSanitizer watches the program's memory.
bool explorerAddressSanitized() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

void expectPlantFoundAndTwinPasses(const plantCase& c) {
    const std::string run = "--seed 3 --steps 12 --start returning --plant ";
    const explorerProcess faulty = runExplorerProgram(run + c.fault);
    EXPECT_NE(faulty.exitCode, 0) << c.fault << "\n" << faulty.output;
    EXPECT_NE(faulty.output.find(c.found), std::string::npos) << c.fault << "\n" << faulty.output;
    // The seed and the steps are given, so that the failure can be replayed.
    EXPECT_NE(faulty.output.find("explorer: seed 3"), std::string::npos) << faulty.output;
    EXPECT_NE(faulty.steps.find("# explorer seed 3 start returning plant " + std::string(c.fault)), std::string::npos);

    const explorerProcess sound = runExplorerProgram(run + c.twin);
    EXPECT_EQ(sound.exitCode, 0) << c.twin << "\n" << sound.output;
    EXPECT_NE(sound.output.find("passed"), std::string::npos) << c.twin << "\n" << sound.output;
}

}  // namespace

TEST(Explorer, FindsEachPlantedFaultAndNotItsAbsence) {
    const plantCase cases[] = {
        {"closeless", "closeable", "a modal dialog that no action can close: dialog_explorerPlant"},
        {"error", "quiet", "an unexplained error in the log: ERROR (explorerPlant::show): the planted fault"},
    };
    for (const plantCase& c : cases) expectPlantFoundAndTwinPasses(c);
}

TEST(Explorer, FindsAPlantedReadPastAListUnderAddressSanitizer) {
    if (!explorerAddressSanitized())
        GTEST_SKIP() << "needs AddressSanitizer: only a tree built with it (build-asan/) sees a read past a list";
    expectPlantFoundAndTwinPasses({"overread", "inbounds", "heap-buffer-overflow"});
}

TEST(Explorer, ReplaysTheStepsOfAFailedRunToTheSameFailure) {
    const explorerProcess faulty = runExplorerProgram("--seed 3 --steps 12 --plant error");
    ASSERT_NE(faulty.exitCode, 0) << faulty.output;
    const explorerProcess again = replaySteps(faulty.steps);
    EXPECT_NE(again.exitCode, 0) << again.output;
    EXPECT_NE(again.output.find("ERROR (explorerPlant::show): the planted fault"), std::string::npos) << again.output;
    // The same steps, to the step.
    auto stepsTaken = [](const std::string& text) {
        const size_t at = text.find("# end: ");
        return at == std::string::npos ? std::string() : text.substr(at, text.find(',', at) - at);
    };
    EXPECT_EQ(stepsTaken(again.steps), stepsTaken(faulty.steps));
}

// A fresh settings folder draws its first frames with the frame limiter on: one frame flown
// after the start ends (it once waited for ever for the last part of a millisecond, on a clock
// that a yield does not move).
TEST(Explorer, AFrameFlownFromAFreshFolderEnds) {
    const explorerProcess run = replaySteps("# explorer seed 5 start fresh plant none\nfly 1\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("1 steps"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("passed"), std::string::npos) << run.output;
}

// Autorotation training refuses the returning pilot's aeroplane when a start orientation rebuilds
// the model: the program turns the training off and logs the failed load, which is expected.
TEST(Explorer, ATrainingModeRefusingTheModelIsExpected) {
    const explorerProcess run = replaySteps("# explorer seed 3 start returning plant none\n"
                                            "menu mainMenuBar gui_menu_training_autorotationTraining\n"
                                            "click 353 82 # combo_startOrient\n"
                                            "click 405 189 # an item of combo_startOrient\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.steps.find("# expected: ERROR (zarnApplication::createModel): Model creation failed (3) (the training "
                             "mode refused the model"),
              std::string::npos)
        << run.steps;
}

// The failed load is expected only where the loader gave a mode's refusal as its reason.
TEST(Explorer, AFailedLoadIsExpectedOnlyAfterAModesRefusal) {
    const std::string failed = "ERROR (zarnApplication::createModel): Model creation failed (3)";
    const struct {
        const char* loaderReason;
        bool expected;
    } cases[] = {
        {">> Model not compatible with training mode", true},
        {">> Model not compatible with competition mode", true},
        {">> Initial position not clear", false},
        {"", false},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_EQ(explorerExpectedError(failed, "fly", reason, c.loaderReason), c.expected) << c.loaderReason;
    }
    std::string reason;
    EXPECT_FALSE(explorerExpectedError("ERROR (zarnApplication::createModel): Model creation failed (1)", "fly", reason,
                                       ">> Model not compatible with training mode"));
}

TEST(Explorer, TypedTextSurvivesItsStepLine) {
    const std::string texts[] = {"plain", "", "with space", "100%", "a # b", std::string("\xe9\xfc\x81\x01", 4),
                                 std::string(2000, 'x'), "\"'../..\\"};
    for (const std::string& t : texts) {
        const std::string line = explorerEscape(t);
        EXPECT_EQ(line.find_first_of(" #\n"), std::string::npos) << line;
        EXPECT_EQ(explorerUnescape(line), t) << line;
    }
}

// The error box of the flying-site dialog's Help (no viewer is installed for the explorer's
// runs), clicked on its OK button at once and then given Esc: the click comes before the box's
// buttons take clicks, so it has not tried the way out, and the run is not a box that nothing
// closes. The box then closes with its OK button.
TEST(Explorer, AClickBeforeAButtonTakesClicksHasNotTriedIt) {
    const explorerProcess run = replaySteps("# explorer seed 4 start returning plant none\n"
                                            "key 70 ctrl # a hotkey\n"
                                            "fly 135\n"
                                            "click 816 154 # dialogSelectScenery_button_help\n"
                                            "click 761 470 # messageBox_buttonA\n"
                                            "key 27\n"
                                            "fly 30\n"
                                            "click 761 470 # messageBox_buttonA\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("passed"), std::string::npos) << run.output;
    EXPECT_NE(run.steps.find("# expected: ERROR (zarnUserManual::openDocument): the manual viewer could not be started"),
              std::string::npos)
        << run.steps;
}

// The explorer's program is the one a pilot starts, recorder and widgets included: the tuition
// videos open from the main menu (without the recorder's functions the browser's screen failed
// to run), and their browser closes with its Close button.
TEST(Explorer, TheTuitionVideosOpenFromTheMainMenu) {
    const explorerProcess run = replaySteps("# explorer seed 10 start returning plant none\n"
                                            "menu mainMenuBar gui_menu_training_tuitionVideos\n"
                                            "fly 30\n"
                                            "click 757 559 # button_tuition_close\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("3 steps"), std::string::npos) << run.output;
    EXPECT_NE(run.log.find("Loading resource: icon_recording.bmp"), std::string::npos) << "the videos are listed\n"
                                                                                       << run.log;
}

// The menu bar takes no input while a modal dialog is open, and the explorer's menu steps do
// nothing then, as a pilot's clicks on the bar do: with the recorder's load dialog open, the
// aircraft editor's entry does not open the editor; the dialog's Cancel closes it.
TEST(Explorer, AMenuEntryDoesNothingWhileAModalDialogIsOpen) {
    const explorerProcess run = replaySteps("# explorer seed 13 start returning plant none\n"
                                            "menu mainMenuBar gui_menu_flightRecorder_open\n"
                                            "fly 30\n"
                                            "click 993 76 # flightRecorder_load\n"
                                            "fly 30\n"
                                            "menu mainMenuBar gui_menu_model_edit\n"
                                            "fly 30\n"
                                            "click 662 552 # button_loadRecording_cancel\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.log.find("func_editAircraft_setupValues"), std::string::npos) << run.log;
}

// The flight recorder through its panel, as the explorer's recorder steps work it: record, pause
// and resume with the pause hotkey, stop, play, seek along the status bar, rewind held down, in
// and out points, loop; then save through the save dialog, load the recording through the load
// dialog, and delete it there with the confirmation's Yes.
TEST(Explorer, TheRecorderRecordsPlaysSavesLoadsAndDeletesThroughItsPanel) {
    const explorerProcess run = replaySteps("# explorer seed 20 start returning plant none\n"
                                            "menu mainMenuBar gui_menu_flightRecorder_open\n"
                                            "click 856 76 # flightRecorder_record\n"
                                            "sticks 128 128 200 128 0 0 0 0\n"
                                            "fly 200\n"
                                            "key 19 # the pause hotkey while the recorder runs\n"
                                            "fly 20\n"
                                            "key 19 # the pause hotkey while the recorder runs\n"
                                            "fly 100\n"
                                            "click 811 76 # flightRecorder_stop\n"
                                            "click 766 76 # flightRecorder_play\n"
                                            "fly 50\n"
                                            "drag 700 112 900 112 # flightRecorder_status\n"
                                            "hold 721 76 30 # flightRecorder_rewind\n"
                                            "click 996 112 # flightRecorder_setIn\n"
                                            "fly 20\n"
                                            "click 1008 112 # flightRecorder_setOut\n"
                                            "click 676 76 # flightRecorder_loop\n"
                                            "fly 100\n"
                                            "click 811 76 # flightRecorder_stop\n"
                                            "click 946 76 # flightRecorder_save\n"
                                            "fly 30\n"
                                            "click 362 602 # button_saveRecording_save\n"
                                            "fly 30\n"
                                            "click 993 76 # flightRecorder_load\n"
                                            "fly 30\n"
                                            "click 400 210 # tree_files\n"
                                            "click 362 552 # button_loadRecording_load\n"
                                            "fly 50\n"
                                            "click 811 76 # flightRecorder_stop\n"
                                            "click 993 76 # flightRecorder_load\n"
                                            "fly 30\n"
                                            "click 400 210 # tree_files\n"
                                            "click 512 552 # button_loadRecording_delete\n"
                                            "fly 30\n"
                                            "click 498 461 # messageBox_buttonA\n"
                                            "fly 10\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("36 steps"), std::string::npos) << run.output;
    const size_t saved = run.log.find("Saving recording: ");
    ASSERT_NE(saved, std::string::npos) << run.log;
    EXPECT_EQ(run.log.compare(run.log.find("...", saved), 7, "...done"), 0) << run.log.substr(saved, 200);
    const size_t loaded = run.log.find("Loading recording: ", saved);
    ASSERT_NE(loaded, std::string::npos) << run.log;
    EXPECT_NE(run.log.find("done", loaded), std::string::npos);
    EXPECT_TRUE(run.recordings.empty()) << "deleted: " << run.recordings.front();
}

// A second interface plugged in while the program runs: the model menu opens the split-screen
// set-up, where pilot 2 is switched on; after a quit the program starts again with both
// interfaces, and the pilot stays on.
TEST(Explorer, ASecondInterfaceOpensSplitScreenAndStaysAcrossARestart) {
    const explorerProcess run = replaySteps("# explorer seed 20 start returning plant none\n"
                                            "plug2\n"
                                            "menu mainMenuBar gui_menu_model_change\n"
                                            "fly 30\n"
                                            "click 426 230 # check_pilot2_enable\n"
                                            "click 802 587 # button_splitScreenOk\n"
                                            "fly 100\n"
                                            "menu mainMenuBar gui_menu_system_quit\n"
                                            "fly 10\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.steps.find("# the program quit; started again on its folder"), std::string::npos) << run.steps;
    EXPECT_NE(run.options.find("options.default_playerEnabled2 = 1"), std::string::npos) << run.options;
    EXPECT_NE(run.log.find("Refreshing USB devices"), std::string::npos);
    EXPECT_NE(run.log.find("interface 2 has no calibration"), std::string::npos) << run.log;
}

// The session list's sign-in accepted while another program holds the program's port for it
// (here the port the environment names, held by this test): the run's own peer takes a free port
// and the run passes, where it once failed on the program's refusal of the held port.
TEST(Explorer, ASignInWhileAnotherProgramHoldsTheSessionListsPortPasses) {
    const int held = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t length = sizeof a;
    ASSERT_EQ(::getsockname(held, reinterpret_cast<sockaddr*>(&a), &length), 0);
    const int port = ntohs(a.sin_port);
    const explorerProcess run = replaySteps("# explorer seed 11 start returning plant none\n"
                                            "menu mainMenuBar gui_menu_multiplayer_joinSession\n"
                                            "fly 30\n"
                                            "click 476 465 # button_accept\n"
                                            "fly 30\n",
                                            "CORVANE_MASTER_LOCAL_PORT=" + std::to_string(port));
    ::close(held);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.log.find("[zarnNetworkMasterClient-"), std::string::npos) << "the sign-in was accepted\n" << run.log;
    EXPECT_EQ(run.log.find("cannot open the master port"), std::string::npos) << run.log;
}

// A session with a password hosted through its dialog.
const char hostingWithAPassword[] = "# explorer seed 16 start returning plant none\n"
                                    "menu mainMenuBar gui_menu_multiplayer_createSession\n"
                                    "fly 70\n"
                                    "click 561 301 # edit_password\n"
                                    "drag 869 590 883 162\n"
                                    "type secret\n"
                                    "click 593 550 # button_create\n"
                                    "fly 100\n";

// A session with a password created through its dialog (the typing lands 100 ms after the
// password box is entered, here after a drag): the host's own client answers the password before
// it is admitted, and the weather it sends meanwhile is no longer refused as from no user.
TEST(Explorer, HostingASessionWithAPasswordLogsNoRefusalOfItsOwnWeather) {
    const explorerProcess run = replaySteps(hostingWithAPassword);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.options.find("options.multiplayer_password = \"secret\""), std::string::npos) << run.options;
    EXPECT_NE(run.log.find("Server: A new user has joined the session"), std::string::npos) << run.log;
}

// A session with a password hosted through its dialog, which a second pilot's program (the flight
// runner) joins on the loopback address with that password: it flies in the session for a while
// and leaves, and the host logs both and nothing unexplained. The explorer is started as
// "./explorer" from its folder, as by hand (the second pilot's program was not found so). The
// other program's 40 s count from its start, which takes a while on a loaded machine.
TEST(Explorer, ASecondPilotJoinsTheHostedSessionFliesAndLeaves) {
    const explorerProcess run = replaySteps(std::string(hostingWithAPassword) +
                                                "pilot2 40 # a flight runner joins the session\n"
                                                "fly 60\n",
                                            std::string(), true);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("flightRunner: in the session as pilot 1"), std::string::npos) << run.output;
    const size_t host = run.log.find("Server: A new user has joined the session");
    ASSERT_NE(host, std::string::npos) << run.log;
    const size_t second = run.log.find("Server: A new user has joined the session", host + 1);
    ASSERT_NE(second, std::string::npos) << "the second pilot was admitted\n" << run.log;
    EXPECT_NE(run.log.find("Server: A user left the session", second), std::string::npos) << run.log;
}

// Without a hosted session the second pilot's step does nothing: no program is started.
TEST(Explorer, ASecondPilotWithoutASessionStartsNothing) {
    const explorerProcess run = replaySteps("# explorer seed 16 start returning plant none\n"
                                            "pilot2 12\n"
                                            "fly 10\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("flightRunner:"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("site "), std::string::npos) << run.output;
}

// A training mode running when its pilot hosts a session ends with the session's start, as the
// menu then offers no training: the second pilot's model had no start of its own (a training
// mode starts every model on its one spot, where the host's stood) and was refused once a
// second, "Model creation failed (3)" after ">> Initial position not clear" (found by the
// explorer, seed 35: torque training chosen while the create-session dialog was open).
TEST(Explorer, ATrainingModeEndsWhenItsPilotHostsASessionAndTheSecondPilotFlies) {
    const explorerProcess run = replaySteps("# explorer seed 35 start returning plant none\n"
                                            "menu mainMenuBar gui_menu_multiplayer_createSession\n"
                                            "fly 70\n"
                                            "menu mainMenuBar gui_menu_training_torqueTraining\n"
                                            "fly 70\n"
                                            "click 593 550 # button_create\n"
                                            "fly 100\n"
                                            "pilot2 40 # a flight runner joins the session\n"
                                            "fly 60\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("flightRunner: in the session as pilot 1"), std::string::npos) << run.output;
    EXPECT_EQ(run.log.find("Model creation failed"), std::string::npos) << run.log;
}
