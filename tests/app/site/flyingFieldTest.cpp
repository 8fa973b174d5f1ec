/*
 * Loads the program's default site file inside the headless application frame and checks what came
 * out of it, then drops boxes to see that its ground, hangar roof and pond act on bodies. Each
 * test builds its own fixture and asserts that the load returned 0 before it reads the site.
 * Lengths are in centimetres with y up, so gravity is -980 and a 600 m field is 60000 wide. A
 * body's position is its centre, so a 60-unit box at rest reads 30 above the surface under it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/site/vxCollisionObject_heightMap.h"
#include "app/site/vxCollisionObject_primitive.h"
#include "tests/app/site/siteTestSupport.h"
#include "tests/support/headlessHarness.h"

using namespace siteTest;

namespace {

const std::string flyingFieldPath = std::string(CORVANE_PROGRAM_DIR) + "/resources/environments/flyingField/flyingField.vxf";

// The default site in the real application frame, headless: the physics world, the weather
// and the site are stepped by the application's fixed update.
struct flyingField {
    flyingField() {
        // A fixed seed makes whatever draws from this generator repeat from run to run.
        platformRandom::seed(1);
        dynamics = new simDynamics(1e-7f, 0.15f, 1e-7f, 0.15f);
        dynamics->setGravity(simDynamicMath::vec3(0, -980, 0));
        weather = std::make_unique<vxWeather>(&siteHost);
        // The host only borrows this pointer; it is set before the load so that the site can
        // already reach the weather through getWeather().
        siteHost.weather = weather.get();
        site = std::make_unique<vxFlyingSite>(&siteHost);
        // Kept rather than asserted here, because gtest's ASSERT macros cannot be used in a
        // constructor.
        result = site->load(flyingFieldPath);
    }
    ~flyingField() {
        // Site first, then weather, then the physics world they were built in. The harness is a
        // member, so it outlives this body, and objects a test declares after the fixture are gone
        // before it runs.
        site.reset();
        weather.reset();
        delete dynamics;
    }
    testSupport::headlessHarness harness;
    simDynamics* dynamics = nullptr;
    host siteHost;
    std::unique_ptr<vxWeather> weather;
    std::unique_ptr<vxFlyingSite> site;
    int result = -1;
};

float restingHeight(flyingField& f, physicsTest::object& o, float x, float dropHeight, float z) {
    simDynamicObjectBody* b = physicsTest::addBoxBody(o, "box", simDynamicMath::vec3(x, dropHeight, z),
                                                      simDynamicMath::vec3(60, 60, 60), 2);
    f.harness.runFrames(400);
    // A box still falling or sliding would give a height that means nothing, so the speed is
    // checked before the height is returned.
    EXPECT_LT(b->getLinearVelocity().length(), 1.0f);
    return b->getPosition().y;
}

}  // namespace

TEST(FlyingField, LoadsWithItsStartsGroundAndObstacles) {
    flyingField f;
    ASSERT_EQ(f.result, 0);
    vxFlyingSite& s = *f.site;
    EXPECT_EQ(s.getTitle(), "Flying field");
    EXPECT_EQ(s.panoramaKind, 0);
    EXPECT_EQ(s.faceNames[0], "flyingField_0.dds");
    EXPECT_EQ(s.cubeMapName, "flyingFieldcubemap.dds");
    EXPECT_TRUE(s.hasSiteWeather);
    EXPECT_FALSE(s.collision.roughnessImage.empty());
    // Eight fixed-wing starts, each free and away from the pilot's place.
    for (int pilot = 0; pilot < 8; ++pilot) {
        vxFlyingSiteSpot spot = s.spots.getDefaultSpot(1, pilot);
        ASSERT_TRUE(spot.isFound()) << pilot;
        EXPECT_EQ(spot.kind, 1);
        EXPECT_TRUE(s.spots.isStartPositionFree(spot.position)) << spot.name;
        EXPECT_FALSE(vxFlyingSite::isInCrashZone(spot.position, 4)) << spot.name;
    }
    EXPECT_TRUE(s.spots.findSpot("windsock").isFound());
    EXPECT_TRUE(s.spots.findSpot("spot").isFound());
    // A ground about 600 m across, a runway surface area, a hangar and trees.
    auto* ground = dynamic_cast<vxCollisionObject_heightMap*>(s.collision.objects[0].get());
    // The cast gives null if the first object is of another kind, and the assert stops the test
    // before the bounds are read.
    ASSERT_NE(ground, nullptr);
    EXPECT_NEAR(ground->bounds.max.x - ground->bounds.min.x, 60000, 1500);
    EXPECT_EQ(s.collision.surfaceAreas.size(), 1u);
    int boxes = 0, trees = 0;
    for (const auto& o : s.collision.objects)
        if (auto* p = dynamic_cast<vxCollisionObject_primitive*>(o.get())) {
            EXPECT_NE(p->geom, nullptr) << p->name;
            EXPECT_TRUE(p->visible) << p->name;
            boxes += p->shape == vxCollisionObject_primitive::box;
            trees += p->shape == vxCollisionObject_primitive::capsule;
        }
    EXPECT_EQ(boxes, 1);
    EXPECT_GE(trees, 3);
    EXPECT_FALSE(s.collision.groundVertices.empty());
}

TEST(FlyingField, ADroppedBoxComesToRestOnItsGround) {
    flyingField f;
    ASSERT_EQ(f.result, 0);
    // On the runway at pilot 1's start, and on the grass behind the pilot.
    vxFlyingSiteSpot start = f.site->spots.getDefaultSpot(1, 0);
    physicsTest::object onRunway;
    EXPECT_NEAR(restingHeight(f, onRunway, start.position.x, start.position.y + 400, start.position.z),
                start.position.y + 30, 3.0f);
    EXPECT_TRUE(onRunway.collided);
    physicsTest::object onGrass;
    // The ground here is at height 0, so half the box's 60 units is the whole expected height.
    EXPECT_NEAR(restingHeight(f, onGrass, -2000, 400, -3000), 30, 3.0f);
}

TEST(FlyingField, ABoxOnTheHangarRestsOnItsRoof) {
    flyingField f;
    ASSERT_EQ(f.result, 0);
    vxCollisionObject_primitive* hangar = nullptr;
    for (const auto& o : f.site->collision.objects)
        if (o->name == "hangar") hangar = dynamic_cast<vxCollisionObject_primitive*>(o.get());
    ASSERT_NE(hangar, nullptr);
    physicsTest::object o;
    // The position is the middle of the hangar, so half its height leads up to the roof.
    float roof = hangar->position.y + hangar->size.y / 2;
    EXPECT_NEAR(restingHeight(f, o, hangar->position.x, roof + 300, hangar->position.z), roof + 30, 3.0f);
}

TEST(FlyingField, ItsPondHoldsWaterBelowTheField) {
    flyingField f;
    ASSERT_EQ(f.result, 0);
    const vxFlyingSite_water& water = f.site->water;
    ASSERT_TRUE(water.hasWater);
    EXPECT_FLOAT_EQ(water.waterPoint.y, -40.0f);
    EXPECT_NE(water.plane, nullptr);
    ASSERT_FALSE(water.maskImage.empty());
    // The mask: bright in the pond's deep middle, black on the runway and at the pilot's place.
    // Rows run from z = -10000 (top) to 10000, columns from x = -10000, 256 pixels across.
    const std::string& bmp = water.maskImage;
    ASSERT_EQ(bmp.substr(0, 2), "BM");
    auto maskAt = [&](float x, float z) {
        int column = int((x + 10000) / 20000 * 256), row = int((z + 10000) / 20000 * 256);
        // 54 bytes of header come first, and 256 * 3 = 768 is a multiple of 4, so rows have no
        // padding. For (-2600, 5800) the column is 94 and the row 202, stored as row 53: 54 + 53 *
        // 768 + 94 * 3 = 41040.
        size_t at = 54 + size_t(255 - row) * 256 * 3 + size_t(column) * 3;  // bottom-up rows
        return static_cast<unsigned char>(bmp[at]);
    };
    EXPECT_GT(maskAt(-2600, 5800), 200);
    EXPECT_EQ(maskAt(0, 2500), 0);
    EXPECT_EQ(maskAt(0, 0), 0);
    // A box dropped into the pond comes down on the water.
    struct wetObject : physicsTest::object {
        void onCollision(simDynamicReactionObject* other, const simCollisionInfo& info, simDynamicObjectBody* b) override {
            // One contact with water is enough; a later contact with something else does not clear
            // the flag.
            wet |= info.isWater;
            physicsTest::object::onCollision(other, info, b);
        }
        bool wet = false;
    } inPond;
    physicsTest::addBoxBody(inPond, "box", simDynamicMath::vec3(-2600, 200, 5800), simDynamicMath::vec3(60, 60, 60), 2);
    f.harness.runFrames(100);
    EXPECT_TRUE(inPond.wet);
}
