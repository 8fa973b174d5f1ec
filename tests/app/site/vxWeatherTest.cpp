/*
 * Drives the site weather step by step under a manual clock and checks the wind, thermals, wind
 * areas and session message that result. Condition records go in from two sources, the user and
 * the flying site. Updates then drift the base wind, raise or fade gusts and spawn or age
 * thermals, and the results are read through getters or directly from fields. The host object
 * supplies options, pause state and session role, and collects sent messages. Random draws come
 * from one shared generator, so each fixture reseeds it on construction to keep a test independent
 * of those run before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "app/site/vxWeather.h"
#include "app/site/vxWeather_thermal.h"
#include "engine/core/utilsVectors.h"
#include "platform/random/platformRandom.h"
#include "tests/app/site/siteTestSupport.h"

using namespace siteTest;

namespace {

// The weather with a manual clock; steps of 10 ms as the fixed update makes them.
struct weatherFixture {
    weatherFixture() : weather(&siteHost, false) { platformRandom::seed(7); }
    // Time moves before each update, so every update sees ms of new time. Many small steps are
    // used instead of one jump: run(301) is 301 updates and 3010 ms in all.
    void run(int steps, double ms = 10) {
        for (int i = 0; i < steps; ++i) {
            clock.advanceMs(ms);
            weather.update();
        }
    }
    // Members are built in this order and destroyed in reverse. The weather receives a pointer to
    // siteHost, so siteHost must stay declared before it to exist first and go last.
    testSupport::manualClock clock;
    host siteHost;
    vxWeather weather;
};

// Base wind and gust share one direction, so their speeds simply add: 5 and 3 read as 8 at full
// gust. Fields not listed here, such as thermals, turbulence and gust frequency, keep the record's
// defaults.
vxWeatherConditions settings(float baseSpeed, float gustSpeed, float baseRandomness, float gustRandomness,
                             const simVector3& direction = simVector3(0, 0, 1)) {
    vxWeatherConditions c;
    c.baseSpeed = baseSpeed;
    c.gustSpeed = gustSpeed;
    c.baseRandomness = baseRandomness;
    c.gustRandomness = gustRandomness;
    c.baseDirection = direction;
    c.gustDirection = direction;
    return c;
}

// Two ground-level triangles share the diagonal from a to c. The last argument is half the side:
// square(1000, 1000, 500) spans 500 to 1500 on both axes.
std::vector<vxTriangle> square(float x, float z, float half) {
    simVector3 a(x - half, 0, z - half), b(x + half, 0, z - half), c(x + half, 0, z + half), d(x - half, 0, z + half);
    return {vxTriangle(a, d, c, -1), vxTriangle(a, c, b, -1)};
}

}  // namespace

TEST(Weather, WithoutRandomnessTheWindSettlesAndGustsDecay) {
    weatherFixture f;
    f.weather.setUserConditions(settings(5, 3, 0, 0));
    f.siteHost.options.useFlyingSiteConditions = false;
    // Right after assign the gust is at full speed.
    EXPECT_NEAR(f.weather.getWindSpeed(simVector3()), 8.0f, 1e-5);
    // Ten simulated seconds, long enough for the gust to fall below one percent of its 3.0.
    f.run(1000);
    EXPECT_FLOAT_EQ(f.weather.userConditions.targetBaseSpeed, 5.0f);
    EXPECT_FLOAT_EQ(f.weather.userConditions.currentBaseSpeed, 5.0f);
    EXPECT_LT(f.weather.userConditions.currentGustSpeed, 3.0f * 0.01f);
    simVector3 wind = f.weather.getWindAt(simVector3());
    // The tolerance leaves room for the remainder of the gust, which still adds up to 0.03 to the
    // base wind of 5.
    EXPECT_NEAR(wind.z, 5.0f, 0.1f);
    EXPECT_NEAR(wind.x, 0.0f, 1e-6);
}

TEST(Weather, DriftStaysWithinTheRandomnessAroundTheSetting) {
    weatherFixture f;
    // Blowing along -x: heading 90 degrees, so it may turn by up to 90 x 50% degrees.
    f.weather.setUserConditions(settings(10, 0, 50, 0, simVector3(-1, 0, 0)));
    std::set<int> targets;
    float lowest = 1e9f, highest = -1e9f, lowestHeading = 1e9f, highestHeading = -1e9f;
    for (int i = 0; i < 60; ++i) {
        f.run(1001);  // just over the ten seconds of each drift timer
        const vxWeatherConditions& c = f.weather.userConditions;
        lowest = std::min(lowest, c.targetBaseSpeed);
        highest = std::max(highest, c.targetBaseSpeed);
        // Speeds are stored in whole hundredths, so the set counts clearly different targets and
        // not rounding noise.
        targets.insert(int(c.targetBaseSpeed * 100));
        // The constant is slightly below pi, which makes 135 degrees read about 0.004 too high.
        // The 0.1 tolerance on the heading limits absorbs that.
        float h = utils::vectorHeading(c.targetBaseDirection) / 3.1415f * 180;
        lowestHeading = std::min(lowestHeading, h);
        highestHeading = std::max(highestHeading, h);
    }
    // Randomness is a percentage of the setting: 50% of 10 is 5, giving 5 to 15. The heading
    // limits follow the same way, 90 plus or minus 45 degrees.
    EXPECT_GE(lowest, 5.0f - 1e-4f);
    EXPECT_LE(highest, 15.0f + 1e-4f);
    EXPECT_GT(targets.size(), 20u);
    EXPECT_GE(lowestHeading, 45.0f - 0.1f);
    EXPECT_LE(highestHeading, 135.0f + 0.1f);
    // The outer limits alone would also pass if the heading stood still at 90. These two require
    // it to have wandered to both sides.
    EXPECT_LT(lowestHeading, 80.0f);
    EXPECT_GT(highestHeading, 100.0f);
}

TEST(Weather, HeadingZeroNeverTurnsAndSpeedZeroStaysZero) {
    weatherFixture f;
    // The allowed drift is a share of the value itself, so even 100% of a zero speed or a zero
    // heading is nothing. The default direction (0, 0, 1) is heading zero.
    f.weather.setUserConditions(settings(0, 0, 100, 100));
    f.run(5000);
    EXPECT_EQ(f.weather.userConditions.targetBaseSpeed, 0.0f);
    EXPECT_NEAR(f.weather.userConditions.targetBaseDirection.z, 1.0f, 1e-6);
    EXPECT_NEAR(f.weather.userConditions.targetBaseDirection.x, 0.0f, 1e-6);
}

TEST(Weather, GustsBuildUpWhenTheFrequencyAllows) {
    weatherFixture f;
    vxWeatherConditions c = settings(2, 6, 0, 0);
    c.gustFrequency = 20001;  // greater than every draw: a gust starts at once
    f.weather.setUserConditions(c);
    f.siteHost.options.useFlyingSiteConditions = false;
    f.run(1);
    EXPECT_EQ(f.weather.userConditions.gustActive, 1);
    // Five seconds let the gust climb towards 6. The 0.7 tolerance below is a little more than the
    // tenth of 6 at which a gust ends.
    f.run(500);
    // Within a tenth of the target the gust ends and the next one starts.
    EXPECT_NEAR(f.weather.userConditions.currentGustSpeed, 6.0f, 0.7f);
    // A frequency of 0 starts no new gusts, so what remains can only fade during the next 20
    // seconds.
    c.gustFrequency = 0;
    f.weather.setUserConditions(c);
    f.run(2000);
    EXPECT_LT(f.weather.userConditions.currentGustSpeed, 0.01f);
}

TEST(Weather, ThermalsSpawnOneAStepUpToTheStrengthsCount) {
    weatherFixture f;
    vxWeatherConditions c;
    c.thermalStrength = 61;
    f.weather.setUserConditions(c);
    f.run(1);
    EXPECT_EQ(f.weather.thermals.size(), 1u);
    f.run(1);
    EXPECT_EQ(f.weather.thermals.size(), 2u);
    f.run(1);
    EXPECT_EQ(f.weather.thermals.size(), 3u);
    // Ten further steps add nothing: strength 61 allows three thermals, and the count stays there.
    f.run(10);
    EXPECT_EQ(f.weather.thermals.size(), 3u);
    for (auto* t : f.weather.thermals) {
        EXPECT_EQ(t->position.y, 0.0f);
        // 400000000 is 20000 squared, so each thermal lies at least 20000 from the origin on the
        // ground plane, while both coordinates stay within 30000.
        EXPECT_GE(t->position.x * t->position.x + t->position.z * t->position.z, 400000000.0f);
        EXPECT_LE(std::fabs(t->position.x), 30000.0f);
        EXPECT_LE(std::fabs(t->position.z), 30000.0f);
    }
    f.weather.clearThermals();
    EXPECT_TRUE(f.weather.thermals.empty());
}

TEST(Weather, ThermalPlacementCoversItsWholeRange) {
    // Two draws make one: positions reach both ends of -30000..30000.
    platformRandom::seed(3);
    int lowest = 1 << 30, highest = -(1 << 30);
    for (int i = 0; i < 20000; ++i) {
        // A limit of 60001 yields 0 to 60000, which the subtraction shifts to -30000 to 30000.
        int v = vxRandomBelow(60001) - 30000;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // With an even spread, about one draw in sixty falls within 1000 of each end, some 330 of the
    // 20000. Missing either end would mean that the range is not covered.
    EXPECT_LT(lowest, -29000);
    EXPECT_GT(highest, 29000);
    EXPECT_EQ(vxRandomBelow(1), 0);
    // An empty range yields 0 just as a range of one value does, so a caller may pass a count of
    // zero.
    EXPECT_EQ(vxRandomBelow(0), 0);
}

TEST(Weather, ThermalsLiftWithinTheirReachAndExpire) {
    weatherFixture f;
    vxWeatherConditions c;
    c.thermalStrength = 50;
    c.thermalDuration = 1;  // 3000 ms
    f.weather.userConditions.assign(c);
    // The constructor enters the thermal in the weather's list by itself. The test does not delete
    // it, and t is not touched again once the list has let go of it.
    auto* t = new vxWeather_thermal(&f.weather, simVector3(30000, 0, 0));
    // Subtracting the cached wind isolates the lift, 2.0 for strength 50. The point is 24999 away
    // on the ground plane, just inside the reach of 25000.
    EXPECT_NEAR(f.weather.getWindAt(simVector3(30000, 500, 24999)).y - f.weather.cachedWind.y, 2.0f, 1e-5);
    EXPECT_NEAR(f.weather.getWindAt(simVector3(30000, 500, 25000)).y, f.weather.cachedWind.y, 1e-6);  // strict
    EXPECT_NEAR(f.weather.getWindAt(simVector3()).y, f.weather.cachedWind.y, 1e-6);  // the origin ignores them
    // Paused, a thermal does not age.
    f.siteHost.paused = true;
    // 5000 ms is well past the 3000 ms lifetime, so any ageing during the pause would show at
    // once.
    t->step(5000);
    EXPECT_EQ(t->elapsed, 0.0f);
    f.siteHost.paused = false;
    // With strength 0 no replacement spawns when the thermal expires; otherwise the list could not
    // be relied on to end up empty.
    c.thermalStrength = 0;
    f.weather.userConditions.assign(c);
    // 3010 ms, one step beyond the lifetime.
    f.run(301);
    EXPECT_TRUE(f.weather.thermals.empty());
}

TEST(Weather, WindAreasReplaceTheWindInside) {
    weatherFixture f;
    f.weather.setUserConditions(settings(2, 0, 0, 0));
    vxWeatherConditions first = settings(6, 0, 0, 0, simVector3(1, 0, 0));
    first.turbulence = 50;
    vxWeatherConditions second = settings(9, 0, 0, 0, simVector3(0, 0, -1));
    f.weather.addWindArea(std::make_unique<vxWeather_windArea>(first, square(1000, 1000, 500)));
    // The second square spans x from 900 to 1900 and overlaps the first from 900 to 1500. So x =
    // 700 lies in the first alone and x = 1200 in both.
    f.weather.addWindArea(std::make_unique<vxWeather_windArea>(second, square(1400, 1000, 500)));
    simVector3 inFirst = f.weather.getWindAt(simVector3(700, 0, 1000));
    EXPECT_NEAR(inFirst.x, 6.0f, 1e-5);
    simVector3 inBoth = f.weather.getWindAt(simVector3(1200, 0, 1100));
    EXPECT_NEAR(inBoth.z, -9.0f, 1e-5);  // the one added last wins
    EXPECT_NEAR(f.weather.getWindSpeed(simVector3(700, 0, 1000)), 6.0f, 1e-5);
    EXPECT_NEAR(f.weather.getWindAt(simVector3(5000, 0, 5000)).z, 2.0f, 1e-5);
    EXPECT_NEAR(f.weather.getWindAt(simVector3()).z, 2.0f, 1e-5);
    // The first area's turbulence of 50 must not leak out to the origin, which lies outside both
    // squares.
    EXPECT_EQ(f.weather.getTurbulence(simVector3()), 0.0f);
    EXPECT_NEAR(f.weather.getWindDirection(simVector3(5000, 0, 5000)), 0.0f, 1e-3);
    f.weather.clearWindAreas();
    EXPECT_NEAR(f.weather.getWindAt(simVector3(700, 0, 1000)).z, 2.0f, 1e-5);
}

TEST(Weather, MessageCarriesBothSourcesIn664Bytes) {
    weatherFixture host;
    vxWeatherConditions user = settings(4, 2, 10, 20, simVector3(-1, 0, 0));
    user.turbulence = 30;
    user.thermalStrength = 40;
    user.thermalDuration = 5;
    user.gustFrequency = 100;
    host.weather.setUserConditions(user);
    host.weather.setFlyingSiteConditions(settings(3, 0, 0, 0, simVector3(0, 0, -1)));
    // Switching the source off clears its flag in byte 2 of the message, although site conditions
    // have been set.
    host.siteHost.options.useFlyingSiteConditions = false;
    std::vector<uint8_t> message = host.weather.buildMessage();
    // The size is 8 bytes of header plus two records of 328 bytes, so the user record starts at 8
    // and the site record at 336. The assertion stops the test before the fixed offsets below are
    // read.
    ASSERT_EQ(message.size(), 664u);
    EXPECT_EQ(message[0], 93);
    EXPECT_EQ(message[1], 1);
    EXPECT_EQ(message[2], 0);
    float baseSpeed;
    // The base speed lies 72 bytes into a record; copying the bytes avoids an unaligned float
    // read.
    std::memcpy(&baseSpeed, &message[8 + 72], 4);
    EXPECT_EQ(baseSpeed, 4.0f);

    weatherFixture client;
    client.siteHost.sessionClient = true;
    // A speed of 8 is set first so that the reset to 0 by the message can be told from a value
    // that was zero all along.
    client.weather.setFlyingSiteConditions(settings(8, 0, 0, 0));
    ASSERT_TRUE(client.weather.applyMessage(message.data(), message.size()));
    EXPECT_EQ(client.weather.userConditions.baseSpeed, 4.0f);
    EXPECT_EQ(client.weather.userConditions.currentGustSpeed, 2.0f);
    EXPECT_EQ(client.weather.userConditions.thermalDuration, 5.0f);
    EXPECT_NEAR(client.weather.userConditions.baseDirection.x, -1.0f, 1e-6);
    // The site flag was clear: a fresh record.
    EXPECT_EQ(client.weather.siteConditions.baseSpeed, 0.0f);
    // A client keeps its wind constant between messages.
    simVector3 before = client.weather.getWindAt(simVector3());
    // The received record has a gust of 2 and non-zero randomness, so five seconds of normal
    // simulation would change the wind. Exact equality shows that the client leaves it alone.
    client.run(500);
    simVector3 after = client.weather.getWindAt(simVector3());
    EXPECT_EQ(before.x, after.x);
    EXPECT_EQ(before.z, after.z);
}

TEST(Weather, HostSendsTheMessageEverySecond) {
    weatherFixture f;
    f.siteHost.sessionHost = true;
    f.run(250);  // 2.5 s
    EXPECT_EQ(f.siteHost.sent.size(), 2u);
    f.siteHost.paused = true;
    // Two more seconds would bring the count to four if the message timer ran on during a pause.
    f.run(200);
    EXPECT_EQ(f.siteHost.sent.size(), 2u);
}

TEST(Weather, HostileMessagesAreRefused) {
    weatherFixture sender;
    sender.weather.setUserConditions(settings(4, 2, 10, 20));
    const std::vector<uint8_t> good = sender.weather.buildMessage();
    struct hostileCase {
        size_t offset;
        float value;
    };
    // Each case overwrites one float of an otherwise valid message. Offsets from 8 fall in the
    // user record and those from 336 in the site record.
    const hostileCase cases[] = {
        {8 + 72, -3.0f},       {8 + 72, NAN},          {8 + 76, INFINITY}, {8 + 72, 1e20f},
        {8 + 96, 500.0f},      {8 + 120, -1.0f},       {8 + 116, 1e9f},    {8 + 0, NAN},
        {336 + 72, -1.0f},     {336 + 104, NAN},
    };
    for (const auto& c : cases) {
        weatherFixture receiver;
        receiver.weather.setUserConditions(settings(1, 1, 1, 1));
        std::vector<uint8_t> bytes = good;
        // Sets the site flag, because with it clear the receiver starts a fresh site record
        // instead of taking the one in the message.
        bytes[2] = 1;
        std::memcpy(&bytes[c.offset], &c.value, 4);
        EXPECT_FALSE(receiver.weather.applyMessage(bytes.data(), bytes.size())) << c.offset << " " << c.value;
        // Refusal is all or nothing: the receiver keeps its own 1.0, and even the valid fields of
        // the message, such as the sender's speed of 4, do not get in when the site record is the
        // bad one.
        EXPECT_EQ(receiver.weather.userConditions.baseSpeed, 1.0f);
    }
    // A zero direction cannot be a wind's.
    std::vector<uint8_t> zero = good;
    std::memset(&zero[8], 0, 12);
    weatherFixture receiver;
    EXPECT_FALSE(receiver.weather.applyMessage(zero.data(), zero.size()));
    // Wrong sizes and ids.
    EXPECT_FALSE(receiver.weather.applyMessage(good.data(), good.size() - 1));
    // The size is right here, so the null pointer alone must cause the refusal.
    EXPECT_FALSE(receiver.weather.applyMessage(nullptr, 664));
    std::vector<uint8_t> wrongId = good;
    wrongId[0] = 92;
    EXPECT_FALSE(receiver.weather.applyMessage(wrongId.data(), wrongId.size()));
}

TEST(Weather, SanitiseBringsRecordsIntoRange) {
    vxWeatherConditions c;
    c.baseSpeed = -5;
    c.gustSpeed = NAN;
    c.baseRandomness = 1e9f;
    c.thermalDuration = INFINITY;
    c.baseDirection = simVector3(0, 0, 0);
    c.gustDirection = simVector3(0, 0, 2);
    EXPECT_FALSE(c.isValid());
    // The return value tells whether anything was changed, hence true here and false on the second
    // call below, when the record is already in range.
    EXPECT_TRUE(c.sanitise());
    EXPECT_TRUE(c.isValid());
    // Negative, NaN and infinite values become 0, while a finite value that is too large is cut to
    // its maximum. A zero direction becomes (0, 0, 1), and one of length 2 is scaled to length 1.
    EXPECT_EQ(c.baseSpeed, 0.0f);
    EXPECT_EQ(c.gustSpeed, 0.0f);
    EXPECT_EQ(c.baseRandomness, vxWeatherConditions::maxPercent);
    EXPECT_EQ(c.thermalDuration, 0.0f);
    EXPECT_EQ(c.baseDirection.z, 1.0f);
    EXPECT_EQ(c.gustDirection.z, 1.0f);
    EXPECT_FALSE(c.sanitise());
}

TEST(Weather, ThermalMarkersFadeInAndOut) {
    weatherFixture f;
    f.siteHost.options.showThermals = true;
    vxWeatherConditions c;
    c.thermalDuration = 1;
    f.weather.userConditions.assign(c);
    auto* t = new vxWeather_thermal(&f.weather, simVector3(25000, 0, 0));
    // The age is set directly, without any update, so no other thermal can spawn. At 500 of 3000
    // ms the marker is halfway through fading in.
    t->elapsed = 500;
    auto markers = f.weather.getThermalMarkers();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].lines.size(), 2u * 204);
    // The top byte of the colour is the opacity. Half of 255 is 127.5, times 0.6 is 76.5, cut to
    // 76; in mid-life the full 255 gives 153.
    EXPECT_EQ(markers[0].colour >> 24, uint32_t(int(127.5f * 0.6f)));
    t->elapsed = 1500;
    EXPECT_EQ(f.weather.getThermalMarkers()[0].colour >> 24, uint32_t(int(255 * 0.6f)));
    f.siteHost.options.showThermals = false;
    EXPECT_TRUE(f.weather.getThermalMarkers().empty());
}

TEST(Weather, SameSeedSameWeather) {
    auto run = [] {
        weatherFixture f;
        // Reseeds after the fixture's own seed, before any conditions are set, so each run
        // consumes the same sequence of draws from its start.
        platformRandom::seed(42);
        vxWeatherConditions c = settings(7, 4, 60, 80, simVector3(-0.6f, 0, 0.8f));
        c.gustFrequency = 120;
        c.turbulence = 25;
        c.thermalStrength = 65;
        c.thermalDuration = 2;
        f.weather.setUserConditions(c);
        f.weather.setFlyingSiteConditions(settings(2, 1, 30, 30, simVector3(1, 0, 0)));
        f.run(6000);
        std::vector<unsigned char> state(vxWeatherConditions::packedSize * 2);
        f.weather.userConditions.pack(state.data());
        f.weather.siteConditions.pack(state.data() + vxWeatherConditions::packedSize);
        for (auto* t : f.weather.thermals) {
            // The raw bytes of each position are appended in list order, so the comparison demands
            // bit-identical floats and the same spawning order, not mere closeness.
            const unsigned char* p = reinterpret_cast<const unsigned char*>(&t->position);
            state.insert(state.end(), p, p + sizeof(t->position));
        }
        return state;
    };
    std::vector<unsigned char> first = run(), second = run();
    EXPECT_EQ(first, second);
    EXPECT_GT(first.size(), vxWeatherConditions::packedSize * 2);  // thermals were made
}

// One combination of enabled sources with the wind it must give: the user blows at 3 and the site
// at 2 along z, so both together give 5.
struct SourceCase {
    bool user, site;
    float expectedZ, expectedSpeed;
};
static const SourceCase sourceCases[] = {
    {true, true, 5.0f, 5.0f},
    {true, false, 3.0f, 3.0f},
    {false, true, 2.0f, 2.0f},
    {false, false, 0.0f, 0.0f},
};

TEST(Weather, CachedWindSumsTheEnabledSources) {
    for (const auto& c : sourceCases) {
        weatherFixture f;
        // The options are in place before the conditions, so any wind worked out while those are
        // set already respects them; no update runs in this test.
        f.siteHost.options.useUserConditions = c.user;
        f.siteHost.options.useFlyingSiteConditions = c.site;
        f.weather.setUserConditions(settings(3, 0, 0, 0));
        f.weather.setFlyingSiteConditions(settings(2, 0, 0, 0));
        EXPECT_NEAR(f.weather.getWindAt(simVector3()).z, c.expectedZ, 1e-5) << c.user << c.site;
        EXPECT_NEAR(f.weather.getWindSpeed(simVector3()), c.expectedSpeed, 1e-5) << c.user << c.site;
    }
}

TEST(Weather, ThermalsWithoutDurationNeverExpireAndAreNotShown) {
    weatherFixture f;
    f.siteHost.options.showThermals = true;
    vxWeatherConditions c;
    c.thermalStrength = 10;
    c.thermalDuration = 0;
    f.weather.setUserConditions(c);
    f.run(10000);  // 100 s
    ASSERT_EQ(f.weather.thermals.size(), 1u);
    // 10000 steps make 100000 ms, less the first step of 10 ms, during which the thermal did not
    // yet exist.
    EXPECT_NEAR(f.weather.thermals[0]->elapsed, 99990.0f, 1.0f);  // made at the end of the first step
    auto markers = f.weather.getThermalMarkers();
    ASSERT_EQ(markers.size(), 1u);
    // The marker is still returned, but with an opacity of 0, so it is hidden by its colour and
    // not by being left out of the list.
    EXPECT_EQ(markers[0].colour >> 24, 0u);
}
