/*
 * Drives the scene's shadow, reflection and glow handlers through quality options, device limits
 * and a device reset, and reads the outcome from their fields, the render state, the log and the
 * calls the device recorded. Each test builds its own sceneFixture, and most reach the handlers
 * through the global g_scene. An option or limit is changed first, and then applyQualityOptions, a
 * setter or the reset hooks make the handlers take it up. Two tests also count presented frames,
 * to show that drawing goes on without the effects.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/simOptions.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererCaps.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxDevice.h"
#include "tests/engine/scene/effectTestFixture.h"

using effectTest::sceneFixture;

// The shadow, reflection and glow handlers on the recording device: the shadow settings per
// quality and device, the render targets through a device reset, and a device that cannot make
// them.
namespace {

bool logHas(const sceneFixture& s, const std::string& text) { return s.f.log().find(text) != std::string::npos; }

}  // namespace

TEST(SceneEffectHandlers, EachShadowQualityGivesItsMapSizeAndEffects) {
    // size stands for both width and height, since the maps are square. It is size and not enabled
    // that decides isActive: Low has a 256 map and is active while enabled is false.
    struct row {
        const char* quality;
        float size;
        bool enabled, high;
        const char* lighting;
        const char* environment;
    };
    const row rows[] = {{"Lowest", 0, false, false, "lighting_low.fx", ""},
                        {"Low", 256, false, false, "lighting_low.fx", "lighting_env_low.fx"},
                        {"Medium", 512, true, false, "lighting_low.fx", "lighting_env_high.fx"},
                        {"High", 512, true, true, "lighting_high.fx", "lighting_env_high.fx"}};
    sceneFixture s;
    for (const row& r : rows) {
        SCOPED_TRACE(r.quality);
        g_options->default_shadowQuality = r.quality;
        g_scene->applyQualityOptions();
        const simSceneShadower& shadower = g_scene->shadower;
        EXPECT_EQ(shadower.width, r.size);
        EXPECT_EQ(shadower.height, r.size);
        EXPECT_EQ(shadower.enabled, r.enabled);
        EXPECT_EQ(shadower.highQuality, r.high);
        EXPECT_EQ(shadower.isActive(), r.size > 0);
        EXPECT_EQ(shadower.lightingEffect, r.lighting);
        EXPECT_EQ(shadower.environmentEffect, r.environment);
        if (r.size > 0) {
            EXPECT_EQ(shadower.shadowMap->getName(), "simSceneShadower_shadowMap");
            EXPECT_EQ(shadower.shadowMap->width, static_cast<int>(r.size));
            // The state holds the address of the simTextureBinding base, which can differ from
            // that of the texture object. Without the inner static_cast the two numbers might not
            // match.
            EXPECT_EQ(s.f.state()->getState(simRenderState_shadowMap),
                      reinterpret_cast<uintptr_t>(static_cast<simTextureBinding*>(shadower.shadowMap)));
        } else {
            EXPECT_EQ(s.f.state()->getState(simRenderState_shadowMap), 0u);
        }
    }
}

// The lowest settings equal a new handler's own: given first, they still name the lighting
// effect that everything lit is drawn with.
TEST(SceneEffectHandlers, TheLowestSettingsGivenFirstNameTheLightingEffect) {
    sceneFixture s;
    simSceneShadower shadower;
    shadower.setShadowSettings(0, 0, false, false);
    EXPECT_EQ(shadower.lightingEffect, "lighting_low.fx");
    EXPECT_EQ(shadower.lowLightingEffect, "lighting_low.fx");
    EXPECT_FALSE(shadower.isActive());
}

TEST(SceneEffectHandlers, ADeviceWithoutPixelShadersTwoGetsPlanarShadows) {
    sceneFixture s;
    // Lowered before setShadowSettings, which then turns a request for 512 and enabled into width
    // 0 and a handler that is off.
    s.f.renderer()->caps->pixelShaderMajor = 1;
    g_scene->shadower.setShadowSettings(512, 512, true, true);
    EXPECT_EQ(g_scene->shadower.width, 0);
    EXPECT_FALSE(g_scene->shadower.enabled);
    EXPECT_FALSE(g_scene->shadower.isActive());
}

TEST(SceneEffectHandlers, ADeviceResetMakesEveryTargetAgain) {
    sceneFixture s;
    g_options->default_shadowQuality = "High";
    g_scene->applyQualityOptions();
    g_scene->reflector.setEnabled(true);
    g_scene->glowHandler.setEnabled(true);
    ASSERT_TRUE(g_scene->shadower.isActive());
    ASSERT_TRUE(g_scene->reflector.isActive());
    ASSERT_TRUE(g_scene->glowHandler.isActive());
    s.graphics->redraw();
    s.f.device()->simulateDeviceLoss();
    s.graphics->redraw();  // the lost present
    s.graphics->redraw();  // the reset: every default-pool target must be gone for it to succeed
    EXPECT_FALSE(s.f.device()->isLost()) << s.f.log();
    EXPECT_TRUE(g_scene->shadower.isActive());
    EXPECT_TRUE(g_scene->reflector.isActive());
    EXPECT_TRUE(g_scene->glowHandler.isActive());
    // The sizes show that the targets came back in their proper measure: 800 for the reflection
    // map and a quarter of that, 200, for this glow step.
    EXPECT_EQ(g_scene->glowHandler.downSample[1]->width, 200);
    EXPECT_EQ(g_scene->reflector.reflectionMap->width, 800);
}

TEST(SceneEffectHandlers, ADeviceThatCannotMakeTheTargetsSwitchesTheEffectsOffAndGoesOn) {
    sceneFixture s;
    g_options->default_shadowQuality = "Medium";
    g_scene->applyQualityOptions();
    g_scene->reflector.setEnabled(true);
    g_scene->glowHandler.setEnabled(true);
    // The device now takes no texture larger than 64 texels; the handlers' reset hooks run.
    auto& caps = const_cast<gfxCaps&>(s.f.device()->getCaps());
    // Changing the limits triggers nothing by itself, so the two hooks below are called by hand.
    // The 512 shadow map of Medium is over the limit of 64, so making it again fails.
    caps.maxTextureWidth = caps.maxTextureHeight = 64;
    g_scene->onDeviceResetStart();
    g_scene->onDeviceRestoreEnd();
    EXPECT_TRUE(logHas(s, "ERROR (simSceneShadower): Shadow render texture not created. Shadowing disabled.\n"));
    EXPECT_TRUE(logHas(s, "ERROR (simSceneReflector): Reflection render texture not created. Reflections disabled.\n"));
    EXPECT_TRUE(logHas(s, "ERROR (simSceneGlowHandler): Glow render texture not created. Glows disabled.\n"));
    // The handlers give up in different ways: the reflector and the glow handler clear enabled,
    // while the shadow handler shows it through isActive and keeps its width.
    EXPECT_FALSE(g_scene->shadower.isActive());
    EXPECT_FALSE(g_scene->reflector.enabled);
    EXPECT_FALSE(g_scene->glowHandler.enabled);
    // The shadow handler keeps its size, so no planar shadows are drawn either; frames go on.
    EXPECT_EQ(g_scene->shadower.width, 512);
    EXPECT_TRUE(s.f.app->getStatus());
    size_t presents = s.f.count("present");
    s.graphics->redraw();
    EXPECT_EQ(s.f.count("present"), presents + 1);
}

TEST(SceneEffectHandlers, AGlowBlurThatDoesNotCompileSwitchesTheCompositeOff) {
    sceneFixture s;
    std::unique_ptr<simShaderEffect> blurY(s.effectFromData("glowblur_y.fx", "tech_glowBlur_y"));
    std::unique_ptr<simShaderEffect> broken(s.effectFromText("glowblur_x.fx", "this is not an effect\n", "tech_glowBlur_x"));
    ASSERT_TRUE(blurY->hasCompiledEffect());
    ASSERT_FALSE(broken->hasCompiledEffect());
    // The failed compile raises a message box that names the file. blurY did compile, so
    // glowblur_x.fx is the only half of the blur that is lacking.
    EXPECT_NE(s.lastBox().find("glowblur_x.fx"), std::string::npos) << s.lastBox();
    g_scene->glowHandler.setEnabled(true);
    new effectTest::eyeCamera({0, 0, 5});
    size_t presents = s.f.count("present");
    s.graphics->redraw();
    EXPECT_EQ(s.f.count("stretchRect"), 0u);  // no composite
    EXPECT_EQ(s.f.count("present"), presents + 1);
    // With both blurs compiled the composite runs.
    broken.reset();
    // The broken effect is released first, so that only one effect carries this name when the
    // working one is loaded.
    std::unique_ptr<simShaderEffect> blurX(s.effectFromData("glowblur_x.fx", "tech_glowBlur_x"));
    ASSERT_TRUE(blurX->hasCompiledEffect());
    s.graphics->redraw();
    // The count runs on from the start of the test, so 1 after the earlier 0 means that this frame
    // made the one copy.
    EXPECT_EQ(s.f.count("stretchRect"), 1u);
}
