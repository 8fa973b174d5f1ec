/*
 * Checks one camera against targets placed at known points, with expected angles, zooms and limits
 * worked out by hand. The fixture builds a scene on a recording device, installs fresh options and
 * makes a camera. Tests then set a mode or a service hook, hand over a target, and read back the
 * view matrix, the angles or the zoom. Time moves only when a test advances the clock, so lag is
 * repeatable. Options and services are globals shared with the camera, so they must be set before
 * the call that reads them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnCamera.h"
#include "app/core/zarnCameraTrackingTarget.h"
#include "app/core/zarnOptions.h"
#include "engine/core/simInputEvent.h"
#include "tests/app/core/cameraModeHost.h"
#include "tests/engine/scene/effectTestFixture.h"

// The pilot's camera on the recording device and the manual clock: where it looks, how it
// zooms in each mode, its lag behind a moving model, free look and the manual zoom.
namespace {

// A target whose position and velocity are plain values: p does not move by v, and a test moves
// the model by writing p.
class target : public zarnCameraTrackingTarget {
public:
    target(simVector3 p, simVector3 v = simVector3(0, 0, 0)) : p(p), v(v) {}
    simVector3 getPosition() override { return p; }
    simVector3 getVelocity() override { return v; }
    simVector3 p, v;
};

class cameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        s = std::make_unique<effectTest::sceneFixture>(renderTest::fixture::recording, 800.0f, 600.0f);
        delete g_options;  // the simulator's options replace the engine's
        options = new zarnOptions();
        options->default_cameraMode = 0;
        // The eye stands 160 above the origin; the distances and zooms expected below are worked
        // out from that point.
        camera = new zarnCamera(simVector3(0, 160, 0), 3.0, 1.0, 100000.0);
    }
    void TearDown() override {
        installTrainingModeHost(0);
        // The services are global, so a hasFlyingSite hook set by one test would otherwise still
        // answer in the next.
        g_zarnServices = zarnApplicationServices();
        delete camera;
        s.reset();
    }
    // Where a world point lies in the camera's view (straight ahead: x = y = 0, z < 0).
    simVector3 inView(const simVector3& p) {
        // The view matrix is rebuilt first, so that it reflects the angles the camera has now.
        camera->updateMatrices();
        return simVec3TransformCoord(p, camera->view);
    }
    void step(int ms) {
        // The clock moves before the update, so that the update sees these milliseconds as
        // elapsed.
        s->f.clock.advanceMs(ms);
        camera->update();
    }
    std::unique_ptr<effectTest::sceneFixture> s;
    zarnOptions* options = nullptr;
    zarnCamera* camera = nullptr;
};

}  // namespace

TEST_F(cameraTest, LooksStraightAtTheLookPointAboveTheModel) {
    // These lie on different sides of the eye, both lower and higher than it; the last model is
    // nearly overhead, 1840 up and only 50 aside.
    const simVector3 places[] = {{1000, 100, 0}, {-500, 300, 2000}, {0, 50, -3000}, {-2000, 500, -10}, {30, 2000, 40}};
    for (const simVector3& p : places) {
        target t(p);
        camera->setTrackingTarget(&t);
        // The look point: a little above the model near the ground, below it high up.
        float h = (35 - 0.4f * p.y) / (0.25f * float(camera->getAutomaticZoom()) + 1);
        // At a zoom of 3.9, a model at height 100 gives h = -5 / 1.975, about -2.5, while one at
        // 2000 gives about -387.
        simVector3 v = inView(simVector3(p.x, p.y + h, p.z));
        float distance = simVec3Length(simVector3(p.x, p.y + h - 160, p.z));
        // The tolerance grows with the distance, which makes it a limit on the angle, about a
        // thousandth of a radian.
        EXPECT_NEAR(v.x, 0, 1e-3 * distance) << p.x << " " << p.y << " " << p.z;
        EXPECT_NEAR(v.y, 0, 1e-3 * distance) << p.x << " " << p.y << " " << p.z;
        EXPECT_NEAR(v.z, -distance, 1e-3 * distance) << p.x << " " << p.y << " " << p.z;
        EXPECT_GE(camera->yaw, -zarnCamera::halfPi);
        EXPECT_LE(camera->yaw, 4.71225f);
        camera->setTrackingTarget(nullptr);
    }
}

struct zoomCase {
    const char* what;
    int mode;
    int trainingMode;
    bool site;
    simVector3 position;
    double zoomAddition;
    double expected;
};
// At height 87.5 the look point is the model itself.
const zoomCase zoomCases[] = {
    {"near: the minimum", 0, 0, true, {0, 87.5f, 1000}, 0, 3.9},
    {"automatic zoom grows with distance", 0, 0, true, {0, 87.5f, 4000}, 0, 8.00383},
    {"far: the maximum", 0, 0, true, {0, 87.5f, 10000}, 0, 9.0},
    {"the model's zoom addition", 0, 0, true, {0, 87.5f, 3000}, 2, 6.00510},
    {"no site: the minimum", 0, 0, false, {0, 87.5f, 4000}, 0, 3.9},
    {"shift look zooms as normal", 3, 0, true, {0, 87.5f, 4000}, 0, 8.00383},
    {"ground in view", 1, 0, true, {1000, 500, 0}, 0, 3.60055},
    {"training mode 2 keeps the ground in view", 0, 2, true, {1000, 500, 0}, 0, 3.60055},
};

TEST_F(cameraTest, ZoomsAsEachModeSays) {
    for (const zoomCase& c : zoomCases) {
        // Mode, training mode and site come before the target, because the zoom is read right
        // after setTrackingTarget with no update between.
        options->default_cameraMode = c.mode;
        installTrainingModeHost(c.trainingMode);
        g_zarnServices.hasFlyingSite = [&c] { return c.site; };
        target t(c.position);
        t.zoomAddition = c.zoomAddition;
        camera->setTrackingTarget(&t);
        EXPECT_NEAR(camera->getAutomaticZoom(), c.expected, 2e-4) << c.what;
        camera->updateMatrices();
        // The field of view is pi divided by the zoom, with the zoom taken as at least 1.5: 9.0
        // gives about 0.349 radians.
        EXPECT_NEAR(camera->fieldOfView, 3.1415927 / std::max(c.expected, 1.5), 1e-3) << c.what;
        camera->setTrackingTarget(nullptr);
    }
}

TEST_F(cameraTest, LagsBehindTheMeanVelocityByTheCameraSpeed) {
    g_zarnServices.hasFlyingSite = [] { return true; };
    struct lagCase {
        double cameraSpeed;
        float behind;  // how far behind the look point it aims, in seconds of velocity
    };
    for (lagCase c : {lagCase{100, 0}, lagCase{0, 0.1f}, lagCase{50, 0.05f}}) {
        options->default_cameraSpeed = c.cameraSpeed;
        target t(simVector3(0, 87.5f, 3000), simVector3(1000, 0, 0));
        camera->setTrackingTarget(&t);
        // 400 ms in all, for the aim to settle before it is measured.
        for (int i = 0; i < 40; ++i) step(10);
        // The lag falls evenly with the speed setting, 0.1 s at 0 down to none at 100. At 50 the
        // aim is 0.05 s * 1000 = 50 units behind.
        simVector3 aim(-1000 * c.behind, 87.5f, 3000);
        simVector3 v = inView(aim);
        EXPECT_NEAR(v.x, 0, 0.5) << "speed " << c.cameraSpeed;
        EXPECT_NEAR(v.y, 0, 0.5) << "speed " << c.cameraSpeed;
        camera->setTrackingTarget(nullptr);
    }
    // Paused: the camera does not turn.
    target t(simVector3(0, 87.5f, 3000));
    camera->setTrackingTarget(&t);
    float yaw = camera->yaw;
    // A quarter turn away from where the camera looks, so an update that did turn would show in
    // the yaw.
    t.p = simVector3(3000, 87.5f, 0);
    s->f.app->pause();
    step(10);
    EXPECT_EQ(camera->yaw, yaw);
    s->f.app->unpause();
    step(10);
    EXPECT_NE(camera->yaw, yaw);
    camera->setTrackingTarget(nullptr);
}

TEST_F(cameraTest, FreeLookNeverTurnsByItselfAndTheRightButtonDragsTheView) {
    options->default_cameraMode = 2;
    camera->setNearOffset(5.0);
    target t(simVector3(1000, 500, 1000));
    camera->setTrackingTarget(&t);
    EXPECT_EQ(camera->getAutomaticZoom(), 5.0);  // the zoom is left alone
    step(10);
    EXPECT_EQ(camera->yaw, 0.0f);
    EXPECT_EQ(camera->pitch, 0.0f);
    simInputEvent press;
    press.type = simInputEvent::mouseButton;
    press.button = 2;
    press.buttonState = 1;
    press.x = 100;
    press.y = 100;
    camera->handleInputEvent(press);
    simInputEvent move;
    move.type = simInputEvent::mouseMove;
    move.x = 300;
    move.y = 60;
    camera->handleInputEvent(move);
    // Each pixel dragged turns 0.0025 radians: 200 to the right give 0.5, and 40 up give -0.1.
    EXPECT_NEAR(camera->headingOffset, 0.5, 1e-6);
    EXPECT_NEAR(camera->pitchOffset, -0.1, 1e-6);
    EXPECT_NEAR(camera->getViewHeading(), 0.5 + 3.1415, 1e-5);
    camera->setTrackingTarget(nullptr);
}

TEST_F(cameraTest, ViewHeadingAndTargetsAtTheOriginOrGoingAway) {
    EXPECT_NEAR(camera->getViewHeading(), 3.1415, 1e-6);
    camera->yaw = 4.0f;
    // The heading is the yaw plus half a turn, wrapped to one turn: 4.0 + 3.1415 = 7.1415 becomes
    // 0.8585.
    EXPECT_NEAR(camera->getViewHeading(), 4.0 + 3.1415 - 6.283, 1e-5);
    camera->yaw = 1.0f;
    {
        // A target exactly at the origin leaves the yaw as it was, and the end of this scope
        // releases it from the camera.
        target origin(simVector3(0, 0, 0));
        camera->setTrackingTarget(&origin);
        EXPECT_EQ(camera->yaw, 1.0f);  // never followed
    }
    EXPECT_EQ(camera->getTrackingTarget(), nullptr);
    // Without a site the zoom would stay at its minimum, 3.9, and the reset checked below could
    // not be told apart.
    g_zarnServices.hasFlyingSite = [] { return true; };
    auto far = std::make_unique<target>(simVector3(0, 87.5f, 10000));
    camera->setTrackingTarget(far.get());
    EXPECT_NEAR(camera->getAutomaticZoom(), 9.0, 1e-6);
    far.reset();  // the target's end lets the camera go and resets its zoom
    EXPECT_EQ(camera->getTrackingTarget(), nullptr);
    EXPECT_NEAR(camera->getAutomaticZoom(), 3.9, 1e-6);
}

TEST_F(cameraTest, TheManualZoomKeepsToItsLimitsAndOnlyCameraZeroStoresIt) {
    struct wheelCase {
        int steps;          // wheel steps: positive zooms in
        double automatic;   // automatic zoom at the time
        double manual;      // manual zoom after the steps
    };
    // A wheel step is 0.5. Twelve steps would make 6 and stop at 5; twenty back stop at -1. With
    // an automatic zoom of 2.0 they stop at -0.5 already, since the sum of both may not fall below
    // 1.5.
    const wheelCase cases[] = {{3, 3.9, 1.5}, {12, 3.9, 5.0}, {-20, 3.9, -1.0}, {-20, 2.0, -0.5}};
    for (const wheelCase& c : cases) {
        camera->manualZoom = 0;
        // Sets the automatic zoom directly, as the getAutomaticZoom check in the free look test
        // shows, so no target is needed here.
        camera->setNearOffset(c.automatic);
        simInputEvent wheel;
        wheel.type = simInputEvent::mouseWheel;
        wheel.wheelBackward = c.steps < 0;
        for (int i = 0; i < std::abs(c.steps); ++i) camera->handleInputEvent(wheel);
        EXPECT_NEAR(camera->manualZoom, c.manual, 1e-9) << c.steps << " steps";
        EXPECT_GE(camera->getEffectiveZoom(), 1.5);
        EXPECT_NEAR(options->default_cameraManualZoom, c.manual, 1e-9) << "camera 0 stores it";
    }
    simInputEvent pageUp;
    pageUp.type = simInputEvent::key;
    pageUp.keyState = 3;
    pageUp.code = 0x21;
    camera->manualZoom = 0;
    camera->handleInputEvent(pageUp);
    // One key event moves the zoom by a tenth of a wheel step.
    EXPECT_NEAR(camera->manualZoom, 0.05, 1e-9);

    // Built with the same arguments while the first camera still exists, so it is not camera 0:
    // its own zoom changes but the stored option must not.
    zarnCamera second(simVector3(0, 160, 0), 3.0, 1.0, 100000.0);
    double stored = options->default_cameraManualZoom;
    simInputEvent wheel;
    wheel.type = simInputEvent::mouseWheel;
    second.handleInputEvent(wheel);
    EXPECT_NEAR(second.manualZoom, 0.5, 1e-9);
    EXPECT_EQ(options->default_cameraManualZoom, stored);
}
