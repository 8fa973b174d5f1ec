#include <gtest/gtest.h>

#include "app/site/vxFlyingSite_spotList.h"
#include "app/site/vxSiteFileReader.h"
#include "tests/app/site/siteTestSupport.h"

using namespace siteTest;

namespace {

vxFlyingSiteSpot spot(const std::string& name, int kind, float x, float z, float angle1 = 0) {
    vxFlyingSiteSpot s;
    s.name = name;
    s.kind = kind;
    s.position = simVector3(x, 0, z);
    s.angle1 = angle1;
    return s;
}

// A list of defaults for pilots 1-3 (fixed-wing), a helicopter default, a glider slope, a
// training marker, a spot at the origin and one for any kind.
struct spotFixture {
    spotFixture() : list(&siteHost) {
        list.add(spot("default 1", 1, -1000, 2000));
        list.add(spot("default 2", 1, 1000, 2000));
        list.add(spot("default 3", 1, 2000, 2000));
        list.add(spot("default 1", 0, -500, 1000));
        list.add(spot("slope", 2, 0, 9000, 0.5f));
        list.add(spot("spot", 5, 0, 2500));
        list.add(spot("nowhere", 1, 0, 0));
        list.add(spot("meadow", 5, 4000, 4000));
        list.add(spot("strip", 1, -4000, 4000));
    }
    host siteHost;
    vxFlyingSite_spotList list;
};

}  // namespace

TEST(SpotList, ReadsRecordsInFileOrder) {
    vxfWriter::site s = fixtureSite();
    vxfWriter::site one;
    one.spots = s.spots;
    std::string bytes = vxfWriter::encode(one);
    const size_t spotsAt = 2481;
    vxSiteFileReader reader(bytes.substr(spotsAt));
    vxFlyingSite_spotList list;
    ASSERT_TRUE(list.read(reader));
    ASSERT_EQ(list.getSpots().size(), 3u);
    EXPECT_EQ(list.getSpots()[0].name, "default 1");
    EXPECT_FLOAT_EQ(list.getSpots()[0].angle1, 1.5f);  // rotation y
    EXPECT_FLOAT_EQ(list.getSpots()[1].position.x, 1000.0f);
    // A negative count reads none.
    std::string negative = bytes.substr(spotsAt);
    putInt(negative, 0, -5);
    vxSiteFileReader r2(negative);
    vxFlyingSite_spotList empty;
    EXPECT_TRUE(empty.read(r2));
    EXPECT_TRUE(empty.getSpots().empty());
}

struct KindCase {
    const char* name;
    int kind;
    float expectedX;  // 0: not found
};
static const KindCase kindCases[] = {
    {"default 1", 1, -1000},
    {"default 1", 0, -500},   // the helicopter's own
    {"default 1", 3, -1000},  // no watercraft spot: fixed-wing instead
    {"default 2", 0, 0},      // the kind exists, the name not for it
    {"nowhere", 1, 0},        // at the origin: never found
    {"meadow", 5, 4000},
    {"meadow", 4, 0},         // kind 4 becomes 1, and meadow is kind 5
};

TEST(SpotList, FindSpotOfKindFallsBackToFixedWing) {
    spotFixture f;
    for (const auto& c : kindCases) {
        vxFlyingSiteSpot s = f.list.findSpotOfKind(c.name, c.kind);
        EXPECT_EQ(s.isFound(), c.expectedX != 0) << c.name << " " << c.kind;
        if (c.expectedX != 0) {
            EXPECT_FLOAT_EQ(s.position.x, c.expectedX) << c.name << " " << c.kind;
        }
    }
    EXPECT_EQ(f.list.countOfKind(5), 2);
    EXPECT_EQ(f.list.countOfKind(3), 0);
    EXPECT_EQ(f.list.getDefaultSpot(1, 2).name, "default 3");
    EXPECT_FALSE(f.list.getDefaultSpot(1, 7).isFound());  // "default 8" does not exist
}

TEST(SpotList, FindFreeSpotSkipsOccupiedAndReservedSpots) {
    spotFixture f;
    EXPECT_FLOAT_EQ(f.list.findFreeSpot(1, 0).position.x, -1000);
    // Pilot 1's start is taken: the next pilot's default in order.
    f.siteHost.models[3] = {simVector3(-1000, 50, 2100), 1.0f};
    EXPECT_FLOAT_EQ(f.list.findFreeSpot(1, 0).position.x, 1000);
    // All defaults taken: the first candidate, never "spot" nor a "default" name.
    f.siteHost.models[4] = {simVector3(1000, 0, 2000), 1.0f};
    f.siteHost.models[5] = {simVector3(2000, 0, 2000), 1.0f};
    vxFlyingSiteSpot s = f.list.findFreeSpot(1, 0);
    EXPECT_EQ(s.name, "meadow");
    f.siteHost.models[6] = {simVector3(4100, 0, 4000), 1.0f};
    EXPECT_EQ(f.list.findFreeSpot(1, 0).name, "strip");
    f.siteHost.models[7] = {simVector3(-4000, 0, 4200), 1.0f};
    EXPECT_FALSE(f.list.findFreeSpot(1, 0).isFound());
    // Within 300 of the pilot's standpoint is never free.
    EXPECT_FALSE(f.list.isStartPositionFree(simVector3(0, 0, 299)));
    EXPECT_TRUE(f.list.isStartPositionFree(simVector3(0, 0, 300)));
}

TEST(SpotList, NextSpotCyclesFromTheStoredStart) {
    spotFixture f;
    f.siteHost.storedStarts[0] = spot("default 1", 1, -1000, 2000);
    EXPECT_EQ(f.list.nextSpot(1, 0).name, "default 2");
    f.siteHost.storedStarts[0] = spot("default 3", 1, 2000, 2000);
    EXPECT_EQ(f.list.nextSpot(1, 0).name, "meadow");
    f.siteHost.storedStarts[0] = spot("strip", 1, -4000, 4000);
    // Past the last candidate: the free spot of pilot 1.
    EXPECT_EQ(f.list.nextSpot(1, 0).name, "default 1");
    // A stored position that matches no spot: the free spot.
    f.siteHost.storedStarts[0] = spot("Custom", 1, 123, 456);
    EXPECT_EQ(f.list.nextSpot(1, 0).name, "default 1");
}

TEST(SpotList, ModelStartPosition) {
    spotFixture f;
    // Nothing stored: the name "default" is looked up as it is, and not found.
    EXPECT_FALSE(f.list.getModelStartPosition(1, 0).isFound());
    // The pilot's own default keeps stored angles when one is set.
    vxFlyingSiteSpot stored = spot("default 2", 1, 0, 0, 0.25f);
    f.siteHost.storedStarts[1] = stored;
    vxFlyingSiteSpot s = f.list.getModelStartPosition(1, 1);
    EXPECT_FLOAT_EQ(s.position.x, 1000);
    EXPECT_FLOAT_EQ(s.angle1, 0.25f);
    // A helicopter at "default 2", which has no helicopter spot: fixed-wing's, then.
    EXPECT_FLOAT_EQ(f.list.getModelStartPosition(0, 1).position.x, 1000);
    // "Custom" is the stored start itself.
    f.siteHost.storedStarts[1] = spot("Custom", 1, 777, 888);
    EXPECT_FLOAT_EQ(f.list.getModelStartPosition(1, 1).position.x, 777);
    // A named spot of any kind; its own angles when none are stored.
    f.siteHost.storedStarts[1] = spot("slope", 1, 0, 0);
    s = f.list.getModelStartPosition(1, 1);
    EXPECT_FLOAT_EQ(s.position.z, 9000);
    EXPECT_FLOAT_EQ(s.angle1, 0.5f);
    // A name this site lacks: the pilot's default.
    f.siteHost.storedStarts[1] = spot("elsewhere", 1, 0, 0);
    EXPECT_EQ(f.list.getModelStartPosition(1, 1).name, "default 2");
    // An active mode decides.
    f.siteHost.modeActive = true;
    f.siteHost.modeSpot = spot("training", 5, 5, 5);
    EXPECT_EQ(f.list.getModelStartPosition(1, 1).name, "training");
}

struct CrashCase {
    float x, y, z, scale;
    bool crashed;
};
static const CrashCase crashCases[] = {
    {60, 150, 0, 1, true},   {80, 150, 0, 1, false}, {60, 250, 0, 1, false}, {0, 199, 74, 1, true},
    {290, 0, 0, 10, true},   // scale 10 counts as 4: radius 300
    {310, 0, 0, 10, false},  {0, -50, 0, 0.5f, true}, {40, 0, 0, 0.5f, false},
};

TEST(FlyingSite, CrashZoneAtThePilotsPlace) {
    for (const auto& c : crashCases)
        EXPECT_EQ(vxFlyingSite::isInCrashZone(simVector3(c.x, c.y, c.z), c.scale), c.crashed)
            << c.x << " " << c.y << " " << c.z << " scale " << c.scale;
    world w;
    vxFlyingSite site(&w.siteHost);
    w.siteHost.models[0] = {simVector3(60, 150, 0), 1.0f};
    w.siteHost.models[2] = {simVector3(80, 150, 0), 1.0f};
    w.siteHost.models[5] = {simVector3(0, 0, 0), 1.0f};  // slots 4-7 are not the local pilots
    site.update();
    site.update();
    EXPECT_EQ(w.siteHost.crashes, (std::vector<int>{1, 1}));  // slot 0, kind 1, every update
}
