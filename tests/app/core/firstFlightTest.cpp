#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnObject.h"
#include "app/site/vxFlyingSite.h"
#include "engine/core/simScriptManager.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

// The whole program flown headless by the scripted transmitter on the manual clock, through
// the flight runner.
namespace {

flightRunOptions standardRun(const testSupport::tempFolder& folder, double seconds) {
    flightRunOptions o;
    o.programFolder = CORVANE_PROGRAM_DIR;
    o.userFolder = folder.path();
    o.transmitter = standardFlightScript();
    o.seconds = seconds;
    o.drawEvery = 1000;  // a picture every ten simulated seconds: the flight is what is checked
    return o;
}

bool finite(const flightRow& r) {
    const double v[] = {r.position[0], r.position[1], r.position[2], r.velocity[0], r.velocity[1],
                        r.velocity[2], r.heading,     r.pitch,       r.roll};
    return std::all_of(std::begin(v), std::end(v), [](double x) { return std::isfinite(x); });
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

}  // namespace

TEST(FirstFlight, StartsOnTheFieldFliesAMinuteFromTheTransmitterAndQuitSavesTheOptions) {
    testSupport::tempFolder folder;
    flightRunResult r = runFlight(standardRun(folder, 60));
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.siteName, "flyingField");
    EXPECT_EQ(r.modelName, "pittsSpecial");
    ASSERT_GE(r.rows.size(), 5900u);
    // The model stands at "default 1" on the runway before the throttle opens.
    auto first = std::find_if(r.rows.begin(), r.rows.end(), [](const flightRow& x) { return x.hasModel; });
    ASSERT_NE(first, r.rows.end());
    EXPECT_LT(first->timeMs, 200) << "the model is there from the first frames";
    EXPECT_NEAR(first->position[0], -1800, 60);
    EXPECT_NEAR(first->position[2], 2500, 60);
    double fastest = 0;
    for (const flightRow& row : r.rows) {
        ASSERT_TRUE(finite(row)) << "at " << row.timeMs << " ms";
        ASSERT_TRUE(row.hasModel) << "the model stays in its slot, at " << row.timeMs;
        EXPECT_FALSE(row.held) << "a receiving transmitter never holds, at " << row.timeMs;
        if (row.timeMs < 1500) {
            EXPECT_DOUBLE_EQ(row.throttle, -1) << "idle";
        }
        if (row.timeMs > 1600 && row.timeMs < 7000) {
            EXPECT_DOUBLE_EQ(row.throttle, 1) << "full throttle";
        }
        fastest = std::max(fastest, std::hypot(row.velocity[0], row.velocity[1], row.velocity[2]));
    }
    // The throttle drives the model: it leaves its start under power.
    EXPECT_GT(fastest, 400) << "cm/s";
    EXPECT_EQ(r.modelsCreated, 1);
    EXPECT_TRUE(r.optionsWritten);
}

// The standard flight: the model takes off from "default 1" under throttle, climbs, turns both
// ways and flies the minute out with its attitude bounded.
TEST(FirstFlight, TakesOffClimbsAndTurnsWithABoundedAttitude) {
    testSupport::tempFolder folder;
    flightRunResult r = runFlight(standardRun(folder, 60));
    ASSERT_TRUE(r.started);
    ASSERT_FALSE(r.rows.empty());
    const double ground = r.rows.front().position[1];
    double highest = ground, lowestAfterClimb = 1e9, headingMin = 1e9, headingMax = -1e9;
    for (const flightRow& row : r.rows) {
        highest = std::max(highest, row.position[1]);
        EXPECT_LT(std::fabs(row.pitch), 1.3) << row.timeMs;
        EXPECT_LT(std::fabs(row.roll), 1.4) << row.timeMs;
        if (row.timeMs > 20000) {
            lowestAfterClimb = std::min(lowestAfterClimb, row.position[1]);
            headingMin = std::min(headingMin, row.heading);
            headingMax = std::max(headingMax, row.heading);
        }
    }
    EXPECT_GT(highest - ground, 1500) << "climbs";
    // The take-off run: the model keeps to the runway's direction until it is a metre up, the
    // pilot holding a little right rudder against the field's crosswind (a ground loop swings
    // it round far beyond this).
    auto standing = std::find_if(r.rows.begin(), r.rows.end(), [](const flightRow& x) { return x.timeMs >= 1000; });
    ASSERT_NE(standing, r.rows.end());
    double widestSwing = 0;
    for (auto row = standing; row != r.rows.end() && row->position[1] < standing->position[1] + 100; ++row)
        widestSwing = std::max(widestSwing, std::fabs(std::remainder(row->heading - standing->heading, 2 * M_PI)));
    EXPECT_LT(widestSwing * 180 / M_PI, 25) << "degrees off the runway's direction before lift-off";
    EXPECT_GT(lowestAfterClimb - ground, 300) << "stays in the air after the climb";
    EXPECT_GT(headingMax - headingMin, 0.8) << "turns";
}

// A hard landing breaks the model; it is put back at its start spot after the crash delay of
// the default crash behaviour (3 s), as a new model, and flies on.
TEST(FirstFlight, AHardLandingCrashesTheModelAndItIsResetAfterTheDelay) {
    testSupport::tempFolder folder;
    flightRunOptions o = standardRun(folder, 9);
    double dropped = -1, crashedAt = -1, resetAt = -1;
    simDynamicMath::vec3 resetPosition;
    o.onFrame = [&](double ms, zarnApplication& app) {
        zarnObject* m = app.getModel(0);
        if (!m) return;
        if (dropped < 0 && ms >= 4000) {
            // Thrown at the ground at 15 m/s from 2 m up, off the runway's start.
            dropped = ms;
            simDynamicMath::vec3 p = m->mainBody()->getPosition();
            m->setPosition(p.x + 1500, 200, p.z, true);
            m->simDynamicObject::setLinearVelocity(simDynamicMath::vec3(0, -1500, 0), false);
        }
        if (crashedAt < 0 && m->crashed) crashedAt = ms;
        if (crashedAt >= 0 && resetAt < 0 && !m->crashed) {
            resetAt = ms;
            resetPosition = m->position;
        }
    };
    flightRunResult r = runFlight(o);
    ASSERT_TRUE(r.started);
    ASSERT_GE(dropped, 0);
    ASSERT_GE(crashedAt, 0) << "the hard landing did not break the model";
    EXPECT_LT(crashedAt - dropped, 300) << "it breaks as it hits the ground";
    ASSERT_GE(resetAt, 0) << "the broken model was not reset";
    EXPECT_GE(resetAt - crashedAt, 3000);
    EXPECT_LE(resetAt - crashedAt, 3100);
    // Back on its start spot, whole, and the rows never hold a NaN.
    EXPECT_NEAR(resetPosition.x, -1800, 60);
    EXPECT_NEAR(resetPosition.z, 2500, 60);
    for (const flightRow& row : r.rows) ASSERT_TRUE(finite(row)) << row.timeMs;
    EXPECT_TRUE(r.optionsWritten);
}

// Each run in a program of its own, as a pilot's runs are: the hash of the final state is the
// same.
TEST(FirstFlight, TheStandardFlightTwiceGivesTheSameFinalState) {
    testSupport::tempFolder folder;
    std::string hashes[2];
    for (int run = 0; run < 2; ++run) {
        std::string csv = folder.file("run" + std::to_string(run) + ".csv");
        std::string out = folder.file("run" + std::to_string(run) + ".txt");
        std::string command = std::string("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy CORVANE_FLIGHT_DRAW_EVERY=1000 \"") +
                              CORVANE_PROGRAM_DIR + "/flightRunner\" 25 standard \"" + csv + "\" > \"" + out + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::string text = testSupport::readFile(out);
        size_t at = text.find("state hash ");
        ASSERT_NE(at, std::string::npos) << text;
        hashes[run] = text.substr(at);
        EXPECT_NE(text.find("site flyingField, model pittsSpecial"), std::string::npos) << text;
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(testSupport::readFile(folder.file("run0.csv")), testSupport::readFile(folder.file("run1.csv")));
}

TEST(FirstFlight, WithoutAReceivingInterfaceTheSimulationIsHeld) {
    testSupport::tempFolder folder;
    flightRunOptions o = standardRun(folder, 3);
    o.transmitter.clear();
    flightRunResult r = runFlight(o);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.siteName, "flyingField");
    ASSERT_FALSE(r.rows.empty());
    for (const flightRow& row : r.rows) EXPECT_TRUE(row.held) << row.timeMs;
    EXPECT_TRUE(r.optionsWritten);
}

// The site's ground and skyline buffers are built by the first frame that draws the site: a
// started program that has only updated has none yet, and the first picture has them all.
TEST(FirstFlight, TheFirstDrawnFrameBuildsTheSiteGroundAndSkyline) {
    testSupport::tempFolder folder;
    flightRunOptions o = standardRun(folder, 1);
    flightSession session(o);
    ASSERT_TRUE(session.started());
    vxFlyingSite* site = session.app->flyingSite;
    ASSERT_NE(site, nullptr);
    for (int i = 0; i < 20; ++i) session.frame(false);
    EXPECT_FALSE(site->collision.renderGeometryPrepared());
    EXPECT_EQ(site->collision.groundBuffer, nullptr);
    session.frame(true);
    EXPECT_TRUE(site->collision.renderGeometryPrepared());
    ASSERT_NE(site->collision.groundBuffer, nullptr);
    ASSERT_NE(site->collision.groundIndices, nullptr);
    EXPECT_FALSE(site->collision.groundTiles.empty());
}

TEST(FirstFlight, ATransmitterThatStopsSendingHoldsTheFlightAndIsReportedOnce) {
    testSupport::tempFolder folder;
    flightRunOptions o = standardRun(folder, 14);
    o.transmitterStopsAt = 10;
    flightRunResult r = runFlight(o);
    ASSERT_TRUE(r.started);
    bool heldLate = true, flownEarly = false;
    for (const flightRow& row : r.rows) {
        ASSERT_TRUE(finite(row));
        if (row.timeMs > 3000 && row.timeMs < 9000 && !row.held) flownEarly = true;
        if (row.timeMs > 11000 && !row.held) heldLate = false;
    }
    EXPECT_TRUE(flownEarly);
    EXPECT_TRUE(heldLate);
    EXPECT_EQ(countOf(r.log, "transmitter of pilot 1 stopped sending"), 1);
    EXPECT_TRUE(r.optionsWritten);
}

TEST(FirstFlight, AModelThatCannotLoadFallsBackToTheDefaultModelOnce) {
    testSupport::tempFolder folder;
    flightRunOptions o = standardRun(folder, 3);
    o.model = "noSuchModel";
    flightRunResult r = runFlight(o);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.modelName, "pittsSpecial");
    EXPECT_EQ(countOf(r.log, "Model creation failed (2)"), 1);
    EXPECT_EQ(r.modelsCreated, 1);
}

TEST(FirstFlight, ASiteThatCannotLoadLeavesTheProgramRunningWithoutASite) {
    testSupport::tempFolder folder;
    flightRunOptions o = standardRun(folder, 2);
    o.site = "noSuchSite";
    flightRunResult r = runFlight(o);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.siteName, "");
    EXPECT_EQ(r.modelsCreated, 0) << "no model flies without a site";
    EXPECT_EQ(countOf(r.log, "flying site not found: noSuchSite"), 1);
    EXPECT_TRUE(r.optionsWritten);
}

TEST(FirstFlight, AModelUpdateThatRaisesEveryStepDoesNotStopTheProgram) {
    testSupport::tempFolder folder;
    flightRunOptions o = standardRun(folder, 4);
    bool broken = false;
    o.onFrame = [&broken](double ms, zarnApplication&) {
        if (ms >= 2000 && !broken) {
            broken = true;
            g_scriptManager->runString("objectType.pittsSpecial.update = function() error(\"engine seized\") end\n");
        }
    };
    flightRunResult r = runFlight(o);
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(broken);
    EXPECT_GE(countOf(r.log, "error running script: pittsSpecial.update"), 1);
    for (const flightRow& row : r.rows) ASSERT_TRUE(finite(row));
    EXPECT_TRUE(r.optionsWritten);
}

TEST(FirstFlight, ANonFiniteScriptForceIsRefusedAndReportedAndTheModelFliesOn) {
    testSupport::tempFolder folder;
    flightRunOptions o = standardRun(folder, 5);
    bool poisoned = false;
    o.onFrame = [&poisoned](double ms, zarnApplication&) {
        if (ms >= 2000 && !poisoned) {
            poisoned = true;
            g_scriptManager->runString(
                "local u = objectType.pittsSpecial.update\n"
                "objectType.pittsSpecial.update = function(i, dt)\n"
                "  objectType.pittsSpecial.update = u\n"
                "  object_addBodyForce(i, \"fuselage\", 0, 0/0, 0/0, 0/0, 0, 0, 0)\n"
                "  u(i, dt)\n"
                "end\n");
        }
    };
    flightRunResult r = runFlight(o);
    ASSERT_TRUE(r.started);
    for (const flightRow& row : r.rows) ASSERT_TRUE(finite(row)) << row.timeMs;
    EXPECT_EQ(countOf(r.log, "LUA_object_addBodyForce - invalid value"), 1);
    EXPECT_EQ(r.modelsCreated, 1);
    EXPECT_TRUE(r.rows.back().hasModel);
    EXPECT_TRUE(r.optionsWritten);
}

// The pictures the start-up scripts load for the overlay, the questions at quit, the failure
// panel and the bars across the screen are shipped: none of them is reported missing.
TEST(FirstFlight, TheStartUpFindsThePicturesOfTheOverlayAndTheQuestions) {
    testSupport::tempFolder folder;
    flightRunResult r = runFlight(standardRun(folder, 1));
    ASSERT_TRUE(r.started);
    const char* const pictures[] = {
        "icon_connectInterface_large.bmp", "icon_connectTX_large.bmp",       "icon_message_large.bmp",
        "icon_exit.bmp",                   "icon_exit_medium.bmp",           "exitIcon.bmp",
        "black_fade_vertical.bmp",         "black_fade_horizontal.bmp",      "icon_failureActive_engine.bmp",
        "icon_failureActive_elevator.bmp", "icon_failureActive_aileron.bmp", "icon_failureActive_rudder.bmp",
        "icon_failureActive_tailRotor.bmp", "icon_failureActive_fuel.bmp",   "icon_failureActive_crashed.bmp",
    };
    for (const char* picture : pictures) {
        EXPECT_EQ(countOf(r.log, std::string("Resource not found: ") + picture), 0) << picture;
        EXPECT_GE(countOf(r.log, std::string("Loading resource: ") + picture), 1) << picture;
    }
}

// Loading the model writes lines a pilot can read: the tail wheel's steering joint says its
// second axis turns freely, not two forty-digit numbers.
TEST(FirstFlight, TheModelsLoadWritesItsJointsInWordsAPilotReads) {
    testSupport::tempFolder folder;
    flightRunResult r = runFlight(standardRun(folder, 1));
    ASSERT_TRUE(r.started);
    EXPECT_EQ(countOf(r.log, "340282"), 0) << "the largest float written out";
    EXPECT_EQ(countOf(r.log, "Double hinge \"tailWheelSteer\": its second axis turns freely\n"), 1);
}
