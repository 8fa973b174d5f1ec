/*
 * Puts ripples and wakes on a site's water and checks how many are kept, how long they live, whom
 * they belong to and what geometry they are drawn with. Effects are created with new and handed to
 * the water, or made by the water itself from a model's contacts. A frame moves the manual clock,
 * ages the effects and deletes the queued ones, while advancing the clock alone does not, so a
 * pointer to an effect must not be read after the frame that deletes it. The quality and geometry
 * checks call static functions and need no loaded site.
 */
#include <gtest/gtest.h>

#include "app/site/vxFlyingSite.h"
#include "app/site/vxFlyingSite_wakeParticle.h"
#include "app/site/vxFlyingSite_waterRipple.h"
#include "engine/render/simScreenVertex.h"
#include "tests/app/site/siteTestSupport.h"

#include <cmath>
#include <functional>

using namespace siteTest;

// Ripples and wakes on the site's water, aging on the manual clock through the site's update.
namespace {

// The plain fixture has no water, so it is added here at level 50. Heights expected further down
// follow from that level: an emitted wake lies at 51, one above the surface.
vxfWriter::site pondSite() {
    vxfWriter::site s = fixtureSite();
    s.hasWater = true;
    s.waterPoint = {0, 50, 0};
    return s;
}

// One frame of the application: the clock moves, the site and every update object run and the
// queued objects are deleted.
void frame(world& w, double ms) { w.frame(ms); }

}  // namespace

TEST(WaterEffects, TheHundredthRippleDropsTheOldestAtOnce) {
    world w;
    ASSERT_EQ(w.load(pondSite()), vxFlyingSite::loaded);
    vxFlyingSite_water& water = w.site->water;
    ASSERT_TRUE(water.hasWater);
    std::vector<vxFlyingSite_waterRipple*> made;
    for (int i = 0; i < 99; ++i) {
        // Start size 1.5, growing by 0.004 per millisecond; the owner is null because no model is
        // involved. The x position differs per ripple.
        made.push_back(new vxFlyingSite_waterRipple(&water, nullptr, simVector3(float(i), 50, 0), 1.5f, 0.004f));
        water.addRipple(made.back());
    }
    EXPECT_EQ(water.ripples.size(), 99u);
    EXPECT_EQ(water.ripples.front(), made[0]);
    // A null ripple is refused before the limit matters: the list still holds 99 with made[0] in
    // front, so the next call is the one that evicts.
    EXPECT_FALSE(water.addRipple(nullptr));
    water.addRipple(new vxFlyingSite_waterRipple(&water, nullptr, simVector3(), 1.5f, 0.004f));
    EXPECT_EQ(water.ripples.size(), 99u);
    EXPECT_EQ(water.ripples.front(), made[1]);  // the first is gone from the list at once
    EXPECT_TRUE(made[0]->isQueued());
    // After this frame made[0] dangles. The size must stay at 99, since the evicted ripple had
    // already left the list and its deletion must not take another one out.
    frame(w, 10);  // the queue deletes it
    EXPECT_EQ(water.ripples.size(), 99u);
}

TEST(WaterEffects, TheHundredAndFiftyFirstWakeReleasesTheOldest) {
    world w;
    ASSERT_EQ(w.load(pondSite()), vxFlyingSite::loaded);
    vxFlyingSite_water& water = w.site->water;
    std::vector<vxFlyingSite_wakeParticle*> made;
    for (int i = 0; i < 151; ++i) {
        // The direction (3, 4, 0) tells the order of the steps: flattened first it becomes (3, 0,
        // 0) and then (1, 0, 0), whereas normalising first would leave x at 0.6.
        made.push_back(new vxFlyingSite_wakeParticle(&water, nullptr, simVector3(0, 51, float(i)), simVector3(3, 4, 0)));
        water.addWakeParticle(made.back());
    }
    EXPECT_EQ(water.wakes.size(), 150u);
    EXPECT_EQ(water.wakes.front(), made[1]);
    EXPECT_TRUE(made[0]->isQueued());
    // The direction lies flat and has unit length; the sizes come from their ranges.
    EXPECT_FLOAT_EQ(made[5]->direction.x, 1.0f);
    EXPECT_FLOAT_EQ(made[5]->direction.y, 0.0f);
    // Sizes are drawn from ranges, so bounds are checked instead of values: 10 to 12 at the start,
    // 25 to 40 at the end.
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(made[5]->startSizes[k], 10.0f);
        EXPECT_LE(made[5]->startSizes[k], 12.0f);
        EXPECT_GE(made[5]->endSizes[k], 25.0f);
        EXPECT_LE(made[5]->endSizes[k], 40.0f);
    }
    frame(w, 10);
    EXPECT_EQ(water.wakes.size(), 150u);
}

TEST(WaterEffects, RipplesAndWakesLiveTwoSecondsOnTheClockAndNotWhilePaused) {
    world w;
    ASSERT_EQ(w.load(pondSite()), vxFlyingSite::loaded);
    vxFlyingSite_water& water = w.site->water;
    auto* ripple = new vxFlyingSite_waterRipple(&water, nullptr, simVector3(), 1.5f, 0.004f);
    water.addRipple(ripple);
    water.addWakeParticle(new vxFlyingSite_wakeParticle(&water, nullptr, simVector3(), simVector3(0, 0, 1)));
    frame(w, 0);
    for (int i = 0; i < 100; ++i) frame(w, 10);  // 1000 ms
    ASSERT_EQ(water.ripples.size(), 1u);
    // The tolerance of 20 ms is two frames. The size expected below is 1.5 + 4 = 5.5, where 0.1
    // allows for 25 ms of growth.
    EXPECT_NEAR(ripple->age, 1000.0f, 20.0f);
    EXPECT_NEAR(ripple->size, 1.5f + 0.004f * 1000.0f, 0.1f);
    w.siteHost.paused = true;
    // These 2000 ms would use up the whole life if pausing did not stop the ageing.
    for (int i = 0; i < 200; ++i) frame(w, 10);
    EXPECT_EQ(water.ripples.size(), 1u);
    EXPECT_EQ(water.wakes.size(), 1u);
    w.siteHost.paused = false;
    // 1000 ms before the pause and 1100 ms now make 2100, just past the life of 2000. The ripple
    // pointer is no longer valid here, so just the lists are examined.
    for (int i = 0; i < 110; ++i) frame(w, 10);
    EXPECT_TRUE(water.ripples.empty());
    EXPECT_TRUE(water.wakes.empty());
}

TEST(WaterEffects, ARemovedModelTakesItsEffectsWithIt) {
    world w;
    ASSERT_EQ(w.load(pondSite()), vxFlyingSite::loaded);
    vxFlyingSite_water& water = w.site->water;
    // An owner is told apart by its address, so two ints can stand for two models.
    int a = 0, b = 0;
    water.addRipple(new vxFlyingSite_waterRipple(&water, &a, simVector3(), 1.5f, 0.004f));
    water.addRipple(new vxFlyingSite_waterRipple(&water, &b, simVector3(), 1.5f, 0.004f));
    water.addWakeParticle(new vxFlyingSite_wakeParticle(&water, &a, simVector3(), simVector3(0, 0, 1)));
    int cleaned = 0;
    // The front ripple belongs to a. Its callback has to run exactly once over the removal and the
    // deletion in the next frame.
    water.ripples.front()->cleanUp = [&] { ++cleaned; };
    water.removeModelEffects(&a);
    frame(w, 10);
    ASSERT_EQ(water.ripples.size(), 1u);
    EXPECT_EQ(water.ripples.front()->owner, &b);
    EXPECT_TRUE(water.wakes.empty());
    EXPECT_EQ(cleaned, 1);
}

TEST(WaterEffects, TheEffectiveQualityNeverChangesTheOption) {
    struct row {
        const char* option;
        int pixelShader;
        bool shadowMap;
        const char* drawn;
    };
    // High and Medium hold with pixel shader 2 or 3 and a shadow map. The third row lacks just the
    // shader, the fourth just the shadow map, the last both, and each drops to Low.
    const row rows[] = {{"High", 2, true, "High"},  {"Medium", 3, true, "Medium"}, {"High", 1, true, "Low"},
                        {"High", 2, false, "Low"},  {"Disabled", 2, true, "Disabled"}, {"Medium", 0, false, "Low"}};
    for (const row& r : rows)
        EXPECT_EQ(vxFlyingSite_water::effectiveQuality(r.option, r.pixelShader, r.shadowMap), r.drawn)
            << r.option << " " << r.pixelShader << " " << r.shadowMap;
}

TEST(WaterEffects, ASiteWithoutWaterTakesNoRipples) {
    world w;
    ASSERT_EQ(w.load(fixtureSite()), vxFlyingSite::loaded);
    EXPECT_FALSE(w.site->water.addRipple(new vxFlyingSite_waterRipple(&w.site->water, nullptr, simVector3(), 1, 0)));
    EXPECT_TRUE(w.site->water.ripples.empty());
    frame(w, 10);
}

namespace {

// A host that stands in for the flight recorder: it counts what is recorded and what is cleaned up.
class recordingHost : public host {
public:
    // The kind indexes arrays of two: 0 counts ripples, 1 wakes. The returned callback holds this
    // host's address, so the host must outlive the effects that keep it.
    std::function<void()> recordWaterEffect(int kind, const void*, const simVector3&, const simVector3&) override {
        ++recorded[kind];
        return [this, kind] { ++cleaned[kind]; };
    }
    int recorded[2] = {}, cleaned[2] = {};
};

}  // namespace

TEST(WaterEffects, RipplesComeEvery350MsAtRestAnd50MsMovingAndOnlyAtHigh) {
    struct row {
        const char* quality;
        simVector3 velocity;
        size_t ripples;  // in one second of contacts every 10 ms
    };
    // An interval has to be exceeded, not just reached. With contacts every 10 ms, moving ripples
    // come at 60, 120 and so on up to 960 ms, which is 16, and resting ones at 360 and 720 ms,
    // which is 2. The speed of about 75 in the second row still counts as rest.
    const row rows[] = {{"High", {0, 0, 0}, 2},      {"High", {40, -60, 20}, 2}, {"High", {150, 0, 0}, 16},
                        {"High", {0, -150, 0}, 16}, {"Medium", {150, 0, 0}, 0}, {"Low", {0, 0, 0}, 0}};
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.quality) + " " + std::to_string(r.velocity.x) + " " + std::to_string(r.velocity.y));
        world w;
        w.siteHost.options.waterQuality = r.quality;
        ASSERT_EQ(w.load(pondSite()), vxFlyingSite::loaded);
        vxFlyingSite_water& water = w.site->water;
        int model = 0;
        for (int i = 0; i < 100; ++i) {
            // No frame runs here, so no ripple ages or is deleted and the list size equals the
            // number emitted.
            w.clock.advanceMs(10);
            water.emitRipples(&model, simVector3(0, 0, 1), simVector3(100, 50, 100), r.velocity);
        }
        EXPECT_EQ(water.ripples.size(), r.ripples);
        for (const vxFlyingSite_waterRipple* ripple : water.ripples) {
            EXPECT_EQ(ripple->owner, &model);
            // Growth depends on vertical speed alone: -150 gives the faster 0.01, while -60 and a
            // sideways 150 keep 0.004.
            bool falling = std::fabs(r.velocity.y) > 100;
            EXPECT_FLOAT_EQ(ripple->growth, falling ? 0.01f : 0.004f);
        }
    }
}

TEST(WaterEffects, AMovingModelLeavesOneWakePerPlaceAndTheRecorderFollowsThem) {
    recordingHost recorder;  // outlives the world, whose site reports to it
    world w;
    // The site is built on the recorder instead of the world's own host, so the recorder needs the
    // same weather.
    recorder.weather = w.siteHost.weather;
    testSupport::writeFile(w.folder.file("pond.vxf"), vxfWriter::encode(pondSite()));
    w.site = std::make_unique<vxFlyingSite>(&recorder);
    ASSERT_EQ(w.site->load(w.folder.file("pond.vxf")), vxFlyingSite::loaded);
    vxFlyingSite_water& water = w.site->water;
    int model = 0;
    // Standing still on one spot while moving fast: a single wake, lying on the water along +x.
    for (int i = 0; i < 20; ++i) {
        w.clock.advanceMs(10);
        water.emitRipples(&model, simVector3(0, 0, 1), simVector3(300, 40, 0), simVector3(200, 0, 0));
    }
    ASSERT_EQ(water.wakes.size(), 1u);
    const vxFlyingSite_wakeParticle& wake = *water.wakes.front();
    // The height comes from the water level, not from the contact point at 40.
    EXPECT_FLOAT_EQ(wake.position.y, 51.0f);
    EXPECT_FLOAT_EQ(wake.direction.x, 1.0f);
    EXPECT_FLOAT_EQ(wake.direction.y, 0.0f);
    // Moving along: a new wake once the last lies sqrt(2000) behind.
    for (int i = 1; i <= 10; ++i) {
        w.clock.advanceMs(10);
        // From 300, the point 340 is 40 away (1600, short of 2000) and 350 is 50 away (2500), so a
        // wake is made at 350. Counting restarts there, giving the next one at 400.
        water.emitRipples(&model, simVector3(0, 0, 1), simVector3(300 + 10.0f * i, 40, 0), simVector3(200, 0, 0));
    }
    EXPECT_EQ(water.wakes.size(), 3u);  // at 350 and 400
    // A slow model makes no wake; it splashes around the point instead.
    w.clock.advanceMs(200);
    // This point is far from the last wake, so distance would permit a new one; the low speed is
    // what prevents it.
    water.emitRipples(&model, simVector3(0, 0, 1), simVector3(-500, 40, -500), simVector3(10, 0, 10));
    EXPECT_EQ(water.wakes.size(), 3u);
    EXPECT_LE(std::fabs(water.lastSplashPoint.x + 500), 5.0f);
    EXPECT_FLOAT_EQ(water.lastSplashPoint.y, 51.0f);
    EXPECT_EQ(recorder.recorded[1], 3);
    EXPECT_GT(recorder.recorded[0], 0);
    // Kept as a number because the lists will be empty when the clean-ups are compared with it.
    int ripples = recorder.recorded[0];
    // Two seconds later every effect is gone and the recorder has been told of each.
    for (int i = 0; i < 250; ++i) w.frame(10);
    EXPECT_TRUE(water.ripples.empty());
    EXPECT_TRUE(water.wakes.empty());
    EXPECT_EQ(recorder.cleaned[0], ripples);
    EXPECT_EQ(recorder.cleaned[1], 3);
}

TEST(WaterEffects, GeometryOfTheSurfaceRipplesAndWakes) {
    // The surface: a 1000 m square at the water level, tiled 200, 5 and 10 times.
    std::vector<simGeometryVertex> quad = vxFlyingSite_water::surfaceVertices(-40);
    ASSERT_EQ(quad.size(), 6u);
    const simGeometryVertex& low = quad[0];
    const simGeometryVertex& high = quad[2];
    EXPECT_FLOAT_EQ(low.x, -50000);
    EXPECT_FLOAT_EQ(low.z, -50000);
    EXPECT_FLOAT_EQ(high.x, 50000);
    EXPECT_FLOAT_EQ(high.y, -40);
    // 100 units make a metre. The second and third pairs are centred on 0.5, so one tile lies
    // around the origin: 5 tiles over 100000 put 0 to 1 at -10000 to 10000, and 10 tiles put it at
    // -5000 to 5000, the square that the ripple target covers.
    const float lowUV[6] = {0, 0, -2, -2, -4.5f, -4.5f}, highUV[6] = {200, 200, 3, 3, 5.5f, 5.5f};
    for (int i = 0; i < 6; ++i) {
        // Reads six floats in a row from u0, which relies on the three texture coordinate pairs
        // lying next to each other in the vertex.
        EXPECT_FLOAT_EQ((&low.u0)[i], lowUV[i]);
        EXPECT_FLOAT_EQ((&high.u0)[i], highUV[i]);
    }
    EXPECT_FLOAT_EQ(quad[5].x, -50000);
    EXPECT_FLOAT_EQ(quad[5].z, 50000);

    // Ripples in the 1024-texel target over the 100 m square around the origin.
    struct rippleRow {
        simVector3 position;
        float size, age;
        float left, top;
        uint32_t alpha;
    };
    // The centre is cut to a whole texel: x = -1234 gives 512 - 126.4 = 385.6, so 385. From it 1.5
    // times the size is subtracted. Alpha falls in a straight line over 2000 ms: 255 * 10 / 2000 =
    // 1.3 gives 1.
    const rippleRow ripples[] = {{{0, 0, 0}, 10, 0, 512 - 15 + 0.49f, 512 - 15 + 0.49f, 255},
                                 {{2500, 0, -5000}, 2, 1000, 768 - 3 + 0.49f, 0 - 3 + 0.49f, 127},
                                 {{-1234, 0, 999}, 4, 1990, 385 - 6 + 0.49f, 614 - 6 + 0.49f, 1}};
    for (const rippleRow& r : ripples) {
        vxFlyingSite_waterRipple ripple(nullptr, nullptr, r.position, r.size, 0);
        ripple.age = r.age;
        simScreenVertex v[6];
        vxFlyingSite_water::rippleVertices(ripple, 1024, 1024, v);
        EXPECT_FLOAT_EQ(v[0].x, r.left) << r.position.x;
        EXPECT_FLOAT_EQ(v[0].y, r.top) << r.position.z;
        EXPECT_FLOAT_EQ(v[2].x - v[0].x, 3 * r.size);
        EXPECT_EQ(v[4].colour >> 24, r.alpha);
        EXPECT_FLOAT_EQ(v[5].v, 1.0f);
        EXPECT_FLOAT_EQ(v[0].rhw, 10.0f);
    }

    // Wakes: fade in over 250 ms, then out over the rest of the life; the strip reaches 65 back.
    struct wakeRow {
        float age;
        uint32_t alpha;
    };
    // At 1125 ms, 875 of the remaining 1750 ms are left, so alpha is half, 127. Past the end of
    // life, at 2600, it must stay 0 instead of wrapping round.
    const wakeRow wakes[] = {{0, 0}, {125, 127}, {250, 255}, {1125, 127}, {2000, 0}, {2600, 0}};
    for (const wakeRow& r : wakes) {
        vxFlyingSite_wakeParticle wake(nullptr, nullptr, simVector3(100, 1, 0), simVector3(0, 0, 1));
        wake.age = r.age;
        wake.sizes[0] = 10;
        simGeometryVertex v[6];
        vxFlyingSite_water::wakeVertices(wake, v);
        EXPECT_EQ(v[0].colour >> 24, r.alpha) << r.age;
        // The tail lies 65 plus the size of 10 behind the position, the front 10 ahead of it, and
        // the width is twice the size.
        EXPECT_FLOAT_EQ(v[0].z, 0 - 65 - 10);
        EXPECT_FLOAT_EQ(v[2].z, 10);
        EXPECT_FLOAT_EQ(std::fabs(v[1].x - v[0].x), 20);
        EXPECT_FLOAT_EQ(v[0].y, 1);
    }
}

TEST(WaterEffects, TheWaterIsAPlaneOfWaterInThePhysicsWorld) {
    world w;
    ASSERT_EQ(w.load(pondSite()), vxFlyingSite::loaded);
    vxFlyingSite_water& water = w.site->water;
    ASSERT_NE(water.plane, nullptr);
    // The geom stores an untyped pointer, so the comparison needs the base class address, which
    // can differ from the address of the water object itself.
    EXPECT_EQ(dGeomGetData(water.plane), static_cast<simDynamicReactionObject*>(&water));
    ASSERT_NE(water.getMaterial(simDynamicMath::vec3(), nullptr, nullptr), nullptr);
    EXPECT_TRUE(water.getMaterial(simDynamicMath::vec3(), nullptr, nullptr)->isWater);
    // A box dropped onto the water touches water and slows down in it.
    physicsTest::object box;
    simDynamicObjectBody* b = physicsTest::addBoxBody(box, "box", simDynamicMath::vec3(0, 200, 0),
                                                      simDynamicMath::vec3(60, 60, 60), 2);
    bool wet = false;
    // Stops at the first contact, or after 60 steps so that a box that never gets wet fails the
    // check instead of looping on.
    for (int i = 0; i < 60 && !wet; ++i) {
        w.step();
        wet = box.collidedWithWater;
    }
    EXPECT_TRUE(wet);
    EXPECT_LT(b->getPosition().y, 120.0f);
}
