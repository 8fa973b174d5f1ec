/*
 * Implements an on-screen handle for moving, rotating or scaling something with the mouse. render
 * captures the renderer's camera, works out the handles in world and screen space and draws them;
 * mouse events are then tested against that captured camera, so picking matches the last drawn
 * frame. Hovering chooses an axis, a press of button 0 turns the hovered axis into a grabbed one,
 * and drags change the position, scale or rotation, write it through the linked pointers and call
 * back. The manager shares which manipulator is hot and which was pressed, and a manipulator
 * ignores input while another one is hot.
 */
#include "engine/scene/manipulator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simKeyboard.h"
#include "engine/core/simResources.h"
#include "engine/core/utils.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/scene/manipulatorManager.h"
#include "platform/gfx/gfxDevice.h"

namespace {

constexpr int keyShift = 0x10;
constexpr int keyControl = 0x11;
constexpr float ringPi = 3.1415f;
constexpr int ringSegments = 32;

const simVector3 unitAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// Returns a reference, so that a drag can assign a single angle; an axis other than 0 or 1 gives
// z.
float& component(simVector3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

float screenDistanceSq(const simVector3& a, float x, float y) {
    float dx = a.x - x, dy = a.y - y;
    return dx * dx + dy * dy;
}

bool inSquare(const simVector3& p, int x, int y, float half) {
    return std::fabs(p.x - static_cast<float>(x)) <= half && std::fabs(p.y - static_cast<float>(y)) <= half;
}

// Full colour for an axis (x red, y green, z blue, 3 the yellow centre), the light variant
// when the axis is hot or grabbed.
simColour axisColour(int axis, bool light) {
    simColour c;
    // The light variant raises the two dark channels: the x axis goes from 255, 0, 0 to 255, 155,
    // 155.
    int lit = light ? 155 : 0;
    switch (axis) {
        case 0: c.set(255, 255, lit, lit); break;
        case 1: c.set(255, lit, 255, lit); break;
        case 2: c.set(255, lit, lit, 255); break;
        default: c.set(255, 255, 255, lit); break;
    }
    return c;
}

}  // namespace

manipulator::manipulator(bool move, const simVector3& p, bool rotate, const simVector3& r, bool scaling,
                         const simVector3& s)
    : simInputObject(true), canMove(move), canRotate(rotate), canScale(scaling), position(p), rotation(r), scale(s),
      basePosition(p), baseRotation(r), baseScale(s) {
    labelColour.set(255, 255, 255, 255);
    manager = manipulatorManager::get();
    if (manager) manager->manipulators.push_back(this);
}

manipulator::~manipulator() {
    if (!manager) return;
    auto& list = manager->manipulators;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // A hot pointer left behind would make the remaining manipulators go on ignoring input.
    if (manager->hot == this) manager->hot = nullptr;
    if (manager->pressed == this) manager->pressed = nullptr;
}

// Writes through the linked position as a drag does, but calls no callback.
void manipulator::setPosition(const simVector3& value) {
    position = value;
    if (linkedPosition) *linkedPosition = value;
}

// Slot 0 is called after each drag step, slot 1 on a press of button 0 over a handle, and slot 2
// on the release of button 2 that ends the pressed state.
void manipulator::setCallback(int slot, callback function, void* userValue) {
    if (slot < 0 || slot > 3) return;
    callbacks[slot] = function;
    callbackValues[slot] = userValue;
}

void manipulator::setLabel(const std::string& text, const simColour& colour) {
    label = text;
    labelColour = colour;
}

// The values are weights as well as switches: 0 turns an axis off, and a centre drag multiplies
// its step by them, so 0.5 halves that axis there. Dragging a single axis is not scaled.
void manipulator::setMoveAxes(float x, float y, float z) {
    moveAxisEnabled[0] = x;
    moveAxisEnabled[1] = y;
    moveAxisEnabled[2] = z;
}

// Shift asks for scaling and control for rotation, shift winning when both are down; an ability
// that is off falls back to the next one. With moving and rotating allowed but not scaling, shift
// gives rotation.
int manipulator::getMode() const {
    simKeyboard* keyboard = g_input ? g_input->keyboard : nullptr;
    bool shift = keyboard && keyboard->isKeyDown(keyShift);
    bool control = keyboard && keyboard->isKeyDown(keyControl);
    if (shift) {
        if (!canMove) return moveMode;
        return canScale ? scaleMode : (canRotate ? rotateMode : moveMode);
    }
    if (control) {
        if (!canMove) return moveMode;
        return canRotate ? rotateMode : (canScale ? scaleMode : moveMode);
    }
    if (canMove) return moveMode;
    return canRotate ? rotateMode : (canScale ? scaleMode : moveMode);
}

simVector3 manipulator::_project(const simVector3& p) const { return simVec3Project(p, viewport, projection, view, world); }

// Must run before computeHandles in a frame, since _project uses these matrices and this viewport.
// With no renderer the earlier values stay.
void manipulator::_captureCamera() {
    simRenderer* r = currentRenderer();
    if (!r) return;
    r->getTransform(simTransform_world, world);
    r->getTransform(simTransform_view, view);
    r->getTransform(simTransform_projection, projection);
    if (gfxDevice* d = r->getDevice()) {
        const gfxViewport& v = d->getViewport();
        viewport = {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.width),
                    static_cast<float>(v.height), v.minZ, v.maxZ};
    }
}

void manipulator::computeHandles() {
    if (!simMatrixInverse(inverseViewProjection, view * projection)) inverseViewProjection = simMatrix();
    // The camera's forward and up directions: the view's z and y axes in world space.
    cameraDirection = simVec3Normalize(simVector3(view.m[0][2], view.m[1][2], view.m[2][2]));
    cameraUp = simVec3Normalize(simVector3(view.m[0][1], view.m[1][1], view.m[2][1]));
    centreScreen = _project(position);
    // The world length that spans 100 pixels on screen here.
    simVector3 upScreen = _project(position + cameraUp);
    // One world unit along the camera's up is measured in pixels: if it covers 25, handleSize
    // becomes 4, and the handles keep their screen size at any distance. A length near zero or not
    // finite falls back to 1.
    float pixels = std::sqrt(screenDistanceSq(upScreen, centreScreen.x, centreScreen.y));
    handleSize = pixels > 1e-6f && std::isfinite(pixels) ? 100.0f / pixels : 1.0f;
    // A grabbed handle decides the mode before the keys do, so letting go of shift in the middle
    // of a drag does not switch it.
    int m = grabMove >= 0 ? moveMode : (grabScale >= 0 ? scaleMode : (grabRotate >= 0 ? rotateMode : getMode()));
    for (int a = 0; a < 3; ++a) {
        ringPoints[a].clear();
        ringPointsScreen[a].clear();
        if (m == scaleMode) {
            // Scale handles stretch with the factor of the current drag, which _drag relies on
            // when it measures their length on screen.
            simVector3 offset = unitAxes[a] * (handleSize * scaleFactors[a]);
            if (useLocalAxes == 1) offset = simVec3TransformNormal(offset, rotationMatrix);
            axisEnds[a] = position + offset;
        } else {
            axisEnds[a] = position + unitAxes[a] * handleSize;
        }
        axisEndsScreen[a] = _project(axisEnds[a]);
        // The rings were cleared above, so a disabled axis or another mode leaves no old points to
        // pick.
        if (m != rotateMode || rotateAxisEnabled[a] == 0) continue;
        simVector3 up = cameraUp;
        // The look-at matrix needs an up direction that is not parallel to the ring's axis; a
        // cross product near zero means it is, and the camera direction takes its place.
        if (simVec3LengthSq(simVec3Cross(up, unitAxes[a])) < 1e-6f) up = cameraDirection;
        simMatrix look = simMatrixLookAtLH({0, 0, 0}, unitAxes[a], up), turn;
        // The look-at turns the axis onto z, so its inverse turns a circle drawn in the xy plane
        // until it stands square to the axis.
        if (!simMatrixInverse(turn, look)) turn = simMatrix();
        simMatrix aboutY = simMatrixRotationY(rotation.y);
        for (int i = 0; i < ringSegments; ++i) {
            // Steps of 11.25 degrees: i = 8 is a quarter turn, which puts the point at about
            // (handleSize, 0, 0) before it is turned.
            float angle = static_cast<float>(i) * 360.0f / ringSegments * ringPi / 180.0f;
            simVector3 p(std::sin(angle) * handleSize, std::cos(angle) * handleSize, 0);
            p = simVec3TransformCoord(simVec3TransformCoord(p, turn), aboutY);
            if (simVec3Dot(simVec3Normalize(p), cameraDirection) < -0.2f) continue;
            ringPoints[a].push_back(position + p);
            ringPointsScreen[a].push_back(_project(position + p));
        }
    }
}

void manipulator::_call(int slot, int modeValue) {
    if (callbacks[slot]) callbacks[slot](this, modeValue, callbackValues[slot]);
}

void manipulator::_hover(int x, int y) {
    hoverMove = hoverRotate = hoverScale = -1;
    active = false;
    // This cannot drop another manipulator's claim: handleInputEvent has already returned if a
    // different one is hot.
    if (manager) manager->hot = nullptr;
    int m = getMode();
    computeHandles();
    // A squared pixel distance above any candidate's: a point inside the 10 pixel square is at
    // most 200 away by this measure.
    float best = 10000;
    auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    for (int a = 0; a < 3; ++a) {
        if (m == rotateMode) {
            if (!canRotate || rotateAxisEnabled[a] == 0) continue;
            for (const simVector3& p : ringPointsScreen[a]) {
                if (!inSquare(p, x, y, 10)) continue;
                float d = screenDistanceSq(p, fx, fy);
                if (d < best) {
                    best = d;
                    hoverRotate = a;
                }
                // The first ring point found inside the square stands for the whole ring when
                // rings are compared.
                break;
            }
            continue;
        }
        bool can = m == moveMode ? canMove && moveAxisEnabled[a] != 0 : canScale && scaleAxisEnabled[a] != 0;
        const simVector3& end = axisEndsScreen[a];
        // An axis that ends within 10 pixels of the centre (100 squared) points almost along the
        // view, and its screen direction would be too short to drag by. render leaves out the same
        // axes.
        if (!can || screenDistanceSq(end, centreScreen.x, centreScreen.y) <= 100.0f || !inSquare(end, x, y, 10)) continue;
        float d = screenDistanceSq(end, fx, fy);
        if (d < best) {
            best = d;
            (m == moveMode ? hoverMove : hoverScale) = a;
        }
    }
    // The centre handle, index 3, wins only when it is nearer to the mouse than the best axis end.
    if (m != rotateMode && (m == moveMode ? canMove : canScale) && inSquare(centreScreen, x, y, 10) &&
        screenDistanceSq(centreScreen, fx, fy) < best)
        (m == moveMode ? hoverMove : hoverScale) = 3;
    if (hoverMove >= 0 || hoverRotate >= 0 || hoverScale >= 0) {
        active = true;
        if (manager) manager->hot = this;
    }
}

void manipulator::_drag(int x, int y) {
    // Computed afresh from the values the last step left, so move and axis-scale steps are
    // measured from where the handle is now.
    computeHandles();
    auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    int m = moveMode;
    if (grabMove >= 0) {
        m = moveMode;
        simVector3 before = position;
        if (grabMove < 3) {
            const simVector3& end = axisEndsScreen[grabMove];
            simVector2 dir(end.x - centreScreen.x, end.y - centreScreen.y);
            dir = simVec2Normalize(dir);
            // Only the part of the mouse offset that lies along the axis on screen counts. Against
            // the nominal 100 pixel handle, 25 pixels past the end move the position by a quarter
            // of the handle's world length.
            float along = simVec2Dot(simVector2(fx - end.x, fy - end.y), dir);
            position += (axisEnds[grabMove] - position) * (along / 100.0f);
        } else {
            float dx = (fx - centreScreen.x) * handleSize / 100.0f;
            float dy = (fy - centreScreen.y) * handleSize / 100.0f;
            simVector3 right = simVec3Cross(cameraUp, cameraDirection);
            // Pixels become world units through handleSize / 100. The vertical part is subtracted
            // because screen y grows downwards.
            simVector3 step = right * dx - cameraUp * dy;
            step.x *= moveAxisEnabled[0];
            step.y *= moveAxisEnabled[1];
            step.z *= moveAxisEnabled[2];
            position += step;
        }
        // The delta covers this step alone, not the whole drag.
        moveDelta = position - before;
        if (linkedPosition) *linkedPosition = position;
    } else if (grabScale >= 0) {
        m = scaleMode;
        simVector3 before = scale;
        if (grabScale < 3) {
            const simVector3& end = axisEndsScreen[grabScale];
            float a = std::sqrt(screenDistanceSq(end, centreScreen.x, centreScreen.y));
            float b = std::sqrt(screenDistanceSq(centreScreen, fx, fy));
            // The end already shows the factor so far: scaling it by b / a puts the box under
            // the mouse, the same factor as the mouse's distance over the unscaled handle.
            if (a > 1e-3f) {
                // With the handle 100 pixels long and the mouse 150 from the centre, a factor of 1
                // becomes 1.5; the next step finds the end at 150 and leaves it there.
                float factor = scaleFactors[grabScale] * (1 + (b - a) / a);
                scaleFactors[grabScale] = factor;
                // One row per grabbed axis, each pair being a scaleLink index and the axis that
                // follows it: dragging x copies its factor to y if scaleLink[0] is set and to z if
                // scaleLink[1] is set.
                static const int links[3][2][2] = {{{0, 1}, {1, 2}}, {{2, 0}, {3, 2}}, {{4, 0}, {5, 1}}};
                for (const auto& link : links[grabScale])
                    if (scaleLink[link[0]]) scaleFactors[link[1]] = factor;
            }
        } else {
            // Horizontal distance from the centre sets one factor for the three axes: with
            // handleSize 4, 100 pixels to the right give 100 / 4 / 25 + 1 = 2.
            float factor = (fx - centreScreen.x) / handleSize / 25.0f + 1.0f;
            scaleFactors[0] = scaleFactors[1] = scaleFactors[2] = factor;
        }
        // The factors count from the press, so they multiply the scale stored then; using the
        // current scale would compound them at every mouse move.
        scale = simVector3(baseScale.x * scaleFactors[0], baseScale.y * scaleFactors[1], baseScale.z * scaleFactors[2]);
        scaleDelta = scale - before;
        if (linkedScale) *linkedScale = scale;
    } else if (grabRotate >= 0) {
        m = rotateMode;
        simVector3 before = rotation;
        float toMouse = std::atan2(fy - centreScreen.y, fx - centreScreen.x);
        float toGrab = std::atan2(grabPoint.y - centreScreen.y, grabPoint.x - centreScreen.x);
        // Clamped because rounding can take the dot product just past 1, where acos gives no
        // number.
        float facing = std::acos(std::max(-1.0f, std::min(1.0f, simVec3Dot(cameraDirection, unitAxes[grabRotate]))));
        // Beyond a quarter turn the axis points towards the viewer, and the same turn on screen
        // has the opposite sense, so both angles change sign.
        if (facing > 1.57075f) {
            toMouse = -toMouse;
            toGrab = -toGrab;
        }
        // Measured from the angle at the press: a mouse 0.5 radians round from the grab point
        // gives the base angle plus 0.5, or minus 0.5 when the signs were changed.
        component(rotation, grabRotate) = component(baseRotation, grabRotate) + (toMouse - toGrab);
        // The order of the factors matters: with row vectors the x turn applies first, then z,
        // then y. A linked matrix receives this same product.
        rotationMatrix =
            simMatrixRotationX(rotation.x) * simMatrixRotationZ(rotation.z) * simMatrixRotationY(rotation.y);
        rotationDelta = rotation - before;
        if (linkedRotation) *linkedRotation = rotation;
        if (linkedMatrix) *linkedMatrix = rotationMatrix;
    }
    // Called after the linked values are written, so the callback already sees the new ones.
    _call(0, m);
}

void manipulator::handleInputEvent(const simInputEvent& event) {
    if (manager && manager->hot && manager->hot != this) return;
    if (!enabled || !visible || !onScreen) return;
    bool grabbed = grabMove >= 0 || grabRotate >= 0 || grabScale >= 0;
    if (event.type == simInputEvent::mouseMove) {
        // A drag keeps the handle hot until the button is released.
        if (grabbed) _drag(event.x, event.y);
        else _hover(event.x, event.y);
        return;
    }
    if (event.type != simInputEvent::mouseButton) return;
    bool down = event.buttonState == 1 || event.buttonState == 4;
    if (event.button == 0 && down) {
        if (!active) return;
        // Drags of scale and rotation are measured from these values, so they must be taken before
        // the first drag step.
        basePosition = position;
        baseRotation = rotation;
        baseScale = scale;
        grabPoint = simVector2(static_cast<float>(event.x), static_cast<float>(event.y));
        if (manager) manager->hot = manager->pressed = this;
        pressWatch.reset();
        pressWatch.start();
        // The callback runs while the axis is still marked as hovered; the grab starts after it
        // returns.
        _call(1, getMode());
        grabMove = hoverMove;
        grabRotate = hoverRotate;
        grabScale = hoverScale;
        hoverMove = hoverRotate = hoverScale = -1;
        // The base scale now holds the size reached so far, so the factors start again at 1.
        scaleFactors[0] = scaleFactors[1] = scaleFactors[2] = 1;
    } else if (event.button == 0) {
        grabMove = grabRotate = grabScale = -1;
        active = false;
        // pressed is left alone: the manipulator stays the selected one, keeps its ring in render
        // and can still answer button 2.
        if (manager) manager->hot = nullptr;
        scaleFactors[0] = scaleFactors[1] = scaleFactors[2] = 1;
    } else if (event.button == 2 && !down) {
        // Button 2 counts only for the manipulator pressed last, and only with the mouse off its
        // handles and nothing grabbed.
        if (grabbed || active || !manager || manager->pressed != this) return;
        if (pressWatch.getElapsed() > 250) {
            manager->pressed = nullptr;
            _call(2, getMode());
        }
    }
}

void manipulator::render() {
    if (!enabled) return;
    simRenderer* r = currentRenderer();
    _captureCamera();
    computeHandles();
    // A projected depth above 1 lies past the far plane or behind the camera. Clearing onScreen
    // also makes handleInputEvent ignore the mouse until the centre is in view again.
    if (centreScreen.z > 1) {
        onScreen = false;
        return;
    }
    onScreen = true;
    if (!r || !visible) return;
    int m = grabMove >= 0 ? moveMode : (grabScale >= 0 ? scaleMode : (grabRotate >= 0 ? rotateMode : getMode()));
    simVector2 centre(centreScreen.x, centreScreen.y);
    bool isHot = manager && manager->hot == this;
    bool isPressed = manager && manager->pressed == this;
    if (isPressed) r->drawArc(centre, 20, 0xFFFFFFFFu, nullptr, 32, 0, 360);
    else if (isHot) r->drawArc(centre, 20, 0x64FFFFFFu, nullptr, 32, 0, 360);
    auto lit = [](int hover, int grab, int axis) { return hover == axis || grab == axis; };
    auto square = [&](const simVector3& at, float half, const simColour& c) {
        r->drawRectangleOutline(simVector2(at.x - half, at.y - half), simVector2(at.x + half, at.y + half),
                                c.toD3DColor(), nullptr);
    };
    if (m == moveMode || m == scaleMode) {
        bool moving = m == moveMode;
        for (int a = 0; a < 3; ++a) {
            bool can = moving ? canMove && moveAxisEnabled[a] != 0 : canScale && scaleAxisEnabled[a] != 0;
            if (!can || screenDistanceSq(axisEndsScreen[a], centre.x, centre.y) <= 100.0f) continue;
            simColour c = axisColour(a, moving ? lit(hoverMove, grabMove, a) : lit(hoverScale, grabScale, a));
            r->draw3dLine(position, axisEnds[a], c.toD3DColor(), nullptr, simVector2(0, 0), simVector2(1, 1));
            if (moving) r->drawScreenArrowHead(position, axisEnds[a], 7.5f, c);
            else square(axisEndsScreen[a], 5, c);
        }
        simColour centreColour = axisColour(3, moving ? lit(hoverMove, grabMove, 3) : lit(hoverScale, grabScale, 3));
        // When moving, the square is as large as the area _hover accepts; when scaling, it is
        // drawn at half that size while the accepted area stays the same.
        square(centreScreen, moving ? 10.0f : 5.0f, centreColour);
    } else {
        // The radius matches the 100 pixels that handleSize is computed for, so this circle
        // outlines the rings.
        r->drawArc(centre, 100, 0x64FFFFFFu, nullptr, 32, 0, 360);
        simMatrix aboutY = simMatrixRotationY(rotation.y);
        for (int a = 0; a < 3; ++a) {
            if (!canRotate || rotateAxisEnabled[a] == 0) continue;
            simColour c = axisColour(a, lit(hoverRotate, grabRotate, a));
            r->draw3dArc(position, handleSize, c.toD3DColor(), nullptr, 32, &unitAxes[a], &aboutY, false, 0, 360);
        }
    }
    std::string text;
    // Mode 1 shows the label, 2 the position and 3 both in one string.
    if ((labelMode == 1 || labelMode == 3) && !label.empty()) text = label;
    if (labelMode == 2 || labelMode == 3) text += utils::format(" [%0.1f,%0.1f,%0.1f]", position.x, position.y, position.z);
    if (!text.empty() && g_resources) {
        // A font resource that is absent or of another type leaves the text undrawn.
        if (auto* font = dynamic_cast<simFont*>(g_resources->getResource("consoleFont", false)))
            font->drawText(text, centreScreen.x + 10, centreScreen.y + 10, labelColour);
    }
}
