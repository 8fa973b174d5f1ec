/*
 * Draws a transmitter face and animates it from a copied control record. Each frame, draw first
 * has assignSticks turn the record, the model kind and the stick mode into eight values held to -1
 * to 1, then layers the picture: face, 3-D sticks, switches, mode button with its digit, and lamp.
 * The sticks use their own viewport and camera, so the window's must be put back before the flat
 * pieces that follow. A click on the button only changes stickMode; the next draw shows the new
 * mode and stores it in the options.
 */
#include "app/widgets/vxTransmitterDisplay.h"

#include <algorithm>
#include <cmath>

#include "app/core/zarnCamera.h"
#include "app/model/zarnObject.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simResources.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/scene/simGeometry.h"

vxTransmitterDisplay* g_transmitterDisplay = nullptr;

namespace {

// The mode button's rectangle in units of the widget's width.
const float modeButton[4] = {0.43359375f, 0.513671875f, 0.55859375f, 0.62890625f};

// The mode digits in the numbers texture.
const float modeDigits[4][4] = {{0.125f, 0.0078125f, 0.421875f, 0.2578125f},
                                {0.140625f, 0.265625f, 0.4375f, 0.515625f},
                                {0.5625f, 0, 0.859375f, 0.25f},
                                {0.546875f, 0.265625f, 0.84375f, 0.515625f}};

// The four switches: off quad, on quad (units of the width) and whether the image is mirrored.
struct switchPlace {
    // Each quad is left, top, right, bottom. The vertical values are fractions of the width too,
    // so the height of the widget plays no part: at a width of 512 the first off quad runs from
    // (50, 50) to (81, 86).
    float off[4], on[4];
    bool mirrored;
};
const switchPlace switches[4] = {
    {{0.09765625f, 0.09765625f, 0.158203125f, 0.16796875f}, {0.099609375f, 0.109375f, 0.1640625f, 0.173828125f}, false},
    {{0.1953125f, 0.08984375f, 0.255859375f, 0.16015625f}, {0.197265625f, 0.1015625f, 0.26171875f, 0.166015625f}, false},
    {{0.75f, 0.08984375f, 0.810546875f, 0.16015625f}, {0.744140625f, 0.1015625f, 0.80859375f, 0.166015625f}, true},
    {{0.84765625f, 0.09765625f, 0.908203125f, 0.16796875f}, {0.841796875f, 0.109375f, 0.90625f, 0.173828125f}, true},
};

// A NaN would pass through min and max unchanged, because comparisons with it are false, so
// vxFinite has to come before the limits.
float held(float v) { return std::min(std::max(vxFinite(v), -1.0f), 1.0f); }
}  // namespace

vxTransmitterDisplay::vxTransmitterDisplay()
    : vxWidget(vxRecordIn(&zarnOptions::default_transmitterDisplay_position,
                          &zarnOptions::default_transmitterDisplay_size,
                          &zarnOptions::default_transmitterDisplay_dockPosition,
                          &zarnOptions::default_showController, "gui_menu_view_controller"),
               {100, 72}, {512, 368.64f}) {
    simLog("Initializing transmitter display...");
    g_transmitterDisplay = this;
    resizeMode = 2;
    frameStyle = 2;
    hasCloseButton = true;
    if (g_zarnOptions) {
        int stored = g_zarnOptions->default_transmitterDisplay_mode;
        stickMode = validMode(stored);
        // A stored mode of 0 or 7, say, becomes 2 and is written back at once, so the options hold
        // a usable mode even before the first draw. Without options the member's default of 2
        // stands.
        if (stickMode != stored) {
            simLog("ERROR (vxTransmitterDisplay::vxTransmitterDisplay): stick mode in the options is not 1-4; "
                   "mode 2 is used\n");
            g_zarnOptions->default_transmitterDisplay_mode = stickMode;
        }
    }
    simLog("done\n");
}

vxTransmitterDisplay::~vxTransmitterDisplay() {
    simLog("De-Initializing transmitter display...");
    // Another instance may have taken over the global pointer since, so it is cleared only while
    // it still points here.
    if (g_transmitterDisplay == this) g_transmitterDisplay = nullptr;
    simLog("done\n");
}

int vxTransmitterDisplay::validMode(int mode) { return mode >= 1 && mode <= 4 ? mode : 2; }

void vxTransmitterDisplay::setControls(const vxAircraftState& state, int kind, int subKind) {
    // The record is copied and nothing is worked out yet; the sticks follow when assignSticks next
    // runs.
    controls = state;
    modelKind = kind;
    modelSubKind = subKind;
}

void vxTransmitterDisplay::loadResources() {
    if (!beginLoading()) return;
    loadInto("vxTransmitterDisplay", "textures/transmitter", {"transmitter_main.bmp", "transmitter_numbers.bmp"},
             "noCompression | noMipmaps");
    // Textures and geometry go into the same collection, so one releaseCollection call covers
    // both.
    loadInto("vxTransmitterDisplay", "geometry/transmitter", {"TX_mount.geo", "TX_stick.geo"}, "managedResourcePool");
    mainTexture = findTexture("transmitter_main.bmp");
    numbersTexture = findTexture("transmitter_numbers.bmp");
    if (g_resources) {
        // The cast gives null for a resource of another type, and _drawSticks then leaves that
        // part out.
        mountGeometry = dynamic_cast<simGeometry*>(g_resources->getResource("TX_mount.geo", false));
        stickGeometry = dynamic_cast<simGeometry*>(g_resources->getResource("TX_stick.geo", false));
    }
}

void vxTransmitterDisplay::releaseResources() {
    // The pointers are dropped before the collection is released, so none is left pointing into
    // it.
    mainTexture = numbersTexture = nullptr;
    mountGeometry = stickGeometry = nullptr;
    releaseCollection("vxTransmitterDisplay");
}

void vxTransmitterDisplay::handleInputEvent(const simInputEvent& e) {
    vxWidget::handleInputEvent(e);
    if (!isVisible() || stepsAside()) return;
    // Of the left button's events, states 1 and 4 are passed over, so one press and release does
    // not step the mode twice.
    if (e.type != simInputEvent::mouseButton || e.button != 0 || e.buttonState == 1 || e.buttonState == 4) return;
    const float x = position.x, y = position.y, w = size.x;
    if (mouseIn(x + modeButton[0] * w, y + modeButton[1] * w, x + modeButton[2] * w, y + modeButton[3] * w))
        stickMode = stickMode % 4 + 1;
}

void vxTransmitterDisplay::assignSticks() {
    const vxAircraftState& c = controls;
    // A kind that is neither aeroplane nor helicopter keeps the stick values of the previous call;
    // only the limiting or centring at the end still touches them.
    const bool aeroplane = modelKind == 1 || modelKind == 2 || (modelKind == 3 && modelSubKind == 1);
    const bool helicopter = modelKind == 0 || (modelKind == 3 && modelSubKind == 0);
    const int mode = validMode(stickMode);
    if (aeroplane || helicopter) {
        // Per mode: the vertical of the "pitch" stick and the throttle/collective, and the two
        // horizontal controls.
        const float pitch = aeroplane ? c.left_elevator : c.cyclic_pitch;
        // Negated, so that rising power tilts its stick the opposite way to a rising pitch value.
        const float power = -(aeroplane ? c.engine : c.collective_pitch);
        const float yaw = aeroplane ? c.rudder : c.tail_rotor;
        const float roll = aeroplane ? c.right_aileron : c.cyclic_roll;
        // Mode 1 has pitch and yaw on the left, mode 2 power and yaw, mode 3 pitch and roll, mode
        // 4 power and roll; the right stick takes the other two.
        const bool powerLeft = mode == 2 || mode == 4, yawLeft = mode == 1 || mode == 2;
        leftStickVertical = powerLeft ? power : pitch;
        rightStickVertical = powerLeft ? pitch : power;
        leftStickHorizontal = yawLeft ? yaw : roll;
        rightStickHorizontal = yawLeft ? roll : yaw;
    }
    switchThrottleHold = c.throttle_hold;
    switchRetractGear = c.retract_gear;
    switchFlaps = c.flaps;
    switchIdleUp = c.idle_up;
    // Runs last so that it covers sticks and switches alike. With no reception all eight become 0,
    // which centres the sticks and shows the switches as off.
    for (float* v : {&leftStickVertical, &leftStickHorizontal, &rightStickVertical, &rightStickHorizontal,
                     &switchThrottleHold, &switchRetractGear, &switchFlaps, &switchIdleUp})
        *v = c.receiving ? held(*v) : 0;
}

void vxTransmitterDisplay::_drawSticks() {
    zarnCamera* camera = vxWidgetScene::camera();
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    if (!camera || !r || !r->state) return;
    r->state->setState(simRenderState_depthFunction, 4);
    r->state->setState(simRenderState_depthWrite, 1);
    // A narrow view of 15 degrees. The models stand 37.5 units away, well inside the near and far
    // planes at 1 and 100.
    const simMatrix projection = simCamera::perspectiveFovRH(0.26179168f, 1.3333f, 1, 100);
    r->setTransform(simTransform_projection, &projection);
    const float x = position.x, y = position.y, w = size.x;
    const uintptr_t effect = zarnObject::sceneLightingEffect();
    const simMatrix identity;
    const float sticks[2][3] = {{0.015625f, leftStickVertical, leftStickHorizontal},
                                {0.57421875f, rightStickVertical, rightStickHorizontal}};
    for (const auto& s : sticks) {
        // Each stick gets its own part of the face as viewport, so both can be drawn at the same
        // place in front of the camera.
        r->setViewport(int(x + s[0] * w), int(y + 0.2236328125f * w), int(0.41015625f * w), int(0.341796875f * w));
        r->clear(false, true, false);
        r->setTransform(simTransform_world, &identity);
        r->setTransform(simTransform_view, &identity);
        const float toRadians = 3.1415f / 180;
        // Full deflection is 30 degrees, so a value of 0.5 tilts by 15.
        const simMatrix X = simMatrixRotationX(s[1] * 30 * toRadians), Y = simMatrixRotationY(s[2] * 30 * toRadians);
        const simMatrix T = simMatrixTranslation(0, 0, -37.5f);
        // The mount tilts with the vertical control only, while the stick riding in it also swings
        // with the horizontal one.
        const simMatrix mount = X * T, stick = Y * X * T;
        if (mountGeometry) mountGeometry->renderAnimated(&mount, 0, false, 0, nullptr, effect);
        if (stickGeometry) stickGeometry->renderAnimated(&stick, 0, false, 0, nullptr, effect);
    }
    float W, H;
    windowSize(W, H);
    // Back to the whole window and the scene camera; otherwise the switches and button drawn next
    // would land in the right stick's viewport.
    r->setViewport(0, 0, int(W), int(H));
    r->setTransform(simTransform_world, &identity);
    r->setTransform(simTransform_view, &camera->view);
    r->setTransform(simTransform_projection, &camera->projection);
}

void vxTransmitterDisplay::draw() {
    assignSticks();
    const float x = position.x, y = position.y, w = size.x, h = size.y;
    drawPiece(mainTexture, x, y, x + w, y + h, 0, 0, 1, 0.72265625f, 0xFFFFFFFF);
    _drawSticks();
    const float values[4] = {switchThrottleHold, switchRetractGear, switchFlaps, switchIdleUp};
    for (int i = 0; i < 4; ++i) {
        // Both 0 and negative values count as off.
        const bool on = values[i] > 0;
        const float* q = on ? switches[i].on : switches[i].off;
        float u0 = on ? 0.771484375f : 0.6796875f, v0 = on ? 0.904296875f : 0.892578125f;
        float u1 = on ? 0.8359375f : 0.740234375f, v1 = on ? 0.96875f : 0.962890625f;
        // Swapping the horizontal texture coordinates lets the two right-hand switches reuse the
        // left-hand images, flipped.
        if (switches[i].mirrored) std::swap(u0, u1);
        drawPiece(mainTexture, x + q[0] * w, y + q[1] * w, x + q[2] * w, y + q[3] * w, u0, v0, u1, v1, 0xFFFFFFFF);
    }
    float mx, my;
    mousePosition(mx, my);
    // Mouse and edges are both rounded down, so the hover test works in whole pixels and includes
    // the border ones. Under the mouse the button's alpha falls from 255 to 175.
    const bool overButton = std::floor(mx) >= std::floor(x + modeButton[0] * w) &&
                            std::floor(mx) <= std::floor(x + modeButton[2] * w) &&
                            std::floor(my) >= std::floor(y + modeButton[1] * w) &&
                            std::floor(my) <= std::floor(y + modeButton[3] * w);
    drawPiece(numbersTexture, x + modeButton[0] * w, y + 0.51171875f * w, x + modeButton[2] * w, y + modeButton[3] * w,
              0, 0.53125f, 1, 1, (overButton ? 175u : 255u) << 24 | 0xFFFFFF);
    // validMode keeps the index within 0 to 3 whatever stickMode holds.
    const float* d = modeDigits[validMode(stickMode) - 1];
    const float cx = x + 0.49609375f * w, cy = y + 0.587890625f * w, hw = 0.037109375f * w / 2, hh = 0.0625f * w / 2;
    drawPiece(numbersTexture, cx - hw, cy - hh, cx + hw, cy + hh, d[0], d[1], d[2], d[3], 0xFFFFFFFF);
    if (controls.receiving)
        drawPiece(mainTexture, x + 0.39648438f * w, y + 0.25195312f * w, x + 0.59765625f * w, y + 0.28710938f * w,
                  0.396484375f, 0.732421875f, 0.59765625f, 0.767578125f, 0xFFFFFFFF);
    storePlacement();
    if (g_zarnOptions) g_zarnOptions->default_transmitterDisplay_mode = validMode(stickMode);
}
