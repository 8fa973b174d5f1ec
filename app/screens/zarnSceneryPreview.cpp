/*
 * Draws the preview of a flying site inside a GUI element. On each call, render either shows the
 * plain icon or draws a box textured with the cube map around the camera, followed by the pan
 * sign. View angles, drag data and picture names live in one shared state that select starts
 * afresh. Pictures are kept by name and looked up in the resource cache at each draw, so they can
 * be unloaded between frames without leaving a stale pointer here. The mouse is read after the
 * panorama is drawn, which means that a drag moves the view from the next frame on.
 */
#include "app/screens/zarnSceneryPreview.h"

#include <cmath>
#include <memory>

#include "app/site/vxUnitShapes.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simInput.h"
#include "engine/core/simMouse.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simGeometryVertex.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererCaps.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simVertexBuffer.h"
#include "engine/render/simWindow.h"
#include "engine/scene/simShaderEffect.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/math/simMatrix.h"

namespace zarnSceneryPreview {

namespace {

constexpr uint32_t boxVertexFormat = 850;  // the 52-byte geometry vertex
constexpr float fieldOfView = 1.3962222f;  // 80 degrees
// At 0.25 radians a second, a full turn takes about 25 seconds.
constexpr float turnRate = 0.00025f;       // radians per millisecond
constexpr float dragRate = 0.01f;          // radians per pixel

// Only asks the cache. A null result covers a missing cache, an unnamed picture, an unknown name
// and a resource of another type, so callers need a single test.
template <typename T>
T* cached(const std::string& name) {
    return g_resources && !name.empty() ? dynamic_cast<T*>(g_resources->getResource(name, false)) : nullptr;
}

// Right-handed perspective projection; depth maps near..far to 0..1.
simMatrix perspectiveRH(float fovY, float aspect, float zn, float zf) {
    simMatrix m = simMatrixPerspectiveFovLH(fovY, aspect, zn, zf);
    // Vectors are rows here, so negating the third row flips the sign of z before projection.
    // Points in front of the camera then have negative z and still get a positive w.
    for (int c = 0; c < 4; ++c) m.m[2][c] = -m.m[2][c];
    return m;
}

// The unit box the camera sits in, as a buffer of triangles (the collision shapes' box).
std::unique_ptr<simVertexBuffer> boxVertices() {
    const std::vector<vxUnitShapes::vertex>& box = vxUnitShapes::get("unitBox.geo");
    if (box.empty()) return nullptr;
    // The buffer is made anew for each draw and freed when its owner goes out of scope, also on
    // the early return after a failed lock.
    auto buffer = std::make_unique<simVertexBuffer>(int(box.size()), int(sizeof(simGeometryVertex)), boxVertexFormat,
                                                    true, false, true);
    auto* out = static_cast<simGeometryVertex*>(buffer->lock(2, 0, -1));
    if (!out) return nullptr;
    // Position and normal come from the shape, the colour is opaque white and the other fields are
    // zero.
    for (const vxUnitShapes::vertex& v : box)
        *out++ = simGeometryVertex{v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z,
                                   0xFFFFFFFFu, 0, 0, 0, 0, 0, 0};
    buffer->unlock();
    return buffer;
}

void turn(state& s) {
    const simMouse* mouse = g_input ? g_input->mouse : nullptr;
    if (s.dragging && mouse) {
        // The angles are worked out from the start of the drag and not added up frame by frame, so
        // rounding does not build up. A mouse 100 pixels right of the start gives a yaw of the
        // start value plus 1 radian.
        s.yaw = s.dragStartYaw + float(mouse->x - s.dragStartX) * dragRate;
        s.pitch = s.dragStartPitch + float(mouse->y - s.dragStartY) * dragRate;
    } else if (!s.dragging && !s.draggedOnce) {
        // Restarting the clock after each step makes the elapsed time that of one frame, which
        // keeps the speed independent of the frame rate. A frame of 20 ms adds 0.005 radians. Once
        // the user has dragged, this branch stays off until the next select.
        s.yaw += float(turningClock().getElapsed()) * turnRate;
        turningClock().reset();
        turningClock().start();
    }
}

// The panorama box drawn into the viewport; false when something it needs is missing.
bool drawPanorama(simRenderer& r, simGuiElement& e, state& s) {
    auto* cubeMap = cached<simTexture>(s.cubeMap);
    auto* effect = cached<simShaderEffect>("sceneryPreview.fx");
    // Everything needed is checked before the angles or the renderer are touched, so a false
    // result leaves both as they were.
    if (!cubeMap || !effect || !r.state || !g_graphics->window) return false;
    std::unique_ptr<simVertexBuffer> box = boxVertices();
    if (!box) return false;
    turn(s);
    simRendererState* st = r.state;
    // These states are saved because the rest of the GUI is drawn with the same renderer. Each one
    // needs its matching line at the end of the function.
    const uintptr_t previousEnvironment = st->getState(simRenderState_environmentMap);
    const uintptr_t previousDepthWrite = st->getState(simRenderState_depthWrite);
    const uintptr_t previousDepthFunction = st->getState(simRenderState_depthFunction);
    const uintptr_t previousCulling = st->getState(simRenderState_backfaceCullMode);
    const uintptr_t previousFog = st->getState(simRenderState_fogEnable);

    // The picture is inset by 2 pixels on each side, which leaves the element's border visible.
    r.setViewport(e.getX() + 2, e.getY() + 2, e.getWidth() - 4, e.getHeight() - 4);
    r.clear(true, true, false);
    // Yaw is applied before pitch, so dragging up or down tilts the view about the screen's
    // horizontal axis whatever the yaw. There is no translation: the camera stays at the centre of
    // the box's coordinates.
    const simMatrix view = simMatrixRotationY(s.yaw) * simMatrixRotationX(s.pitch);
    effect->setMatrix("g_previewViewProjection", view * perspectiveRH(fieldOfView, 1.0f, 0.1f, 1024.0f));
    st->setState(simRenderState_depthWrite, 0);
    st->setState(simRenderState_depthFunction, 8);  // always
    st->setState(simRenderState_fogEnable, 0);
    // The camera looks at the box from inside, so faces must not be dropped for their winding.
    st->setState(simRenderState_backfaceCullMode, 0);
    st->setState(simRenderState_shaderEffect, static_cast<const simShaderEffectBinding*>(effect));
    st->setState(simRenderState_texture0, static_cast<const simTextureBinding*>(nullptr));
    st->setState(simRenderState_environmentMap, static_cast<const simTextureBinding*>(cubeMap));
    st->setState(simRenderState_alphaBlend, 0);
    effect->applyRendererState();
    effect->beginPass(0);
    // Three vertices make one triangle, hence the division.
    box->render(4, true, box->getVertexCount() / 3, 0);
    effect->endPass();
    effect->end();

    // From here on, the effect, the viewport, the filters and blending get fixed values, while the
    // five saved states get their old ones.
    st->setState(simRenderState_shaderEffect, static_cast<const simShaderEffectBinding*>(nullptr));
    r.setViewport(0, 0, int(g_graphics->window->renderWidth), int(g_graphics->window->renderHeight));
    st->setTextureFiltering(0, gfxTexF::point);
    st->setState(simRenderState_mipFilter, 0);
    st->setState(simRenderState_alphaBlend, 1);
    st->setState(simRenderState_environmentMap, reinterpret_cast<const simTextureBinding*>(previousEnvironment));
    st->setState(simRenderState_depthWrite, previousDepthWrite);
    st->setState(simRenderState_depthFunction, previousDepthFunction);
    st->setState(simRenderState_backfaceCullMode, previousCulling);
    st->setState(simRenderState_fogEnable, previousFog);
    return true;
}

// The pan sign in the bottom-right corner; the left or the right button held over the preview
// starts a drag (the middle one does not).
void panOverlay(simRenderer& r, simGuiElement& e, state& s) {
    const simMouse* mouse = g_input ? g_input->mouse : nullptr;
    const int x = e.getX(), y = e.getY(), w = e.getWidth(), h = e.getHeight();
    // The position alone is not enough: the GUI must also name this element as the one under the
    // mouse, so a dialog lying on top does not start a drag.
    const bool over = mouse && mouse->isInside(x, y, x + w, y + h) && g_guiManager && g_guiManager->mouseElement == &e;
    uint32_t colour = 0x9BFFFFFFu;
    if (over) {
        colour = 0xFFFFFFFFu;
        if (mouse->held[simMouse::left] || mouse->held[simMouse::right]) {
            // The start values are taken once per drag. Taking them on every frame would make the
            // offset in turn restart from zero each time.
            if (!s.dragging) {
                s.dragging = s.draggedOnce = true;
                s.dragStartX = mouse->x;
                s.dragStartY = mouse->y;
                s.dragStartYaw = s.yaw;
                s.dragStartPitch = s.pitch;
            }
        } else {
            s.dragging = false;
        }
    } else {
        // Leaving the element ends the drag even with the button held. Coming back with it still
        // down begins a new one from the current angles.
        s.dragging = false;
    }
    if (auto* pan = cached<simTexture>("icon_pan.bmp"))
        r.drawRectangle({float(x + w - 32), float(y + h - 32)}, {float(x + w), float(y + h)}, colour,
                        static_cast<const simTextureBinding*>(pan));
}

}  // namespace

state& current() {
    static state s;
    return s;
}

simStopwatch& turningClock() {
    static simStopwatch clock;
    return clock;
}

void select(const std::string& cubeMap, const std::string& icon) {
    // A whole new state replaces the old one before the names are stored, so the arguments must
    // not refer to strings inside current().
    current() = state();
    current().cubeMap = cubeMap;
    current().icon = icon;
}

void render(simGuiElement& e) {
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    if (!r) return;
    state& s = current();
    // The fallback is a square of 128 pixels around the element's centre. With x 10 and width 300
    // the centre is 160, and the icon spans 96 to 224.
    if (!r->caps || r->caps->pixelShaderMajor < 2) {
        const float cx = e.getX() + e.getWidth() * 0.5f, cy = e.getY() + e.getHeight() * 0.5f;
        if (auto* icon = cached<simTexture>(s.icon))
            r->drawRectangle({cx - 64, cy - 64}, {cx + 64, cy + 64}, 0xFFFFFFFFu, static_cast<const simTextureBinding*>(icon));
        return;
    }
    // Without a panorama there is no pan sign either, and the mouse is not read.
    if (!drawPanorama(*r, e, s)) return;
    panOverlay(*r, e, s);
}

}  // namespace zarnSceneryPreview
