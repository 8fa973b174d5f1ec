/*
 * Keeps one mode number from 0 to 2 and derives from it the field markings, the pilot's start spot
 * and, when hosting, the message to the other members. A change comes in by setMode, which also
 * sends it and rebuilds the site's flags, or by set, which stores it alone. The start rule and the
 * box geometry are static functions that work on their arguments; the virtual methods at the end
 * supply those arguments from the running program.
 */
#include "app/competition/zarnLayoutMode.h"

#include <cmath>

#include "app/competition/zarnCompetitionDrawing.h"
#include "app/competition/zarnCompetitionProgram.h"
#include "app/core/zarnApplicationServices.h"
#include "app/multiplayer/zarnNetwork.h"
#include "app/multiplayer/zarnNetworkMessages.h"
#include "app/multiplayer/zarnNetworkServer.h"
#include "app/site/vxFlyingSite.h"
#include "engine/core/simConsole.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/scene/simCamera.h"

namespace {
zarnLayoutMode* g_layoutMode = nullptr;
}  // namespace

zarnLayoutMode::zarnLayoutMode() { g_layoutMode = this; }
zarnLayoutMode::~zarnLayoutMode() {
    // The pointer is cleared only if it still names this object, so destroying an older instance
    // does not hide a newer one.
    if (g_layoutMode == this) g_layoutMode = nullptr;
}
zarnLayoutMode* zarnLayoutMode::current() { return g_layoutMode; }

void zarnLayoutMode::set(int newMode) {
    if (newMode < 0 || newMode > 2) {
        simLogLine("Layout: mode " + std::to_string(newMode) + " refused");
        return;
    }
    mode = newMode;
}

void zarnLayoutMode::setMode(int newMode) {
    // Choosing the active mode again ends here, without a message or a rebuild of the flags.
    if (newMode == mode) return;
    if (newMode < 0 || newMode > 2) {
        simLogLine("Layout: mode " + std::to_string(newMode) + " refused");
        return;
    }
    // The mode must be stored before send(), which reads the member and not the argument.
    mode = newMode;
    if (isHosting()) send();
    rebuildSiteFlags();
}

void zarnLayoutMode::send() {
    if (isHosting()) sendToAll(zarnNetworkMessages::write(zarnNetworkMessages::updateLayoutMode{mode}));
}

// Mode 1 starts at the site's spot as it is. Mode 2 keeps that position but sets angle1 to the
// horizontal direction from the camera to the spot, measured from the z axis: a camera at the
// origin and a spot at (0, 0, 9000) give 0, a spot at (9000, 0, 0) about 1.57. In a session or in
// mode 0 it returns before spot is written.
bool zarnLayoutMode::startPositionFor(int mode, bool inSession, const vxFlyingSiteSpot& site, const simVector3& camera,
                                      vxFlyingSiteSpot& spot) {
    if (inSession || mode == 0) return false;
    spot = site;
    if (mode == 2) {
        spot.angle1 = std::atan2(site.position.x - camera.x, site.position.z - camera.z);
        spot.angle2 = 0;
    }
    return mode == 1 || mode == 2;
}

bool zarnLayoutMode::getStartPosition(vxFlyingSiteSpot& spot, int kind, int pilot) {
    (void)kind, (void)pilot;
    if (mode == 0) return false;
    return startPositionFor(mode, inSession(), siteSpot(), cameraPosition(), spot);
}

// atan2(z, x) measures from the x axis; taking it from a quarter turn gives the angle from the z
// axis. A spot at (0, 0, 5000) gives about 0, so the box is not turned, and one at (5000, 0, 0)
// gives about 1.57.
float zarnLayoutMode::f3cAngle(const vxFlyingSiteSpot& spot) {
    return 1.57075f - std::atan2(spot.position.z, spot.position.x);
}

std::vector<simWorldQuad> zarnLayoutMode::f3cQuads(const vxFlyingSiteSpot& spot) {
    struct line {
        float x0, x1, z0, z1;
        uint32_t colour;
    };
    const uint32_t white = 0xC8FFFFFFu, red = 0xC8FF3232u;
    // Each line is a rectangle 20 units wide, given relative to the spot. The white ones are
    // centred on x or z = ±500, the red ones on x = ±100 and z = ±50.
    static const line lines[8] = {
        {-510, -490, -500, 500, white}, {490, 510, -500, 500, white},   {-500, 500, -510, -490, white},
        {-500, 500, 490, 510, white},   {-110, -90, -50, 50, red},      {90, 110, -50, 50, red},
        {-100, 100, -60, -40, red},     {-100, 100, 40, 60, red},
    };
    const simVector3& p = spot.position;
    const float y = p.y + 0.5f;
    const simMatrix turn = simMatrixRotationY(f3cAngle(spot));
    std::vector<simWorldQuad> quads;
    for (const line& l : lines) {
        simWorldQuad q;
        q.corners[0] = simVector3(p.x + l.x0, y, p.z + l.z0);
        q.corners[1] = simVector3(p.x + l.x1, y, p.z + l.z0);
        q.corners[2] = simVector3(p.x + l.x1, y, p.z + l.z1);
        q.corners[3] = simVector3(p.x + l.x0, y, p.z + l.z1);
        static const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            q.normals[i] = simVector3(0, 1, 0);
            q.uv[i] = simVector2(uv[i][0], uv[i][1]);
        }
        q.colour = l.colour;
        // The corners are first laid out along the world axes and then turned about the spot, so
        // the box stays centred on it. The turn is about the vertical, so the upward normals stay
        // right.
        simRenderer::transformQuadAboutPivot(q.corners, turn, &p);
        quads.push_back(q);
    }
    return quads;
}

void zarnLayoutMode::render() {
    if (mode == 0) return;
    simRenderer* r = zarnCompetitionDrawing::beginGroundMarkings();
    if (!r) return;
    const vxFlyingSiteSpot spot = siteSpot();
    if (mode == 1) {
        zarnCompetitionDrawing::drawRing(r, spot.position.x, spot.position.y + 0.5f, spot.position.z, 350);
    } else {
        r->state->setState(simRenderState_depthFunction, 8);
        r->draw3dTriangles(f3cQuads(spot), zarnCompetitionDrawing::texture("F3C_line.bmp"));
    }
    // Set on both paths, so that the value used for the F3C lines does not carry over into later
    // drawing.
    r->state->setState(simRenderState_depthFunction, 4);
}

// The running program.

bool zarnLayoutMode::isHosting() const { return g_zarnServices.isSessionHost && g_zarnServices.isSessionHost(); }

// Hosts and clients both count as in a session. A service slot that is not set reads as no.
bool zarnLayoutMode::inSession() const {
    return isHosting() || (g_zarnServices.isSessionClient && g_zarnServices.isSessionClient());
}

void zarnLayoutMode::sendToAll(const std::vector<uint8_t>& bytes) {
    if (g_zarnNetwork && g_zarnNetwork->getServer()) g_zarnNetwork->getServer()->sendToAll(bytes);
}

void zarnLayoutMode::rebuildSiteFlags() {
    if (vxFlyingSite* site = g_zarnServices.getFlyingSite ? g_zarnServices.getFlyingSite() : nullptr) site->createFlags();
}

vxFlyingSiteSpot zarnLayoutMode::siteSpot() const { return zarnCompetitionProgram::siteSpot(); }

simVector3 zarnLayoutMode::cameraPosition() const {
    return g_graphics && g_graphics->currentCamera ? g_graphics->currentCamera->getPosition() : simVector3();
}
