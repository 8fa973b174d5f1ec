#include "engine/scene/simCamera.h"
#include "engine/core/simEngineServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/scene/simCameraHost.h"
#include "engine/scene/simSceneCameras.h"
#include "tests/support/testSupport.h"

namespace {

// Stands in for the graphics object: an 800 x 600 render area, a camera list, and a record of
// what the cameras set.
class fakeHost : public simCameraHost {
public:
    fakeHost() { g_services.cameraHost = this; }
    ~fakeHost() override { g_services.cameraHost = nullptr; }
    int getRenderWidth() const override { return 800; }
    int getRenderHeight() const override { return 600; }
    void setProjectionTransform(const simMatrix& p) override { projection = p; }
    void setViewTransform(const simMatrix& v) override { view = v; }
    void setViewport(int x, int y, int w, int h, float, float) override { viewport = {x, y, w, h}; }
    void arrangeViewports() override {
        ++arranged;
        if (layout) layout(cameras);
    }
    void setCurrentCamera(simCamera* c) override { current = c; }
    simSceneCameras* getSceneCameras() override { return &cameras; }

    simSceneCameras cameras;
    simMatrix projection, view;
    std::vector<int> viewport;
    int arranged = 0;
    simCamera* current = nullptr;
    // The application's layout of the viewports, when it has one.
    std::function<void(simSceneCameras&)> layout;
};

// A layout of horizontal bands, one per camera, top to bottom in list order.
void bands(simSceneCameras& list) {
    const float band = 600.0f / float(list.getCount());
    for (int i = 0; i < list.getCount(); ++i) list.getCamera(i)->setViewport(0, band * float(i), 800, band);
}

std::vector<int> viewportOf(const simCamera& camera) {
    int x, y, w, h;
    camera.getViewportRect(x, y, w, h);
    return {x, y, w, h};
}

// A camera placed by its eye position, as the application's camera composes its view.
class viewCamera : public simCamera {
public:
    using simCamera::simCamera;
    void updateMatrices() override {
        composeViewFromEye();
        simCamera::updateMatrices();
    }
};

class CameraTest : public ::testing::Test {
protected:
    testSupport::manualClock clock;
    fakeHost host;
};

}  // namespace

TEST_F(CameraTest, ConstructionJoinsTheSceneAndSetsTheProjection) {
    simCamera first("first", {1, 2, 3}, 3.0, 1.0, 100000.0);
    EXPECT_EQ(host.cameras.mainCamera, &first);
    EXPECT_EQ(host.current, &first);
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(host.arranged, 1);
    EXPECT_TRUE(first.isDirty());
    EXPECT_EQ(first.getTypeName(), "simCamera");
    EXPECT_EQ(first.eyePosition, simVector3(1, 2, 3));
    EXPECT_EQ(first.position, simVector3(1, 2, 3));
    EXPECT_DOUBLE_EQ(first.defaultNearOffset, 3.0);
    // Right-handed perspective, field of view pi/4, aspect 4/3, near 1 + 3, far 100000.
    const float yScale = 2.41421356f, xScale = yScale * 0.75f;
    const float zz = 100000.0f / (4.0f - 100000.0f), wz = 4.0f * 100000.0f / (4.0f - 100000.0f);
    EXPECT_NEAR(first.projection.m[0][0], xScale, 1e-5f);
    EXPECT_NEAR(first.projection.m[1][1], yScale, 1e-5f);
    EXPECT_NEAR(first.projection.m[2][2], zz, 1e-6f);
    EXPECT_FLOAT_EQ(first.projection.m[2][3], -1.0f);
    EXPECT_NEAR(first.projection.m[3][2], wz, 1e-4f);
    EXPECT_FLOAT_EQ(first.projection.m[3][3], 0.0f);
    EXPECT_EQ(host.projection, first.projection);
    // The viewport covers the render area; the aspect follows it.
    EXPECT_EQ(first.viewportWidth, 800);
    EXPECT_EQ(first.viewportHeight, 600);
    EXPECT_DOUBLE_EQ(first.aspect, 800.0 / 600.0);

    simCamera second("second", {0, 0, 0}, 3.0, 1.0, 1000.0);
    EXPECT_EQ(second.index, 1);
    EXPECT_EQ(host.cameras.mainCamera, &first);
    EXPECT_EQ(host.cameras.getCamera(1), &second);
    EXPECT_EQ(host.cameras.getCamera(2), nullptr);
}

TEST_F(CameraTest, RemovingTheMainCameraMakesTheNextOneMain) {
    auto a = std::make_unique<simCamera>("a", simVector3(), 3.0, 1.0, 1000.0);
    auto b = std::make_unique<simCamera>("b", simVector3(), 3.0, 1.0, 1000.0);
    auto c = std::make_unique<simCamera>("c", simVector3(), 3.0, 1.0, 1000.0);
    int arranged = host.arranged;
    b.reset();
    EXPECT_EQ(host.cameras.mainCamera, a.get());
    a.reset();
    EXPECT_EQ(host.cameras.mainCamera, c.get());
    EXPECT_EQ(host.cameras.getCount(), 1);
    c.reset();
    EXPECT_EQ(host.cameras.mainCamera, nullptr);
    EXPECT_EQ(host.arranged, arranged + 3);
}

// The scene lays out every camera's viewport when one joins; the joining camera keeps the place the
// layout gave it, as the others do (one band each here).
TEST_F(CameraTest, AJoiningCameraKeepsThePlaceTheLayoutGivesIt) {
    host.layout = bands;
    simCamera a("a", simVector3(), 3.0, 1.0, 1000.0);
    EXPECT_EQ(viewportOf(a), (std::vector<int>{0, 0, 800, 600}));
    simCamera b("b", simVector3(), 3.0, 1.0, 1000.0);
    simCamera c("c", simVector3(), 3.0, 1.0, 1000.0);
    EXPECT_EQ(viewportOf(a), (std::vector<int>{0, 0, 800, 200}));
    EXPECT_EQ(viewportOf(b), (std::vector<int>{0, 200, 800, 200}));
    EXPECT_EQ(viewportOf(c), (std::vector<int>{0, 400, 800, 200}));
    EXPECT_DOUBLE_EQ(c.aspect, 4.0);
}

// A camera moved in the list takes the place of its new position; the first camera is the main
// one; a position past the end is the end, and a camera not in the list is not added.
TEST_F(CameraTest, AMovedCameraTakesThePlaceOfItsPosition) {
    host.layout = bands;
    simCamera a("a", simVector3(), 3.0, 1.0, 1000.0);
    simCamera b("b", simVector3(), 3.0, 1.0, 1000.0);
    auto c = std::make_unique<simCamera>("c", simVector3(), 3.0, 1.0, 1000.0);
    host.cameras.moveCamera(c.get(), 0);
    EXPECT_EQ(host.cameras.cameras, (std::vector<simCamera*>{c.get(), &a, &b}));
    EXPECT_EQ(host.cameras.mainCamera, c.get());
    EXPECT_EQ(viewportOf(*c), (std::vector<int>{0, 0, 800, 200}));
    EXPECT_EQ(viewportOf(a), (std::vector<int>{0, 200, 800, 200}));
    host.cameras.moveCamera(c.get(), 7);
    EXPECT_EQ(host.cameras.cameras, (std::vector<simCamera*>{&a, &b, c.get()}));
    EXPECT_EQ(host.cameras.mainCamera, &a);
    EXPECT_EQ(viewportOf(*c), (std::vector<int>{0, 400, 800, 200}));
    simCamera* gone = c.get();
    c.reset();
    host.cameras.moveCamera(gone, 0);
    EXPECT_EQ(host.cameras.cameras, (std::vector<simCamera*>{&a, &b}));
}

struct ViewportCase {
    float x, y, w, h;
    int ex, ey, ew, eh;
};
static const ViewportCase viewportCases[] = {
    {0, 0, 0, 0, 0, 0, 800, 600},            // size 0: the whole render area
    {400, 0, 400, 600, 400, 0, 400, 600},    // right half
    {900, 700, 0, 0, 799, 599, 800, 600},    // beyond the area: pulled to the last pixel
    {-5, -5, 1, 300, 0, 0, 800, 300},        // a width of 1 means the whole width
    {10.7f, 20.2f, 1000, 2000, 10, 20, 800, 600},
};

TEST_F(CameraTest, ViewportsAreClampedToTheRenderArea) {
    simCamera cam("cam", {0, 0, 0}, 3.0, 1.0, 1000.0);
    for (const auto& c : viewportCases) {
        cam.setViewport(c.x, c.y, c.w, c.h);
        EXPECT_EQ(cam.viewportX, c.ex) << c.x << "," << c.y;
        EXPECT_EQ(cam.viewportY, c.ey) << c.x << "," << c.y;
        EXPECT_EQ(cam.viewportWidth, c.ew) << c.x << "," << c.y;
        EXPECT_EQ(cam.viewportHeight, c.eh) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(cam.requestedX, c.x);
    }
    cam.setViewport(0, 0, 400, 300);
    cam.applyToRenderer();
    EXPECT_EQ(host.viewport, (std::vector<int>{0, 0, 400, 300}));
    EXPECT_DOUBLE_EQ(cam.aspect, 400.0 / 300.0);
}

TEST_F(CameraTest, LookAtBuildsTheOrientationAndIgnoresStraightDown) {
    viewCamera cam("cam", {0, 0, 0}, 3.0, 1.0, 1000.0);
    cam.updateMatrices();
    cam.lookAt({0, 0, 10});
    // Looking toward +z: the view's +Z axis points back at the camera, (0, 0, -1).
    const float expected[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(cam.orientation.m[r][c], expected[r][c], 1e-6f);
    cam.updateMatrices();
    EXPECT_NEAR(cam.lookVector.z, -1.0f, 1e-6f);
    EXPECT_NEAR(cam.upVector.y, 1.0f, 1e-6f);

    simMatrix before = cam.orientation;
    cam.lookAt({0, -5, 0});  // straight below: d is exactly (0, 1, 0)
    EXPECT_EQ(cam.orientation, before);
    cam.lookAt({0, 0, 0});   // the camera's own position
    EXPECT_EQ(cam.orientation, before);
}

TEST_F(CameraTest, UpdateMatricesTracksPositionAndMotion) {
    viewCamera cam("cam", {1, 2, 3}, 3.0, 1.0, 1000.0);
    cam.updateMatrices();
    EXPECT_NEAR(cam.position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(cam.position.z, 3.0f, 1e-5f);
    EXPECT_NEAR(cam.squaredDistance, 14.0f, 1e-4f);
    EXPECT_FALSE(cam.isDirty());
    cam.eyePosition = {1, 2, 5};
    cam.updateMatrices();
    EXPECT_NEAR(cam.motionDirection.z, 1.0f, 1e-5f);
    EXPECT_NEAR(cam.motionDirection.x, 0.0f, 1e-5f);
    EXPECT_EQ(cam.lastPosition, cam.position);
    // Frustum sphere: n 1, f 1000, t tan(pi/8), e 999, m 500.5.
    double t = std::tan(0.7853981852531433 / 2), e = 999.0, m = 500.5;
    EXPECT_NEAR(cam.frustumRadius, std::sqrt(2 * (t * e) * (t * e) + (m - e) * (m - e)), 1e-2);
    // Identity orientation looks down -z: the centre lies m in front of the camera.
    EXPECT_NEAR(cam.frustumCentre.z, 5.0f - 500.5f, 1e-3f);

    cam.setDirty(true);
    EXPECT_TRUE(cam.keepDirty);
    cam.onDeviceRestore();
    EXPECT_TRUE(cam.isDirty());
    EXPECT_FALSE(cam.keepDirty);
    host.cameras.update();
    EXPECT_FALSE(cam.isDirty());
}

TEST_F(CameraTest, PointsAndSpheresAgainstTheFrustum) {
    // At the origin looking down -z; near plane at 1 + 3, far at 100000.
    viewCamera cam("cam", {0, 0, 0}, 3.0, 1.0, 100000.0);
    cam.updateMatrices();
    struct { simVector3 p; bool inside; } points[] = {
        {{0, 0, -10}, true},
        {{0, 0, 10}, false},          // behind
        {{0, 0, -3}, false},          // before the near plane
        {{0, 0, -200000}, false},     // beyond the far plane
        {{-100, 0, -10}, false},      // left
        {{0, 100, -10}, false},       // above
        {{5, 3, -20}, true},
    };
    for (const auto& c : points)
        EXPECT_EQ(cam.isPointInFrustum(c.p), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;

    // The left edge at depth d lies at x = -d * aspect * tan(pi/8); aspect is 4/3 here
    // (the projection was built before the viewport changed the aspect).
    const float edge = static_cast<float>(200000.0 * (4.0 / 3.0) * std::tan(0.7853981852531433 / 2));
    struct { simVector3 c; float r; bool visible; } spheres[] = {
        {{0, 0, -10}, 1, true},
        {{-1000, 0, -10}, 1, false},           // wholly left
        {{0, 0, -200000}, 1, false},           // wholly beyond the far plane
        {{-edge, 0, -200000}, 10, true},       // cuts the left plane: visible, though beyond far
        {{0, 0, 1}, 2, true},                  // reaches across the near plane
    };
    for (const auto& s : spheres)
        EXPECT_EQ(cam.isSphereInFrustum(s.c, s.r), s.visible) << s.c.x << "," << s.c.z;
}

TEST_F(CameraTest, EasesPositionDirectionAndNearOffset) {
    viewCamera cam("cam", {0, 0, 0}, 3.0, 1.0, 1000.0);
    cam.updateMatrices();
    cam.update();  // starts the delta-time stopwatch from here
    cam.positionTarget = {10, 0, 0};
    cam.positionMaxSpeed = 0.005;
    cam.positionSpeed = 0;
    cam.positionEasing = true;
    clock.advanceMs(10);
    cam.update();
    // speed 0 + 10 * 0.001 = 0.01, capped at 0.005; eye += 10 * 0.005 * 10.
    EXPECT_DOUBLE_EQ(cam.positionSpeed, 0.005);
    EXPECT_NEAR(cam.eyePosition.x, 0.5f, 1e-5f);
    EXPECT_TRUE(cam.isDirty());
    for (int i = 0; i < 200 && cam.positionEasing; ++i) {
        clock.advanceMs(10);
        cam.update();
    }
    EXPECT_FALSE(cam.positionEasing);
    EXPECT_NEAR(cam.eyePosition.x, 10.0f, 0.01f);

    cam.easeNearOffsetTo(1.0, 0.002);
    EXPECT_TRUE(cam.nearOffsetEasing);
    EXPECT_DOUBLE_EQ(cam.nearOffsetStart, 3.0);
    clock.advanceMs(10);
    cam.update();
    EXPECT_DOUBLE_EQ(cam.nearOffsetSpeed, 0.002);
    EXPECT_NEAR(cam.nearOffset, 3.0 + (1.0 - 3.0) * 0.002 * 10, 1e-9);
    for (int i = 0; i < 1000 && cam.nearOffsetEasing; ++i) {
        clock.advanceMs(10);
        cam.update();
    }
    EXPECT_FALSE(cam.nearOffsetEasing);
    EXPECT_NEAR(cam.nearOffset, 1.0, 0.01);
    cam.setNearOffset(2.0);
    EXPECT_DOUBLE_EQ(cam.nearOffset, 2.0);

    // Direction: from looking down -z (look vector +z) toward looking down +x (look vector -x).
    cam.updateMatrices();
    cam.directionTarget = {-1, 0, 0};
    cam.directionMaxSpeed = 0.001;
    cam.directionSpeed = 0;
    cam.directionEasing = true;
    for (int i = 0; i < 2000 && cam.directionEasing; ++i) {
        clock.advanceMs(10);
        cam.update();
        cam.updateMatrices();
    }
    EXPECT_FALSE(cam.directionEasing);
    EXPECT_NEAR(cam.lookVector.x, -1.0f, 0.02f);
}
