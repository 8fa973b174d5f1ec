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
        double fastestDescent = 0, headingAt14 = 0, headingAt15 = 0;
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
            double heading = std::atan2(m->forward.x, m->forward.z);
            if (std::fabs(ms - 14000) < 5) headingAt14 = heading;
            if (std::fabs(ms - 15000) < 5) headingAt15 = heading;
        };
        outcome o = fly(f);
        ASSERT_TRUE(o.run.started);
        const flightRow *start = at(o, 100), *end = at(o, c.seconds * 1000 - 100);
        ASSERT_TRUE(start && end);
        double height = (end->position[1] - start->position[1]) / 100;
        double turned = std::remainder(headingAt15 - headingAt14, 2 * M_PI) * degrees;
        std::printf("%-24s height %.1f m, turned %.0f degrees in the second of tail rotor, fastest descent %.1f m/s\n",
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
        // At full tail rotor it turns at about the rate set (4 rad/s, 230 degrees a second),
        // nose right; centred, it keeps its heading against the rotor's torque.
        if (c.tailRotor > 128) {
            EXPECT_GT(turned, 120);
            EXPECT_LT(turned, 260);
        } else {
            EXPECT_LT(std::fabs(turned), 5);
        }
    }
}
