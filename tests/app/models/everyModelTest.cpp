#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/core/utils.h"
#include "tests/app/models/modelPilots.h"

// What every shipped model of the other kinds does on a standard flight of a minute through the
// whole program: no value that is not a number, an attitude that stays bounded, the same flight
// twice over (the determinism hash); a crash where one should happen, and the model back at
// its start after it; and absurd tuned values refused without stopping the program.
using namespace modelFlight;

namespace {

struct standardFlight {
    const char* model;
    const char* transmitter;
    double largestAttitude;  // degrees of pitch and of roll, while in the air or afloat
    // A fresh pilot per run; one that flies ahead writes down the fastest it flew (m/s).
    std::function<std::function<void(double, zarnApplication&)>(double& fastestAhead)> pilot;
};

// The helicopter's minute: spool up, hover at 3 m, climb to 10 m and fly ahead at 12 m/s from
// the 22nd second, then back to hover over its pad from the 34th.
struct heliMinute {
    hoverPilot hover;
    double fastest = 0;
    void operator()(double ms, zarnApplication& app) {
        if (ms >= 18000) hover.height = 1000;
        hover.holdPlace = !(ms >= 22000 && ms < 34000);
        hover.forwardSpeed = 1200;
        hover(ms, app);
        if (zarnObject* m = app.getModel(0))
            if (ms >= 22000 && ms < 34000) fastest = std::max(fastest, double(m->linearVelocity.length()) / 100);
    }
};

std::vector<standardFlight> standardFlights() {
    return {
        {"kestrelHeli", "interval 10\n0 128 128 0 128 0 0 0 0\n500 128 128 255 128 0 100 0 0\n", 50,
         [](double& fastestAhead) {
             auto p = std::make_shared<heliMinute>();
             return [p, &fastestAhead](double ms, zarnApplication& app) {
                 (*p)(ms, app);
                 fastestAhead = p->fastest;
             };
         }},
        // The glider circles down until it lands, and is thrown again after each landing.
        {"skylarkGlider", "interval 10\n0 128 128 0 128 0 0 0 0\n6000 128 128 0 140 0 0 0 0\n", 60,
         [](double&) {
             auto p = std::make_shared<glidePilot>(0.44);
             return [p](double ms, zarnApplication& app) { (*p)(ms, app); };
         }},
        // The boat circles the pond at full throttle with a little right rudder.
        {"otterBoat", "interval 10\n0 128 128 0 128 0 0 0 0\n1000 128 128 255 180 0 0 0 0\n", 20, nullptr},
    };
}

}  // namespace

TEST(EveryModel, FliesAStandardMinuteBoundedAndTheSameTwice) {
    for (const standardFlight& s : standardFlights()) {
        SCOPED_TRACE(s.model);
        uint64_t hashes[2] = {0, 0};
        for (int run = 0; run < 2; ++run) {
            flight f;
            f.model = s.model;
            f.transmitter = s.transmitter;
            f.seconds = 60;
            f.extraOptions = "options.weather_thermal_strength = 0\n";
            double fastestAhead = -1;
            if (s.pilot) f.onFrame = s.pilot(fastestAhead);
            outcome o = fly(f);
            ASSERT_TRUE(o.run.started);
            EXPECT_EQ(o.run.modelName, s.model);
            EXPECT_TRUE(o.finite);
            EXPECT_FALSE(o.crashed);
            // The attitude in the air (a glider that lands may well tip onto a wing tip).
            double largest = 0;
            for (const flightRow& r : o.run.rows) {
                if (!r.hasModel || (s.model != std::string("otterBoat") && r.position[1] < 150)) continue;
                largest = std::max({largest, std::fabs(r.pitch) * degrees, std::fabs(r.roll) * degrees});
            }
            if (run == 0) std::printf("%-14s largest pitch or roll %.1f degrees\n", s.model, largest);
            EXPECT_LT(largest, s.largestAttitude);
            // The helicopter's minute in the field's wind is also its flight ahead (below).
            if (fastestAhead >= 0) {
                if (run == 0) std::printf("helicopter ahead in wind: fastest %.1f m/s\n", fastestAhead);
                EXPECT_GT(fastestAhead, 10);
                EXPECT_LT(fastestAhead, 15);
            }
            hashes[run] = o.run.stateHash;
        }
        EXPECT_EQ(hashes[0], hashes[1]);
    }
}

// The helicopter flies ahead at 10 to 15 m/s on the standard minute. In the field's wind that
// is the first 36 s of its standard minute above (the thermals it turns off are not felt by
// then: the two flights are the same to that time), checked there; here in calm air.
TEST(EveryModel, TheHelicopterFliesAheadAtTenToFifteenMetresASecond) {
    flight f;
    f.model = "kestrelHeli";
    f.siteWind = false;
    f.seconds = 36;
    f.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n500 128 128 255 128 0 100 0 0\n";
    heliMinute minute;
    f.onFrame = [&](double ms, zarnApplication& app) { minute(ms, app); };
    outcome o = fly(f);
    ASSERT_TRUE(o.run.started);
    std::printf("helicopter ahead calm: fastest %.1f m/s\n", minute.fastest);
    EXPECT_GT(minute.fastest, 10);
    EXPECT_LT(minute.fastest, 15);
    EXPECT_FALSE(o.crashed);
    EXPECT_TRUE(o.finite);
}

// A helicopter pushed nose down near the ground and a glider dived into it crash, and the
// program puts the model back at its start.
TEST(EveryModel, CrashesWhereItShouldAndStartsAgain) {
    struct crashCase {
        const char* model;
        const char* transmitter;
    } cases[] = {
        {"kestrelHeli", "interval 10\n0 128 128 0 128 0 0 0 0\n500 128 128 255 128 0 100 0 0\n"
                        "6000 128 128 255 128 0 200 0 0\n6800 128 0 255 128 0 150 0 0\n"},
        {"skylarkGlider", "interval 10\n0 128 128 0 128 0 0 0 0\n1500 128 0 0 128 0 0 0 0\n"},
    };
    for (const crashCase& c : cases) {
        SCOPED_TRACE(c.model);
        flight f;
        f.model = c.model;
        f.siteWind = false;
        f.seconds = 14;
        f.transmitter = c.transmitter;
        outcome o = fly(f);
        ASSERT_TRUE(o.run.started);
        EXPECT_TRUE(o.crashed);
        // Back at its start some time after the crash (the crash delay).
        const flightRow* first = at(o, 50);
        ASSERT_NE(first, nullptr);
        bool away = false, back = false;
        for (const flightRow& r : o.run.rows) {
            if (!r.hasModel) continue;
            double d = std::hypot(r.position[0] - first->position[0], r.position[2] - first->position[2]);
            if (d > 100) away = true;
            else if (away && d < 1) back = true;
        }
        EXPECT_TRUE(back);
        EXPECT_TRUE(o.finite);
        EXPECT_EQ(o.run.modelName, c.model);
    }
}

// Absurd tuned values (no mass, a negative head speed, a blade pitch that is no number), set in
// the model's table in flight as the in-flight tuning does: the model refuses them and flies on
// its defaults, says so once for each, and the program goes on; the hover pilot keeps it in the
// air. (A value merely beyond its range is clamped to it.)
TEST(EveryModel, AbsurdTunedValuesAreClampedAndReportedOnce) {
    flight f;
    f.model = "kestrelHeli";
    f.siteWind = false;
    f.seconds = 14;
    f.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n500 128 128 255 128 0 100 0 0\n";
    hoverPilot pilot;
    f.onFrame = [&](double ms, zarnApplication& app) {
        if (std::fabs(ms - 9000) < 5)
            g_scriptManager->runString("local p = objectType[\"kestrelHeli\"]\n"
                                       "p.mass = 0\np.headSpeed = -1500\np.maxPitch = 0 / 0\np.cyclicRate = 25\n");
        pilot(ms, app);
    };
    outcome o = fly(f);
    ASSERT_TRUE(o.run.started);
    const char* reports[] = {"kestrelHeli: the value of mass (0) is outside 10 to 100; flying with 37.5",
                             "kestrelHeli: the value of headSpeed (-1500) is outside 800 to 2500; flying with 1530",
                             "kestrelHeli: the value of cyclicRate (25) is outside 0.5 to 10; flying with 10",
                             "kestrelHeli: the value of maxPitch (nan) is outside 0.05 to 0.35; flying with 0.21"};
    for (const char* r : reports) {
        size_t first = o.run.log.find(r);
        EXPECT_NE(first, std::string::npos) << r;
        if (first != std::string::npos) { EXPECT_EQ(o.run.log.find(r, first + 1), std::string::npos) << r; }
    }
    EXPECT_TRUE(o.finite);
    EXPECT_FALSE(o.crashed);
    EXPECT_EQ(o.modelsCreated, 1);
}
