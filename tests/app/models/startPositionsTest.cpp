#include <cmath>
#include <cstdio>

#include "tests/app/models/modelFlight.h"

// Each kind of model starts from a fresh settings folder where "flyingField" keeps the start
// positions of its kind for pilot 1: the helicopter on its pad left of the pilot, the glider on
// the launch line to the right (thrown 2 m up), the boat on the pond, and the default aircraft
// on the runway.
using namespace modelFlight;

TEST(StartPositions, EachKindOfModelStartsOnItsOwnSpot) {
    struct spotCase {
        const char* model;
        double x, z;     // cm, the spot "default 1" of the model's kind
        double heading;  // degrees
    } cases[] = {
        {"kestrelHeli", -1700, 1200, 0},
        {"skylarkGlider", 600, 1000 + 290, 0},  // thrown at 15 m/s: 2.9 m on after 0.2 s
        {"otterBoat", -3125, 5550, 90},
        {"pittsSpecial", -1800, 2500, 90},
    };
    for (const spotCase& c : cases) {
        SCOPED_TRACE(c.model);
        flight f;
        f.model = c.model;
        f.siteWind = false;
        f.seconds = 0.3;
        f.transmitter = transmitter({"0 128 128 0 128 0 0 0 0"});
        outcome o = fly(f);
        ASSERT_TRUE(o.run.started);
        EXPECT_EQ(o.run.modelName, c.model);
        const flightRow* first = at(o, 200);
        ASSERT_NE(first, nullptr);  // (its kinematics are read by the model's first steps)
        EXPECT_NEAR(first->position[0], c.x, 30);
        EXPECT_NEAR(first->position[2], c.z, 30);
        EXPECT_NEAR(std::fabs(std::remainder(first->heading * degrees - c.heading, 360)), 0, 3) << first->heading * degrees;
    }
}
