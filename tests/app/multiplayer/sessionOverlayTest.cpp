// The overlay's session steps: the spectator line, the placement of the pilots' name labels and
// the placeholders of models not installed here.
#include <gtest/gtest.h>

#include <cmath>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnCamera.h"
#include "app/core/zarnGraphics.h"
#include "engine/core/utilsVectors.h"
#include "platform/gfx/math/simMatrix.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/core/headlessSimulator.h"

namespace {

zarnSessionPilot pilot(int slot, const char* name, bool spectating, bool local) {
    zarnSessionPilot p;
    p.slot = slot;
    p.name = name;
    p.spectating = spectating;
    p.local = local;
    return p;
}

struct lineCase {
    const char* name;
    std::vector<zarnSessionPilot> pilots;
    int spectated;
    bool follows;
    std::string expected;
};

TEST(SessionOverlay, TheSpectatorLineNamesTheFollowedPilotOrFreeLook) {
    const std::string tail = " - Right button cycles focused pilot - Press S to fly";
    const lineCase cases[] = {
        {"flying: no line", {pilot(0, "Host", false, false), pilot(1, "Me", false, true)}, 0, true, ""},
        {"spectating a pilot", {pilot(0, "Host", false, false), pilot(1, "Me", true, true)}, 0, true,
         "Spectating - Host" + tail},
        {"free look", {pilot(0, "Host", false, false), pilot(1, "Me", true, true)}, 0, false, "Spectating - Free look" + tail},
        {"a target but no spectated pilot", {pilot(1, "Me", true, true)}, -1, true, ""},
        {"outside a session", {}, 0, true, ""},
    };
    for (const lineCase& c : cases)
        EXPECT_EQ(zarnGraphics::spectatorLine(c.pilots, c.spectated, c.follows, "S"), c.expected) << c.name;
}

struct placeCase {
    const char* name;
    simVector3 projected;
    bool front;
    float offset;
    float x, y;
};

TEST(SessionOverlay, NameLabelsStayOnScreen) {
    const placeCase cases[] = {
        {"in view", {400, 300, 0.5f}, true, 25, 425, 300},
        {"a placeholder's label", {400, 300, 0.5f}, true, 50, 450, 300},
        {"off the right edge", {1020, 300, 0.5f}, true, 25, 1024 - 100 - 3, 300},
        {"above the top", {400, -50, 0.5f}, true, 25, 425, 3},
        {"behind, on the left", {-600, 100, 1.5f}, false, 25, 1024 - 100 - 3, 284},
        {"behind, on the right", {600, 100, 1.5f}, false, 25, 3, 284},
    };
    for (const placeCase& c : cases) {
        simVector2 at = zarnGraphics::labelPlacement(c.projected, c.front, c.offset, 100, 20, 1024, 768);
        EXPECT_FLOAT_EQ(at.x, c.x) << c.name;
        EXPECT_FLOAT_EQ(at.y, c.y) << c.name;
    }
}

struct cameraCase {
    const char* name;
    simVector3 eye, at, point;
};

// The placeholder is a 50-unit square around the pilot's last position whose sides lie across the
// camera's view (whatever way the camera looks), upright as the camera sees it.
TEST(SessionOverlay, APlaceholderFacesTheCamera) {
    const cameraCase cases[] = {
        {"looking along z", {0, 2, -100}, {0, 2, 0}, {10, 20, 30}},
        {"from the side, looking down", {200, 150, 40}, {0, 0, 0}, {-5, 12, 7}},
        {"from behind and below", {-30, -80, 250}, {30, 10, -20}, {30, 10, -20}},
    };
    for (const cameraCase& c : cases) {
        const simMatrix view = simMatrixLookAtLH(c.eye, c.at, simVector3(0, 1, 0));
        simVector3 q[4];
        zarnGraphics::placeholderCorners(c.point, view, 50, q);
        const simVector3 forward = simVec3Normalize(c.at - c.eye);
        const simVector3 across = q[1] - q[0], down = q[3] - q[0];
        EXPECT_NEAR(simVec3Length(across), 50, 1e-3) << c.name;
        EXPECT_NEAR(simVec3Length(down), 50, 1e-3) << c.name;
        EXPECT_NEAR(simVec3Dot(across, forward), 0, 1e-3) << c.name;
        EXPECT_NEAR(simVec3Dot(down, forward), 0, 1e-3) << c.name;
        const simVector3 centre = (q[0] + q[2]) * 0.5f;
        EXPECT_NEAR(simVec3Length(centre - c.point), 0, 1e-3) << c.name;
        // In the camera's space the first corner is top left and the third bottom right.
        const simVector3 topLeft = simVec3TransformCoord(q[0], view), bottomRight = simVec3TransformCoord(q[2], view);
        EXPECT_NEAR(bottomRight.x - topLeft.x, 50, 1e-3) << c.name;
        EXPECT_NEAR(topLeft.y - bottomRight.y, 50, 1e-3) << c.name;
        EXPECT_NEAR(topLeft.z, bottomRight.z, 1e-3) << c.name;
    }
}

// In the running program: a pilot who flies a model not installed here shows as the placeholder
// picture at the place last reported, drawn over the scene (the same frame without the pilot
// shows the field there).
TEST(SessionOverlay, APilotsModelNotInstalledShowsAsItsPlaceholder) {
    headlessSimulator p;
    ASSERT_TRUE(p.started());
    p.frames(150);  // the loading screen gone
    zarnCamera* camera = g_zarnApplication->playerCameras[0];
    ASSERT_NE(camera, nullptr);
    camera->updateMatrices();
    simMatrix world;
    ASSERT_TRUE(simMatrixInverse(world, camera->view));
    // 150 units straight ahead of the pilot's eye (the camera's view is right-handed: it looks
    // down its negative z axis).
    const simVector3 eye(world.m[3][0], world.m[3][1], world.m[3][2]), back(world.m[2][0], world.m[2][1], world.m[2][2]);
    const simVector3 at = eye - simVec3Normalize(back) * 150.0f;
    int vx = 0, vy = 0, vw = 0, vh = 0;
    camera->getViewportRect(vx, vy, vw, vh);
    const simViewport viewport{float(vx), float(vy), float(vw), float(vh), 0, 1};
    const simMatrix identity;
    simVector3 screen;
    ASSERT_TRUE(utils::projectToScreen(at, screen, &identity, &camera->view, &camera->projection, &viewport));

    auto saved = g_zarnServices.sessionPilots;
    double without[3], with[3];
    g_zarnServices.sessionPilots = [] { return std::vector<zarnSessionPilot>(); };
    p.frames(1);
    frameCapture::picture before = frameCapture::lastFrame();
    ASSERT_FALSE(before.rgb.empty());
    frameCapture::meanColour(before, int(screen.x) - 8, int(screen.y) - 8, int(screen.x) + 8, int(screen.y) + 8, without);
    g_zarnServices.sessionPilots = [at] {
        zarnSessionPilot ann = pilot(1, "Ann", false, false);
        ann.modelInstalled = false;
        ann.lastPosition[0] = at.x, ann.lastPosition[1] = at.y, ann.lastPosition[2] = at.z;
        return std::vector<zarnSessionPilot>{ann};
    };
    p.frames(1);
    frameCapture::picture after = frameCapture::lastFrame();
    frameCapture::keep(after, "placeholder");
    frameCapture::meanColour(after, int(screen.x) - 8, int(screen.y) - 8, int(screen.x) + 8, int(screen.y) + 8, with);
    g_zarnServices.sessionPilots = saved;
    double change = 0;
    for (int k = 0; k < 3; ++k) change += std::abs(with[k] - without[k]);
    EXPECT_GT(change, 60) << "the placeholder's middle (its question mark over the grey plane) is drawn";
    // A spectating pilot, or one whose model is installed here, shows no placeholder.
    for (bool spectating : {true, false}) {
        g_zarnServices.sessionPilots = [at, spectating] {
            zarnSessionPilot ann = pilot(1, "Ann", spectating, false);
            ann.modelInstalled = !spectating;
            ann.lastPosition[0] = at.x, ann.lastPosition[1] = at.y, ann.lastPosition[2] = at.z;
            return std::vector<zarnSessionPilot>{ann};
        };
        p.frames(1);
        double none[3];
        frameCapture::meanColour(frameCapture::lastFrame(), int(screen.x) - 8, int(screen.y) - 8, int(screen.x) + 8,
                                 int(screen.y) + 8, none);
        double d = 0;
        for (int k = 0; k < 3; ++k) d += std::abs(none[k] - without[k]);
        EXPECT_LT(d, 20) << (spectating ? "spectating" : "installed");
    }
    g_zarnServices.sessionPilots = saved;
}

}  // namespace
