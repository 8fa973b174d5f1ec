#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/support/testSupport.h"
#include "tools/explorer/explorer.h"

namespace {

struct explorerProcess {
    int exitCode = -1;
    std::string output;
    std::string steps;
};

// Runs the explorer program as a pilot's run is started, in a settings folder of its own.
explorerProcess runExplorerProgram(const std::string& arguments) {
    testSupport::tempFolder folder;
    const std::string stepsFile = folder.path() + "/steps.txt";
    const std::string command = "\"" + std::string(CORVANE_PROGRAM_DIR) + "/explorer\" --settings \"" + folder.path() +
                                "/settings\" --steps-file \"" + stepsFile + "\" " + arguments + " 2>&1";
    explorerProcess p;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) p.output.append(buffer, n);
        const int status = pclose(pipe);
        p.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    p.steps = testSupport::readFile(stepsFile);
    return p;
}

// Each planted fault against its sound twin, on the same seed and steps: the fault is found
// (the run fails and says why), its absence is not (the same run passes).
struct plantCase {
    const char* fault;
    const char* twin;
    const char* found;  // what the failing run prints
};
const plantCase plantCases[] = {
    {"closeless", "closeable", "a modal dialog that no action can close: dialog_explorerPlant"},
    {"overread", "inbounds", "heap-buffer-overflow"},
    {"error", "quiet", "an unexplained error in the log: ERROR (explorerPlant::show): the planted fault"},
};

}  // namespace

TEST(Explorer, FindsEachPlantedFaultAndNotItsAbsence) {
    for (const plantCase& c : plantCases) {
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
}

TEST(Explorer, ReplaysTheStepsOfAFailedRunToTheSameFailure) {
    const explorerProcess faulty = runExplorerProgram("--seed 3 --steps 12 --plant error");
    ASSERT_NE(faulty.exitCode, 0) << faulty.output;
    testSupport::tempFolder folder;
    const std::string steps = folder.path() + "/found.txt";
    testSupport::writeFile(steps, faulty.steps);
    const explorerProcess again = runExplorerProgram("--replay \"" + steps + "\"");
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
    testSupport::tempFolder folder;
    const std::string steps = folder.path() + "/steps.txt";
    testSupport::writeFile(steps, "# explorer seed 5 start fresh plant none\nfly 1\n");
    const explorerProcess run = runExplorerProgram("--replay \"" + steps + "\"");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("1 steps"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("passed"), std::string::npos) << run.output;
}

// Autorotation training refuses the returning pilot's aeroplane when a start orientation rebuilds
// the model: the program turns the training off and logs the failed load, which is expected.
TEST(Explorer, ATrainingModeRefusingTheModelIsExpected) {
    testSupport::tempFolder folder;
    const std::string steps = folder.path() + "/steps.txt";
    testSupport::writeFile(steps,
                           "# explorer seed 3 start returning plant none\n"
                           "menu mainMenuBar gui_menu_training_autorotationTraining\n"
                           "click 353 82 # combo_startOrient\n"
                           "click 405 189 # an item of combo_startOrient\n");
    const explorerProcess run = runExplorerProgram("--replay \"" + steps + "\"");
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
    testSupport::tempFolder folder;
    const std::string steps = folder.path() + "/steps.txt";
    testSupport::writeFile(steps,
                           "# explorer seed 4 start returning plant none\n"
                           "key 70 ctrl # a hotkey\n"
                           "fly 135\n"
                           "click 816 154 # dialogSelectScenery_button_help\n"
                           "click 761 470 # messageBox_buttonA\n"
                           "key 27\n"
                           "fly 30\n"
                           "click 761 470 # messageBox_buttonA\n");
    const explorerProcess run = runExplorerProgram("--replay \"" + steps + "\"");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("passed"), std::string::npos) << run.output;
    EXPECT_NE(run.steps.find("# expected: ERROR (zarnUserManual::openDocument): the manual viewer could not be started"),
              std::string::npos)
        << run.steps;
}

// The explorer's program is the one a pilot starts, recorder and widgets included: the tuition
// videos open from the main menu, after the aircraft editor as on their own (without the
// recorder's functions the browser's screen failed to run).
TEST(Explorer, TheTuitionVideosOpenFromTheMainMenu) {
    testSupport::tempFolder folder;
    const std::string steps = folder.path() + "/steps.txt";
    testSupport::writeFile(steps,
                           "# explorer seed 10 start returning plant none\n"
                           "menu mainMenuBar gui_menu_model_edit\n"
                           "menu mainMenuBar gui_menu_training_tuitionVideos\n");
    const explorerProcess run = runExplorerProgram("--replay \"" + steps + "\"");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("2 steps"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("passed"), std::string::npos) << run.output;
}
