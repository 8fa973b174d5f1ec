#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/controls/vxUsbCalibration.h"
#include "app/core/zarnApplication.h"
#include "app/model/zarnObject.h"
#include "platform/files/platformFiles.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

// The README's scripted transmitter, and the calibration of the interface, as a new user meets
// them: a fresh user folder without a calibration of its own, through the whole program.
namespace {

constexpr double degrees = 180.0 / 3.14159265358979;

int countOfText(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

flightRunOptions freshRun(const testSupport::tempFolder& folder, const std::string& transmitter, double seconds) {
    flightRunOptions o;
    o.programFolder = CORVANE_PROGRAM_DIR;
    o.userFolder = folder.path();
    o.transmitter = transmitter;
    o.seconds = seconds;
    o.drawEvery = 1000;
    o.calibrated = false;
    return o;
}

// The throttle the model reads at a time of the run.
double throttleAt(const flightRunResult& r, double ms) {
    for (const flightRow& row : r.rows)
        if (row.timeMs >= ms) return row.throttle;
    return -2;
}

}  // namespace

// The example script replayed from a fresh user folder: its own calibration is used, the stock
// "Mode 2" profile reads its channels, and the model takes off from the runway, flies its
// right-hand circuit, a whole turn to the right as the pilot sees it, and lands back on the
// runway without a crash, to rest there on its wheels. The runway lies 25 m in front of the
// pilot, 100 m along x and 20 m deep.
TEST(ScriptedDemo, TheReadmeExampleTakesOffFliesItsCircuitAndLandsFromAFreshUserFolder) {
    testSupport::tempFolder folder;
    const std::string example = testSupport::readFile(std::string(CORVANE_SOURCE_DIR) +
                                                      "/platform/hid/scripted-usb-example.txt");
    ASSERT_FALSE(example.empty());
    flightRunOptions o = freshRun(folder, example, 42);
    bool crashed = false, haveStart = false;
    double lastHeading = 0, turned = 0, startHeight = 0, highest = 0, liftedAt = -1, landedAt = -1;
    simDynamicMath::vec3 touchdown;
    o.onFrame = [&](double ms, zarnApplication& app) {
        zarnObject* m = app.getModel(0);
        if (!m) {
            if (haveStart) crashed = true;
            return;
        }
        if (m->crashed) crashed = true;
        // The world is right-handed with y up: a model turning to its right turns its nose from
        // +z towards -x, and this heading falls.
        double heading = std::atan2(m->forward.x, m->forward.z);
        double height = m->position.y - startHeight;
        if (ms < 1000) {
            lastHeading = heading;
            startHeight = m->position.y;
            haveStart = true;
            return;
        }
        // The circuit: the turning to the right in the air (a swing on the landing run is not
        // counted).
        if (liftedAt >= 0 && landedAt < 0) turned -= std::remainder(heading - lastHeading, 2 * M_PI) * degrees;
        lastHeading = heading;
        highest = std::max(highest, height);
        if (liftedAt < 0 && height > 100) liftedAt = ms;
        if (liftedAt >= 0 && landedAt < 0 && ms > 20000 && height < 30) {
            landedAt = ms;
            touchdown = m->position;
        }
    };
    flightRunResult r = runFlight(o);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(countOfText(r.log, "has no calibration"), 1) << r.log;
    EXPECT_EQ(countOfText(r.log, "uses the calibration of its script: 0 / 128 / 255"), 1);
    EXPECT_DOUBLE_EQ(throttleAt(r, 1000), -1) << "idle on channel 3";
    EXPECT_DOUBLE_EQ(throttleAt(r, 2500), 1) << "full throttle on channel 3";
    EXPECT_GT(liftedAt, 2000);
    EXPECT_LT(liftedAt, 8000) << "ms: a metre up";
    EXPECT_GT(highest, 1500) << "cm gained";
    EXPECT_GT(turned, 330) << "degrees turned right in the air (about 360 from lift-off to touch-down)";
    EXPECT_LT(turned, 400);
    EXPECT_GT(landedAt, 25000) << "ms: back on the ground";
    EXPECT_LT(std::fabs(touchdown.x), 5000) << "cm: touched down on the runway";
    EXPECT_LT(std::fabs(touchdown.z - 2500), 1200);
    ASSERT_FALSE(r.rows.empty());
    const flightRow& last = r.rows.back();
    EXPECT_LT(std::hypot(last.velocity[0], last.velocity[1], last.velocity[2]), 100) << "cm/s: at rest";
    EXPECT_LT(std::fabs(last.position[0]), 5000) << "cm: stopped on the runway";
    EXPECT_LT(std::fabs(last.position[2] - 2500), 1000);
    EXPECT_GT(last.pitch * degrees, 3) << "resting on its three wheels";
    EXPECT_LT(std::fabs(last.roll * degrees), 5);
    EXPECT_FALSE(crashed);
    EXPECT_EQ(r.modelsCreated, 1);
}

// A calibration file that is missing, short or all zeros is named in the log with what it means;
// the program starts and flies on. A scripted transmitter whose script names a calibration
// supplies it while the file gives none; a calibration of the user's own is kept.
TEST(ScriptedDemo, AMissingShortOrEmptyCalibrationIsLoggedAndTheProgramGoesOn) {
    vxUsbCalibration full(nullptr);
    for (auto& range : full.active) range = {10, 250, 130};
    struct calibrationCase {
        const char* name;
        bool file;
        std::string bytes;
        bool scriptCalibration;
        const char* logged;
        double throttle;  // with the stick at 192
    };
    const calibrationCase cases[] = {
        {"missing", false, "", false, "has no calibration", -1},
        {"short", true, std::string(100, '\0'), false, "holds 100 bytes instead of 352", -1},
        {"all zeros", true, std::string(352, '\0'), false, "holds no calibration", -1},
        {"all zeros, the script's own", true, std::string(352, '\0'), true, "holds no calibration", 64.0 / 127},
        {"missing, the script's own", false, "", true, "has no calibration", 64.0 / 127},
        {"the user's own", true, full.write(), true, "", 62.0 / 120},
    };
    for (const calibrationCase& c : cases) {
        SCOPED_TRACE(c.name);
        testSupport::tempFolder folder;
        std::string script = std::string(c.scriptCalibration ? "calibration 0 128 255\n" : "") +
                             "interval 10\n0 128 128 0 128 0 0 0 0\n500 128 128 192 128 0 0 0 0\n";
        flightRunOptions o = freshRun(folder, script, 1.5);
        ASSERT_TRUE(prepareFlightUserFolder(o));
        if (c.file) {
            ASSERT_TRUE(platformFiles::writeFileAtomically(folder.path() + "/CorvaneSim/Settings/controller_0.vxt",
                                                           c.bytes));
        }
        flightRunResult r = runFlight(o);
        ASSERT_TRUE(r.started);
        if (*c.logged) {
            EXPECT_EQ(countOfText(r.log, c.logged), 1) << r.log;
        }
        EXPECT_EQ(countOfText(r.log, "uses the calibration of its script"), c.throttle == 64.0 / 127 ? 1 : 0);
        EXPECT_NEAR(throttleAt(r, 1200), c.throttle, 1e-4);
        EXPECT_FALSE(r.rows.empty());
        EXPECT_TRUE(r.optionsWritten) << "the program went on to a normal quit";
    }
}

// A scripted transmitter's bad lines are each named in the log; the good lines fly the model.
TEST(ScriptedDemo, ATransmitterScriptWithBadLinesIsLoggedLineByLineAndTheRestIsUsed) {
    testSupport::tempFolder folder;
    const std::string script =
        "calibration 0 128 255\n"
        "interval 10\n"
        "0 128 128 0 128 0 0 0 0\n"
        "250 128 128 999 128 0 0 0 0\n"  // a value out of range
        "calibration 9 8 7\n"             // end points the wrong way round
        "full throttle now\n"             // not a line at all
        "500 128 128 255 128 0 0 0 0\n";
    flightRunOptions o = freshRun(folder, script, 2);
    flightRunResult r = runFlight(o);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(countOfText(r.log, "scripted transmitter"), 3) << r.log;
    EXPECT_EQ(countOfText(r.log, "line 4: expected eight channel values 0..255 (skipped)"), 1) << r.log;
    EXPECT_EQ(countOfText(r.log, "line 5: calibration must be"), 1);
    EXPECT_EQ(countOfText(r.log, "line 6: expected a time in ms and eight channel values (skipped)"), 1);
    EXPECT_DOUBLE_EQ(throttleAt(r, 400), -1);
    EXPECT_DOUBLE_EQ(throttleAt(r, 1000), 1);
    EXPECT_TRUE(r.optionsWritten);
}
