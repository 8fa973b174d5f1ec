// The flying site's effects as the running simulator draws them: the glow pass that the sun
// glow and glow options switch, the sun's glow in the sky, wakes on the pond behind a model, and
// the models' drawing extras joining the frame. The real application is started headless on
// OpenGL (offscreen) from a returning pilot's settings; with no transmitter the simulation is
// held, so nothing moves between the frames a test draws.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/core/zarnApplication.h"
#include "app/core/zarnCamera.h"
#include "app/core/zarnGraphics.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnObject.h"
#include "app/site/vxFlyingSite.h"
#include "app/site/vxFlyingSite_flag.h"
#include "app/site/vxFlyingSite_wakeParticle.h"
#include "app/site/vxFlyingSite_waterRipple.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simWindow.h"
#include "engine/scene/simLight.h"
#include "engine/scene/simScene.h"
#include "engine/sound/simSoundeffectInstance.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxDevice.h"
#include "tests/app/core/downsizedFrame.h"
#include "tests/app/core/frameCapture.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

namespace {

using vec3 = simDynamicMath::vec3;

// The frame just drawn, downsized by averaging 8 x 8 blocks, as R, G, B values.
struct picture {
    int w = 0, h = 0;
    std::vector<int> rgb;

    double brightness(int x0, int y0, int x1, int y1) const {
        std::array<double, 3> m = blockMean(rgb, w, h, x0, y0, x1, y1);
        return (m[0] + m[1] + m[2]) / 3;
    }
};

picture drawFrame() {
    picture p;
    g_graphics->redraw();
    const int W = int(g_graphics->window->renderWidth), H = int(g_graphics->window->renderHeight);
    p.w = W / 8;
    p.h = H / 8;
    p.rgb = downsizedBackBuffer(g_graphics->renderer, W, H);
    if (!p.rgb.empty()) g_graphics->present();
    return p;
}

// Compares with the reference kept beside the tests (a binary PPM of the downsized frame), as
// the other pictures of the running program are compared.
void expectMatchesReference(const picture& p, const std::string& name) {
    frameCapture::picture bytes;
    bytes.width = p.w;
    bytes.height = p.h;
    bytes.rgb.assign(p.rgb.begin(), p.rgb.end());
    frameCapture::expectNearReference(bytes, name);
}

// Where a world point falls on the downsized picture (false when behind the camera).
bool onPicture(zarnCamera* camera, const picture& p, const simVector3& point, int& x, int& y) {
    camera->updateMatrices();
    simVector3 v = simVec3TransformCoord(simVec3TransformCoord(point, camera->view), camera->projection);
    x = int((v.x * 0.5f + 0.5f) * float(p.w));
    y = int((0.5f - v.y * 0.5f) * float(p.h));
    return v.z > 0 && v.z < 1;
}

// The program from a returning pilot's settings with the scripted transmitter plugged in at
// idle (the model stands on the runway), after the loading screen has faded out (500 ms).
struct effectsProgram {
    explicit effectsProgram(const std::string& extraOptions) {
        flightRunOptions o;
        o.programFolder = CORVANE_PROGRAM_DIR;
        o.userFolder = folder.path();
        o.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n";
        o.quitAtEnd = false;
        o.drawEvery = 1000;  // the tests draw their own frames
        o.extraOptions = extraOptions;
        session = std::make_unique<flightSession>(o);
        app = session->app;
        if (session->started()) session->frames(80);
    }
    bool started() const { return session->started() && app->flyingSite && app->getModel(0); }
    void frames(int n) { session->frames(n); }

    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    std::unique_ptr<flightSession> session;
    zarnApplication* app = nullptr;
};

// The model set down on the pond's middle, then sent along its heading at 5 m/s for 20 frames;
// its level heading.
vec3 slideAcrossThePond(effectsProgram& sim, zarnObject* model) {
    const float level = sim.app->flyingSite->water.waterPoint.y;
    model->setPosition(-2600, level + 12, 5800, true);
    for (auto* b : model->bodies) b->refresh();
    sim.frames(1);
    vec3 f(model->forward.x, 0, model->forward.z);
    f = f * (1 / std::sqrt(f.x * f.x + f.z * f.z));
    model->simDynamicObject::setLinearVelocity(f * 500, false);
    sim.frames(20);
    return f;
}

const char* const effectOptions =
    "options.default_shadowQuality = \"High\"\n"
    "options.default_waterQuality = \"High\"\n"
    "options.default_sunGlow = 1\n"
    "options.default_glows = 0\n";

}  // namespace

// The glow pass is on while the sun glow is on, or on a dark site while the glows are on; the
// flying field is not dark. A change of the options while the site is loaded takes effect at
// the next frame.
TEST(SiteEffectsInTheProgram, TheGlowPassFollowsTheSunGlowAndGlowOptions) {
    effectsProgram sim(effectOptions);
    ASSERT_TRUE(sim.started());
    ASSERT_NE(sim.app->flyingSite, nullptr);
    ASSERT_EQ(sim.app->flyingSite->dark, 0);
    sim.frames(2);
    EXPECT_TRUE(g_scene->glowHandler.isActive()) << "the sun glow saved in the options";
    struct glowCase {
        bool sunGlow, glows, active;
    };
    const glowCase cases[] = {{false, false, false}, {false, true, false}, {true, false, true}, {true, true, true},
                              {false, false, false}};
    for (const glowCase& c : cases) {
        g_zarnOptions->default_sunGlow = c.sunGlow;
        g_zarnOptions->default_glows = c.glows;
        sim.frames(1);
        EXPECT_EQ(g_scene->glowHandler.isActive(), c.active) << c.sunGlow << " " << c.glows;
    }
}

// Looking toward the sun: with the sun glow on, the glow pass draws the glow texture where the
// sun is and adds its blur onto the frame; with it off the sky is the panorama alone.
TEST(SiteEffectsInTheProgram, TheSunGlowsInTheSky) {
    effectsProgram sim(effectOptions);
    ASSERT_TRUE(sim.started());
    vxFlyingSite* site = sim.app->flyingSite;
    ASSERT_NE(site, nullptr);
    zarnCamera* camera = sim.app->playerCameras[0];
    ASSERT_NE(camera, nullptr);
    sim.app->followModel(0, nullptr);
    simVector3 sun = simVec3Normalize(site->sunVector);
    sim.app->cameraLookAt(0, vec3(camera->position.x + sun.x * 10000, camera->position.y + sun.y * 10000,
                                  camera->position.z + sun.z * 10000));
    sim.frames(3);
    picture glowing = drawFrame();
    ASSERT_FALSE(glowing.rgb.empty());
    int x = 0, y = 0;
    ASSERT_TRUE(onPicture(camera, glowing, camera->position + sun * 10000, x, y));
    EXPECT_NEAR(x, glowing.w / 2, 2);
    EXPECT_NEAR(y, glowing.h / 2, 2);
    expectMatchesReference(glowing, "sunGlowInTheProgram");
    // The glow pass drew the sun's glow into its map at the sun's place on the screen.
    {
        simSceneGlowHandler& glow = g_scene->glowHandler;
        gfxLockedRect locked;
        ASSERT_EQ(glow.glowSurface->lockRect(locked, nullptr, gfxLock::readOnly), gfxOk);
        int brightest = 0, bx = 0, by = 0;
        for (int gy = 0; gy < glow.height; ++gy)
            for (int gx = 0; gx < glow.width; ++gx) {
                int v = static_cast<const uint8_t*>(locked.bits)[size_t(gy) * locked.pitch + size_t(gx) * 4 + 1];
                if (v > brightest) brightest = v, bx = gx, by = gy;
            }
        glow.glowSurface->unlockRect();
        EXPECT_GE(brightest, 100);
        EXPECT_NEAR(bx, glow.width / 2, glow.width / 50);
        EXPECT_NEAR(by, glow.height / 2, glow.height / 50);
    }

    g_zarnOptions->default_sunGlow = false;
    sim.frames(1);
    picture plain = drawFrame();
    ASSERT_FALSE(plain.rgb.empty());
    // The panorama's own sun is nearly white there: the glow brightens it to the full white.
    const double withGlow = glowing.brightness(x - 1, y - 1, x + 2, y + 2);
    const double without = plain.brightness(x - 1, y - 1, x + 2, y + 2);
    EXPECT_GT(withGlow, without + 4) << withGlow << " " << without;
    EXPECT_GT(withGlow, 250.0);
    // Far from the sun the sky is the same.
    EXPECT_NEAR(glowing.brightness(0, 0, 8, 8), plain.brightness(0, 0, 8, 8), 3.0);
}

// A model sliding over the pond along its heading leaves wakes behind it: the water makes them
// as the model touches it, each lies along the model's way, and the water there shows the
// white foam. The model's drawing extras (its pilot figure) are drawn in the same pass.
TEST(SiteEffectsInTheProgram, WakesLieBehindAModelOnThePond) {
    effectsProgram sim(effectOptions);
    ASSERT_TRUE(sim.started());
    vxFlyingSite* site = sim.app->flyingSite;
    ASSERT_TRUE(site->water.hasWater);
    zarnObject* model = sim.app->getModel(0);
    zarnCamera* camera = sim.app->playerCameras[0];
    ASSERT_NE(camera, nullptr);

    const float level = site->water.waterPoint.y;
    const vec3 f = slideAcrossThePond(sim, model);
    ASSERT_FALSE(site->water.wakes.empty());
    const vec3 p = model->getPosition();
    for (const vxFlyingSite_wakeParticle* w : site->water.wakes) {
        EXPECT_GT(w->direction.x * f.x + w->direction.z * f.z, 0.95) << "along the model's way";
        // Made where the model touched the water (its nose and wheels at the most 60 ahead of
        // its middle), each trails 65 back from there.
        vec3 back(w->position.x - w->direction.x * 65 - p.x, 0, w->position.z - w->direction.z * 65 - p.z);
        EXPECT_LT((w->position.x - p.x) * f.x + (w->position.z - p.z) * f.z, 60.0);
        EXPECT_LT(back.x * f.x + back.z * f.z, 0.0) << "behind the model";
    }

    // Seen from 5 m up, 3 m to the side.
    const vec3 side(f.z, 0, -f.x);
    camera->eyePosition = camera->position =
        simVector3(float(p.x + side.x * 300 - f.x * 100), level + 500, float(p.z + side.z * 300 - f.z * 100));
    sim.app->followModel(0, nullptr);
    sim.app->cameraLookAt(0, vec3(p.x - f.x * 100, level, p.z - f.z * 100));
    picture with = drawFrame();
    ASSERT_FALSE(with.rgb.empty());
    expectMatchesReference(with, "wakesOnThePond");
    // The same frame with the wakes faded out entirely.
    for (vxFlyingSite_wakeParticle* w : site->water.wakes) w->maximumAlpha = 0;
    picture without = drawFrame();
    // The foam brightens the water where the wakes lie and nowhere else.
    int left = with.w, right = -1, top = with.h, bottom = -1;
    for (const vxFlyingSite_wakeParticle* w : site->water.wakes)
        for (float along : {-65.0f - w->sizes[0], w->sizes[0]})
            for (float across : {-w->sizes[0], w->sizes[0]}) {
                simVector3 corner = w->position + w->direction * along +
                                    simVector3(w->direction.z, 0, -w->direction.x) * across;
                int x = 0, y = 0;
                ASSERT_TRUE(onPicture(camera, with, corner, x, y));
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    int brighter = 0, outside = 0;
    for (int y = 0; y < with.h; ++y)
        for (int x = 0; x < with.w; ++x) {
            if (with.brightness(x, y, x + 1, y + 1) <= without.brightness(x, y, x + 1, y + 1) + 3) continue;
            ++brighter;
            if (x < left - 1 || x > right + 1 || y < top - 1 || y > bottom + 1) ++outside;
        }
    EXPECT_GE(brighter, 10);
    EXPECT_EQ(outside, 0);
}

// The pilot removes the model that left wakes and ripples on the pond: they go with it, while a
// ripple another model made stays.
TEST(SiteEffectsInTheProgram, AModelThatGoesTakesItsWakesAndRipplesWithIt) {
    effectsProgram sim(effectOptions);
    ASSERT_TRUE(sim.started());
    vxFlyingSite* site = sim.app->flyingSite;
    ASSERT_TRUE(site->water.hasWater);
    zarnObject* model = sim.app->getModel(0);
    const float level = site->water.waterPoint.y;
    slideAcrossThePond(sim, model);
    sim.app->addWaterRipple(model, vec3(-2600, level, 5900), 2.5f, 0.01f);
    int other = 0;  // stands for another pilot's model
    ASSERT_TRUE(site->water.addRipple(
        new vxFlyingSite_waterRipple(&site->water, &other, simVector3(-2500, level, 5900), 2.5f, 0.01f)));
    ASSERT_FALSE(site->water.wakes.empty());
    ASSERT_GE(site->water.ripples.size(), 2u);

    const std::string logPath = sim.folder.path() + "/CorvaneSim/diagnostic.log";
    const size_t destroyedBefore = testSupport::readFile(logPath).rfind("Destroying model...");
    sim.app->destroyModel(model);
    sim.frames(2);
    const size_t destroyedAfter = testSupport::readFile(logPath).rfind("Destroying model...");
    ASSERT_NE(destroyedAfter, std::string::npos);
    EXPECT_TRUE(destroyedBefore == std::string::npos || destroyedAfter > destroyedBefore) << "the model went";
    for (const vxFlyingSite_wakeParticle* w : site->water.wakes) EXPECT_NE(w->owner, static_cast<const void*>(model));
    size_t others = 0;
    for (const vxFlyingSite_waterRipple* r : site->water.ripples) {
        EXPECT_NE(r->owner, static_cast<const void*>(model));
        others += r->owner == static_cast<const void*>(&other);
    }
    EXPECT_EQ(others, 1u);
    sim.frames(5);  // the water ages what is left and draws
}

// With the planar shadows ("Lowest"), the model's shadow is the model flattened along the sun
// onto the level of the ground under it: every point of the model lands on that level, moved
// away from the sun.
TEST(SiteEffectsInTheProgram, TheModelsPlanarShadowLiesOnTheGroundUnderIt) {
    effectsProgram sim("options.default_shadowQuality = \"Lowest\"\n");
    ASSERT_TRUE(sim.started());
    zarnObject* model = sim.app->getModel(0);
    simLight* sun = g_scene->lights.getFirstLight();
    ASSERT_NE(sun, nullptr);
    sim.frames(2);
    ASSERT_GT(model->groundHit.y, -10000) << "the ground ray meets the runway";
    const simVector3 toSun = simVec3Normalize(sun->getPosition());
    ASSERT_GT(toSun.y, 0.1f);
    const vec3 p = model->getPosition();
    for (float up : {0.0f, 50.0f, 200.0f}) {
        const simVector4 q = simVec3Transform(simVector3(float(p.x), float(p.y) + up, float(p.z)), model->planarShadowMatrix);
        ASSERT_NE(q.w, 0.0f);
        const simVector3 onGround(q.x / q.w, q.y / q.w, q.z / q.w);
        EXPECT_NEAR(onGround.y, model->groundHit.y, 0.5) << up;
        // Moved away from the sun by the height over the ground along the sun's slope.
        const float height = float(p.y) + up - float(model->groundHit.y);
        EXPECT_NEAR(onGround.x, float(p.x) - toSun.x / toSun.y * height, 0.5) << up;
        EXPECT_NEAR(onGround.z, float(p.z) - toSun.z / toSun.y * height, 0.5) << up;
    }
}

// A slow model's wake lies along the model's heading, not along the way it drifts; a fast
// model's along its way.
TEST(SiteEffectsInTheProgram, AWakeFollowsTheModelsHeading) {
    effectsProgram sim(effectOptions);
    ASSERT_TRUE(sim.started());
    vxFlyingSite* site = sim.app->flyingSite;
    ASSERT_NE(site, nullptr);
    zarnObject* model = sim.app->getModel(0);
    ASSERT_NE(model, nullptr);
    struct headingCase {
        vec3 heading, velocity;
        float x, z;  // the wake's direction
    };
    const headingCase cases[] = {
        {vec3(0, 0, 1), vec3(40, 0, 0), 0, 1},
        {vec3(-1, 0, 0), vec3(0, 0, 60), -1, 0},
        {vec3(0.6, 0.0, 0.8), vec3(-30, 0, 30), 0.6f, 0.8f},
        {vec3(0, 0, 1), vec3(500, 0, 0), 1, 0},
    };
    float z = 5000;
    for (const headingCase& c : cases) {
        model->forward = c.heading;
        size_t count = site->water.wakes.size();
        z += 500;  // far from the wakes made before
        sim.app->emitWaterRipples(model, vec3(-2600, site->water.waterPoint.y, z), c.velocity);
        ASSERT_EQ(site->water.wakes.size(), count + 1);
        const vxFlyingSite_wakeParticle* w = site->water.wakes.back();
        EXPECT_NEAR(w->direction.x, c.x, 1e-4f) << c.velocity.x << " " << c.velocity.z;
        EXPECT_NEAR(w->direction.z, c.z, 1e-4f) << c.velocity.x << " " << c.velocity.z;
    }
}

// The windsock's cloth is lit by the sun like the rest of the site: with the sun put out (no
// diffuse or ambient light) the cloth goes dark, as the ground around it does.
TEST(SiteEffectsInTheProgram, TheWindsockClothIsLitByTheSun) {
    effectsProgram sim(std::string(effectOptions) + "options.default_showWindsock = 1\n");
    ASSERT_TRUE(sim.started());
    vxFlyingSite* site = sim.app->flyingSite;
    ASSERT_NE(site, nullptr);
    vxFlyingSite_flag* sock = site->findFlag("windsock");
    ASSERT_NE(sock, nullptr);
    ASSERT_NE(site->sunLight, nullptr);
    zarnCamera* camera = sim.app->playerCameras[0];
    ASSERT_NE(camera, nullptr);
    sim.app->followModel(0, nullptr);
    // Two metres from the cloth's middle, on the side the sun lights.
    const simVector3 middle = sock->segments[2].position;
    simVector3 sun = simVec3Normalize(simVector3(site->sunVector.x, 0, site->sunVector.z));
    camera->eyePosition = camera->position = middle + sun * 200 + simVector3(0, 20, 0);
    sim.app->cameraLookAt(0, vec3(middle.x, middle.y, middle.z));
    sim.frames(2);
    picture lit = drawFrame();
    ASSERT_FALSE(lit.rgb.empty());
    int x = 0, y = 0;
    ASSERT_TRUE(onPicture(camera, lit, middle, x, y));

    const simColour diffuse = site->sunLight->diffuse, ambient = site->sunLight->ambient;
    site->sunLight->diffuse.set(255, 0, 0, 0);
    site->sunLight->ambient.set(255, 0, 0, 0);
    sim.frames(1);
    picture dark = drawFrame();
    site->sunLight->diffuse = diffuse;
    site->sunLight->ambient = ambient;
    ASSERT_FALSE(dark.rgb.empty());
    const double litCloth = lit.brightness(x - 1, y - 1, x + 2, y + 2);
    const double darkCloth = dark.brightness(x - 1, y - 1, x + 2, y + 2);
    EXPECT_GT(litCloth, 60.0);
    EXPECT_LT(darkCloth, litCloth * 0.25) << litCloth << " " << darkCloth;
}

// On a site with water every model starts its wake sound when it is built: looping, following
// the model, silent until the model moves on the water, which makes it heard.
TEST(SiteEffectsInTheProgram, TheWakeSoundWaitsSilentUntilTheModelIsOnTheWater) {
    effectsProgram sim(effectOptions);
    ASSERT_TRUE(sim.started());
    vxFlyingSite* site = sim.app->flyingSite;
    ASSERT_TRUE(site->water.hasWater);
    zarnObject* model = sim.app->getModel(0);
    zarnObject::soundHolder* wake = model->findSound("wake_sound.wav", 0);
    ASSERT_NE(wake, nullptr);
    ASSERT_TRUE(wake->handle);
    EXPECT_EQ(wake->distanceScale, 5);
    EXPECT_EQ(wake->handle->getVolume(), 0) << "silent on the grass";

    slideAcrossThePond(sim, model);
    ASSERT_TRUE(wake->handle);
    EXPECT_GT(wake->handle->getVolume(), 0) << "heard on the pond";
}

// A model carrying the training gear: the frame draws the gear under the body
// "undercarriageParent", and the shadow pass is handed the gear's box among its casters.
TEST(SiteEffectsInTheProgram, TheTrainingGearIsDrawnAndCastsItsBox) {
    effectsProgram sim(effectOptions);
    ASSERT_TRUE(sim.started());
    zarnObject* model = sim.app->getModel(0);
    simDynamicObjectBody* fuselage = model->getBody("fuselage");
    ASSERT_NE(fuselage, nullptr);
    ASSERT_NE(fuselage->renderMatrix, nullptr);
    // The gear's body sits where the fuselage is drawn, raised as a model that starts on the
    // gear is (its balls would otherwise lie under the ground, hidden); the frames below only
    // draw.
    simMatrix gearMatrix = *fuselage->renderMatrix * simMatrixTranslation(0, 12 * model->trainingGearScale, 0);
    ASSERT_NE(model->addBody("undercarriageParent", 0.1f, vec3(), &gearMatrix, nullptr, 0, 0, true), nullptr);
    g_resources->loadResource(g_application, "geometry", "training_gear.geo", "managedResourcePool", true, true, 0);
    ASSERT_NE(g_resources->getResource("training_gear.geo", false), nullptr);

    zarnCamera* camera = sim.app->playerCameras[0];
    vec3 p = model->getPosition();
    camera->eyePosition = camera->position = simVector3(float(p.x) + 250, float(p.y) + 120, float(p.z) - 250);
    sim.app->followModel(0, nullptr);
    sim.app->cameraLookAt(0, p);
    struct gearCase {
        bool enabled;
        size_t boxes;
    };
    picture pictures[2];
    for (const gearCase& c : {gearCase{false, 0}, gearCase{true, 1}}) {
        model->trainingGearEnabled = c.enabled;
        pictures[c.enabled] = drawFrame();
        ASSERT_FALSE(pictures[c.enabled].rgb.empty());
        EXPECT_EQ(g_zarnGraphics->trainingGearBoxes.size(), c.boxes) << c.enabled;
        std::vector<const simBoundingBox*> casters;
        g_zarnGraphics->onShadowCastersCollected(casters);
        EXPECT_EQ(casters.size(), c.boxes) << c.enabled;
    }
    // The gear (dark rods, orange balls) changes the picture round the model.
    int x = 0, y = 0;
    ASSERT_TRUE(onPicture(camera, pictures[1], simVector3(float(p.x), float(p.y), float(p.z)), x, y));
    int changed = 0;
    for (int by = y - 12; by <= y + 12; ++by)
        for (int bx = x - 12; bx <= x + 12; ++bx)
            changed += std::abs(pictures[1].brightness(bx, by, bx + 1, by + 1) -
                                pictures[0].brightness(bx, by, bx + 1, by + 1)) > 6;
    EXPECT_GE(changed, 4);
    model->trainingGearEnabled = false;
}

// The F3C layout chosen from the Layouts menu: its lines are drawn on the field in the site's
// pass before the six layout flags, so that each flag's foot, which stands on a line, covers the
// line under it as it covers the grass. Two frames of the same moment, one with the layout's
// markings and one without them, show the foot's top alike, while the line beside the foot
// shows in the first.
TEST(SiteEffectsInTheProgram, TheLayoutLinesLieUnderTheFlagsThatStandOnThem) {
    effectsProgram sim(effectOptions);
    ASSERT_TRUE(sim.started());
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_menu_layoutMode", {"mainMenuBar", "gui_menu_layouts_F3C"}));
    sim.frames(40);
    vxFlyingSite* site = sim.app->flyingSite;
    ASSERT_NE(site, nullptr);
    std::vector<simVector3> feet;
    for (const vxFlyingSite_flag* flag : site->flags)
        if (flag->name == "layout_flag") feet.push_back(flag->position);
    ASSERT_EQ(feet.size(), 6u);
    // The middle flag of the first side: the side's line runs from the first flag to the third
    // through its foot.
    const simVector3 foot = feet[1];
    const simVector3 along = simVec3Normalize(simVector3(feet[2].x - feet[0].x, 0, feet[2].z - feet[0].z));
    const simVector3 across(along.z, 0, -along.x);
    zarnCamera* camera = sim.app->playerCameras[0];
    ASSERT_NE(camera, nullptr);
    sim.app->followModel(0, nullptr);
    camera->eyePosition = camera->position = foot + across * 80 + simVector3(0, 110, 0);
    sim.app->cameraLookAt(0, vec3(foot.x, foot.y + 10, foot.z));
    sim.frames(2);
    picture marked = drawFrame();
    ASSERT_FALSE(marked.rgb.empty());
    auto& markers = g_zarnGraphics->extras.competitionMarkers;
    const std::function<void()> drawMarkers = markers;
    markers = nullptr;
    picture unmarked = drawFrame();
    markers = drawMarkers;
    ASSERT_FALSE(unmarked.rgb.empty());

    struct probe {
        const char* where;
        simVector3 point;
        bool lineShows;
    };
    // The foot is a block 40 x 40 standing 10 above the ground; the line is 20 wide.
    const probe probes[] = {
        {"the foot's top over the line, one way", foot + along * 13 + simVector3(0, 10, 0), false},
        {"the foot's top over the line, the other way", foot - along * 13 + simVector3(0, 10, 0), false},
        {"the line beside the foot", foot + along * 45, true},
    };
    for (const probe& p : probes) {
        int x = 0, y = 0;
        ASSERT_TRUE(onPicture(camera, marked, p.point, x, y)) << p.where;
        const double with = marked.brightness(x - 1, y - 1, x + 2, y + 2);
        const double without = unmarked.brightness(x - 1, y - 1, x + 2, y + 2);
        if (p.lineShows)
            EXPECT_GT(with, without + 20) << p.where;
        else
            EXPECT_NEAR(with, without, 3.0) << p.where;
    }
}
