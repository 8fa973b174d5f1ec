/*
 * Checks how raw channel bytes become stick values, how channels are mixed, and how calibration is
 * captured, saved and read back. The arithmetic tests use a vxUsbCalibration without an interface
 * and set its fields directly. The others plug a scripted cable, refresh the manager, send samples
 * and call update(), which also feeds a running capture. Accepting a range capture or finishing a
 * swash plate capture ends in the controller file, so those tests check the file as well as the
 * fields.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "app/controls/vxByteStream.h"
#include "app/controls/vxUsbCalibration.h"
#include "app/controls/vxUsbInterface.h"
#include "tests/app/controls/controlsTestEnvironment.h"

namespace {

struct rawCase {
    int raw, min, centre, max;
    float expected;
};
// Each side of the centre has its own scale: 72 gives (72 - 125) / (125 - 20) = -0.50476 and 240
// gives (240 - 125) / (230 - 125) = 1.0952. A centre within two counts of an end makes the channel
// a switch that yields -1 or 1, with the sign turned round when it rests near the maximum.
const rawCase rawCases[] = {
    {125, 20, 125, 230, 0.0f},
    {20, 20, 125, 230, -1.0f},
    {230, 20, 125, 230, 1.0f},
    {72, 20, 125, 230, -0.50476f},  // below centre, proportional
    {240, 20, 125, 230, 1.0952f},   // beyond the captured range: not clamped
    {130, 20, 21, 230, 1.0f},       // a switch resting near the minimum
    {100, 20, 21, 230, -1.0f},
    {130, 20, 229, 230, -1.0f},     // a switch resting near the maximum
    {100, 20, 229, 230, 1.0f},
    {125, 20, 22, 230, 1.0f},       // centre two counts from the end: still a switch
    {0, 100, 50, 101, -1.0f},       // no range at all
    {255, 100, 50, 101, -1.0f},
    {77, 0, 0, 0, -1.0f},           // all zero: no file
};

// Three channels at raw 175 read 0.4 with min 0, max 250, centre 125.
const uint8_t pointFour = 175;

}  // namespace

TEST(Calibration, MapsRawValues) {
    vxUsbCalibration c(nullptr);
    for (const rawCase& k : rawCases) {
        // The calibration takes min, max, centre, while the table lists the centre before the
        // maximum.
        c.active[2] = {k.min, k.max, k.centre};
        EXPECT_NEAR(c.mapRawValue(2, k.raw), k.expected, 1e-4) << "raw " << k.raw << " centre " << k.centre;
    }
}

TEST(Calibration, UsesTheCaptureSetWhileCapturing) {
    vxUsbCalibration c(nullptr);
    c.active[0] = {0, 250, 125};
    c.capture[0] = {100, 200, 150};
    c.capturing = true;
    // The same raw 200 tells the two sets apart: (200 - 150) / 50 = 1.0 with the capture set, (200
    // - 125) / 125 = 0.6 with the active one.
    EXPECT_FLOAT_EQ(c.mapRawValue(0, 200), 1.0f);
    c.capturing = false;
    EXPECT_FLOAT_EQ(c.mapRawValue(0, 200), 0.6f);
}

TEST(Calibration, SurvivesExtremeValuesFromADamagedFile) {
    vxUsbCalibration c(nullptr);
    // The distance from INT_MIN to INT_MAX does not fit an int, so the mapping must not depend on
    // plain int subtraction. The result may be any number as long as it is finite.
    c.active[0] = {INT_MIN, INT_MAX, 0};
    EXPECT_TRUE(std::isfinite(c.mapRawValue(0, 128)));
    c.active[0] = {INT_MAX, INT_MIN, INT_MAX};
    EXPECT_TRUE(std::isfinite(c.mapRawValue(0, 0)));
}

TEST(Calibration, MixingThresholdAndCounts) {
    vxUsbCalibration c(nullptr);
    // A coefficient of 0.08 is too small to switch mixing on, yet countMixInputs counts it as an
    // input of row 1. The -0.11 set below is enough, so the sign does not matter for the
    // threshold.
    c.mixing[1][0] = 0.08f;
    c.mixing[5][5] = 0.9f;  // outside the mixing block: stored, not used
    EXPECT_FALSE(c.usesMixing());
    c.mixing[2][3] = -0.11f;
    EXPECT_TRUE(c.usesMixing());
    EXPECT_EQ(c.countMixInputs(1), 1);
    EXPECT_EQ(c.countMixInputs(0), 0);
    c.clearMixing();
    EXPECT_FALSE(c.usesMixing());
    EXPECT_EQ(c.mixing[5][5], 0.0f);
}

TEST(Calibration, MixesInTwoPasses) {
    struct mixCase {
        const char* what;
        float coefficients[4][4];
        float expected[4];
    };
    // Rows are the channels changed and columns the channels added, and all start at 0.4. In "two
    // passes" channel 1 becomes 0.4 + 0.5 * 0.4 = 0.6, then channel 3 becomes 0.4 + 0.6 + 0.4 =
    // 1.4. In "pass-2 order" channel 1 becomes 0.8, then channel 2 becomes 0.4 + 0.8 + 0.2 = 1.4.
    const mixCase cases[] = {
        {"one input", {{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, {0.4f, 0.6f, 0.4f, 0.4f}},
        // row 0 (one input) runs first; row 2 (two inputs) then adds w0 as changed and w1
        {"two passes", {{0, 0.5f, 0, 0}, {0, 0, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 0}}, {0.6f, 0.4f, 1.4f, 0.4f}},
        // row 1 uses row 0's result of pass 2, which ran before it
        {"pass-2 order", {{0, 0.5f, 0.5f, 0}, {1, 0, 0.5f, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
         {0.8f, 1.4f, 0.4f, 0.4f}},
    };
    controlsTestEnvironment env;
    auto cable = env.plugCable("cable0");
    env.manager()->refreshDevices();
    vxUsbInterface* i = env.manager()->getInterface(0);
    ASSERT_NE(i, nullptr);
    controlsTestEnvironment::calibrate(*i, 0, 250, 125);
    controlsTestEnvironment::sendAll(*cable, pointFour);
    // One update serves all the cases. The tables change afterwards, so the getters have to apply
    // the mixing at the time of the call.
    i->update();
    for (const mixCase& k : cases) {
        i->calibration.clearMixing();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) i->calibration.mixing[r][c] = k.coefficients[r][c];
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(i->getCalibratedValue(c, true), k.expected[c], 1e-5) << k.what << " channel " << c + 1;
            EXPECT_NEAR(i->getSmoothedValue(c, true), k.expected[c], 1e-5) << k.what << " channel " << c + 1;
        }
        EXPECT_NEAR(i->getCalibratedValue(1, false), 0.4f, 1e-6) << k.what;
        // Channel 6 lies outside the four mixed channels and keeps its plain value even when
        // mixing is asked for.
        EXPECT_NEAR(i->getCalibratedValue(5, true), 0.4f, 1e-6) << k.what;
    }
}

TEST(Calibration, WritesThe352ByteFileExactly) {
    controlsTestEnvironment env;
    env.plugCable("cable0");
    env.manager()->refreshDevices();
    vxUsbInterface* i = env.manager()->getInterface(0);
    ASSERT_NE(i, nullptr);
    std::string expected;
    auto put32 = [&](uint32_t v) {
        for (int b = 0; b < 4; ++b) expected.push_back(char((v >> (8 * b)) & 0xFF));
    };
    i->lock();
    for (int c = 0; c < 8; ++c) {
        // A row of the file is min, max, centre and eight floats, 12 + 32 = 44 bytes, and eight
        // rows make 352. The coefficients are multiples of 0.125, which a float holds exactly, so
        // they can be compared for equality after reading.
        i->calibration.active[c] = {c, 200 + c, -c};
        put32(uint32_t(c));
        put32(uint32_t(200 + c));
        put32(uint32_t(-c));
        for (int col = 0; col < 8; ++col) {
            float f = (c == 1 && col == 0) ? -0.75f : float(col) * 0.125f;
            i->calibration.mixing[c][col] = f;
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            put32(bits);
        }
    }
    i->unlock();
    ASSERT_TRUE(i->saveCalibration());
    EXPECT_EQ(testSupport::readFile(env.settings() + "/controller_0.vxt"), expected);

    // A new interface of index 0 reads it back.
    env.manager()->refreshDevices();
    // Fetched again because the refresh replaced the interface that i pointed to.
    vxUsbInterface* again = env.manager()->getInterface(0);
    EXPECT_EQ(again->calibration.active[7].max, 207);
    EXPECT_EQ(again->calibration.mixing[1][0], -0.75f);
}

TEST(Calibration, ReadsADamagedFileAsFarAsItGoes) {
    controlsTestEnvironment env;
    std::string bytes;
    vxByteWriter w;
    // Three integers and two floats make 20 bytes, and the two stray ones bring the file to the 22
    // named in the log. The file has to be there before refreshDevices, when the interface reads
    // it.
    w.writeInt32(10);
    w.writeInt32(240);
    w.writeInt32(128);
    w.writeFloat(std::nanf(""));  // not a number: taken as 0
    w.writeFloat(0.5f);
    bytes = w.bytes + "\x01\x02";  // cut inside the row
    testSupport::writeFile(env.settings() + "/controller_0.vxt", bytes);
    env.plugCable("cable0");
    env.manager()->refreshDevices();
    vxUsbInterface* i = env.manager()->getInterface(0);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->calibration.active[0].max, 240);
    EXPECT_EQ(i->calibration.mixing[0][0], 0.0f);
    EXPECT_EQ(i->calibration.mixing[0][1], 0.5f);
    EXPECT_EQ(i->calibration.active[1].max, 0);
    EXPECT_NE(env.log().find("holds 22 bytes instead of 352"), std::string::npos);
}

TEST(Calibration, ASaveThatFailsReportsFalse) {
    controlsTestEnvironment env;
    env.plugCable("cable0");
    env.manager()->refreshDevices();
    vxUsbInterface* i = env.manager()->getInterface(0);
    ASSERT_NE(i, nullptr);
    // A folder where the file should be makes the write fail.
    platformFiles::createFolder(env.settings() + "/controller_0.vxt");
    i->calibration.beginCapture();
    EXPECT_FALSE(i->calibration.acceptCapture());
    EXPECT_NE(env.log().find("ERROR (vxUsbInterface::saveCalibration): Could not write"), std::string::npos);
}

TEST(Calibration, RangeCaptureFollowsConnectedSamples) {
    controlsTestEnvironment env;
    auto cable = env.plugCable("cable0");
    env.manager()->refreshDevices();
    vxUsbInterface* i = env.manager()->getInterface(0);
    ASSERT_NE(i, nullptr);
    controlsTestEnvironment::sendAll(*cable, 120);
    i->update();
    i->calibration.mixing[0][1] = 0.5f;
    // Starting a capture takes the present raw value as the centre, marks the minimum as not yet
    // seen with -1 and clears the mixing table. The update before it is needed so that there is a
    // sample to take.
    i->calibration.beginCapture();
    EXPECT_EQ(i->calibration.capture[0].centre, 120);
    EXPECT_EQ(i->calibration.capture[0].min, -1);
    EXPECT_FALSE(i->calibration.usesMixing());
    for (uint8_t raw : {120, 30, 200, 90}) {
        uint8_t v[8] = {raw, 120, 120, 120, 120, 120, 120, 120};
        controlsTestEnvironment::send(*cable, v);
        i->update();
    }
    uint8_t off[8] = {255, 255, 255, 255, 255, 255, 255, 255};  // not connected: not followed
    controlsTestEnvironment::send(*cable, off);
    i->update();
    EXPECT_EQ(i->calibration.capture[0].min, 30);
    EXPECT_EQ(i->calibration.capture[0].max, 200);
    EXPECT_EQ(i->calibration.capture[4].max, 120);
    i->calibration.cancelCapture();
    EXPECT_EQ(i->calibration.active[0].max, 0);
    // cancelCapture leaves the active set alone but does not erase the captured one. Setting the
    // flag by hand therefore lets acceptCapture take over the range 30 to 200 gathered earlier.
    i->calibration.capturing = true;
    EXPECT_TRUE(i->calibration.acceptCapture());
    EXPECT_EQ(i->calibration.active[0].min, 30);
    EXPECT_EQ(i->calibration.active[0].centre, 120);
}

TEST(Calibration, SwashPlateCaptureCancelsFollowingChannels) {
    controlsTestEnvironment env;
    auto cable = env.plugCable("cable0");
    env.manager()->refreshDevices();
    vxUsbInterface* i = env.manager()->getInterface(0);
    ASSERT_NE(i, nullptr);
    controlsTestEnvironment::calibrate(*i, 0, 250, 125);
    // Moves one channel over its full travel while a second follows by sameShare and a third runs
    // against it by oppositeShare. A step of 0.04 is 5 raw counts, since raw is 125 + 125 * value,
    // the inverse of the calibration set above.
    auto sweep = [&](int axis, float sameShare, int same, float oppositeShare, int opposite) {
        // The axis stick goes from the centre down to -1, up to +1 and back to the centre.
        std::vector<float> path;
        for (float v = 0; v >= -1.0f; v -= 0.04f) path.push_back(v);
        for (float v = -1.0f; v <= 1.0f; v += 0.04f) path.push_back(v);
        for (float v = 1.0f; v >= 0.0f; v -= 0.04f) path.push_back(v);
        for (float a : path) {
            float values[4] = {0, 0, 0, 0};
            values[axis] = a;
            values[same] = sameShare * a;
            values[opposite] = -oppositeShare * a;
            uint8_t raw[8] = {125, 125, 125, 125, 0, 0, 0, 0};
            for (int c = 0; c < 4; ++c) raw[c] = uint8_t(std::lround(125 + 125 * values[c]));
            controlsTestEnvironment::send(*cable, raw);
            i->update();
        }
    };
    controlsTestEnvironment::sendAll(*cable, 125);
    i->update();
    i->calibration.beginCcpmCapture();
    sweep(0, 0.5f, 1, 0.5f, 2);  // stage 1: channel 1, channel 2 follows, channel 3 against
    EXPECT_TRUE(i->calibration.isCcpmAxisFound());
    i->calibration.nextCcpmStage();
    EXPECT_FALSE(i->calibration.isCcpmAxisFound());
    sweep(1, 1.0f, 3, 0.0f, 2);  // stage 2: channels 2 and 4 both sweep: the lower one is the axis
    i->calibration.nextCcpmStage();
    // stage 3: channels 1 and 4 both sweep; 1 is already stage 1's axis, so 4 is taken
    sweep(3, 1.0f, 0, 0.0f, 2);
    EXPECT_EQ(i->calibration.axis[0], 0);
    EXPECT_EQ(i->calibration.axis[1], 1);
    EXPECT_EQ(i->calibration.axis[2], 3);
    ASSERT_TRUE(i->calibration.finishCcpmCapture());
    EXPECT_EQ(i->calibration.ccpmStage, 0);
    // The coefficient is the negated share: channel 2 followed by 0.5, so -0.5 cancels it. The
    // tolerance covers rounding, as half of a 5-count step is 2.5 and raw values are whole.
    EXPECT_NEAR(i->calibration.mixing[1][0], -0.5f, 0.01f);
    EXPECT_NEAR(i->calibration.mixing[2][0], 0.5f, 0.01f);
    EXPECT_EQ(i->calibration.mixing[3][0], 0.0f);
    EXPECT_EQ(i->calibration.mixing[0][1], 0.0f);  // channel 1 did not follow channel 2
    EXPECT_NEAR(i->calibration.mixing[3][1], -1.0f, 0.01f);
    EXPECT_EQ(testSupport::readFile(env.settings() + "/controller_0.vxt").size(), 352u);

    // With the table in use, moving only the first stick leaves channels 2 and 3 near 0.
    i->calibration.mixing[0][3] = 0;  // stage 3's coupling is left out of this check
    // Raw 225 is 0.8, 175 is 0.4 and 75 is -0.4. Channel 2 becomes 0.4 - 0.5 * 0.8 = 0 and channel
    // 3 becomes -0.4 + 0.5 * 0.8 = 0.
    uint8_t moved[8] = {225, uint8_t(125 + 50), uint8_t(125 - 50), 125, 0, 0, 0, 0};
    controlsTestEnvironment::send(*cable, moved);
    i->update();
    EXPECT_NEAR(i->getCalibratedValue(1, true), 0.0f, 0.02f);
    EXPECT_NEAR(i->getCalibratedValue(2, true), 0.0f, 0.02f);
}

TEST(Calibration, CcpmStepDoesNothingOutsideTheStages) {
    vxUsbCalibration c(nullptr);
    // Stages run from 1 to 3, so 0 and 4 are the nearest values at which a step must leave the
    // axes unset. Ending the capture returns even stage 4 to 0.
    c.ccpmStage = 0;
    c.captureCcpmStep();
    c.ccpmStage = 4;
    c.captureCcpmStep();
    EXPECT_FALSE(c.isCcpmAxisFound());
    c.endCcpmCapture();
    EXPECT_EQ(c.ccpmStage, 0);
}
