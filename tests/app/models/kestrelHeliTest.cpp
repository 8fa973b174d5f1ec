#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/utils.h"
#include "tests/app/models/modelPilots.h"

// The helicopter "kestrelHeli" flown through the whole program from its pad: it spools up,
// lifts off into a hover that a pilot holds with small corrections, climbs on the collective,
// yaws on the tail rotor, and comes down in autorotation with the engine cut.
using namespace modelFlight;

namespace {

// Idle, then the engine on with the collective low while the head spools up.
const std::vector<std::string> spoolUp = {"0 128 128 0 128 0 0 0 0", "500 128 128 255 128 0 100 0 0"};

}  // namespace

TEST(KestrelHeli, SpoolsUpAndHoversWithSmallCorrections) {
    for (bool wind : {false, true}) {
        SCOPED_TRACE(wind ? "field's wind" : "calm");
        flight f;
        f.model = "kestrelHeli";
        f.siteWind = wind;
        f.seconds = 18;
        f.transmitter = transmitter(spoolUp);
        hoverPilot pilot;
        f.onFrame = [&](double ms, zarnApplication& app) { pilot(ms, app); };
        outcome o = fly(f);
        ASSERT_TRUE(o.run.started);
        EXPECT_EQ(o.run.modelName, "kestrelHeli");
        const flightRow *start = at(o, 100), *a = at(o, 8000), *b = at(o, 18000);
        ASSERT_TRUE(start && a && b);
        double drift = std::hypot(b->position[0] - a->position[0], b->position[2] - a->position[2]) / 100;
        double height = (b->position[1] - start->position[1]) / 100;
        std::printf("hover %s: height %.2f m, drift %.2f m in 10 s\n", wind ? "in wind" : "calm", height, drift);
        EXPECT_LT(drift, 2);
        EXPECT_NEAR(height, 3, 1);
        EXPECT_TRUE(o.finite);
        EXPECT_FALSE(o.crashed);
        EXPECT_LT(std::fabs(b->roll) * degrees, 20);
        EXPECT_LT(std::fabs(b->pitch) * degrees, 20);
    }
}

// From the hover the collective climbs the model, the tail rotor turns it at the rate asked, and
// with the engine cut at 30 m it comes down in autorotation and lands whole after a flare.
TEST(KestrelHeli, ClimbsYawsAndLandsInAutorotation) {
    struct heliCase {
        const char* name;
        double climbTo;    // m the pilot's collective holds
        int tailRotor;     // raw channel 4 from the 14th second
        bool cutEngine;    // the engine off at the 24th second, then the autorotation pilot
        double seconds;
    } cases[] = {
        {"climb to 10 m", 10, 128, false, 16},
        {"full right tail rotor", 3, 255, false, 16},
        {"autorotation from 30 m", 30, 128, true, 40},
    };
    for (const heliCase& c : cases) {
        SCOPED_TRACE(c.name);
        flight f;
        f.model = "kestrelHeli";
        f.siteWind = false;
        f.seconds = c.seconds;
        std::vector<std::string> lines = spoolUp;
        lines.push_back(utils::format("14000 128 128 255 %d 0 100 0 0", c.tailRotor));
        lines.push_back(utils::format("15000 128 128 255 128 0 100 0 0"));
        if (c.cutEngine) lines.push_back("24000 128 128 0 128 0 100 0 0");
        f.transmitter = transmitter(lines);
        hoverPilot pilot;
        pilot.height = c.climbTo * 100;
        // The turn to the right in the second of tail rotor, added up frame by frame: a signed
        // turn, which a turn the wrong way cannot pass for one the right way.
        double fastestDescent = 0, lastHeading = 0, turned = 0;
        f.onFrame = [&](double ms, zarnApplication& app) {
            zarnObject* m = app.getModel(0);
            if (!m) return;
            if (c.cutEngine && ms >= 24000) {
                // Autorotation: the collective low to keep the head speed, a flare near the ground.
                double above = m->position.y - pilot.start.y;
                pilot.height = -1000;
                pilot(ms, app);
                setHand("collective_pitch", above < 600 ? 0.7 : 0.05);
                fastestDescent = std::max(fastestDescent, double(-m->linearVelocity.y) / 100);
                return;
            }
            pilot(ms, app);
            const double heading = std::atan2(m->forward.x, m->forward.z);
            if (ms > 14000 && ms < 15005) turned += turnedRight(lastHeading, heading) * degrees;
            lastHeading = heading;
        };
        outcome o = fly(f);
        ASSERT_TRUE(o.run.started);
        const flightRow *start = at(o, 100), *end = at(o, c.seconds * 1000 - 100);
        ASSERT_TRUE(start && end);
        double height = (end->position[1] - start->position[1]) / 100;
        std::printf("%-24s height %.1f m, turned %.0f degrees right in the second of tail rotor, fastest descent %.1f m/s\n",
                    c.name, height, turned, fastestDescent);
        EXPECT_TRUE(o.finite);
        EXPECT_FALSE(o.crashed);
        EXPECT_EQ(o.modelsCreated, 1);
        if (c.cutEngine) {
            EXPECT_LT(height, 0.5) << "down on the ground";
            EXPECT_GT(fastestDescent, 3);
            EXPECT_LT(fastestDescent, 12);
        } else {
            EXPECT_NEAR(height, c.climbTo, 1);
        }
        // At full right tail rotor it turns at about the rate set (4 rad/s, 230 degrees a
        // second), nose right; centred, it keeps its heading against the rotor's torque.
        if (c.tailRotor > 128) {
            EXPECT_GT(turned, 180);
            EXPECT_LT(turned, 260);
        } else {
            EXPECT_LT(std::fabs(turned), 5);
        }
    }
}

// The stock "Mode 2 Helicopter" profile from a fresh settings folder: the left stick alone sets
// the blade pitch and the throttle through the profile's curves. Stick at the bottom: the engine
// stands; a third up: the governor spools the head up to its speed; at the stick's centre the
// model hovers. The gear switch holds the throttle: the engine stops and the head winds down.
TEST(KestrelHeli, FliesOnTheStockHelicopterProfile) {
    struct profileCase {
        const char* name;
        bool holdAt18;  // the throttle-hold switch on at the 18th second
    } cases[] = {{"hover on the collective stick", false}, {"throttle hold", true}};
    for (const profileCase& c : cases) {
        SCOPED_TRACE(c.name);
        flight f;
        f.model = "kestrelHeli";
        f.siteWind = false;
        f.seconds = 24;
        f.extraOptions = helicopterProfile;
        // Stick at the bottom, then a third up: low pitch on the ground while the head spools.
        std::vector<std::string> lines = {"0 128 128 0 128 0 128 0 0", "1000 128 128 90 128 0 128 0 0"};
        if (c.holdAt18) lines.push_back("18000 128 128 90 128 255 128 0 0");
        f.transmitter = transmitter(lines);
        hoverPilot pilot;
        double headAt500 = -1, headAt6 = 0, headAt24 = 0, throttleAt24 = -1;
        f.sticks = [&](double ms, zarnApplication& app, uint8_t channels[8]) { pilot.sticks(ms, app, channels); };
        f.onFrame = [&](double ms, zarnApplication& app) {
            const std::string s = modelState(app);
            if (std::fabs(ms - 500) < 5) headAt500 = scriptNumber(s + ".mainRotorSpeed");
            if (std::fabs(ms - 7000) < 5) headAt6 = scriptNumber(s + ".mainRotorSpeed");
            if (ms >= 23990) {
                headAt24 = scriptNumber(s + ".mainRotorSpeed");
                throttleAt24 = scriptNumber(s + ".inputThrottle");
            }
        };
        outcome o = fly(f);
        ASSERT_TRUE(o.run.started);
        const flightRow *start = at(o, 100), *a = at(o, 10000), *b = at(o, 18000), *end = at(o, 23900);
        ASSERT_TRUE(start && a && b && end);
        const double drift = horizontal(*a, *b) / 100, height = (b->position[1] - start->position[1]) / 100;
        std::printf("%-30s head %.0f rpm at 7 s, hover %.2f m, drift %.2f m, head %.0f rpm at 24 s\n", c.name,
                    headAt6, height, drift, headAt24);
        EXPECT_TRUE(o.finite);
        EXPECT_FALSE(o.crashed);
        EXPECT_EQ(headAt500, 0) << "the stick at the bottom: the engine stands";
        EXPECT_NEAR(headAt6, 1530, 20) << "a third up: the governor's head speed";
        // The pilot's hands hold the stick's centre for the hover and move it by the height's
        // error: the model keeps the height asked only when the pitch curve's centre gives the
        // hover's pitch (a straight curve from -1 to 1 would leave it 1.8 m too high).
        EXPECT_NEAR(height, 3, 0.5);
        EXPECT_LT(drift, 2);
        if (c.holdAt18) {
            EXPECT_EQ(throttleAt24, 0);
            EXPECT_LT(headAt24, 1300) << "the head winds down without the engine";
            EXPECT_LT((end->position[1] - start->position[1]) / 100, 0.5) << "down on the ground";
        } else {
            EXPECT_GT(throttleAt24, 0.75);
            EXPECT_NEAR(headAt24, 1530, 20);
            EXPECT_NEAR((end->position[1] - start->position[1]) / 100, 3, 1);
        }
    }
}

// Hands off in the air, the sticks centred: the model keeps its attitude within a few degrees
// for seconds, drifting as a helicopter does, instead of rolling over on the tail rotor's push.
TEST(KestrelHeli, HandsOffItKeepsItsAttitude) {
    flight f;
    f.model = "kestrelHeli";
    f.siteWind = false;
    f.seconds = 11.5;
    f.extraOptions = helicopterProfile;
    // Spooled up on the ground, a firm lift-off, then the collective stick near the hover's.
    f.transmitter = transmitter({"0 128 128 0 128 0 128 0 0", "1000 128 128 90 128 0 128 0 0",
                                 "7000 128 128 150 128 0 128 0 0", "8000 128 128 132 128 0 128 0 0"});
    outcome o = fly(f);
    ASSERT_TRUE(o.run.started);
    const flightRow *a = at(o, 8000), *b = at(o, 11000);
    ASSERT_TRUE(a && b);
    const double rolled = std::fabs(b->roll - a->roll) * degrees, pitched = std::fabs(b->pitch - a->pitch) * degrees;
    std::printf("hands off for 3 s: rolled %.1f, pitched %.1f degrees, %.1f m up\n", rolled, pitched,
                (b->position[1] - a->position[1]) / 100);
    EXPECT_TRUE(o.finite);
    EXPECT_FALSE(o.crashed);
    EXPECT_GT(b->position[1] - a->position[1], 100) << "in the air, climbing a little";
    EXPECT_LT(rolled, 8);
    EXPECT_LT(pitched, 8);
}
