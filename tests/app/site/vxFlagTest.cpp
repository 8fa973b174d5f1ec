#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/site/vxFlyingSite_flag.h"
#include "app/site/vxWeather.h"
#include "engine/scene/simGeometry.h"
#include "tests/app/site/siteTestSupport.h"

using namespace siteTest;

// Flags and the windsock on real ODE bodies in the physics world, pushed by the weather's wind.
namespace {

vxWeatherConditions steadyWind(float speed, const simVector3& direction) {
    vxWeatherConditions c;
    c.baseSpeed = speed;
    c.baseDirection = direction;
    c.gustDirection = direction;
    return c;
}

// Runs the flag and the world together for n steps of 10 ms.
void run(world& w, vxFlyingSite_flag& flag, int steps) {
    for (int i = 0; i < steps; ++i) {
        w.weatherObject->update();
        flag.update();
        w.step();
    }
    flag.update();
}

simVector3 horizontal(const simVector3& v) { return simVector3(v.x, 0, v.z); }

}  // namespace

// In calm air (a wind below 1 m/s, here from the east) the tip is pushed by (0, 0, 5) every
// step: the cloth stands out towards +z, not along the light air, and the chain still hangs
// below the top of the pole.
TEST(SiteFlags, InCalmAirTheClothStreamsTowardsPlusZ) {
    for (const simVector3& direction : {simVector3(0, 0, 1), simVector3(-1, 0, 0)}) {
        world w;
        w.siteHost.options.useFlyingSiteConditions = false;
        w.weatherObject->setUserConditions(steadyWind(0.5f, direction));
        const simVector3 foot(100, 0, -200);
        vxFlyingSite_flag flag(&w.siteHost, "layout_flag", foot, 300, vxFlyingSite_flag::flag);
        ASSERT_NE(flag.segments[0].body, nullptr);
        run(w, flag, 400);
        ASSERT_LT(simVec3Length(w.weatherObject->getWindAt(foot)), 1.0f);
        simVector3 offset = flag.tip() - foot;
        EXPECT_GT(offset.z, 10.0f) << offset.x << " " << offset.z;  // hanging limp it stays at 0
        EXPECT_LT(std::fabs(offset.x), 2.0f) << offset.x << " " << offset.z;
        EXPECT_LT(offset.y, 300.0f - 10.0f);  // below the top of the pole
        EXPECT_GT(offset.y, 300.0f - 110.0f);  // the chain does not stretch
    }
}

TEST(SiteFlags, TheTipStreamsDownwind) {
    world w;
    w.siteHost.options.useFlyingSiteConditions = false;
    const simVector3 foot(0, 0, 0);
    w.weatherObject->setUserConditions(steadyWind(8, simVector3(1, 0, 0)));
    vxFlyingSite_flag flag(&w.siteHost, "layout_flag", foot, 300, vxFlyingSite_flag::flag);
    run(w, flag, 400);
    simVector3 wind = horizontal(w.weatherObject->getWindAt(foot));
    ASSERT_GT(simVec3Length(wind), 1.0f);
    simVector3 offset = horizontal(flag.tip() - foot);
    EXPECT_GT(simVec3Length(offset), 50.0f);
    EXPECT_GT(simVec3Dot(simVec3Normalize(offset), simVec3Normalize(wind)), 0.95f);
    // The cloth is built around the moved chain: a ribbon of two triangles per pair of samples.
    flag.buildCloth();
    EXPECT_EQ(flag.cloth.size(), 39u * 6u);
}

TEST(SiteFlags, TheWindsockTurnsIntoTheWind) {
    world w;
    w.siteHost.options.useFlyingSiteConditions = false;
    const simVector3 foot(-2500, 0, 800);
    vxFlyingSite_flag sock(&w.siteHost, "windsock", foot, 400, vxFlyingSite_flag::windsock);
    const simVector3 directions[] = {simVector3(0, 0, 1), simVector3(-1, 0, 0), simVector3(0.7071f, 0, -0.7071f)};
    for (const simVector3& d : directions) {
        SCOPED_TRACE(testing::Message() << d.x << " " << d.z);
        w.weatherObject->setUserConditions(steadyWind(6, d));
        run(w, sock, 600);
        simVector3 wind = horizontal(w.weatherObject->getWindAt(foot));
        simVector3 offset = horizontal(sock.tip() - foot);
        EXPECT_GT(simVec3Length(offset), 60.0f);
        EXPECT_GT(simVec3Dot(simVec3Normalize(offset), simVec3Normalize(wind)), 0.95f);
    }
    sock.buildCloth();
    EXPECT_EQ(sock.cloth.size(), 10u * 37u * 6u);
}

TEST(SiteFlags, APausedFlagKeepsItsPhaseAndGetsNoPush) {
    world w;
    w.siteHost.options.useFlyingSiteConditions = false;
    w.weatherObject->setUserConditions(steadyWind(8, simVector3(1, 0, 0)));
    w.siteHost.paused = true;
    vxFlyingSite_flag flag(&w.siteHost, "layout_flag", simVector3(), 300, vxFlyingSite_flag::flag);
    run(w, flag, 300);
    EXPECT_EQ(flag.wavePhase, 0.0f);
    EXPECT_LT(simVec3Length(horizontal(flag.tip())), 2.0f);
}

namespace {
class layoutHost : public host {
public:
    int getLayoutMode() override { return layoutMode; }
    int layoutMode = 0;
};
}  // namespace

TEST(SiteFlags, LayoutFlagsAndTheWindsockFollowTheModeAndTheOptions) {
    world w;
    vxfWriter::site description = fixtureSite();
    description.spots.push_back({"windsock", 5, {-2500, 0, 800}, {}});
    layoutHost layout;
    layout.weather = w.weatherObject.get();
    testSupport::writeFile(w.folder.file("flags.vxf"), vxfWriter::encode(description));
    vxFlyingSite site(&layout);
    ASSERT_EQ(site.load(w.folder.file("flags.vxf")), vxFlyingSite::loaded);
    ASSERT_NE(site.findFlag("windsock"), nullptr);
    EXPECT_EQ(site.findFlag("windsock")->kind, vxFlyingSite_flag::windsock);
    EXPECT_EQ(site.findFlag("layout_flag"), nullptr);

    auto layoutFlags = [&] {
        int n = 0;
        for (vxFlyingSite_flag* f : site.flags) n += f->name == "layout_flag" && !f->isQueued();
        return n;
    };
    layout.layoutMode = 2;
    site.createFlags();
    site.createFlags();
    EXPECT_EQ(layoutFlags(), 6);
    // The six stand 500 either side of the spot, turned to face the pilot at the origin.
    for (vxFlyingSite_flag* f : site.flags)
        if (f->name == "layout_flag")
            EXPECT_NEAR(simVec3Length(horizontal(f->position - simVector3(0, 0, 2000))), 500.0f, 500.0f * 0.42f);
    layout.layoutMode = 0;
    site.createFlags();
    EXPECT_EQ(layoutFlags(), 0);

    layout.options.showWindsock = false;
    site.createWindsock();
    EXPECT_EQ(site.findFlag("windsock"), nullptr);
    w.app->update();  // the queued flags are deleted
}

TEST(FlagPole, ThePoleIsOneUnitHighOnAFootSunkIntoTheGround) {
    struct row {
        const char* file;
        float radius, bottom, top;
    };
    // The pole is scaled by the flag's height; the foot's block reaches 4 below the ground.
    const row rows[] = {{"flagPole.geo", 2.5f, 0, 1}, {"flagBase.geo", 20, -4, 40}};
    for (const row& r : rows) {
        std::string bytes = testSupport::readFile(std::string(CORVANE_PROGRAM_DIR) + "/resources/geometry/site/" + r.file);
        ASSERT_FALSE(bytes.empty()) << r.file;
        simGeometry geometry(nullptr, "", "");
        ASSERT_TRUE(geometry.readFromMemory(bytes)) << r.file;
        ASSERT_FALSE(geometry.vertexCopies.empty());
        float low = 1e9f, high = -1e9f, reach = 0;
        for (const simGeometryVertex& v : geometry.vertexCopies) {
            low = std::min(low, v.y), high = std::max(high, v.y);
            reach = std::max(reach, std::max(std::fabs(v.x), std::fabs(v.z)));
        }
        EXPECT_NEAR(low, r.bottom, 1e-3f) << r.file;
        EXPECT_NEAR(high, r.top, 1e-3f) << r.file;
        EXPECT_NEAR(reach, r.radius, 1e-3f) << r.file;
    }
}
