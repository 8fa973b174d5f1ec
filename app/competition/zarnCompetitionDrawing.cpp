#include "app/competition/zarnCompetitionDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>

#include "app/competition/zarnCompetition.h"
#include "app/competition/zarnCompetitionProgram.h"
#include "app/competition/zarnTrainingMode.h"
#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnGraphics.h"
#include "app/model/zarnModelHost.h"
#include "app/model/zarnObject.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/utilsVectors.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simDrawTrace.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simWindow.h"
#include "engine/scene/simCamera.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simShaderEffect.h"
#include "engine/scene/simTexture.h"

namespace zarnCompetitionDrawing {

namespace {

uintptr_t effectOf(const std::string& name) {
    auto* effect = g_resources ? dynamic_cast<simShaderEffect*>(g_resources->getResource(name, false)) : nullptr;
    return effect && effect->hasCompiledEffect() ? reinterpret_cast<uintptr_t>(static_cast<simShaderEffectBinding*>(effect))
                                                 : 0;
}

simVector3 cameraPosition() {
    return g_graphics && g_graphics->currentCamera ? g_graphics->currentCamera->getPosition() : simVector3();
}

float squaredDistance(const simDynamicMath::vec3& a, const simVector3& b) {
    const float dx = float(a.x) - b.x, dy = float(a.y) - b.y, dz = float(a.z) - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The states every balloon and bomb is drawn with.
void objectStates(simRenderer* r) {
    simRendererState* st = r->state;
    st->setState(simRenderState_depthWrite, 1);
    st->setState(simRenderState_depthFunction, int(gfxCmp::lessEqual));
    st->setState(simRenderState_fogEnable, 0);
    // Both sides of every face: the objects are small and closed, and a pilot sees them from
    // every side.
    st->setState(simRenderState_backfaceCullMode, 0);
    st->setState(simRenderState_lighting, 0);
}

}  // namespace

// Each is looked up first, so that a call costs a few lookups once all are loaded; a file that
// could not be loaded is reported once per application, not tried every frame.
void loadResources() {
    if (!g_resources || !g_application) return;
    static const simApplication* triedFor = nullptr;
    static std::set<std::string> missing;
    if (triedFor != g_application) triedFor = g_application, missing.clear();
    struct file {
        const char* folder;
        const char* name;
        const char* options;
    };
    static const file files[] = {
        {"geometry", "balloon_01.geo", "managedResourcePool"}, {"geometry", "balloon_02.geo", "managedResourcePool"},
        {"geometry", "balloon_03.geo", "managedResourcePool"}, {"geometry", "bomb.geo", "managedResourcePool"},
        {"textures", "autorotation_ring.bmp", "noCompression"}, {"textures", "F3C_line.bmp", "noCompression"},
        {"textures", "white.bmp", "noCompression"},             {"sounds", "balloon_pop.wav", ""},
    };
    for (const file& f : files) {
        if (g_resources->getResource(f.name, false) || missing.count(f.name)) continue;
        if (!g_resources->loadResource(g_application, f.folder, f.name, f.options, true, true, 0)) missing.insert(f.name);
    }
}

simGeometry* geometry(const std::string& name) {
    return g_resources ? dynamic_cast<simGeometry*>(g_resources->getResource(name, false)) : nullptr;
}

const simTextureBinding* texture(const std::string& name) {
    return g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(name, false)) : nullptr;
}

const char* balloonGeometryName(int difficulty) {
    static const char* const names[3] = {"balloon_01.geo", "balloon_02.geo", "balloon_03.geo"};
    return names[difficulty >= 0 && difficulty <= 2 ? difficulty : 0];
}

simRenderer* beginGroundMarkings() {
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    if (!r || !r->state) return nullptr;
    const simMatrix identity;
    r->setTransform(simTransform_world, &identity);
    simRendererState* st = r->state;
    st->setState(simRenderState_backfaceCullMode, 0);
    st->setState(simRenderState_alphaBlend, 1);
    st->setState(simRenderState_depthFunction, int(gfxCmp::lessEqual));
    st->setState(simRenderState_depthWrite, 1);
    st->setState(simRenderState_lighting, 0);
    st->setState(simRenderState_texture1, static_cast<const simTextureBinding*>(nullptr));
    st->setState(simRenderState_textureAddressU, unsigned(gfxTAddr::clamp));
    st->setState(simRenderState_textureAddressV, unsigned(gfxTAddr::clamp));
    return r;
}

void drawRing(simRenderer* r, float x, float y, float z, float h) {
    r->state->setState(simRenderState_depthFunction, int(gfxCmp::always));
    r->draw3dQuad(simVector3(x - h, y, z - h), simVector3(x + h, y, z - h), simVector3(x + h, y, z + h),
                  simVector3(x - h, y, z + h), 0xFFFFFFFFu, texture("autorotation_ring.bmp"), {0, 0}, {1, 0}, {1, 1},
                  {0, 1});
    r->state->setState(simRenderState_depthFunction, int(gfxCmp::lessEqual));
}

simMatrix bombWorld(const simDynamicMath::vec3& position, const simDynamicMath::vec3& velocity) {
    simVector3 z(float(velocity.x), float(velocity.y), float(velocity.z));
    const float length = std::sqrt(z.x * z.x + z.y * z.y + z.z * z.z);
    z = length > 1e-6f && std::isfinite(length) ? simVector3(z.x / length, z.y / length, z.z / length)
                                                : simVector3(0, 0, 1);
    // x = up × z, then y = z × x: the row vectors of the orientation.
    simVector3 x(z.z, 0, -z.x);
    float lx = std::sqrt(x.x * x.x + x.z * x.z);
    if (lx < 1e-6f) x = simVector3(1, 0, 0), lx = 1;
    x = simVector3(x.x / lx, 0, x.z / lx);
    const simVector3 y(z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x);
    const simMatrix orientation(x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, 0, 0, 0, 1);
    return simMatrixScaling(10, 10, 10) * orientation *
           simMatrixTranslation(float(position.x), float(position.y), float(position.z));
}

// The count moves down at each whole second of the countdown; at the very start (clock 0) it
// would read 4, which a countdown of 3 never shows.
int countdownNumber(float clock) { return std::min(3, int(std::floor((3000.0f - clock) / 1000.0f + 1.0f))); }

void targetIndicator(float px, float py, float w, float h, float tw, float th, float& x, float& y) {
    x = w - px;
    x = x >= w / 2 ? w : 0;
    y = py;
    if (w < x + 25 + tw + 3) x = w - (tw + 28);
    if (x - 3 < 0) x = 3;
    if (h < y + th + 3) y = h - (th + 3);
    if (y - 3 < 0) y = 3;
}

}  // namespace zarnCompetitionDrawing

using namespace zarnCompetitionDrawing;

// The competition's drawing.

void zarnCompetition::renderObjects() {
    if (mode == 0) return;
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    if (!r || !r->state || (balloons.empty() && bombs.empty())) return;
    const simMatrix identity;
    r->setTransform(simTransform_world, &identity);
    r->state->setState(simRenderState_backfaceCullMode, 0);
    r->state->setState(simRenderState_alphaBlend, 1);
    r->state->setState(simRenderState_texture1, static_cast<const simTextureBinding*>(nullptr));
    const uintptr_t effect = zarnObject::sceneLightingEffect();
    objectStates(r);
    r->state->setState(simRenderState_ambientColour, 0u);
    for (const balloon& b : balloons) {
        simGeometry* g = geometry(balloonGeometryName(b.difficulty));
        if (!g) continue;
        const simMatrix m = simMatrixTranslation(float(b.position.x), float(b.position.y), float(b.position.z));
        g->renderAnimated(&m, 0, false, 0, nullptr, effect);
    }
    if (simGeometry* g = geometry("bomb.geo"))
        for (const bomb& b : bombs) {
            const simMatrix m = bombWorld(b.position, b.velocity);
            g->renderAnimated(&m, 0, false, 0, nullptr, effect);
        }
    r->state->setState(simRenderState_texture1, static_cast<const simTextureBinding*>(nullptr));
    r->state->setState(simRenderState_backfaceCullMode, 0);
}

void zarnCompetition::renderShadowCasters() {
    if (mode == 0) return;
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    if (!r || !r->state) return;
    const simVector3 camera = cameraPosition();
    const uintptr_t effect = effectOf("shadow.fx");
    objectStates(r);
    for (const balloon& b : balloons) {
        simGeometry* g = geometry(balloonGeometryName(b.difficulty));
        if (!g || squaredDistance(b.position, camera) >= 6.25e6f) continue;
        const simMatrix m = simMatrixTranslation(float(b.position.x), float(b.position.y), float(b.position.z));
        g->renderAnimated(&m, 0, false, 0, nullptr, effect);
    }
    if (simGeometry* g = geometry("bomb.geo"))
        for (const bomb& b : bombs) {
            if (squaredDistance(b.position, camera) >= 6.25e6f) continue;
            const simMatrix m = bombWorld(b.position, b.velocity);
            g->renderAnimated(&m, 0, false, 0, nullptr, effect);
        }
    r->state->setState(simRenderState_backfaceCullMode, 0);
}

void zarnCompetition::updateForModel(std::vector<const simBoundingBox*>& boxes) {
    if (mode == 0) return;
    // The list holds pointers: the boxes live here until the next collection.
    casterBoxes.clear();
    casterBoxes.reserve(balloons.size() + bombs.size());
    const simVector3 camera = cameraPosition();
    auto add = [&](const simDynamicMath::vec3& p) {
        if (squaredDistance(p, camera) >= 6.25e6f) return;
        simBoundingBox box;
        box.setFromCentre(simVector3(float(p.x), float(p.y), float(p.z)), simVector3(100, 100, 100));  // 50 each way
        casterBoxes.push_back(box);
    };
    for (const balloon& b : balloons) add(b.position);
    for (const bomb& b : bombs) add(b.position);
    for (const simBoundingBox& box : casterBoxes) boxes.push_back(&box);
}

void zarnCompetition::renderMarkers() {
    if (mode == 0) return;
    const bool ring = mode == 4 || mode == 5;
    const bool target = mode == 6 && roundState == 2;
    if (!ring && !target) return;
    simRenderer* r = beginGroundMarkings();
    if (!r) return;
    if (ring) {
        const vxFlyingSiteSpot spot = siteSpot();
        drawRing(r, spot.position.x, 0.5f, spot.position.z, 350);
    } else {
        drawRing(r, float(bombTarget.x), 0.5f, float(bombTarget.z), bombRingRadius(option("bombDrop_difficulty")));
    }
}

void zarnCompetition::drawScoreOverlay() {
    if (mode == 0 || !g_graphics || !g_graphics->window || !g_graphics->renderer) return;
    const float w = g_graphics->window->renderWidth, h = g_graphics->window->renderHeight;
    if (roundState == 1) {
        char text[64];
        std::snprintf(text, sizeof text, "Round starting: %d...", countdownNumber(countdownClock));
        if (g_console) g_console->drawDebugLine(text, int(w / 2 - 80), int(h / 2 - 16), 160, 32);
    }
    // Only the bomb drop's target and the score of modes 1, 2 and 6 follow.
    if (mode != 1 && mode != 2 && mode != 6) return;
    // The panels docked beside the view (toolbars: top-level dialogs that are not centred or
    // modal): what is drawn over the view keeps off them and off the instruments.
    std::vector<std::array<float, 4>> panels;
    if (g_guiManager) {
        const int centre = simGuiElementManager::getAlignment("centre");
        for (simGuiElement* e : g_guiManager->getDrawList()) {
            auto* d = dynamic_cast<simGuiDialogBox*>(e);
            if (!d || d->getParent() || d->isQueued() || !d->isVisible() || d->getAlpha() <= 0 || d->modal ||
                d->alignment == centre)
                continue;
            panels.push_back({float(d->getX()), float(d->getY()), float(d->getX() + d->getWidth()),
                              float(d->getY() + d->getHeight())});
        }
    }
    // Whether a box, with 4 pixels around it, is clear of every instrument and docked panel.
    auto clearBox = [&](float x0, float y0, float x1, float y1) {
        if (g_zarnGraphics && g_zarnGraphics->extras.instrumentsMeet &&
            g_zarnGraphics->extras.instrumentsMeet(x0 - 4, y0 - 4, x1 + 4, y1 + 4))
            return false;
        for (const auto& p : panels)
            if (std::min(x1 + 4, p[2]) - std::max(x0 - 4, p[0]) > 0 && std::min(y1 + 4, p[3]) - std::max(y0 - 4, p[1]) > 0)
                return false;
        return true;
    };
    simFont* font = g_guiManager ? g_guiManager->getFontInSlot(0) : nullptr;
    if (mode == 6 && font) {
        const simMatrix identity;
        g_graphics->renderer->setTransform(simTransform_world, &identity);
        // The target as the pilot's view shows it (the overlay's own transforms are the screen's).
        simCamera* camera = g_scene ? g_scene->cameras.mainCamera : nullptr;
        simVector3 p;
        if (camera) {
            int vx = 0, vy = 0, vw = 0, vh = 0;
            camera->getViewportRect(vx, vy, vw, vh);
            const simViewport viewport{float(vx), float(vy), float(vw), float(vh), 0, 1};
            utils::projectToScreen(simVector3(float(bombTarget.x), float(bombTarget.y), float(bombTarget.z)), p,
                                   &identity, &camera->view, &camera->projection, &viewport);
        }
        if (camera && p.z >= 1) {
            gfxRect size{0, 0, 1, 1};
            font->getTextRect("Target", -1, size);
            const float tw = float(size.right - size.left), th = float(size.bottom - size.top);
            float x = 0, y = 0;
            targetIndicator(p.x, p.y, w, h, tw, th, x, y);
            // An instrument or a toolbar at that edge: the indicator stands beside it, further in
            // at the same height and in its own half of the window; where that half has no room
            // at this height, at the edge at the nearest height that has.
            auto fits = [&](float atX, float atY) {
                return atY - 3 >= 0 && atY + th + 3 <= h && clearBox(atX + 22, atY - 3, atX + 25 + tw + 3, atY + th + 3);
            };
            const bool left = x < w / 2;
            bool placed = fits(x, y);
            for (float at = x; !placed && (left ? at + 25 + tw + 3 <= w / 2 : at + 22 >= w / 2); at += left ? 1 : -1)
                if (fits(at, y)) x = at, placed = true;
            for (float dy = 1; !placed && dy < h; ++dy)
                for (float atY : {y - dy, y + dy})
                    if (!placed && fits(x, atY)) y = atY, placed = true;
            g_graphics->renderer->drawRectangle({x + 22, y - 3}, {x + 25 + tw + 3, y + th + 3}, 0x96000000u, nullptr);
            font->drawText("Target", x + 25, y, 0xFFFFFFFFu);
        }
    }
    auto scoreText = [&](int slot) {
        char text[128];
        std::snprintf(text, sizeof text, "%s: %d", zarnApplication::getText("common_score").c_str(), getScore(slot));
        return std::string(text);
    };
    // The score panel (125 x 32, centred 100 above the bottom of its view) stands over no
    // instrument and no panel beside the view: higher, on the instruments at the bottom (the
    // binoculars, the message bar); where they leave it no room below the middle of the view
    // (where the pilot's model starts), it stands at the top, under the panels there.
    auto clearAt = [&](float x, float y) { return clearBox(x, y - 16, x + 125, y + 16); };
    auto scoreY = [&](float x, float top, float bottom) {
        const float middle = top + zarnGraphics::viewMiddleClear(bottom - top);
        for (float y = bottom - 100; y - 16 >= middle; --y)
            if (clearAt(x, y)) return int(y);
        for (float y = std::max(top, 30.0f) + 16 + 5; y + 16 <= top + (bottom - top) / 2 - 20; ++y)
            if (clearAt(x, y)) return int(y);
        return int(bottom - 100);
    };
    // Each pilot's score box, traced as a panel of its own (for the layout check: nothing may
    // cover it).
    auto drawScore = [&](int slot, int x, int y) {
        const std::string box = "score of pilot " + std::to_string(slot + 1);
        simDrawOwnerScope owner(box);
        simDrawTrace::add(simDrawTrace::panel, box, float(x), float(y) - 16, float(x) + 125, float(y) + 16);
        if (g_console) g_console->drawDebugLine(scoreText(slot), x, y, 125, 32);
    };
    zarnModelHost& host = zarnModelHost::current();
    if (inSession()) {
        const int local = g_zarnServices.localUserSlot ? g_zarnServices.localUserSlot() : -1;
        for (int slot = 0; slot < 8; ++slot)
            if (host.getModel(slot) && slot == local) {
                drawScore(slot, int(w / 2 - 62.5f), scoreY(std::floor(w / 2 - 62.5f), 0, h));
                break;
            }
        return;
    }
    if (!g_scene) return;
    for (int i = 0; i < g_scene->cameras.getCount(); ++i) {
        simCamera* camera = g_scene->cameras.getCamera(i);
        if (!camera || !host.getModel(i)) continue;
        int vx = 0, vy = 0, vw = 0, vh = 0;
        camera->getViewportRect(vx, vy, vw, vh);
        const float x = std::floor(float(vx) + float(vw) / 2 - 62.5f);
        drawScore(i, int(x), scoreY(x, float(vy), float(vy + vh)));
    }
}

// The training mode's ring.

void zarnTrainingMode::renderMarkers() {
    if (mode == 0) return;
    simRenderer* r = beginGroundMarkings();
    if (!r || (mode != 2 && mode != 4)) return;
    const vxFlyingSiteSpot spot = siteSpot();
    drawRing(r, spot.position.x, spot.position.y + 0.5f, spot.position.z, 350);
}
