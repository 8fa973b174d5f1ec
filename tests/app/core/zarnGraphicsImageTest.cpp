#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnCamera.h"
#include "app/core/zarnGraphics.h"
#include "app/core/zarnModelCameraTarget.h"
#include "app/model/zarnModelFactory.h"
#include "app/model/zarnModelHost.h"
#include "app/model/zarnModelScriptFunctions.h"
#include "app/model/zarnObject.h"
#include "app/site/vxFlyingSite.h"
#include "app/site/vxSiteHost.h"
#include "app/site/vxWeather.h"
#include "app/site/vxWeather_thermal.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simOptions.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/physics/simDynamics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simWindow.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneLoaders.h"
#include "engine/scene/simShaderEffect.h"
#include "platform/files/platformFiles.h"
#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gl/gfxGLInterface.h"
#include "platform/random/platformRandom.h"
#include "tests/app/core/downsizedFrame.h"
#include "tests/support/sceneSystemScope.h"
#include "tests/support/testSupport.h"

// The default flying site and the default model drawn by the simulator's graphics object on
// OpenGL (offscreen, Mesa) at 1024 x 768, seen by the pilot's camera that follows the model:
// the panorama, the ground, the model and its shadow. The picture is compared, downsized to
// 128 x 96, with a reference kept beside the tests; CORVANE_WRITE_REFERENCES=1 writes it.
namespace {

const int W = 1024, H = 768, SW = 128, SH = 96;
const std::string programFolder = CORVANE_PROGRAM_DIR;

class imageApplication : public simApplication {
public:
    imageApplication() : simApplication(simVersion(2, 0, 'n'), "GraphicsImageTest", nullptr, true, 100) {
        this->programFolder = ::programFolder;
    }
    void notifyObject(simDynamicObject* object) override { object->onInvalidState(); }
};

class siteHost : public vxSiteHost {
public:
    vxWeather* getWeather() override { return weather; }
    vxFlyingSite* getFlyingSite() override { return site; }
    vxSiteOptions getOptions() override {
        vxSiteOptions o;
        o.windSound = false;
        o.showThermals = showThermals;
        return o;
    }
    // The ground is lit (and receives the shadows) with the scene's lighting effect.
    simShaderEffect* getLightingEffect() override {
        if (!g_scene || !g_resources) return nullptr;
        return dynamic_cast<simShaderEffect*>(g_resources->getResource(g_scene->shadower.lightingEffect, false));
    }
    vxWeather* weather = nullptr;
    vxFlyingSite* site = nullptr;
    bool showThermals = false;
};

// The model's start on the site's first fixed-wing start position.
class modelHost : public zarnModelHost {
public:
    bool hasFlyingSite() const override { return true; }
    zarnModelSpot getModelStartPosition(int category, int spot) override {
        vxFlyingSiteSpot s = site->spots.getDefaultSpot(1, 0);
        zarnModelSpot out;
        out.position = simDynamicMath::vec3(s.position.x, s.position.y, s.position.z);
        out.angles[0] = s.angle1;
        out.angles[1] = s.angle2;
        out.name = s.name;
        out.kind = s.kind;
        return out;
    }
    vxFlyingSite* site = nullptr;
};

class siteImage : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        simApplication::setProcessCommandLine("prog -SETTINGSPATH " + folder.path());
        app = new imageApplication();
        simApplication::setProcessCommandLine("");
        new simConsole(false, "test.log");
        new simOptions();
        g_options->default_shadowQuality = "High";
        app->createWindow(nullptr);
        gfxGLInterface::install();
        registerSceneLoaders();
        graphics = new zarnGraphics();
        ASSERT_TRUE(app->getStatus());
        float width = W, height = H;
        graphics->window->setWindowSize(width, height);
        graphics->window->onSizeChanged();
        graphics->window->applyChanges();
        ASSERT_EQ(int(graphics->window->renderWidth), W);

        platformRandom::seed(1);
        dRandSetSeed(1);
        dynamics = new simDynamics(1e-7f, 0.15f, 1e-7f, 0.15f);
        dynamics->setGravity(simDynamicMath::vec3(0, -980, 0));
        weather = std::make_unique<vxWeather>(&sites, false);
        sites.weather = weather.get();
        site = std::make_unique<vxFlyingSite>(&sites);
        ASSERT_EQ(site->load(programFolder + "/resources/environments/flyingField/flyingField.vxf"), 0);
        sites.site = site.get();
        g_zarnServices.getFlyingSite = [this] { return site.get(); };
        g_zarnServices.hasFlyingSite = [] { return true; };

        models.site = site.get();
        registerModelScriptFunctions();
        zarnModelHost::install(&models);
        ASSERT_EQ(g_scriptManager->runString("function getControl(pilot, name) return pilot == 0 and name == 'engine' and -1 or 0 end\n"), 0);
        zarnModelInfo info;
        info.selection.modelName = "pittsSpecial";
        model = factory.createModel(info);
        ASSERT_NE(model, nullptr);

        camera = new zarnCamera(simVector3(0, 160, 0), 3.0, 1.0, 100000.0);
        follow = std::make_unique<zarnModelCameraTarget>(model);
        camera->setTrackingTarget(follow.get());
    }
    void TearDown() override {
        follow.reset();
        delete camera;
        delete model;
        app->deletePendingObjects();
        zarnModelHost::install(nullptr);
        g_zarnServices = zarnApplicationServices();
        site.reset();
        weather.reset();
        delete dynamics;
        delete app;
        delete g_console;
        gfxSetInterfaceFactory(nullptr);
        for (const char* e : {"geo", "anm", "fx", "prt"}) simResources::registerLoader(e, nullptr);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            clock.advanceMs(10);
            app->update();
        }
    }
    // The frame, downsized by averaging 8 x 8 blocks, as R, G, B bytes.
    std::vector<int> frame() {
        graphics->redraw();
        std::vector<int> small = downsizedBackBuffer(graphics->renderer, W, H);
        if (!small.empty()) graphics->present();
        return small;
    }
    void expectMatchesReference(const std::vector<int>& picture, const std::string& name) {
        ASSERT_EQ(picture.size(), size_t(SW) * SH * 3);
        const std::string header = "P6\n128 96\n255\n";
        std::string reference = std::string(CORVANE_SOURCE_DIR) + "/tests/app/core/reference/" + name + ".ppm";
        if (const char* write = std::getenv("CORVANE_WRITE_REFERENCES"); write && *write == '1') {
            std::string ppm = header;
            for (int v : picture) ppm.push_back(char(v));
            testSupport::writeFile(reference, ppm);
            return;
        }
        std::string ppm = testSupport::readFile(reference);
        ASSERT_EQ(ppm.size(), header.size() + picture.size()) << reference;
        long total = 0;
        int differing = 0;
        for (size_t i = 0; i < picture.size(); ++i) {
            int d = std::abs(picture[i] - int(static_cast<unsigned char>(ppm[header.size() + i])));
            total += d;
            if (d > 40) ++differing;
        }
        EXPECT_LT(double(total) / double(picture.size()), 4.0) << name;
        EXPECT_LT(differing, int(picture.size()) / 100) << name;
    }
    // Where the model's position falls on the downsized picture (false when behind the camera).
    bool modelOnPicture(int& x, int& y) { return onPicture(follow->getPosition(), x, y); }
    // The mean colour of a block of the downsized picture.
    static std::array<double, 3> meanColour(const std::vector<int>& picture, int x0, int y0, int x1, int y1) {
        return blockMean(picture, SW, SH, x0, y0, x1, y1);
    }
    bool onPicture(const simVector3& p, int& x, int& y) {
        camera->updateMatrices();
        simVector3 v = simVec3TransformCoord(simVec3TransformCoord(p, camera->view), camera->projection);
        x = int((v.x * 0.5f + 0.5f) * SW);
        y = int((0.5f - v.y * 0.5f) * SH);
        return v.z > 0 && v.z < 1;
    }

    testSupport::tempFolder folder;
    testSupport::manualClock clock;
    testSupport::messageBoxRecorder boxes;
    sceneSystemScope scenes;
    imageApplication* app = nullptr;
    zarnGraphics* graphics = nullptr;
    simDynamics* dynamics = nullptr;
    siteHost sites;
    std::unique_ptr<vxWeather> weather;
    std::unique_ptr<vxFlyingSite> site;
    modelHost models;
    zarnModelFactory factory;
    zarnObject* model = nullptr;
    zarnCamera* camera = nullptr;
    std::unique_ptr<zarnModelCameraTarget> follow;
};

}  // namespace

TEST_F(siteImage, TheModelOnTheGroundWithPanoramaGroundAndShadow) {
    steps(150);  // the model settles on its wheels
    std::vector<int> picture = frame();
    int x = 0, y = 0;
    ASSERT_TRUE(modelOnPicture(x, y));
    // The camera keeps the model near the middle of the view.
    EXPECT_NEAR(x, SW / 2, SW / 8);
    EXPECT_NEAR(y, SH / 2, SH / 6);
    expectMatchesReference(picture, "siteModelOnGround");
}

// The field in the sun is green grass and not darkened, and a tree in view shows its leaves
// rather than a black shape: the lit ground pass must not paint with whatever texture and
// material an earlier draw left current.
TEST_F(siteImage, TheGroundIsSunlitGrassAndTheTreesAreGreen) {
    steps(150);
    std::vector<int> picture = frame();
    ASSERT_EQ(picture.size(), size_t(SW) * SH * 3);
    // The lower third of the view: the field in front of the pilot, the model too small to count.
    std::array<double, 3> field = meanColour(picture, 0, SH * 2 / 3, SW, SH);
    EXPECT_GT(field[1], 100.0) << field[0] << " " << field[1] << " " << field[2];
    EXPECT_GT(field[1], field[0] * 1.3);
    EXPECT_GT(field[1], field[2] * 1.8);
    int seen = 0;
    for (const auto& o : site->collision.objects) {
        const std::string& name = o->name;
        if (name.size() < 6 || name.compare(name.size() - 6, 6, " crown") != 0) continue;
        int x = 0, y = 0;
        if (!onPicture(o->position, x, y) || x < 2 || y < 2 || x >= SW - 2 || y >= SH - 2) continue;
        std::array<double, 3> crown = meanColour(picture, x - 1, y - 1, x + 2, y + 2);
        EXPECT_GT(crown[1], 40.0) << name << ": " << crown[0] << " " << crown[1] << " " << crown[2];
        EXPECT_GT(crown[1], crown[0]) << name;
        EXPECT_GT(crown[1], crown[2]) << name;
        ++seen;
    }
    EXPECT_GE(seen, 1);
}

TEST_F(siteImage, TheCameraFollowsTheModelInTheAir) {
    simDynamicObjectBody* body = model->getBody("fuselage");
    ASSERT_NE(body, nullptr);
    simDynamicMath::vec3 p = body->getPosition();
    model->setPosition(float(p.x) + 1500, 2500, float(p.z) + 1500, true);
    for (auto* b : model->bodies) b->refresh();
    model->simDynamicObject::setLinearVelocity(simDynamicMath::vec3(0, 0, 2000), true);
    steps(30);
    EXPECT_GT(model->getPosition().y, 2000);
    std::vector<int> picture = frame();
    int x = 0, y = 0;
    ASSERT_TRUE(modelOnPicture(x, y));
    EXPECT_NEAR(x, SW / 2, SW / 8);
    EXPECT_NEAR(y, SH / 2, SH / 6);
    expectMatchesReference(picture, "siteModelInFlight");
}

// A thermal ahead of the pilot, drawn by the graphics object's overlay pass while the option
// shows thermals: its helix rising from the field, its four ground arms and the circle of its
// reach, in pale blue over the scene; with the option off the picture is the plain field.
TEST_F(siteImage, ThermalMarkersRiseOverTheFieldWhileShown) {
    g_zarnServices.getWeather = [this] { return weather.get(); };
    steps(150);
    // 60 m beyond the model as the pilot sees it; in its prime (full opacity).
    simVector3 m = follow->getPosition();
    simVector3 away = simVec3Normalize(simVector3(m.x, 0, m.z)) * 6000.0f;
    auto* thermal = new vxWeather_thermal(weather.get(), simVector3(m.x + away.x, 0, m.z + away.z));
    weather->userConditions.thermalDuration = 10;
    thermal->elapsed = 5000;

    std::vector<int> plain = frame();
    sites.showThermals = true;
    std::vector<int> shown = frame();
    ASSERT_EQ(plain.size(), shown.size());
    // The markers' thin lines lighten the blocks they cross, towards their pale blue: blue
    // gains most.
    int changed = 0;
    double redGain = 0, blueGain = 0;
    for (size_t i = 0; i < plain.size(); i += 3) {
        if (std::abs(plain[i] - shown[i]) + std::abs(plain[i + 1] - shown[i + 1]) + std::abs(plain[i + 2] - shown[i + 2]) <= 12)
            continue;
        ++changed;
        redGain += shown[i] - plain[i];
        blueGain += shown[i + 2] - plain[i + 2];
    }
    EXPECT_GT(changed, 100) << "the helix, the ground arms and the circle cross the view";
    EXPECT_GT(redGain, 0);
    EXPECT_GT(blueGain, redGain);
    expectMatchesReference(shown, "thermalMarkers");
}
