/*
 * Checks the competition layout mode and the drawing helpers against worked positions, headings
 * and colours. The static functions of zarnLayoutMode are fed a spot directly, while the stored
 * mode is tested through playedLayout, whose plain fields replace the session, the network and the
 * site. Two flags there choose between host, client and lone player, and each mode change shows up
 * as recorded messages and counted flag rebuilds. The drawing tests need no device, since the
 * functions hand back a matrix, a number or a screen position.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/competition/zarnCompetitionDrawing.h"
#include "app/competition/zarnLayoutMode.h"
#include "app/multiplayer/zarnNetworkMessages.h"

namespace {

vxFlyingSiteSpot spotAt(float x, float y, float z, float heading = 0) {
    vxFlyingSiteSpot s;
    s.position = simVector3(x, y, z);
    s.angle1 = heading;
    s.name = "spot";
    return s;
}

// The layout mode with the session and the site played by the test.
class playedLayout : public zarnLayoutMode {
public:
    bool hosting = false, session = false;
    int flagRebuilds = 0;
    std::vector<std::vector<uint8_t>> sent;
    vxFlyingSiteSpot spot = spotAt(0, 0, 1000);
    simVector3 camera{0, 170, 0};

protected:
    bool isHosting() const override { return hosting; }
    bool inSession() const override { return session || hosting; }
    void sendToAll(const std::vector<uint8_t>& bytes) override { sent.push_back(bytes); }
    void rebuildSiteFlags() override { ++flagRebuilds; }
    vxFlyingSiteSpot siteSpot() const override { return spot; }
    simVector3 cameraPosition() const override { return camera; }
};

// The box turns so that its local z axis points from the pilot (the site origin) to the spot:
// straight ahead it is drawn unturned, to the side a quarter turn.
TEST(zarnLayoutMode, TheF3CLinesTurnToFaceThePilot) {
    struct bounds {
        float x0, x1, z0, z1;
    };
    struct turnCase {
        simVector3 spot;
        float angle;
        bounds firstLine, fifthLine;  // the square's left side and the box's left side, world x/z
    };
    // A quarter turn takes local +z to +x and local +x to -z. The square's left side, at local x
    // -500, therefore lands at z +500 for the spot at (1000, 0, 0): 490 to 510 with its width of
    // 20, and 500 to 1500 along x.
    const turnCase cases[] = {
        {{0, 0, 1000}, 0.0f, {-510, -490, 500, 1500}, {-110, -90, 950, 1050}},
        {{1000, 0, 0}, 1.57075f, {500, 1500, 490, 510}, {950, 1050, 90, 110}},
        {{0, 0, -1000}, 3.1415f, {490, 510, -1500, -500}, {90, 110, -1050, -950}},
    };
    for (const turnCase& c : cases) {
        vxFlyingSiteSpot spot = spotAt(c.spot.x, c.spot.y, c.spot.z);
        EXPECT_NEAR(zarnLayoutMode::f3cAngle(spot), c.angle, 1e-3) << c.spot.x << "," << c.spot.z;
        const std::vector<simWorldQuad> quads = zarnLayoutMode::f3cQuads(spot);
        ASSERT_EQ(quads.size(), 8u);
        // Quad 0 is the first line of the square and quad 4 the first of the box. Both are left
        // sides, so a turn in the wrong direction would put them on the other side of the spot.
        for (int q : {0, 4}) {
            const bounds& b = q == 0 ? c.firstLine : c.fifthLine;
            float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
            for (const simVector3& p : quads[q].corners) {
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
                EXPECT_FLOAT_EQ(p.y, c.spot.y + 0.5f);
            }
            EXPECT_NEAR(x0, b.x0, 0.5) << "quad " << q << " at " << c.spot.x << "," << c.spot.z;
            EXPECT_NEAR(x1, b.x1, 0.5) << "quad " << q << " at " << c.spot.x << "," << c.spot.z;
            EXPECT_NEAR(z0, b.z0, 0.5) << "quad " << q << " at " << c.spot.x << "," << c.spot.z;
            EXPECT_NEAR(z1, b.z1, 0.5) << "quad " << q << " at " << c.spot.x << "," << c.spot.z;
        }
        EXPECT_EQ(quads[0].colour, 0xC8FFFFFFu);
        EXPECT_EQ(quads[7].colour, 0xC8FF3232u);
    }
}

TEST(zarnLayoutMode, StartPositionsByModeAndSession) {
    struct startCase {
        int mode;
        bool session;
        simVector3 spot, camera;
        bool given;
        float heading;
    };
    // Mode 2 keeps the place and turns the heading away from the camera. From a camera at z 2000
    // to the spot at z 1000 the direction is -z, half a turn; the camera's height of 170 plays no
    // part.
    const startCase cases[] = {
        {0, false, {0, 0, 1000}, {0, 170, 0}, false, 0},
        {1, false, {300, 20, 1000}, {0, 170, 0}, true, 0.7f},  // a copy of the spot, its heading kept
        {2, false, {0, 0, 1000}, {0, 170, 0}, true, 0},
        {2, false, {1000, 0, 0}, {0, 170, 0}, true, 1.5707963f},
        {2, false, {0, 0, 1000}, {0, 170, 2000}, true, 3.1415927f},
        {1, true, {0, 0, 1000}, {0, 170, 0}, false, 0},
        {2, true, {0, 0, 1000}, {0, 170, 0}, false, 0},
    };
    for (const startCase& c : cases) {
        vxFlyingSiteSpot out;
        // The spot comes in with heading 0.7, so a result of 0 in mode 2 shows that the heading
        // was computed and not copied.
        const bool given =
            zarnLayoutMode::startPositionFor(c.mode, c.session, spotAt(c.spot.x, c.spot.y, c.spot.z, 0.7f), c.camera, out);
        EXPECT_EQ(given, c.given) << "mode " << c.mode << " session " << c.session;
        if (!given) continue;
        EXPECT_FLOAT_EQ(out.position.x, c.spot.x);
        EXPECT_FLOAT_EQ(out.position.y, c.spot.y);
        EXPECT_FLOAT_EQ(out.position.z, c.spot.z);
        // Half a turn may come back as plus or minus pi, which is the same heading, so the sign is
        // dropped.
        EXPECT_NEAR(std::fabs(out.angle1), c.heading, 1e-4) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(out.angle2, 0);
    }
}

TEST(zarnLayoutMode, TheHostSendsItsModeAndAClientOnlyStoresIt) {
    playedLayout host;
    host.hosting = true;
    host.setMode(2);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0], zarnNetworkMessages::write(zarnNetworkMessages::updateLayoutMode{2}));
    EXPECT_EQ(host.flagRebuilds, 1);
    host.setMode(2);  // the same mode: nothing
    EXPECT_EQ(host.sent.size(), 1u);
    host.setMode(9);  // refused
    EXPECT_EQ(host.getMode(), 2);
    EXPECT_EQ(host.sent.size(), 1u);

    playedLayout client;
    client.session = true;
    // Unlike setMode(), set() only stores the mode: it neither sends nor rebuilds the flags. Both
    // refuse a mode out of range and keep the old one.
    client.set(2);
    EXPECT_EQ(client.getMode(), 2);
    EXPECT_TRUE(client.sent.empty());
    EXPECT_EQ(client.flagRebuilds, 0);
    client.set(-1);
    EXPECT_EQ(client.getMode(), 2);
    vxFlyingSiteSpot out;
    EXPECT_FALSE(client.getStartPosition(out, 0, 0));  // in a session the default spots hold

    playedLayout alone;
    alone.setMode(1);
    EXPECT_TRUE(alone.sent.empty());
    EXPECT_EQ(alone.flagRebuilds, 1);
    EXPECT_TRUE(alone.getStartPosition(out, 0, 0));
}

TEST(zarnCompetitionDrawing, TheBombPointsAlongItsVelocity) {
    struct bombCase {
        simDynamicMath::vec3 velocity;
        simVector3 nose, top;  // where the geometry's +z and +y go (unit, before the tenfold scale)
    };
    // For (0, -300, 300) the nose dips 45 degrees to (0, -0.707, 0.707), which the scale of ten
    // turns into -7.07 and 7.07. A zero velocity has no direction and gives the unturned pose.
    const bombCase cases[] = {
        {{0, 0, 1000}, {0, 0, 1}, {0, 1, 0}},
        {{500, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {{0, -300, 300}, {0, -0.7071068f, 0.7071068f}, {0, 0.7071068f, 0.7071068f}},
        {{0, -1000, 0}, {0, -1, 0}, {0, 0, 1}},  // straight down: any upright side will do
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    };
    const simDynamicMath::vec3 at(100, 200, 300);
    for (const bombCase& c : cases) {
        const simMatrix m = zarnCompetitionDrawing::bombWorld(at, c.velocity);
        const simVector3 origin = simVec3TransformCoord(simVector3(0, 0, 0), m);
        EXPECT_NEAR(origin.x, 100, 1e-3);
        EXPECT_NEAR(origin.y, 200, 1e-3);
        EXPECT_NEAR(origin.z, 300, 1e-3);
        const simVector3 nose = simVec3TransformCoord(simVector3(0, 0, 1), m) - origin;
        const simVector3 top = simVec3TransformCoord(simVector3(0, 1, 0), m) - origin;
        EXPECT_NEAR(nose.x, 10 * c.nose.x, 1e-3) << c.velocity.x << "," << c.velocity.y << "," << c.velocity.z;
        EXPECT_NEAR(nose.y, 10 * c.nose.y, 1e-3) << c.velocity.x << "," << c.velocity.y << "," << c.velocity.z;
        EXPECT_NEAR(nose.z, 10 * c.nose.z, 1e-3) << c.velocity.x << "," << c.velocity.y << "," << c.velocity.z;
        // The top must be ten long and square to the nose, which holds for every velocity. Its
        // upward sign is checked only where the case has an upright side.
        EXPECT_NEAR(std::sqrt(top.x * top.x + top.y * top.y + top.z * top.z), 10, 1e-3);
        EXPECT_NEAR(top.x * nose.x + top.y * nose.y + top.z * nose.z, 0, 1e-3);
        if (c.top.y > 0.5f) { EXPECT_GT(top.y, 0); }
    }
}

TEST(zarnCompetitionDrawing, TheCountdownShowsThreeTwoOne) {
    // Each full thousand still belongs to the earlier number: 1000 shows 3 and 1001 shows 2.
    const std::pair<float, int> cases[] = {{0, 3}, {1, 3}, {1000, 3}, {1001, 2}, {2000, 2}, {2001, 1}, {2999, 1}};
    for (const auto& c : cases) EXPECT_EQ(zarnCompetitionDrawing::countdownNumber(c.first), c.second) << c.first;
}

// A target behind the camera: mirrored and snapped to the nearer side, kept 3 pixels inside.
TEST(zarnCompetitionDrawing, TheTargetIndicatorSitsAtTheNearerEdge) {
    struct indicatorCase {
        float px, py, x, y;
    };
    const float w = 800, h = 600, tw = 40, th = 14;
    // Only x is mirrored, y is clamped. With a height of 14 and the margin of 3 the lowest y is
    // 600 - 17 = 583, so 595 becomes 583 and -20 becomes 3.
    const indicatorCase cases[] = {
        {100, 300, 800 - 68, 300},  // behind on the left: mirrored to the right edge
        {700, 300, 3, 300},         // behind on the right: the left edge, 3 inside
        {100, 595, 800 - 68, 600 - 17},
        {700, -20, 3, 3},
    };
    for (const indicatorCase& c : cases) {
        float x = 0, y = 0;
        zarnCompetitionDrawing::targetIndicator(c.px, c.py, w, h, tw, th, x, y);
        EXPECT_FLOAT_EQ(x, c.x) << c.px << "," << c.py;
        EXPECT_FLOAT_EQ(y, c.y) << c.px << "," << c.py;
    }
}

}  // namespace
