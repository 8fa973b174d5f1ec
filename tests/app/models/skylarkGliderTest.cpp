#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/site/vxWeather.h"
#include "app/site/vxWeather_thermal.h"
#include "engine/scene/simSceneLeaf.h"
#include "platform/gfx/math/simMatrix.h"
#include "tests/app/models/modelPilots.h"

// The thermal glider "skylarkGlider" flown through the whole program: thrown by hand from its
// launch line, it glides with a lift-to-drag ratio of 15 to 20 and a sink of 0.4 to 0.6 m/s,
// its spoilers (on the gear switch) steepen the glide, a thermal carries it up while it circles
// and it sinks outside one.
using namespace modelFlight;

namespace {

struct glide {
    double launchSpeed = 0, launchHeight = 0;  // m/s, m above the ground at the throw
    double sink = 0, ratio = 0;                // over the measured window: m/s, distance / height lost
};

// The glide between two times (s) of a flight.
glide measure(const outcome& o, double from, double to) {
    glide g;
    const flightRow *first = at(o, 50), *a = at(o, from * 1000), *b = at(o, to * 1000);
    if (!first || !a || !b) return g;
    g.launchSpeed = speedOf(*first) / 100;
    g.launchHeight = first->position[1] / 100;
    double lost = (a->position[1] - b->position[1]) / 100;
    g.sink = lost / (to - from);
    g.ratio = lost > 0 ? horizontal(*a, *b) / 100 / lost : 0;
    return g;
}

}  // namespace

TEST(SkylarkGlider, ThrownByHandItGlidesWithTheDesignedRatioAndSink) {
    struct glideCase {
        const char* name;
        bool wind;
        bool spoilers;  // out from the fifth second on
        double sinkLow, sinkHigh;    // m/s
        double ratioLow, ratioHigh;  // distance over the ground per height lost
        double from, to;             // the measured part of the glide (s)
    } cases[] = {
        // In calm air the ratio over the ground is the lift-to-drag ratio.
        {"calm, clean", false, false, 0.4, 0.6, 15, 20, 6, 13},
        // The field's wind (1.5 m/s) changes the ratio over the ground, not the sink.
        {"field's wind, clean", true, false, 0.4, 0.65, 10, 26, 6, 13},
        // Out, they double the sink or more: the glider is down within ten seconds.
        {"calm, spoilers out", false, true, 0.9, 3, 3, 10, 6, 9},
    };
    for (const glideCase& c : cases) {
        SCOPED_TRACE(c.name);
        flight f;
        f.model = "skylarkGlider";
        f.siteWind = c.wind;
        f.seconds = 14;
        f.transmitter = transmitter({"0 128 128 0 128 0 0 0 0", c.spoilers ? "5000 128 128 0 128 255 0 0 0" : "5000 128 128 0 128 0 0 0 0"});
        glidePilot pilot;
        f.onFrame = [&](double ms, zarnApplication& app) { pilot(ms, app); };
        outcome o = fly(f);
        ASSERT_TRUE(o.run.started);
        EXPECT_EQ(o.run.modelName, "skylarkGlider");
        glide g = measure(o, c.from, c.to);
        std::printf("%-22s launch %.1f m/s from %.1f m, sink %.2f m/s, glide ratio %.1f\n", c.name, g.launchSpeed,
                    g.launchHeight, g.sink, g.ratio);
        // The throw: 15 m/s, 2 m above the launch line.
        EXPECT_NEAR(g.launchSpeed, 15, 1);
        EXPECT_NEAR(g.launchHeight, 2.1, 0.3);
        EXPECT_GT(g.sink, c.sinkLow);
        EXPECT_LT(g.sink, c.sinkHigh);
        EXPECT_GT(g.ratio, c.ratioLow);
        EXPECT_LT(g.ratio, c.ratioHigh);
        EXPECT_TRUE(o.finite);
        EXPECT_FALSE(o.crashed);
        const flightRow* end = at(o, c.to * 1000);
        ASSERT_NE(end, nullptr);
        EXPECT_LT(std::fabs(end->roll) * degrees, 30);
        EXPECT_LT(std::fabs(end->pitch) * degrees, 20);
    }
}

// Circling with a little bank, the glider climbs in a thermal of the weather and sinks where
// there is none: the weather's thermals are moved under it, or far away.
TEST(SkylarkGlider, ItClimbsCirclingInAThermalAndSinksOutsideOne) {
    struct thermalCase {
        const char* name;
        bool inThermal;
        double until;              // s: the climb is measured from the 8th second to this one
        double gainLow, gainHigh;  // m
    } cases[] = {{"in a thermal", true, 28, 10, 60}, {"outside", false, 13, -8, -1.5}};
    for (const thermalCase& c : cases) {
        SCOPED_TRACE(c.name);
        flight f;
        f.model = "skylarkGlider";
        f.siteWind = false;
        f.seconds = c.until + 0.5;
        // Thermals of 3.2 m/s; from the sixth second the pilot circles at 25 degrees of bank with
        // a little right rudder.
        f.extraOptions = "options.weather_thermal_strength = 80\noptions.weather_thermal_duration = 100\n";
        f.transmitter = transmitter({"0 128 128 0 128 0 0 0 0", "6000 128 128 0 140 0 0 0 0"});
        glidePilot pilot(0.44);
        f.onFrame = [&](double ms, zarnApplication& app) {
            pilot(ms, app);
            zarnObject* m = app.getModel(0);
            if (!m || !app.weather) return;
            for (size_t i = 0; i < app.weather->thermals.size(); ++i) {
                vxWeather_thermal* t = app.weather->thermals[i];
                bool under = c.inThermal && i == 0;
                t->position = under ? simVector3(float(m->position.x), 0, float(m->position.z))
                                    : simVector3(90000.0f + 1000.0f * float(i), 0, 90000);
            }
        };
        outcome o = fly(f);
        ASSERT_TRUE(o.run.started);
        const flightRow *a = at(o, 8000), *b = at(o, c.until * 1000);
        ASSERT_TRUE(a && b);
        double gain = (b->position[1] - a->position[1]) / 100;
        std::printf("%-14s height gained %.1f m in %.0f s\n", c.name, gain, c.until - 8);
        EXPECT_GT(gain, c.gainLow);
        EXPECT_LT(gain, c.gainHigh);
        EXPECT_TRUE(o.finite);
        EXPECT_FALSE(o.crashed);
        EXPECT_EQ(o.modelsCreated, 1);
    }
}

// The glider's moving parts as the program draws them: each stick turns its own surface about
// the surface's hinge, the way the surface works on the glider, and the gear switch stands the
// spoilers up; centred sticks leave every surface in line.
TEST(SkylarkGlider, ItsSurfacesTurnWithTheSticks) {
    struct surfaceCase {
        const char* name;
        const char* node;
        simVector3 hinge, trailingEdge;  // points of the surface in the model's drawing (cm)
        double at;                       // ms: when the stick has been held for half a second
        double dx, dy;                   // how far the trailing edge moves then (cm)
    } cases[] = {
        // The model's left wing lies along +x (seen from behind a model flying along +z, +x is
        // on its left). Right aileron: the left aileron goes down, the right one up, 20 degrees
        // on 5 cm.
        {"right aileron, left side", "aileronLeft", {90, 12, -12}, {90, 12, -17}, 1500, 0, -1.71},
        {"right aileron, right side", "aileronRight", {-90, 12, -12}, {-90, 12, -17}, 1500, 0, 1.71},
        {"up elevator", "elevator", {0, 29, -78}, {0, 29, -82}, 2500, 0, 1.37},
        // Right rudder swings the rudder's trailing edge to the right wing's side (-x), 25 degrees.
        {"right rudder", "rudder", {0, 18.5f, -80}, {0, 18.5f, -85}, 3500, -2.11, 0},
        // The spoilers stand up 70 degrees from their front edges.
        {"spoilers, left", "spoilerLeft", {35, 12.9f, 1.5f}, {35, 12.9f, -1.5f}, 4500, 0, 2.82},
        {"spoilers, right", "spoilerRight", {-35, 12.9f, 1.5f}, {-35, 12.9f, -1.5f}, 4500, 0, 2.82},
    };
    flight f;
    f.model = "skylarkGlider";
    f.siteWind = false;
    f.seconds = 4.6;
    // Each stick alone for a second: aileron, elevator, rudder, then the gear switch.
    f.transmitter = transmitter({"0 128 128 0 128 0 0 0 0", "1000 255 128 0 128 0 0 0 0", "2000 128 255 0 128 0 0 0 0",
                                 "3000 128 128 0 255 0 0 0 0", "4000 128 128 0 128 255 0 0 0"});
    struct moved {
        simVector3 hinge, trailingEdge;
        bool seen = false;
    };
    std::map<std::string, moved> centred, held;  // by case name
    auto where = [](zarnApplication& app, const surfaceCase& c, moved& out) {
        zarnObject* m = app.getModel(0);
        if (!m) return;
        m->prepareForRender();  // the drawn surfaces take the script's turns
        std::vector<simSceneLeaf*> leaves;
        m->findLeaves(c.node, leaves);
        if (leaves.empty()) return;
        out.hinge = simVec3TransformCoord(c.hinge, leaves[0]->preTransform);
        out.trailingEdge = simVec3TransformCoord(c.trailingEdge, leaves[0]->preTransform);
        out.seen = true;
    };
    f.onFrame = [&](double ms, zarnApplication& app) {
        for (const surfaceCase& c : cases) {
            if (std::fabs(ms - 500) < 5) where(app, c, centred[c.name]);
            if (std::fabs(ms - c.at) < 5) where(app, c, held[c.name]);
        }
    };
    outcome o = fly(f);
    ASSERT_TRUE(o.run.started);
    for (const surfaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const moved &still = centred[c.name], &turned = held[c.name];
        ASSERT_TRUE(still.seen && turned.seen);
        EXPECT_NEAR(still.trailingEdge.x, c.trailingEdge.x, 0.01);
        EXPECT_NEAR(still.trailingEdge.y, c.trailingEdge.y, 0.01);
        // The hinge stays where it is; the trailing edge moves as the surface works.
        EXPECT_NEAR(turned.hinge.x, c.hinge.x, 0.01);
        EXPECT_NEAR(turned.hinge.y, c.hinge.y, 0.01);
        EXPECT_NEAR(turned.hinge.z, c.hinge.z, 0.01);
        EXPECT_NEAR(turned.trailingEdge.x - c.trailingEdge.x, c.dx, 0.1);
        EXPECT_NEAR(turned.trailingEdge.y - c.trailingEdge.y, c.dy, 0.1);
    }
}
