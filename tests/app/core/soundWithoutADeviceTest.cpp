#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "app/core/zarnApplication.h"
#include "engine/sound/simSound.h"
#include "tests/app/core/headlessSimulator.h"
#include "tests/support/testSupport.h"

// The simulator on a computer without a working sound device (OpenAL Soft and SDL are given
// drivers that do not exist): whichever sound system the options name, the pilot is told once
// in a message box, the log says why, and the simulator starts, runs and saves its options at
// the end as it always does, silent.
namespace {

struct soundLibraryCase {
    const char* library;
    const char* logged;  // what the log says of the failure, besides the box's text
};

const char* const startingProblem = "There was a problem starting the sound system on your computer.";

void PrintTo(const soundLibraryCase& c, std::ostream* out) { *out << c.library; }

class SoundWithoutADevice : public ::testing::TestWithParam<soundLibraryCase> {};

}  // namespace

TEST_P(SoundWithoutADevice, PilotIsToldOnceAndTheProgramRunsOnSilent) {
    const soundLibraryCase& c = GetParam();
    headlessSimulator program(headlessSimulator::soundDevices{
        "no-such-driver", "no-such-driver", std::string("options.default_soundLibrary = \"") + c.library + "\""});
    ASSERT_TRUE(program.started()) << program.log();
    ASSERT_NE(g_sound, nullptr);
    EXPECT_FALSE(g_sound->isOn());
    program.frames(20);

    ASSERT_EQ(program.boxes.shown.size(), 1u) << program.log();
    EXPECT_EQ(program.boxes.shown[0].text.rfind(startingProblem, 0), 0u) << program.boxes.shown[0].text;
    EXPECT_NE(program.log().find(std::string("SERIOUS ERROR: ") + startingProblem), std::string::npos);
    EXPECT_NE(program.log().find(c.logged), std::string::npos) << program.log();
    EXPECT_TRUE(program.app->getStatus());

    // The options read at the start are written again at the normal end, when the application
    // is deleted (before the console, as the program's runner does).
    const std::string user = program.folder.path() + "/CorvaneSim";
    const std::string options = user + "/Settings/options.sim";
    ASSERT_EQ(std::remove(options.c_str()), 0);
    delete program.app;
    program.app = nullptr;
    EXPECT_NE(testSupport::readFile(options).find("options.default_soundLibrary = \"" + std::string(c.library) + "\""),
              std::string::npos);
    EXPECT_NE(testSupport::readFile(user + "/diagnostic.log").find("Application destroyed\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    SoundSystems, SoundWithoutADevice,
    ::testing::Values(
        soundLibraryCase{"OpenAL", "Default device driver..."},
        soundLibraryCase{"DirectSound", "failed: simSound - Initialize failed\n"},
        soundLibraryCase{"XAudio", "Creating XAudio sound system..."}),
    [](const ::testing::TestParamInfo<soundLibraryCase>& info) { return std::string(info.param.library); });
