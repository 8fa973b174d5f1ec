#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/site/vxFlyingSite.h"
#include "engine/core/utils.h"
#include "tests/support/testSupport.h"
#include "tests/app/models/modelFlight.h"

// The electric boat "otterBoat" on the pond of "flyingField", driven through the whole
// program: it floats level at its waterline, comes onto the plane at full throttle, turns at
// full rudder, leaves a wake, and stops at the bank without breaking or leaving numbers.
using namespace modelFlight;

TEST(OtterBoat, FloatsLevelAtItsWaterline) {
    for (bool wind : {false, true}) {
        SCOPED_TRACE(wind ? "field's wind" : "calm");
        flight f;
        f.model = "otterBoat";
        f.siteWind = wind;
        f.seconds = 8;
        f.transmitter = transmitter({"0 128 128 0 128 0 0 0 0"});
        outcome o = fly(f);
        ASSERT_TRUE(o.run.started);
        EXPECT_EQ(o.run.modelName, "otterBoat");
        const flightRow *start = at(o, 50), *end = at(o, 7900);
        ASSERT_TRUE(start && end);
        // The spot lies on the water (40 cm below the field); the centre of gravity is on the
        // design waterline.
        double waterline = end->position[1] - (-40);
        std::printf("at rest %s: centre of gravity %.1f cm from the water, pitch %.1f, roll %.1f degrees\n",
                    wind ? "in wind" : "calm", waterline, end->pitch * degrees, end->roll * degrees);
        EXPECT_NEAR(waterline, 0, 2.5);
        EXPECT_LT(std::fabs(end->pitch) * degrees, 3);
        EXPECT_LT(std::fabs(end->roll) * degrees, 3);
        EXPECT_LT(speedOf(*end), 30);
        EXPECT_TRUE(o.finite);
        EXPECT_FALSE(o.crashed);
    }
}

TEST(OtterBoat, PlanesTurnsLeavesAWakeAndStopsAtTheBank) {
    struct boatCase {
        const char* name;
        int rudder;  // raw channel 4 from the start of the run
        double turnLow, turnHigh;  // degrees turned (positive: to the right)
    } cases[] = {{"straight into the bank", 128, -30, 30},
                 {"full right rudder", 255, 600, 1500},
                 {"full left rudder", 0, -1500, -600}};
    for (const boatCase& c : cases) {
        SCOPED_TRACE(c.name);
        flight f;
        f.model = "otterBoat";
        f.siteWind = false;
        f.seconds = 14;
        f.transmitter = transmitter({"0 128 128 0 128 0 0 0 0", utils::format("2000 128 128 255 %d 0 0 0 0", c.rudder)});
        size_t mostWakes = 0;
        f.onFrame = [&](double, zarnApplication& app) {
            if (vxFlyingSite* site = app.getFlyingSite()) mostWakes = std::max(mostWakes, site->water.wakes.size());
        };
        outcome o = fly(f);
        ASSERT_TRUE(o.run.started);
        double fastest = 0, highest = -1e9, minX = 1e9, maxX = -1e9, minZ = 1e9, maxZ = -1e9, turned = 0, mostRoll = 0;
        const flightRow* rest = at(o, 1900);
        ASSERT_NE(rest, nullptr);
        double last = rest->heading;
        for (const flightRow& r : o.run.rows) {
            if (!r.hasModel || r.timeMs < 2000) continue;
            fastest = std::max(fastest, speedOf(r) / 100);
            highest = std::max(highest, r.position[1] - rest->position[1]);
            minX = std::min(minX, r.position[0]), maxX = std::max(maxX, r.position[0]);
            minZ = std::min(minZ, r.position[2]), maxZ = std::max(maxZ, r.position[2]);
            turned += turnedRight(last, r.heading) * degrees;
            last = r.heading;
            // Heeling out of the turn: the left side down in a right turn (a negative roll).
            if (r.timeMs > 6000) mostRoll = std::max(mostRoll, (c.turnLow > 0 ? -r.roll : r.roll) * degrees);
        }
        double across = std::max(maxX - minX, maxZ - minZ) / 100;
        std::printf("%-24s fastest %.1f m/s, hull rose %.1f cm, turned %.0f degrees within %.1f m, roll up to %.1f, "
                    "wakes %zu\n",
                    c.name, fastest, highest, turned, across, mostRoll, mostWakes);
        EXPECT_TRUE(o.finite);
        EXPECT_FALSE(o.crashed);
        EXPECT_EQ(o.modelsCreated, 1);
        EXPECT_GT(mostWakes, 3u);
        // Full throttle brings it past its planing speed (2.5 m/s).
        EXPECT_GT(fastest, 3.3);
        EXPECT_LT(fastest, 6);
        EXPECT_GT(turned, c.turnLow);
        EXPECT_LT(turned, c.turnHigh);
        const flightRow* end = at(o, 13900);
        ASSERT_NE(end, nullptr);
        if (c.rudder == 128) {
            // Straight on it comes onto the plane, its hull lifted out of the water; the bank
            // stops it: nearly still at the far shore, the hull whole.
            EXPECT_GT(highest, 1.5);
            EXPECT_LT(speedOf(*end) / 100, 0.5);
            EXPECT_GT(across, 12);
        } else {
            // At full rudder it circles within 8 m, heeling out of its turn (the water's grip on
            // the keel, below the centre of gravity, pulls the bottom inwards).
            EXPECT_LT(across, 8);
            EXPECT_GT(mostRoll, 1.5);
        }
    }
}

// In a steady wind of 4 m/s the boat, left at idle on the pond, drifts downwind and turns its
// bow into the wind, as a hull with its cabin's windage behind its keel does; in calm air it
// stays where it is. The boat starts facing +x; the winds blow across it (towards +z, away from
// the pilot) and along it from behind (towards +x).
TEST(OtterBoat, DriftsDownwindAndTurnsItsBowIntoTheWind) {
    struct windCase {
        const char* name;
        double speed, wx, wz;  // m/s, the way it blows
        double driftLow;       // m downwind after 14 s, at least (calm: at most 0.3 m anywhere)
        bool turnsIntoIt;      // the bow turns at least 30 degrees towards the wind
    } cases[] = {{"calm", 0, 1, 0, 0, false},
                 {"across, away from the pilot", 4, 0, 1, 1.5, true},
                 {"from behind", 4, 1, 0, 1.5, false}};
    for (const windCase& c : cases) {
        SCOPED_TRACE(c.name);
        flight f;
        f.model = "otterBoat";
        f.siteWind = false;
        f.seconds = 14;
        f.transmitter = transmitter({"0 128 128 0 128 0 0 0 0"});
        if (c.speed > 0)
            f.extraOptions = utils::format(
                "options.weather_useUserConditions = 1\noptions.weather_windspeed_base = %g\n"
                "options.weather_windspeed_gust = 0\noptions.weather_base_randomness = 0\n"
                "options.weather_gust_randomness = 0\noptions.weather_turbulence = 0\n"
                "options.weather_winddirection_base = {%g, 0, %g}\n",
                c.speed, c.wx, c.wz);
        outcome o = fly(f);
        ASSERT_TRUE(o.run.started);
        const flightRow *a = at(o, 100), *b = at(o, 14000);
        ASSERT_TRUE(a && b);
        const double dx = (b->position[0] - a->position[0]) / 100, dz = (b->position[2] - a->position[2]) / 100;
        const double downwind = dx * c.wx + dz * c.wz, across = dx * c.wz - dz * c.wx;
        // Where the bow points against where the wind comes from (degrees; 0: into the wind).
        const double from = std::atan2(-c.wx, -c.wz);
        const double offWindBefore = std::fabs(std::remainder(a->heading - from, 2 * M_PI)) * degrees;
        const double offWindAfter = std::fabs(std::remainder(b->heading - from, 2 * M_PI)) * degrees;
        std::printf("%-28s drifted %.2f m downwind, %.2f m across; bow %.0f then %.0f degrees off the wind\n",
                    c.name, downwind, across, offWindBefore, offWindAfter);
        EXPECT_TRUE(o.finite);
        EXPECT_FALSE(o.crashed);
        if (c.speed == 0) {
            EXPECT_LT(std::hypot(dx, dz), 0.3);
        } else {
            EXPECT_GT(downwind, c.driftLow);
            EXPECT_LT(std::fabs(across), downwind);
        }
        if (c.turnsIntoIt) EXPECT_LT(offWindAfter, offWindBefore - 30);
    }
}

namespace {

using testSupport::freeUdpPort;

// The boat's picture in a screenshot of the pilot's view: it rests in the middle of the frame on
// the pond. Counts the pixels of its paint, lit or in shade (the colour of one of its scheme's
// two colours, at a fifth of its brightness or more), and the near-black pixels around it.
struct boatPixels {
    bool read = false;
    int paint = 0, dark = 0;
};
bool boatPaintPixel(int r, int g, int b) {
    static const int scheme[2][3] = {{0xF2, 0xEE, 0xE4}, {0x1F, 0x4F, 0xA8}};
    const int m = std::max({r, g, b});
    if (m == 0) return false;
    for (const auto& c : scheme) {
        const float cm = float(std::max({c[0], c[1], c[2]})), k = float(m) / cm;
        if (k < 0.2f || k > 1.3f) continue;
        if (std::fabs(float(r) / float(m) - float(c[0]) / cm) <= 0.12f &&
            std::fabs(float(g) / float(m) - float(c[1]) / cm) <= 0.12f &&
            std::fabs(float(b) / float(m) - float(c[2]) / cm) <= 0.12f)
            return true;
    }
    return false;
}
boatPixels boatPixelsIn(const std::string& bmpFile) {
    boatPixels out;
    std::string d = testSupport::readFile(bmpFile);
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 | uint32_t(uint8_t(d[at + 2])) << 16 |
               uint32_t(uint8_t(d[at + 3])) << 24;
    };
    if (d.size() < 54 || d.compare(0, 2, "BM") != 0) return out;
    const size_t offset = u32(10);
    const int width = int(u32(18)), height = std::abs(int32_t(u32(22))), bytes = (uint8_t(d[28]) | uint8_t(d[29]) << 8) / 8;
    const bool bottomUp = int32_t(u32(22)) > 0;
    const size_t row = (size_t(width) * size_t(bytes) + 3) & ~size_t(3);
    if (bytes < 3 || d.size() < offset + row * size_t(height)) return out;
    out.read = true;
    for (int y = height * 340 / 768; y < height * 440 / 768; ++y)
        for (int x = width * 432 / 1024; x < width * 592 / 1024; ++x) {
            const size_t at = offset + size_t(bottomUp ? height - 1 - y : y) * row + size_t(x) * size_t(bytes);
            const int b = uint8_t(d[at]), g = uint8_t(d[at + 1]), r = uint8_t(d[at + 2]);
            if (boatPaintPixel(r, g, b)) ++out.paint;
            if (std::max({r, g, b}) < 60) ++out.dark;
        }
    return out;
}

}  // namespace

// The boat keeps its paint when the pilot hosts a session through the create dialog: the
// session flies the pilot's model anew in the pilot's slot, and that model must be drawn as the
// first one was, not black. Checked on the pixels of the boat before and after, a few frames
// drawn.
TEST(OtterBoat, KeepsItsPaintWhenASessionStarts) {
    testSupport::tempFolder folder;
    flight f;
    f.model = "otterBoat";
    f.siteWind = false;
    f.seconds = 12;
    f.transmitter = transmitter({"0 128 128 0 128 0 0 0 0"});
    flightRunOptions o = optionsFor(f, folder.path());
    o.drawEvery = 50;
    o.extraOptions += "\noptions.multiplayer_serverPort = " + std::to_string(freeUdpPort()) +
                      "\noptions.multiplayer_clientPort = " + std::to_string(freeUdpPort()) +
                      "\noptions.multiplayer_masterServerIp = \"127.0.0.1\"\n";
    o.screenshotPrefix = folder.file("boat_");
    o.steps = "wait 2\n"
              "shot before\n"
              "call func_multiplayer_createSession\n"
              "await element edit_sessionName\n"
              "text edit_sessionName Boat trial\n"
              "value check_advertiseSession 0\n"
              "call func_createMultiplayerSession_create\n"
              "await users 1\n"
              "wait 2\n"
              "shot after\n"
              "quit\n";
    flightRunResult run = runFlight(o);
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.stepsFailed) << run.log;
    EXPECT_EQ(run.modelName, "otterBoat");
    bool started = false;
    for (const std::string& m : run.messages) started = started || m.find("Boat trial") != std::string::npos;
    EXPECT_TRUE(started) << "the session did not start";
    for (const char* moment : {"before", "after"}) {
        SCOPED_TRACE(moment);
        boatPixels p = boatPixelsIn(folder.file(std::string("boat_") + moment + ".bmp"));
        std::printf("boat %s the session: %d paint, %d near-black pixels\n", moment, p.paint, p.dark);
        ASSERT_TRUE(p.read);
        EXPECT_GE(p.paint, 20) << "the boat's paint is missing";
        // Its dark cabin and its shadow on the water are near black; a boat drawn without its
        // paint is near black all over.
        EXPECT_LT(p.dark, 3 * p.paint) << "the boat is drawn dark";
    }
}
