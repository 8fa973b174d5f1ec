#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/core/zarnApplication.h"
#include "app/model/zarnObject.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

// Take-offs of the default model ("pittsSpecial") from its start spot on the default field,
// flown through the whole program by the scripted transmitter on the manual clock: with the
// field's crosswind and in calm air, at full and at half throttle, with the sticks held neutral,
// a little rudder held, up elevator held, and up elevator with a pilot who keeps the nose
// on the runway's line with small rudder corrections. Each run prints its row of the table.
namespace {

constexpr double degreesPerRadian = 180.0 / 3.14159265358979;

struct takeOffCase {
    const char* name;
    bool wind;        // the field's own wind (1.5 m/s across the runway from the right)
    int throttle;     // raw values of the Mode 2 channels: 3 throttle,
    int elevator;     // 2 elevator (above 128: up),
    int rudder;       // 4 rudder (above 128: right)
    bool corrections;  // the pilot steers the nose back onto the line with the rudder
    // What a believable take-off run stays within, up to lift-off:
    double largestSwing;  // degrees off the runway's line
    double lowestPitch;   // degrees (resting on its three wheels the nose is 7 up; the propeller
                          // strikes the ground at about 15 down, which crashes the model; the
                          // limit keeps a degree of margin above the strike, for the small
                          // differences between compilers in the bumps of the grass)
    double liftOffWithin;  // m of run; 0: it need not lift off within the run
};

struct takeOffResult {
    double swing = 0, signedSwing = 0;  // degrees, positive: nose right
    double lowestPitch = 90;            // degrees
    double liftOff = -1;                // m of run, -1: still on the ground
    bool crashed = false;
    bool tailUp = false;  // the tail came up on the run (pitch below 3 degrees)
};

// The script: idle for a second, then the sticks of the case held.
std::string transmitterFor(const takeOffCase& c) {
    return utils::format("interval 10\n0 128 128 0 128 0 0 0 0\n1000 128 %d %d %d 0 0 0 0\n", c.elevator, c.throttle,
                         c.rudder);
}

takeOffResult fly(const takeOffCase& c) {
    testSupport::tempFolder folder;
    flightRunOptions o;
    o.programFolder = CORVANE_PROGRAM_DIR;
    o.userFolder = folder.path();
    o.transmitter = transmitterFor(c);
    o.seconds = 13;
    o.drawEvery = 1000;  // the run is what is measured, not the picture
    if (!c.wind) o.extraOptions = "options.weather_useFlyingSiteConditions = 0\n";
    takeOffResult r;
    bool started = false, lifted = false;
    double startHeading = 0, lastSwing = 0;
    simDynamicMath::vec3 start;
    o.onFrame = [&](double ms, zarnApplication& app) {
        // The run is judged up to lift-off (a model whose pilot leaves the sticks untouched may
        // well fly into the hangar afterwards).
        if (lifted) return;
        zarnObject* m = app.getModel(0);
        if (!m) {
            if (started) r.crashed = true;  // the model was taken away: a crash and its reset
            return;
        }
        if (ms < 1000) {
            startHeading = std::atan2(m->forward.x, m->forward.z);
            start = m->position;
            if (c.corrections && ms <= 10)
                g_scriptManager->runString(
                    "local fromTransmitter = getControl\n"
                    "function getControl(pilot, name)\n"
                    "  if pilot == 0 and name == \"rudder\" and pilotRudder then return pilotRudder end\n"
                    "  return fromTransmitter(pilot, name)\n"
                    "end\n");
            return;
        }
        started = true;
        if (m->crashed) r.crashed = true;
        // Positive when the nose has swung right: the world is right-handed with y up, so a
        // turn to the right turns the nose from +z towards -x and this angle falls.
        double swing = -std::remainder(std::atan2(m->forward.x, m->forward.z) - startHeading, 2 * M_PI) * degreesPerRadian;
        double pitch = std::asin(std::max(-1.0, std::min(1.0, double(m->forward.y)))) * degreesPerRadian;
        if (c.corrections) {
            // Small corrections about the rudder held by the script: a tenth of full rudder for
            // every three degrees off the line, with a third of a second's lead on the swing (a
            // pilot sees the nose moving), at most 0.3.
            double rate = (swing - lastSwing) * 1000 / o.frameMs;
            double held = (c.rudder - 128) / (c.rudder > 128 ? 127.0 : 128.0);
            double rudder = held + std::max(-0.3, std::min(0.3, -(swing + 0.3 * rate) / 30));
            g_scriptManager->runString(utils::format("pilotRudder = %.4f\n", rudder));
        }
        lastSwing = swing;
        if (std::fabs(swing) > r.swing) {
            r.swing = std::fabs(swing);
            r.signedSwing = swing;
        }
        r.lowestPitch = std::min(r.lowestPitch, pitch);
        if (pitch < 3) r.tailUp = true;
        if (m->position.y > start.y + 100) {
            lifted = true;
            r.liftOff = std::hypot(m->position.x - start.x, m->position.z - start.z) / 100;
        }
    };
    // Flown frame by frame and ended at lift-off: nothing after it is judged.
    flightSession session(o);
    EXPECT_TRUE(session.started());
    if (!session.started()) return r;
    while (!lifted && session.elapsedMs() < o.seconds * 1000 - 1e-9) {
        session.frames(1);
        o.onFrame(session.elapsedMs(), *session.app);
    }
    return r;
}

}  // namespace

TEST(TakeOffTable, TheDefaultModelTakesOffBelievablyWithAndWithoutTheFieldsWind) {
    const takeOffCase cases[] = {
        // With the crosswind from the right the model weathercocks right into it unless the
        // pilot holds left rudder; held right rudder in calm air turns it right, as it should.
        // Up elevator keeps the nose from going down far on the bumps of the grass.
        // name                                       wind  thr  elev rud  corr  swing pitch lift-off
        {"neutral sticks", true, 255, 128, 128, false, 55, -14, 0},
        {"small left rudder", true, 255, 128, 109, false, 45, -14, 0},
        {"up elevator", true, 255, 166, 128, false, 45, -14, 40},
        {"up elevator, left rudder and corrections", true, 255, 166, 109, true, 15, -14, 40},
        {"neutral sticks", true, 128, 128, 128, false, 75, -14, 0},
        {"small left rudder", true, 128, 128, 109, false, 60, -14, 0},
        {"up elevator", true, 128, 166, 128, false, 50, -14, 55},
        {"up elevator, left rudder and corrections", true, 128, 166, 109, true, 15, -14, 55},
        {"neutral sticks", false, 255, 128, 128, false, 15, -14, 0},
        {"small right rudder", false, 255, 128, 147, false, 60, -14, 0},
        {"up elevator", false, 255, 166, 128, false, 10, -14, 40},
        {"up elevator, rudder corrections", false, 255, 166, 128, true, 10, -14, 40},
        {"neutral sticks", false, 128, 128, 128, false, 30, -14, 0},
        {"small right rudder", false, 128, 128, 147, false, 90, -14, 0},
        {"up elevator", false, 128, 166, 128, false, 12, -14, 55},
        {"up elevator, rudder corrections", false, 128, 166, 128, true, 10, -14, 55},
    };
    std::printf("| wind | throttle | sticks | heading change (deg) | lowest pitch (deg) | lift-off (m) | crash |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const takeOffCase& c : cases) {
        const char* wind = c.wind ? "1.5 m/s" : "calm";
        const char* throttle = c.throttle == 255 ? "full" : "half";
        SCOPED_TRACE(std::string(wind) + ", " + throttle + " throttle, " + c.name);
        takeOffResult r = fly(c);
        std::printf("| %s | %s | %s | %+.1f (within %.0f) | %.1f (above %.0f) | %s | %s |\n", wind, throttle, c.name,
                    r.signedSwing, c.largestSwing, r.lowestPitch, c.lowestPitch,
                    r.liftOff < 0 ? "not yet" : utils::format("%.1f", r.liftOff).c_str(), r.crashed ? "yes" : "no");
        std::fflush(stdout);
        EXPECT_FALSE(r.crashed);
        EXPECT_LT(r.swing, c.largestSwing) << "degrees off the runway's line before lift-off";
        EXPECT_GT(r.lowestPitch, c.lowestPitch) << "nosed over (degrees)";
        if (c.liftOffWithin > 0) {
            EXPECT_GT(r.liftOff, 5) << "m";
            EXPECT_LT(r.liftOff, c.liftOffWithin) << "m";
        }
        if (c.throttle == 255) {
            EXPECT_TRUE(r.tailUp) << "the tail never came up";
        }
    }
}

// A model that ends up on its nose has struck the ground with its propeller: it has crashed and
// is put back at its start after the crash delay (3 s by default). Resting on its wheels, or with
// the nose dipped a little, it has not.
TEST(TakeOffTable, AModelOnItsNoseHasCrashedAndIsReset) {
    struct noseCase {
        const char* name;
        float pitchDown;  // degrees, about the main wheels' contact
        bool crashes;
    };
    const noseCase cases[] = {{"on its wheels, tail up", 0, false},
                              {"nose dipped", 8, false},
                              {"standing on its nose", 60, true},
                              {"nosed over", 100, true}};
    for (const noseCase& c : cases) {
        SCOPED_TRACE(c.name);
        testSupport::tempFolder folder;
        flightRunOptions o;
        o.programFolder = CORVANE_PROGRAM_DIR;
        o.userFolder = folder.path();
        o.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n";  // idle, sticks centred
        o.seconds = 6;
        o.drawEvery = 1000;
        double placedAt = -1, crashedAt = -1, resetAt = -1;
        simDynamicMath::vec3 start;
        o.onFrame = [&](double ms, zarnApplication& app) {
            zarnObject* m = app.getModel(0);
            if (!m) return;
            if (placedAt < 0 && ms >= 1000) {
                placedAt = ms;
                start = m->position;
                // Turned nose down about the main wheels (9.5 ahead of and 25 below the centre
                // of gravity), held still.
                const float a = c.pitchDown / float(degreesPerRadian);
                const float up = 25 * std::cos(a) + 9.5f * std::sin(a);
                m->setOrientation(float(std::atan2(m->forward.x, m->forward.z) * degreesPerRadian), c.pitchDown);
                m->setPosition(start.x, start.y - 25 + up, start.z, true);
                return;
            }
            if (placedAt < 0) return;
            if (crashedAt < 0 && m->crashed) crashedAt = ms;
            if (crashedAt >= 0 && resetAt < 0 && !m->crashed) resetAt = ms;
        };
        flightRunResult r = runFlight(o);
        ASSERT_TRUE(r.started);
        ASSERT_GE(placedAt, 0);
        if (c.crashes) {
            ASSERT_GE(crashedAt, 0) << "standing on its nose did not crash it";
            EXPECT_LT(crashedAt - placedAt, 500);
            ASSERT_GE(resetAt, 0) << "not reset";
            EXPECT_NEAR(resetAt - crashedAt, 3000, 100);
        } else {
            EXPECT_LT(crashedAt, 0) << "crashed at " << crashedAt;
            EXPECT_EQ(r.modelsCreated, 1);
        }
    }
}
