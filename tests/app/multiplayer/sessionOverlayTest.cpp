// The overlay's session steps: the spectator line, the placement of the pilots' name labels and
// the placeholders of models not installed here.
#include <gtest/gtest.h>

#include <cmath>

#include "app/core/zarnGraphics.h"
#include "platform/gfx/math/simMatrix.h"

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

}  // namespace
