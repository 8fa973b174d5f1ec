#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "app/site/vxFlyingSite.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simWindow.h"
#include "engine/scene/simScene.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/models/modelFlight.h"

// The graphics levels of the system settings screen in the running program on the default
// field: each level chosen on the slider and applied switches the effects of its row in the
// renderer (shadows, the glow pass, the water and its reflections, antialiasing, the smoke's
// quality, the scenery's), and Low against Highest changes the flight view where the model's
// shadow falls beside it.
namespace {

struct levelState {
    bool shadows = false, highShadows = false;
    float shadowMap = 0;
    bool glowPass = false;
    std::string water;
    bool waterReflections = false;
    bool antialiasing = false;
    std::string smoke, scenery;
    frameCapture::picture picture;
};

levelState chooseLevel(flightSession& sim, int position) {
    g_scriptManager->runString("func_menu_systemSettings('mainMenuBar', 'gui_menu_system_programSetup')");
    sim.frame(false);
    if (simGuiElement* list = g_guiManager->getElement("list_settingsGroups")) list->setValueAndNotify(1, true);
    simGuiElement* slider = g_guiManager->getElement("slider_graphicsQuality");
    EXPECT_NE(slider, nullptr);
    if (slider) slider->setValueAndNotify(float(position), true);
    g_scriptManager->runString("func_systemSettings_accept()");
    for (int i = 0; i < 20; ++i) sim.frame(false);
    sim.frame(true);
    levelState s;
    s.shadows = g_scene->shadower.enabled;
    s.highShadows = g_scene->shadower.highQuality;
    s.shadowMap = g_scene->shadower.width;
    s.glowPass = g_scene->glowHandler.enabled;
    vxFlyingSite* site = g_zarnServices.getFlyingSite ? g_zarnServices.getFlyingSite() : nullptr;
    if (site) s.water = site->water.currentQuality();
    s.waterReflections = g_scene->reflector.enabled;
    s.antialiasing = g_graphics->window->antialiasing;
    s.smoke = g_zarnOptions->default_particleQuality;
    s.scenery = g_zarnOptions->default_flyingSiteQuality;
    s.picture = frameCapture::lastFrame();
    return s;
}

}  // namespace

TEST(GraphicsLevels, EachLevelSwitchesTheEffectsOfItsRow) {
    // The model at rest 6 m in front of the pilot, where its shadow falls on the grass in view.
    testSupport::tempFolder folder;
    modelFlight::flight f;
    f.model = "pittsSpecial";
    f.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n";
    f.siteWind = false;
    f.extraOptions = "options.default_modelStart_1 = { 0, 0, 600, 0, 0, \"Custom\" }\n";
    flightRunOptions o = modelFlight::optionsFor(f, folder.path());
    o.quitAtEnd = false;
    flightSession sim(o);
    ASSERT_TRUE(sim.started());
    for (int i = 0; i < 100; ++i) sim.frame(false);
    ASSERT_NE(g_zarnServices.getFlyingSite ? g_zarnServices.getFlyingSite() : nullptr, nullptr);
    struct row {
        int position;
        const char* level;
        bool shadows, highShadows;
        float shadowMap;
        bool glowPass;  // in daylight only the sun glow switches the pass on
        const char* water;
        bool antialiasing;
        const char* smoke;
        const char* scenery;
    };
    const row rows[] = {
        {0, "Low", false, false, 256, false, "Low", false, "Low", "Medium"},
        {25, "Medium", true, false, 512, false, "Medium", false, "High", "Medium"},
        {50, "High", true, true, 512, false, "High", false, "High", "Medium"},
        {75, "Highest", true, true, 512, true, "High", true, "High", "High"},
    };
    frameCapture::picture low, highest;
    for (const row& r : rows) {
        SCOPED_TRACE(r.level);
        const levelState s = chooseLevel(sim, r.position);
        EXPECT_EQ(g_zarnOptions->default_graphicsQuality_scheme, r.level);
        EXPECT_EQ(s.shadows, r.shadows);
        EXPECT_EQ(s.highShadows, r.highShadows);
        EXPECT_EQ(s.shadowMap, r.shadowMap);
        EXPECT_EQ(s.glowPass, r.glowPass);
        EXPECT_EQ(s.water, r.water);
        EXPECT_EQ(s.waterReflections, std::string(r.water) == "High") << "the field has water";
        EXPECT_EQ(s.antialiasing, r.antialiasing);
        EXPECT_EQ(s.smoke, r.smoke);
        EXPECT_EQ(s.scenery, r.scenery);
        frameCapture::keep(s.picture, std::string("graphicsLevel_") + r.level);
        if (r.position == 0) low = s.picture;
        if (r.position == 75) highest = s.picture;
    }
    // The model's shadow on the grass beside it, there at Highest and gone at Low (shadows
    // off), is a difference the view shows besides the water's.
    ASSERT_FALSE(low.rgb.empty());
    ASSERT_EQ(low.rgb.size(), highest.rgb.size());
    ASSERT_EQ(low.width, 1024);
    auto differing = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                int d = 0;
                for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(low.at(x, y)[k]) - int(highest.at(x, y)[k])));
                if (d > 24) ++n;
            }
        return n;
    };
    // Low draws the model's flat shadow without the shadow map: its edges differ from the
    // mapped one's. The pond far off on the right reflects the sky only from "High" on.
    EXPECT_GT(differing(380, 430, 610, 485), 150) << "the shadow beside the model";
    EXPECT_GT(differing(680, 220, 1024, 245), 1500) << "the water";
    frameCapture::expectNearReference(frameCapture::downsized(low, 8), "graphicsLevel_low");
    frameCapture::expectNearReference(frameCapture::downsized(highest, 8), "graphicsLevel_highest");
}
