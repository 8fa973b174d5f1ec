#include <gtest/gtest.h>

#include "app/site/vxFlyingSite.h"
#include "app/site/vxFlyingSite_waterRipple.h"
#include "app/site/vxSiteHost.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxDevice.h"
#include "tests/engine/scene/effectTestFixture.h"
#include "tools/siteWriter/vxfSiteWriter.h"

// The water's ripple render target and the scene's reflections on the recording device: made
// at the "High" water quality only, and made again after a lost device is reset.
namespace {

class targetHost : public vxSiteHost {
public:
    vxSiteOptions getOptions() override { return options; }
    vxSiteOptions options;
};

std::string pondSite(const std::string& mask = "") {
    vxfWriter::site s;
    s.waterMask = mask;
    s.title = "Pond";
    for (auto& f : s.faces) f = "[No image]";
    s.sunDirection = {0, 1, 0};
    s.hasWater = true;
    s.waterPoint = {0, 50, 0};
    return vxfWriter::encode(s);
}

struct pondFixture {
    explicit pondFixture(const std::string& quality, const std::string& mask = "", bool shadowMap = true) {
        host.options.waterQuality = quality;
        // Shadows at "Lowest": the scene has no shadow map.
        if (!shadowMap && g_scene) g_scene->shadower.setShadowSettings(0, 0, false, false);
        testSupport::writeFile(scene.f.folder.file("pond.vxf"), pondSite(mask));
        site = std::make_unique<vxFlyingSite>(&host);
        result = site->load(scene.f.folder.file("pond.vxf"));
    }
    effectTest::sceneFixture scene;
    targetHost host;
    std::unique_ptr<vxFlyingSite> site;
    int result = -1;
};

}  // namespace

TEST(WaterTargets, HighQualityMakesTheRippleTargetAndReflections) {
    pondFixture f("High");
    ASSERT_EQ(f.result, vxFlyingSite::loaded) << f.scene.f.log();
    ASSERT_TRUE(f.site->water.hasWater);
    EXPECT_TRUE(f.site->water.hasRippleResources());
    EXPECT_EQ(f.site->water.rippleTexture->getName(), "vxFlyingSite_water_rippleTexture");
    EXPECT_EQ(f.site->water.rippleTexture->width, 1024);
    EXPECT_TRUE(g_scene->reflector.isActive());
    EXPECT_FLOAT_EQ(g_scene->reflector.plane.d, -50.0f);
}

TEST(WaterTargets, MediumQualityMakesNeither) {
    pondFixture f("Medium");
    ASSERT_EQ(f.result, vxFlyingSite::loaded);
    EXPECT_FALSE(f.site->water.hasRippleResources());
    EXPECT_EQ(f.site->water.rippleTexture, nullptr);
    EXPECT_FALSE(g_scene->reflector.enabled);
}

// The water is drawn at "Low" without a shadow map, whatever the option says: the mirrored
// scene and the ripple target are then not made, and a shadow map that goes or comes while the
// site is loaded takes the reflections away or brings them back at the next water pass.
TEST(WaterTargets, ReflectionsAndRipplesFollowTheQualityTheWaterIsDrawnAt) {
    struct targetCase {
        const char* option;
        bool shadowMap;
        bool made;
    };
    const targetCase cases[] = {{"High", true, true}, {"High", false, false}, {"Medium", true, false},
                                {"Medium", false, false}, {"Low", true, false}};
    for (const targetCase& c : cases) {
        pondFixture f(c.option, "", c.shadowMap);
        ASSERT_EQ(f.result, vxFlyingSite::loaded) << c.option;
        EXPECT_EQ(g_scene->shadower.isActive(), c.shadowMap) << c.option;
        EXPECT_EQ(g_scene->reflector.enabled, c.made) << c.option << " " << c.shadowMap;
        EXPECT_EQ(f.site->water.hasRippleResources(), c.made) << c.option << " " << c.shadowMap;
        EXPECT_EQ(f.host.options.waterQuality, c.option) << "the user's setting is kept";
    }
    pondFixture f("High");
    ASSERT_TRUE(g_scene->reflector.isActive());
    g_scene->shadower.setShadowSettings(0, 0, false, false);
    f.site->water.render();
    EXPECT_FALSE(g_scene->reflector.enabled) << "no mirrored scene drawn for water drawn at Low";
    g_scene->shadower.setShadowSettings(512, 512, true, true);
    f.site->water.render();
    EXPECT_TRUE(g_scene->reflector.isActive());
}

TEST(WaterTargets, ALostDeviceGetsEveryTargetBack) {
    pondFixture f("High");
    ASSERT_EQ(f.result, vxFlyingSite::loaded);
    g_scene->glowHandler.setEnabled(true);
    f.scene.graphics->redraw();
    f.scene.f.device()->simulateDeviceLoss();
    f.scene.graphics->redraw();
    f.scene.graphics->redraw();
    // The reset succeeds only when no default-pool resource is left alive.
    EXPECT_FALSE(f.scene.f.device()->isLost()) << f.scene.f.log();
    // The ripple target comes back at the water's first frame drawn at "High" (the site's
    // restore may run before the scene's shadow map is back).
    f.site->water.render();
    EXPECT_TRUE(f.site->water.hasRippleResources());
    EXPECT_TRUE(g_scene->reflector.isActive());
    EXPECT_TRUE(g_scene->glowHandler.isActive());
    EXPECT_TRUE(g_scene->shadower.isActive());
}

TEST(WaterTargets, ADamagedMaskIsLoggedAndLeavesTheWaterWithoutEffects) {
    pondFixture f("High", std::string("BM\x10\x00not an image at all", 22));
    ASSERT_EQ(f.result, vxFlyingSite::loaded) << f.scene.f.log();
    EXPECT_TRUE(f.scene.f.app->getStatus()) << "the site's load ends well";
    std::string log = f.scene.f.log();
    EXPECT_NE(log.find("ERROR: Water mask not loaded\n"), std::string::npos) << log;
    EXPECT_TRUE(f.site->water.hasWater);
    EXPECT_TRUE(f.site->water.maskFailed);
    EXPECT_EQ(f.site->water.maskTexture, nullptr);
    EXPECT_FALSE(f.site->water.hasRippleResources());
    EXPECT_EQ(f.site->water.wakeBuffer, nullptr);
    EXPECT_TRUE(f.site->water.caustics.empty());
    EXPECT_FALSE(g_scene->reflector.enabled) << "reflections stay as they were";
    // Ripples are refused and the frame still draws.
    EXPECT_FALSE(f.site->water.addRipple(new vxFlyingSite_waterRipple(&f.site->water, nullptr, simVector3(), 1, 0)));
    f.scene.graphics->redraw();
}

TEST(WaterTargets, ChangingToHighBringsTheRippleTargetInAtTheFirstHighFrame) {
    struct qualityCase {
        const char* from;
        bool madeAtLoad;
    };
    for (const qualityCase& c : {qualityCase{"Low", false}, qualityCase{"Medium", false}, qualityCase{"High", true}}) {
        pondFixture f(c.from);
        ASSERT_EQ(f.result, vxFlyingSite::loaded) << c.from;
        EXPECT_EQ(f.site->water.hasRippleResources(), c.madeAtLoad) << c.from;
        f.host.options.waterQuality = "High";
        ASSERT_EQ(f.site->water.currentQuality(), "High");
        size_t clears = f.scene.f.count("clear ");
        f.site->water.render();
        ASSERT_TRUE(f.site->water.hasRippleResources()) << c.from;
        // Without ripples the new texture's zeros are its picture: nothing is drawn into it.
        EXPECT_EQ(f.scene.f.count("clear "), clears) << c.from << "\n" << f.scene.f.log();
        gfxSurface* made = f.site->water.rippleSurface;
        f.site->water.render();
        EXPECT_EQ(f.site->water.rippleSurface, made) << "made once";
        // The first frame with a ripple clears the texture through its own surface.
        f.site->water.addRipple(new vxFlyingSite_waterRipple(&f.site->water, nullptr, simVector3(), 1.5f, 0.004f));
        f.site->water.render();
        EXPECT_GT(f.scene.f.count("clear "), clears) << c.from << "\n" << f.scene.f.log();
    }
}
