#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnCamera.h"
#include "app/core/zarnCameraTrackingTarget.h"
#include "app/core/zarnInflightTuningItem.h"
#include "app/core/zarnModelCameraTarget.h"
#include "app/core/zarnModelPositioning.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnObject.h"
#include "app/site/vxFlyingSite.h"
#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utilsVectors.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMenuBar.h"
#include "platform/files/platformFiles.h"
#include "platform/gfx/math/simMatrix.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/core/headlessSimulator.h"
#include "tests/app/core/runningProgram.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

// The pilot's camera in the running program: the view at start without a transmitter, the zoom
// limit of the panorama, the manual zoom kept between runs and reset from the menu, and the
// menu's and the model scripts' functions around the camera and the model (positioning mode,
// throwing, values tuned in flight).
namespace {

// The running program, and the menu bar's way of calling a handler.
class cameraWiring : public runningProgram {
protected:
    // Calls a menu handler as the menu bar does: with the bar's name and the entry's key.
    static bool chooseMenuEntry(const std::string& handler, const std::string& key) {
        return g_scriptManager->callGlobalFunction(handler, {"mainMenuBar", key});
    }
};

// A target far out over the field, for the automatic zoom.
class farTarget : public zarnCameraTrackingTarget {
public:
    simVector3 getPosition() override { return simVector3(0, 5000, 30000); }
    simVector3 getVelocity() override { return simVector3(0, 0, 0); }
};

// A 4096 x 4 picture as an uncompressed 32-bit TGA: a panorama face of the high-resolution kind.
std::string wideFace() {
    const int w = 4096, h = 4;
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = char(w & 255), tga[13] = char(w >> 8);
    tga[14] = char(h), tga[16] = 32, tga[17] = 0x28;
    for (int i = 0; i < w * h; ++i) tga += std::string("\x80\xA0\xC0\xFF", 4);
    return tga;
}

}  // namespace

// At start the first camera stands at the pilot's eye point and looks down at the point in front
// of the pilot, (0, -140, 120); without a receiving interface no model comes to take it, and the
// site's load does not turn it. The menu bar stays hidden under the loading screen and shows at
// its end.
TEST(heldView, LooksDownInFrontOfThePilotAtStart) {
    unsetenv("CORVANE_SCRIPTED_USB");
    // Whether the menu bar is shown while the site loads under the loading screen.
    auto siteLoading = g_zarnServices.loadFlyingSite;
    int barShownWhileLoading = -1;
    g_zarnServices.loadFlyingSite = [&barShownWhileLoading](const std::string& name) {
        zarnApplication* app = g_zarnApplication;
        if (app && app->mainMenuBar) barShownWhileLoading = app->mainMenuBar->isVisible() ? 1 : 0;
        return app && app->loadFlyingSite(name, false);
    };
    headlessSimulator sim;
    g_zarnServices.loadFlyingSite = siteLoading;
    ASSERT_TRUE(sim.started());
    EXPECT_EQ(barShownWhileLoading, 0);
    ASSERT_NE(sim.app->mainMenuBar, nullptr);
    EXPECT_TRUE(sim.app->mainMenuBar->isVisible()) << "shown at the end of start-up";
    sim.frames(300);  // the loading screen has faded
    ASSERT_NE(sim.app->flyingSite, nullptr);
    ASSERT_EQ(sim.app->getModel(0), nullptr) << "no interface: no model";
    ASSERT_TRUE(sim.app->decideHold());
    zarnCamera* camera = sim.app->playerCameras[0];
    ASSERT_NE(camera, nullptr);
    camera->updateMatrices();
    simMatrix world;
    ASSERT_TRUE(simMatrixInverse(world, camera->view));
    // The view looks down its negative z axis.
    const simVector3 eye(world.m[3][0], world.m[3][1], world.m[3][2]);
    const simVector3 look = simVec3Normalize(simVector3(-world.m[2][0], -world.m[2][1], -world.m[2][2]));
    EXPECT_NEAR(eye.y, 160, 1e-3);
    const simVector3 wanted = simVec3Normalize(simVector3(0, -140, 120) - eye);
    EXPECT_GT(simVec3Dot(look, wanted), 0.9999f) << look.x << " " << look.y << " " << look.z;
    frameCapture::picture frame = frameCapture::lastFrame();
    ASSERT_EQ(frame.width, 1024);
    frameCapture::keep(frame, "heldView_full");
    // The field in front of the pilot fills the view: green at the top and at the bottom.
    double top[3], bottom[3];
    frameCapture::meanColour(frame, 0, 40, frame.width, 200, top);
    frameCapture::meanColour(frame, 0, 620, frame.width, 760, bottom);
    EXPECT_GT(top[1], top[2] + 30) << "grass at the top";
    EXPECT_GT(bottom[1], bottom[2] + 30) << "grass at the bottom";
    // Below the menu bar and above the connection prompt, against the reference.
    frameCapture::picture view;
    view.width = frame.width;
    view.height = 512;
    view.rgb.assign(frame.rgb.begin() + size_t(32) * frame.width * 3, frame.rgb.begin() + size_t(544) * frame.width * 3);
    frameCapture::expectNearReference(frameCapture::downsized(view, 8), "heldView");
}

// The loaded panorama sets every camera's zoom limit: 9, or 13 once a face is 4096 texels wide,
// for the cameras there and for a camera made afterwards; the automatic zoom then reaches it.
TEST_F(cameraWiring, PanoramaSetsTheZoomLimitOfEveryCamera) {
    start();
    zarnCamera* camera = app->playerCameras[0];
    EXPECT_EQ(camera->maximumZoom, 9.0f);
    vxFlyingSite* site = app->flyingSite;
    const std::string path = site->path;
    const std::string face = site->faceNames[0];
    testSupport::writeFile(folder.path() + "/wide.tga", wideFace());
    site->path = folder.path() + "/wide.vxf";
    site->faceNames[0] = "wide.tga";
    site->reloadPanorama();
    ASSERT_EQ(site->panoramaResolution, 2);
    EXPECT_EQ(camera->maximumZoom, 13.0f);
    app->createPlayerCamera(1);
    ASSERT_NE(app->playerCameras[1], nullptr);
    EXPECT_EQ(app->playerCameras[1]->maximumZoom, 13.0f);
    app->deletePlayerCamera(1);

    farTarget far;
    zarnCameraTrackingTarget* model = camera->target;
    camera->setTrackingTarget(&far);
    EXPECT_NEAR(camera->getAutomaticZoom(), 13.0, 1e-6);
    camera->setTrackingTarget(model);

    site->path = path;
    site->faceNames[0] = face;
    site->reloadPanorama();
    EXPECT_EQ(site->panoramaResolution, 1);
    EXPECT_EQ(camera->maximumZoom, 9.0f);
}

// The saved manual zoom comes back at start; a value out of range is clamped and one that is
// not a finite number keeps the default 0, each logged and stored corrected.
TEST(savedManualZoom, ComesBackAtStartClampedAndLogged) {
    unsetenv("CORVANE_SCRIPTED_USB");
    struct row {
        const char* value;
        double zoom;
        bool logged;
    } rows[] = {
        {"1/0", 0, true}, {"0/0", 0, true}, {"-1/0", 0, true}, {"2.5", 2.5, false}, {"-1", -1, false},
        {"0", 0, false},        {"100", 5, true}, {"-7", -1, true},
    };
    for (const row& r : rows) {
        headlessSimulator sim(std::string("options.default_cameraManualZoom = ") + r.value);
        ASSERT_TRUE(sim.started()) << r.value;
        ASSERT_NE(sim.app->playerCameras[0], nullptr);
        EXPECT_EQ(sim.app->playerCameras[0]->manualZoom, r.zoom) << r.value;
        EXPECT_EQ(g_zarnOptions->default_cameraManualZoom, r.zoom) << r.value;
        EXPECT_EQ(sim.log().find("default_cameraManualZoom") != std::string::npos, r.logged) << r.value;
    }
}

// The wheel's zoom is saved when the program ends and is there again at the next start.
TEST_F(cameraWiring, ManualZoomSurvivesARestart) {
    start();
    for (int i = 0; i < 3; ++i) {
        simInputEvent wheel;
        wheel.type = simInputEvent::mouseWheel;
        g_input->postEvent(wheel);
        session->frames(1);
    }
    EXPECT_EQ(app->playerCameras[0]->manualZoom, 1.5);
    session.reset();
    // The second run keeps the user folder as the first left it.
    const std::string options = testSupport::readFile(folder.path() + "/CorvaneSim/Settings/options.sim");
    EXPECT_NE(options.find("options.default_cameraManualZoom = 1.500000"), std::string::npos);
    headlessSimulator again(headlessSimulator::restart{folder.path()});
    ASSERT_TRUE(again.started());
    ASSERT_NE(again.app->playerCameras[0], nullptr);
    EXPECT_EQ(again.app->playerCameras[0]->manualZoom, 1.5);
}

// A second pilot's view, made when that pilot's model is first built, starts at the zoom the
// pilot last chose, as the first pilot's does.
TEST_F(cameraWiring, ASecondPilotsViewStartsAtTheSavedZoom) {
    flightRunOptions o;
    o.programFolder = CORVANE_PROGRAM_DIR;
    o.userFolder = folder.path();
    o.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n";
    o.secondTransmitter = o.transmitter;
    o.quitAtEnd = false;
    o.drawEvery = 25;
    o.extraOptions = "options.default_cameraManualZoom = 1.5\n";
    session = std::make_unique<flightSession>(o);
    ASSERT_TRUE(session->started());
    app = session->app;
    session->frames(60);
    ASSERT_NE(app->getModel(1), nullptr);
    for (int pilot : {0, 1}) {
        zarnCamera* camera = app->playerCameras[pilot];
        ASSERT_NE(camera, nullptr) << pilot;
        EXPECT_EQ(camera->manualZoom, 1.5) << "pilot " << pilot + 1;
        ASSERT_NE(app->cameraTargets[pilot], nullptr) << pilot;
        EXPECT_EQ(app->cameraTargets[pilot]->getModel(), app->getModel(pilot)) << pilot;
    }
}

// View > Reset zoom takes the wheel's zoom away again, and the saved value with it.
TEST_F(cameraWiring, ResetZoomFromTheMenu) {
    start();
    zarnCamera* camera = app->playerCameras[0];
    camera->setManualZoom(3);
    ASSERT_EQ(g_zarnOptions->default_cameraManualZoom, 3);
    ASSERT_TRUE(chooseMenuEntry("func_menu_resetZoom", "gui_menu_view_resetZoom"));
    EXPECT_EQ(camera->manualZoom, 0);
    EXPECT_EQ(g_zarnOptions->default_cameraManualZoom, 0);
    EXPECT_EQ(testSupport::readFile(g_console->getPath()).find("is not part of this program yet"), std::string::npos);
}

// object_throw is the menu's throw: the same native function under the model scripts' name.
TEST_F(cameraWiring, ObjectThrowIsTheMenusThrow) {
    start();
    lua_State* L = g_scriptManager->getState();
    lua_getglobal(L, "object_throw");
    lua_getglobal(L, "func_menu_throwModel");
    ASSERT_TRUE(lua_iscfunction(L, -2));
    EXPECT_EQ(lua_tocfunction(L, -2), lua_tocfunction(L, -1));
    lua_pop(L, 2);
}

// Values tuned in flight stay after the model is reset: the new model's script table gets them.
TEST_F(cameraWiring, TunedValuesSurviveAReset) {
    start();
    auto* item = new zarnInflightTuningItem;
    item->name = "zoomAddition";
    item->label = "Zoom addition";
    item->valueCount = 1;
    item->rangeLow = 0;
    item->rangeHigh = 4;
    app->inflightTuningItems.push_back(item);
    app->buildInflightTuningPanel();
    simGuiElement* wheel = g_guiManager->getElement("zoomAddition_inflightWheel_0");
    ASSERT_NE(wheel, nullptr);
    wheel->setValue(2.5f);
    wheel->activate();
    auto typeValue = [] {
        return g_scriptManager->runString("tunedValue = objectList[0].type.zoomAddition") == 0 ? screenLuaNumber("tunedValue")
                                                                                                : -1.0;
    };
    EXPECT_NEAR(item->values[0], 2.5, 1e-6);
    ASSERT_NEAR(typeValue(), 2.5, 1e-6);
    const auto createdBefore = app->getModel(0)->creationTime;
    ASSERT_TRUE(chooseMenuEntry("func_menu_resetModel", "gui_menu_model_reset"));
    session->frames(20);
    ASSERT_NE(app->getModel(0), nullptr);
    ASSERT_NE(app->getModel(0)->creationTime, createdBefore) << "a new model";
    EXPECT_NEAR(typeValue(), 2.5, 1e-6);
    EXPECT_NEAR(item->values[0], 2.5, 1e-6);
    // The panel gone with its collection while the item stays: the next model loads without it.
    g_resources->destroyCollection("inflightEditables");
    ASSERT_TRUE(chooseMenuEntry("func_menu_resetModel", "gui_menu_model_reset"));
    session->frames(20);
    EXPECT_NE(app->getModel(0), nullptr);
    app->clearInflightTuningItems();
}

// Model > Position model enters the positioning mode as the user does: its dialog, its textures
// and the markers of the start positions drawn over the field; a click on an arrow of the
// current position turns the stored start; the menu entry leaves the mode again.
TEST_F(cameraWiring, PositioningModeFromTheMenuWithItsMarkers) {
    start();
    ASSERT_TRUE(chooseMenuEntry("func_menu_positionModel", "gui_menu_model_position"));
    ASSERT_TRUE(app->positioning.isOn());
    EXPECT_NE(g_guiManager->getElement("dialog_setModelPosition"), nullptr);
    for (const char* texture : {"modelPositioningRing.bmp", "exitIcon.bmp", "black_fade_vertical.bmp"})
        EXPECT_NE(g_resources->getResource(texture, false), nullptr) << texture;
    session->frames(120);
    EXPECT_TRUE(app->decideHold()) << "the simulation is held while positioning";

    // The wheel zooms in as far as it goes, so that the arrows are seen.
    for (int i = 0; i < 10; ++i) {
        simInputEvent wheel;
        wheel.type = simInputEvent::mouseWheel;
        g_input->postEvent(wheel);
    }
    session->frames(2);

    // The first pilot's start: its arrows ring it, one of them red (the stored heading).
    vxFlyingSiteSpot start, other;
    for (const vxFlyingSiteSpot& s : app->flyingSite->spots.getSpots()) {
        if (!zarnModelPositioning::isShown(s, 1)) continue;
        if (s.name == app->getStoredStart(0).name) start = s;
        else if (!other.isFound()) other = s;
    }
    ASSERT_TRUE(start.isFound()) << "stored start \"" << app->getStoredStart(0).name << "\"";
    ASSERT_TRUE(other.isFound());
    zarnCamera* camera = app->playerCameras[0];
    camera->updateMatrices();
    auto onScreen = [camera](const simVector3& p) {
        simVector3 s;
        simViewport viewport{0, 0, 1024, 768, 0, 1};
        simMatrix identity;
        utils::projectToScreen(p, s, &identity, &camera->view, &camera->projection, &viewport);
        return s;
    };
    const simVector3 centre = onScreen(start.position);
    ASSERT_GT(centre.x, 0);
    ASSERT_LT(centre.x, 1024);
    frameCapture::picture frame = frameCapture::lastFrame();
    ASSERT_EQ(frame.width, 1024);
    frameCapture::keep(frame, "positioningMode_full");
    int red = 0, white = 0;
    for (int y = std::max(0, int(centre.y) - 80); y < std::min(768, int(centre.y) + 80); ++y)
        for (int x = std::max(0, int(centre.x) - 120); x < std::min(1024, int(centre.x) + 120); ++x) {
            const uint8_t* p = frame.at(x, y);
            red += p[0] > 170 && p[1] < 90 && p[2] < 90;
            white += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    EXPECT_GT(red, 20) << "the red arrow of the stored heading";
    EXPECT_GT(white, 100) << "the white arrows and the name";
    frameCapture::expectNearReference(frameCapture::downsized(frame, 8), "positioningMode");

    // The mouse over another start position and a click: it becomes the first pilot's start.
    const simVector3 a = onScreen(other.position);
    flightSession& s = *session;
    simInputEvent move;
    move.type = simInputEvent::mouseMove;
    g_input->mouse->x = move.x = int(a.x);
    g_input->mouse->y = move.y = int(a.y);
    g_input->postEvent(move);
    s.frames(2);
    EXPECT_TRUE(app->positioning.isSelected());
    g_input->mouse->setButton(0, true);
    s.frames(2);
    g_input->mouse->setButton(0, false);
    s.frames(2);
    EXPECT_EQ(g_zarnOptions->default_modelStart[0].name, other.name);
    EXPECT_EQ(g_zarnOptions->default_modelStart[0].x, other.position.x);

    ASSERT_TRUE(chooseMenuEntry("func_menu_positionModel", "gui_menu_model_position"));
    EXPECT_FALSE(app->positioning.isOn());
    EXPECT_EQ(g_guiManager->getElement("dialog_setModelPosition"), nullptr);
    s.frames(30);
    ASSERT_NE(app->getModel(0), nullptr) << "the model is back at its new start";
}

// The positioning mode belongs to the site it was entered on: another site chosen while it is on
// (here from the recently used sites) ends it, its dialog goes, and the model flies from its
// start on the new site without a hold.
TEST_F(cameraWiring, AnotherSiteEndsThePositioningMode) {
    start();
    const std::string sites = folder.path() + "/CorvaneSim/Flying sites/";
    ASSERT_TRUE(platformFiles::createFolder(sites));
    ASSERT_TRUE(platformFiles::copyFile(app->flyingSite->path, sites + "otherField.vxf"));
    g_zarnOptions->recentFlyingSites.push_front("otherField");
    app->refreshRecentFlyingSitesMenu();
    ASSERT_TRUE(chooseMenuEntry("func_menu_positionModel", "gui_menu_model_position"));
    ASSERT_TRUE(app->positioning.isOn());
    ASSERT_NE(g_guiManager->getElement("dialog_setModelPosition"), nullptr);

    ASSERT_TRUE(chooseMenuEntry("func_menu_onRecentFlyingSite", "recentFlyingSite0"));
    session->frames(30);
    ASSERT_EQ(app->currentFlyingSiteName, "otherField");
    EXPECT_FALSE(app->positioning.isOn());
    EXPECT_EQ(g_guiManager->getElement("dialog_setModelPosition"), nullptr);
    EXPECT_NE(app->getModel(0), nullptr);
    EXPECT_FALSE(app->decideHold());
}

// The application answers the model's questions about its cameras and the water: the pilot's
// camera follows the pilot's model, the effective water quality is the one frames are drawn at,
// and a ripple the model asks for lies on the site's water.
class modelHostWiring : public runningProgram {};

TEST_F(modelHostWiring, ThePilotsCameraFollowsThePilotsModel) {
    start();
    zarnObject* model = app->getModel(0);
    EXPECT_TRUE(app->isCameraTarget(model));
    app->pointCameraAt(0, nullptr);
    EXPECT_FALSE(app->isCameraTarget(model));
    app->pointCameraAt(0, model);
    EXPECT_TRUE(app->isCameraTarget(model));
    ASSERT_NE(app->playerCameras[0]->getTrackingTarget(), nullptr);
}

TEST_F(modelHostWiring, WaterQualityIsTheOneFramesAreDrawnAt) {
    const struct {
        const char* water;
        const char* shadows;
        const char* expected;
    } cases[] = {
        {"High", "High", "High"},
        {"High", "Lowest", "Low"},  // no shadow map: the water is drawn at "Low"
        {"Medium", "High", "Medium"},
        {"Low", "High", "Low"},
    };
    for (const auto& c : cases) {
        start(std::string("options.default_waterQuality = \"") + c.water + "\"\noptions.default_shadowQuality = \"" +
              c.shadows + "\"\n");
        ASSERT_TRUE(app->hasWater());
        EXPECT_EQ(app->getWaterQuality(), c.expected) << c.water << " / " << c.shadows;
        EXPECT_EQ(g_zarnOptions->default_waterQuality, c.water) << "the user's setting is kept";
        EXPECT_EQ(app->waterDrawsItsOwnEffects(),
                  std::string(c.expected) == "High" && app->flyingSite->water.hasRippleResources())
            << c.water << " / " << c.shadows;
        const size_t before = app->flyingSite->water.ripples.size();
        app->addWaterRipple(app->getModel(0), simDynamicMath::vec3(0, 0, 0), 2.5f, 0.01f);
        EXPECT_EQ(app->flyingSite->water.ripples.size(), before + 1) << c.water << " / " << c.shadows;
        session.reset();
    }
}

// Shift look in the running program, on the demo flight: the camera stands still while the
// model flies across the middle of the view and turns only while the model is within 200 pixels
// of an edge, so the model is seen away from the middle. The camera finds the model on the
// screen through the projection's own viewport, the device's current one.
TEST_F(cameraWiring, ShiftLookTurnsOnlyWhileTheModelIsNearAnEdge) {
    const std::string demo =
        testSupport::readFile(std::string(CORVANE_SOURCE_DIR) + "/platform/hid/scripted-usb-example.txt");
    ASSERT_FALSE(demo.empty());
    flightRunOptions o;
    o.programFolder = CORVANE_PROGRAM_DIR;
    o.userFolder = folder.path();
    o.transmitter = demo;
    o.calibrated = false;  // the script's own calibration
    o.quitAtEnd = false;
    o.drawEvery = 5;
    session = std::make_unique<flightSession>(o);
    ASSERT_TRUE(session->started());
    app = session->app;
    session->frames(30);
    ASSERT_TRUE(chooseMenuEntry("func_view_camera_changeCameraMode", "gui_menu_camera_shiftlook"));
    ASSERT_EQ(zarnCamera::effectiveMode(), 3);
    const float w = 1024, h = 768;
    const simViewport screen{0, 0, w, h, 0, 1};
    // Between frames the device's current viewport is the whole window: a projection given no
    // viewport lands where the view shows the point.
    {
        zarnCamera* camera = app->playerCameras[0];
        const simMatrix identity = simMatrixIdentity();
        const simVector3 p = camera->getTrackingTarget()->getPosition();
        simVector3 fallback;
        utils::projectToScreen(p, fallback, &identity, &camera->view, &camera->projection, nullptr);
        const simVector3 given = simVec3Project(p, screen, camera->projection, camera->view, identity);
        EXPECT_NEAR(fallback.x, given.x, 0.01f);
        EXPECT_NEAR(fallback.y, given.y, 0.01f);
        EXPECT_GT(given.x, 100);  // not the corner a missing viewport gives
    }
    int stillInTheMiddle = 0, turnedInTheMiddle = 0, turnedNearAnEdge = 0;
    float farthestFromTheMiddle = 0;
    for (int frame = 0; frame < 2500; ++frame) {  // 25 s: the take-off and the climbing turn
        zarnCamera* camera = app->playerCameras[0];
        zarnObject* model = app->getModel(0);
        ASSERT_TRUE(camera && model);
        const simVector3 s = simVec3Project(camera->getTrackingTarget()->getPosition(), screen, camera->projection,
                                            camera->view, simMatrixIdentity());
        const float yaw = camera->yaw, pitch = camera->pitch;
        session->frames(1);
        const bool turned = std::fabs(camera->yaw - yaw) > 1e-6f || std::fabs(camera->pitch - pitch) > 1e-6f;
        // 20 pixels clear of the 200-pixel band: the model moves a little within a frame.
        const bool middle = s.z > 0 && s.z < 1 && s.x > 220 && s.x < w - 220 && s.y > 220 && s.y < h - 220;
        const bool nearAnEdge = s.z > 0 && s.z < 1 && (s.x < 180 || s.x > w - 180 || s.y < 180 || s.y > h - 180);
        if (middle) (turned ? turnedInTheMiddle : stillInTheMiddle)++;
        if (nearAnEdge && turned) ++turnedNearAnEdge;
        if (s.z > 0 && s.z < 1) farthestFromTheMiddle = std::max(farthestFromTheMiddle, std::fabs(s.x - w / 2));
    }
    EXPECT_EQ(turnedInTheMiddle, 0) << stillInTheMiddle << " frames still with the model in the middle";
    EXPECT_GT(stillInTheMiddle, 100);
    EXPECT_GT(turnedNearAnEdge, 0) << "the camera follows the model near an edge";
    EXPECT_GT(farthestFromTheMiddle, 250) << "the model is seen away from the middle";
}
