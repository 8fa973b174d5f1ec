// The overlay's session steps: the spectator line and the placement of the pilots' name labels.
#include <gtest/gtest.h>

#include "app/core/zarnGraphics.h"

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

}  // namespace
