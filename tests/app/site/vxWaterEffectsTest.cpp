#include <gtest/gtest.h>

#include "app/site/vxFlyingSite.h"
#include "app/site/vxFlyingSite_wakeParticle.h"
#include "app/site/vxFlyingSite_waterRipple.h"
#include "tests/app/site/siteTestSupport.h"

using namespace siteTest;

// Ripples and wakes on the site's water, aging on the manual clock through the site's update.
namespace {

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
        made.push_back(new vxFlyingSite_waterRipple(&water, nullptr, simVector3(float(i), 50, 0), 1.5f, 0.004f));
        water.addRipple(made.back());
    }
    EXPECT_EQ(water.ripples.size(), 99u);
    EXPECT_EQ(water.ripples.front(), made[0]);
    EXPECT_FALSE(water.addRipple(nullptr));
    water.addRipple(new vxFlyingSite_waterRipple(&water, nullptr, simVector3(), 1.5f, 0.004f));
    EXPECT_EQ(water.ripples.size(), 99u);
    EXPECT_EQ(water.ripples.front(), made[1]);  // the first is gone from the list at once
    EXPECT_TRUE(made[0]->isQueued());
    frame(w, 10);  // the queue deletes it
    EXPECT_EQ(water.ripples.size(), 99u);
}

TEST(WaterEffects, TheHundredAndFiftyFirstWakeReleasesTheOldest) {
    world w;
    ASSERT_EQ(w.load(pondSite()), vxFlyingSite::loaded);
    vxFlyingSite_water& water = w.site->water;
    std::vector<vxFlyingSite_wakeParticle*> made;
    for (int i = 0; i < 151; ++i) {
        made.push_back(new vxFlyingSite_wakeParticle(&water, nullptr, simVector3(0, 51, float(i)), simVector3(3, 4, 0)));
        water.addWakeParticle(made.back());
    }
    EXPECT_EQ(water.wakes.size(), 150u);
    EXPECT_EQ(water.wakes.front(), made[1]);
    EXPECT_TRUE(made[0]->isQueued());
    // The direction lies flat and has unit length; the sizes come from their ranges.
    EXPECT_FLOAT_EQ(made[5]->direction.x, 1.0f);
    EXPECT_FLOAT_EQ(made[5]->direction.y, 0.0f);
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
    EXPECT_NEAR(ripple->age, 1000.0f, 20.0f);
    EXPECT_NEAR(ripple->size, 1.5f + 0.004f * 1000.0f, 0.1f);
    w.siteHost.paused = true;
    for (int i = 0; i < 200; ++i) frame(w, 10);
    EXPECT_EQ(water.ripples.size(), 1u);
    EXPECT_EQ(water.wakes.size(), 1u);
    w.siteHost.paused = false;
    for (int i = 0; i < 110; ++i) frame(w, 10);
    EXPECT_TRUE(water.ripples.empty());
    EXPECT_TRUE(water.wakes.empty());
}

TEST(WaterEffects, ARemovedModelTakesItsEffectsWithIt) {
    world w;
    ASSERT_EQ(w.load(pondSite()), vxFlyingSite::loaded);
    vxFlyingSite_water& water = w.site->water;
    int a = 0, b = 0;
    water.addRipple(new vxFlyingSite_waterRipple(&water, &a, simVector3(), 1.5f, 0.004f));
    water.addRipple(new vxFlyingSite_waterRipple(&water, &b, simVector3(), 1.5f, 0.004f));
    water.addWakeParticle(new vxFlyingSite_wakeParticle(&water, &a, simVector3(), simVector3(0, 0, 1)));
    int cleaned = 0;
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
