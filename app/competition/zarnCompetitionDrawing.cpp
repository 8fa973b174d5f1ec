/*
 * Draws a competition's balloons, bombs, ground rings, countdown and scores, and the training
 * mode's ring. Helper functions find cached resources, set renderer states and compute matrices
 * and screen positions; the class methods walk the balloon and bomb lists with them. The screen
 * boxes need a fixed order: reportToLayout names an element and gives its own box, the layout is
 * placed, then placeToolbars and drawScoreOverlay look the result up by the same name. Both sides
 * therefore take names and boxes from shared helpers. The shadow pass and updateForModel share one
 * distance limit, so their lists agree.
 */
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

// The pointer is cast to its simShaderEffectBinding base before it becomes an integer, because a
// base can lie at another address than the whole object; code that turns the number back must use
// that same type. The result is 0 without resources, for a resource of another type and for an
// effect that has not compiled.
uintptr_t effectOf(const std::string& name) {
    auto* effect = g_resources ? dynamic_cast<simShaderEffect*>(g_resources->getResource(name, false)) : nullptr;
    return effect && effect->hasCompiledEffect() ? reinterpret_cast<uintptr_t>(static_cast<simShaderEffectBinding*>(effect))
                                                 : 0;
}

simVector3 cameraPosition() {
    return g_graphics && g_graphics->currentCamera ? g_graphics->currentCamera->getPosition() : simVector3();
}

// Stays squared to spare a root, so limits compared with it must be squared too: 6.25e6 stands for
// a distance of 2500.
float squaredDistance(const simDynamicMath::vec3& a, const simVector3& b) {
    const float dx = float(a.x) - b.x, dy = float(a.y) - b.y, dz = float(a.z) - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The states every balloon and bomb is drawn with.
void objectStates(simRenderer* r) {
    // Alpha blending is not among these states: renderObjects turns it on itself, while the shadow
    // pass keeps whatever was set before it.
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
    // Only compared, never followed, so it may outlive the application it points to.
    static const simApplication* triedFor = nullptr;
    static std::set<std::string> missing;
    // A different application empties the list of failures, which gives files that failed before
    // one new try.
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
        // The cache is asked on each call instead of remembering a success, so a resource dropped
        // from it is loaded again by the next call.
        if (g_resources->getResource(f.name, false) || missing.count(f.name)) continue;
        if (!g_resources->loadResource(g_application, f.folder, f.name, f.options, true, true, 0)) missing.insert(f.name);
    }
}

// Null when nothing of that name is cached or the entry is not a geometry; the drawing loops check
// for this and leave the object out.
simGeometry* geometry(const std::string& name) {
    return g_resources ? dynamic_cast<simGeometry*>(g_resources->getResource(name, false)) : nullptr;
}

// The cast goes to simTexture and the result then converts to its binding base; a null pointer
// stays null through both.
const simTextureBinding* texture(const std::string& name) {
    return g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(name, false)) : nullptr;
}

// A difficulty outside 0 to 2 takes the first name, so 3 and -1 both give "balloon_01.geo" and the
// index stays inside the table. This matters because option() can return values the dialogs never
// store.
const char* balloonGeometryName(int difficulty) {
    static const char* const names[3] = {"balloon_01.geo", "balloon_02.geo", "balloon_03.geo"};
    return names[difficulty >= 0 && difficulty <= 2 ? difficulty : 0];
}

simRenderer* beginGroundMarkings() {
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    if (!r || !r->state) return nullptr;
    // Identity, because the rings' corners are given directly in world coordinates.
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
    // The states remain set after the marking is drawn; nothing here restores the earlier ones, so
    // later drawing has to set what it depends on.
    return r;
}

void drawRing(simRenderer* r, float x, float y, float z, float h) {
    // The square is flat, so ground rising above y would cut pieces out of it under the normal
    // depth test.
    r->state->setState(simRenderState_depthFunction, int(gfxCmp::always));
    // The corners lie h to either side of the centre, so the side is 2h: x = 100 and h = 350 span
    // -250 to 450. The picture's (0, 0) falls on the corner with the lowest x and z.
    r->draw3dQuad(simVector3(x - h, y, z - h), simVector3(x + h, y, z - h), simVector3(x + h, y, z + h),
                  simVector3(x - h, y, z + h), 0xFFFFFFFFu, texture("autorotation_ring.bmp"), {0, 0}, {1, 0}, {1, 1},
                  {0, 1});
    // Puts back the fixed value beginGroundMarkings sets, not one read beforehand, so a caller
    // using another depth function must set it again.
    r->state->setState(simRenderState_depthFunction, int(gfxCmp::lessEqual));
}

simMatrix bombWorld(const simDynamicMath::vec3& position, const simDynamicMath::vec3& velocity) {
    simVector3 z(float(velocity.x), float(velocity.y), float(velocity.z));
    const float length = std::sqrt(z.x * z.x + z.y * z.y + z.z * z.z);
    // A bomb at rest has no direction, so it points along +z instead of dividing by zero. A NaN
    // length fails the comparison and an infinite one fails isfinite, so both end up here too.
    z = length > 1e-6f && std::isfinite(length) ? simVector3(z.x / length, z.y / length, z.z / length)
                                                : simVector3(0, 0, 1);
    // x = up × z, then y = z × x: the row vectors of the orientation.
    simVector3 x(z.z, 0, -z.x);
    float lx = std::sqrt(x.x * x.x + x.z * x.z);
    // Straight up or down, up × z vanishes and world +x stands in. A velocity of (0, -20, 0) gives
    // z = (0, -1, 0), x = (1, 0, 0) and y = (0, 0, 1), still a proper right-angled set.
    if (lx < 1e-6f) x = simVector3(1, 0, 0), lx = 1;
    x = simVector3(x.x / lx, 0, x.z / lx);
    // Since x has no vertical part, y.y equals the horizontal length of z and is never negative:
    // the bomb does not turn upside down.
    const simVector3 y(z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x);
    const simMatrix orientation(x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, 0, 0, 0, 1);
    // With row vectors the leftmost matrix acts first: scale, turn, then move. With the
    // translation earlier, the position itself would be turned or multiplied by ten.
    return simMatrixScaling(10, 10, 10) * orientation *
           simMatrixTranslation(float(position.x), float(position.y), float(position.z));
}

// The count moves down at each whole second of the countdown; at the very start (clock 0) it
// would read 4, which a countdown of 3 never shows.
int countdownNumber(float clock) { return std::min(3, int(std::floor((3000.0f - clock) / 1000.0f + 1.0f))); }

void targetIndicator(float px, float py, float w, float h, float tw, float th, float& x, float& y) {
    // A point behind the camera projects to the opposite side, so x is mirrored before a side is
    // chosen. With w = 1000, px = 200 becomes 800 and goes to the right edge, px = 800 becomes 200
    // and goes to the left. The height is not mirrored.
    x = w - px;
    x = x >= w / 2 ? w : 0;
    y = py;
    // The text starts 25 to the right of x and has a margin of 3 after it, hence 28. With w = 1000
    // and tw = 40, x = 1000 moves to 932 and the box ends exactly at 1000.
    if (w < x + 25 + tw + 3) x = w - (tw + 28);
    if (x - 3 < 0) x = 3;
    if (h < y + th + 3) y = h - (th + 3);
    // The top is tested after the bottom, so it wins when the window is too low for the text;
    // likewise the left edge wins over the right.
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
    // Fetched once for the whole pass and handed to the balloons and bombs alike.
    const uintptr_t effect = zarnObject::sceneLightingEffect();
    objectStates(r);
    r->state->setState(simRenderState_ambientColour, 0u);
    for (const balloon& b : balloons) {
        simGeometry* g = geometry(balloonGeometryName(b.difficulty));
        // A missing geometry drops only the balloons of that difficulty; the remaining ones and
        // the bombs are still drawn.
        if (!g) continue;
        const simMatrix m = simMatrixTranslation(float(b.position.x), float(b.position.y), float(b.position.z));
        g->renderAnimated(&m, 0, false, 0, nullptr, effect);
    }
    // All bombs share one geometry, so a single lookup before the loop is enough; balloons need
    // one each because their difficulty picks the file.
    if (simGeometry* g = geometry("bomb.geo"))
        for (const bomb& b : bombs) {
            const simMatrix m = bombWorld(b.position, b.velocity);
            g->renderAnimated(&m, 0, false, 0, nullptr, effect);
        }
    // Set again after the drawing so that what follows finds these two values whatever
    // renderAnimated left behind.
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
        // An object at exactly 2500 is already left out: 1500 along x and 2000 along z give
        // 2250000 + 4000000 = 6250000. Keep this limit equal to the one in updateForModel, or
        // objects would be drawn here without a box, or the reverse.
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
    // Returns before the clear: in mode 0 the old boxes stay in casterBoxes and the caller's list
    // is left as it was.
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
    // Addresses are taken only now that the vector has stopped growing, since a reallocation would
    // leave earlier pointers dangling. They are appended, so entries already in the caller's list
    // are kept.
    for (const simBoundingBox& box : casterBoxes) boxes.push_back(&box);
}

void zarnCompetition::renderMarkers() {
    if (mode == 0) return;
    const bool ring = mode == 4 || mode == 5;
    const bool target = mode == 6 && roundState == 2;
    // Leaving before beginGroundMarkings keeps the renderer's states untouched when there is
    // nothing to mark.
    if (!ring && !target) return;
    simRenderer* r = beginGroundMarkings();
    if (!r) return;
    if (ring) {
        const vxFlyingSiteSpot spot = siteSpot();
        // Uses the spot's x and z but a fixed height of 0.5, unlike the training mode's ring,
        // which is raised 0.5 above the spot's own height.
        drawRing(r, spot.position.x, 0.5f, spot.position.z, 350);
    } else {
        // The target ring exists only while roundState is 2, and its half-size follows the
        // difficulty option at the moment of drawing, not one stored at the start.
        drawRing(r, float(bombTarget.x), 0.5f, float(bombTarget.z), bombRingRadius(option("bombDrop_difficulty")));
    }
}

namespace {

// The dialogs of the mode's toolbars (the competition's and the training's), at the top level.
std::vector<simGuiDialogBox*> modeToolbars() {
    // Hidden, queued and child dialogs are left out, so they take up no room in the layout. The
    // list is built anew on each call and may differ between reporting and placing, which is why
    // placeToolbars matches by name and not by position.
    std::vector<simGuiDialogBox*> out;
    if (!g_resources) return out;
    for (const char* collection : {"currentCompetitionToolbarCollection", "currentTrainingToolbarCollection"})
        if (simCollection* c = g_resources->getCollection(collection))
            for (simCollectionObject* o : c->members)
                if (auto* d = dynamic_cast<simGuiDialogBox*>(o))
                    if (!d->getParent() && !d->isQueued() && d->isVisible()) out.push_back(d);
    return out;
}

// The score box of a view: 125 x 32, centred 100 pixels above the bottom of the view.
zarnViewLayout::box scoreBoxOf(float viewX, float viewWidth, float viewBottom) {
    // Rounded down so the box starts on a whole pixel: a view at 0 that is 1024 wide gives 449.5,
    // hence 449 to 574. With its bottom at 768 the box runs from 652 to 684.
    const float x = std::floor(viewX + viewWidth / 2 - 62.5f), y = viewBottom - 100;
    return {x, y - 16, x + 125, y + 16};
}

// This name is the only link between the box reported to the layout and the one drawn later. Slot
// 0 reads "score of pilot 1".
std::string scoreBoxName(int slot) { return "score of pilot " + std::to_string(slot + 1); }

// The round's countdown: 160 x 32, its middle 16 pixels above the middle of the window.
zarnViewLayout::box countdownBox(float w, float h) {
    // In a window of 1024 x 768 this gives x = 432 and y = 368, so the box covers 432 to 592
    // across and 352 to 384 down.
    const float x = std::floor(w / 2 - 80), y = std::floor(h / 2 - 16);
    return {x, y - 16, x + 160, y + 16};
}

}  // namespace

void zarnCompetition::reportToLayout(zarnViewLayout::scene& scene) {
    // The toolbars: placed together at their own places (without the placement's shift), but
    // one the pilot dragged, which stays where he put it.
    zarnViewLayout::element toolbars;
    toolbars.name = "toolbars";
    toolbars.what = zarnViewLayout::toolbars;
    for (simGuiDialogBox* d : modeToolbars()) {
        // The last placement's shift is taken off again; otherwise it would be counted into the
        // toolbar's own place and grow with each report. A dialog at 130 with an offset of 30 is
        // reported at 100.
        const zarnViewLayout::box own{float(d->getX()) - d->alignmentOffsetX, float(d->getY()) - d->alignmentOffsetY,
                                      float(d->getX() + d->getWidth()) - d->alignmentOffsetX,
                                      float(d->getY() + d->getHeight()) - d->alignmentOffsetY};
        if (d->movedByHand) {
            zarnViewLayout::element e;
            e.name = d->getName();
            e.own = {own};
            scene.elements.push_back(e);
            continue;
        }
        // The box and the name are added together, so one index means the same toolbar in both
        // lists; placeToolbars depends on that.
        toolbars.own.push_back(own);
        toolbars.parts.push_back(d->getName());
    }
    if (!toolbars.own.empty()) scene.elements.push_back(toolbars);
    // Comes after the toolbars because those of the training mode can be showing while the
    // competition's mode is 0.
    if (mode == 0) return;
    const float w = scene.width, h = scene.height;
    if (roundState == 1) {
        zarnViewLayout::element e;
        e.name = "countdown";
        e.what = zarnViewLayout::prompt;
        e.own = {countdownBox(w, h)};
        scene.elements.push_back(e);
    }
    // The score of modes 1, 2 and 6: the local pilot's in a session, else each pilot's in his
    // view.
    if (mode != 1 && mode != 2 && mode != 6) return;
    forEachScoreBox(w, h, [&](int slot, int view, const zarnViewLayout::box& own) {
        zarnViewLayout::element e;
        e.name = scoreBoxName(slot);
        e.what = zarnViewLayout::scoreBox;
        e.view = view;
        e.own = {own};
        scene.elements.push_back(e);
    });
}

void zarnCompetition::forEachScoreBox(float w, float h,
                                      const std::function<void(int slot, int view, const zarnViewLayout::box&)>& each) {
    zarnModelHost& host = zarnModelHost::current();
    // In a session there is one score box, that of the local slot, laid out over the whole window
    // as view 0. Without a local slot from 0 to 7, or without a model in it, no box is produced.
    if (inSession()) {
        const int local = g_zarnServices.localUserSlot ? g_zarnServices.localUserSlot() : -1;
        if (local >= 0 && local < 8 && host.getModel(local)) each(local, 0, scoreBoxOf(0, w, h));
        return;
    }
    if (!g_scene) return;
    for (int i = 0; i < g_scene->cameras.getCount(); ++i) {
        simCamera* camera = g_scene->cameras.getCamera(i);
        // The camera's index doubles as the pilot's slot, so a view without a model in the slot of
        // the same number gets no score.
        if (!camera || !host.getModel(i)) continue;
        int vx = 0, vy = 0, vw = 0, vh = 0;
        camera->getViewportRect(vx, vy, vw, vh);
        each(i, i, scoreBoxOf(float(vx), float(vw), float(vy + vh)));
    }
}

void zarnCompetition::placeToolbars(const zarnViewLayout& layout) {
    const zarnViewLayout::element* e = layout.find("toolbars");
    for (simGuiDialogBox* d : modeToolbars()) {
        // Cleared first, so a toolbar that was dragged or that the layout does not know ends up
        // without a shift.
        d->alignmentOffsetX = d->alignmentOffsetY = 0;
        if (!e || d->movedByHand) continue;
        // Bounded by the shortest list, since placed can be empty or shorter than what was
        // reported.
        for (size_t i = 0; i < e->parts.size() && i < e->placed.size() && i < e->own.size(); ++i)
            if (e->parts[i] == d->getName()) {
                // The shift is the placed corner minus the reported one: own 100 and placed 140
                // give 40, which reportToLayout subtracts again next time.
                d->alignmentOffsetX = e->placed[i].x0 - e->own[i].x0;
                d->alignmentOffsetY = e->placed[i].y0 - e->own[i].y0;
            }
    }
}

void zarnCompetition::drawScoreOverlay() {
    if (mode == 0 || !g_graphics || !g_graphics->window || !g_graphics->renderer) return;
    const float w = g_graphics->window->renderWidth, h = g_graphics->window->renderHeight;
    const zarnViewLayout* layout = g_zarnGraphics ? &g_zarnGraphics->viewLayout : nullptr;
    // Where the view's placement put an element (its own place when it did not place it).
    auto placedOf = [&](const std::string& name, const zarnViewLayout::box& own) {
        // An element the layout does not know, or has not placed, is drawn at its own box, so the
        // text still shows without any layout.
        const zarnViewLayout::element* e = layout ? layout->find(name) : nullptr;
        return e && !e->placed.empty() ? e->placed[0] : own;
    };
    if (roundState == 1) {
        char text[64];
        // A clock of 500 gives floor(3.5) = 3, 1500 gives 2 and 2500 gives 1.
        std::snprintf(text, sizeof text, "Round starting: %d...", countdownNumber(countdownClock));
        const zarnViewLayout::box at = placedOf("countdown", countdownBox(w, h));
        simDrawOwnerScope owner("countdown");
        simDrawTrace::add(simDrawTrace::panel, "countdown", at.x0, at.y0, at.x1, at.y1);
        // The y passed on is the middle of the 32 pixel high box, hence the 16 added to its top;
        // the score lines below do the same.
        if (g_console) g_console->drawDebugLine(text, int(at.x0), int(at.y0 + 16), 160, 32);
    }
    // Only the bomb drop's target and the score of modes 1, 2 and 6 follow.
    if (mode != 1 && mode != 2 && mode != 6) return;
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
        // The camera is tested first because p is only filled in when there is one. The viewport
        // maps depth to 0 to 1, so a target in view stays below 1 and needs no indicator.
        if (camera && p.z >= 1) {
            gfxRect size{0, 0, 1, 1};
            font->getTextRect("Target", -1, size);
            const float tw = float(size.right - size.left), th = float(size.bottom - size.top);
            float x = 0, y = 0;
            targetIndicator(p.x, p.y, w, h, tw, th, x, y);
            // An instrument or a toolbar at that edge (anything the view's placement placed):
            // the indicator stands beside it, further in at the same height and in its own half
            // of the window; where that half has no room at this height, at the edge at the
            // nearest height that has.
            auto fits = [&](float atX, float atY) {
                // Tests the same rectangle that is drawn below, so the two must change together.
                // Without a layout only the window's height limits the place.
                return atY - 3 >= 0 && atY + th + 3 <= h &&
                       (!layout || layout->isClear({atX + 22, atY - 3, atX + 25 + tw + 3, atY + th + 3}, 4));
            };
            // Decided before the search moves x, so the search cannot change sides halfway.
            const bool left = x < w / 2;
            bool placed = fits(x, y);
            // Steps inward a pixel at a time until the box would cross the middle. With w = 1000
            // and tw = 40, the left side tries x = 3 up to 432 and the right side 932 down to 478.
            // x is written only on success, so a failed search leaves it at the edge.
            for (float at = x; !placed && (left ? at + 25 + tw + 3 <= w / 2 : at + 22 >= w / 2); at += left ? 1 : -1)
                if (fits(at, y)) x = at, placed = true;
            // Widens the search up and down from the original height, trying upward first at equal
            // distance; checking placed again keeps the downward try from replacing a hit. If
            // nothing fits, x and y are unchanged and the indicator is drawn there anyway.
            for (float dy = 1; !placed && dy < h; ++dy)
                for (float atY : {y - dy, y + dy})
                    if (!placed && fits(x, atY)) y = atY, placed = true;
            g_graphics->renderer->drawRectangle({x + 22, y - 3}, {x + 25 + tw + 3, y + th + 3}, 0x96000000u, nullptr);
            font->drawText("Target", x + 25, y, 0xFFFFFFFFu);
        }
    }
    auto scoreText = [&](int slot) {
        char text[128];
        // A long translated word is cut to fit the 128 bytes, and the text still ends properly.
        // The string returned by getText lives until the call is over, so its c_str() stays valid.
        std::snprintf(text, sizeof text, "%s: %d", zarnApplication::getText("common_score").c_str(), getScore(slot));
        return std::string(text);
    };
    // Each pilot's score box where the view's placement put it (on the instruments at the
    // bottom of the view, or at the top, clear of the model), traced as a panel of its own (for
    // the layout check: nothing may cover it).
    forEachScoreBox(w, h, [&](int slot, int, const zarnViewLayout::box& own) {
        const std::string box = scoreBoxName(slot);
        // Looked up under the name reportToLayout used; the box passed in serves only when the
        // layout holds no place for it.
        const zarnViewLayout::box at = placedOf(box, own);
        simDrawOwnerScope owner(box);
        simDrawTrace::add(simDrawTrace::panel, box, at.x0, at.y0, at.x1, at.y1);
        if (g_console) g_console->drawDebugLine(scoreText(slot), int(at.x0), int(at.y0 + 16), 125, 32);
    });
}

// The training mode's ring.

void zarnTrainingMode::renderMarkers() {
    if (mode == 0) return;
    // Called before the modes are checked, so the ground marking states are set in any mode but 0,
    // even when no ring follows.
    simRenderer* r = beginGroundMarkings();
    if (!r || (mode != 2 && mode != 4)) return;
    const vxFlyingSiteSpot spot = siteSpot();
    drawRing(r, spot.position.x, spot.position.y + 0.5f, spot.position.z, 350);
}
