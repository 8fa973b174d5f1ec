/*
 * Turns a target's position and velocity into yaw, pitch and an automatic zoom, and these into the
 * view and projection matrices. Each update runs followTarget when pause and mode allow it, then
 * the base camera's easing; updateMatrices adds the mouse angles and the manual zoom on top.
 * Followed and user-made state stay in separate fields: yaw, pitch and nearOffset against
 * headingOffset, pitchOffset and manualZoom. A follow step clears the two mouse angles but leaves
 * the manual zoom alone.
 */
#include "app/core/zarnCamera.h"

#include <algorithm>
#include <cmath>

#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnCameraTrackingTarget.h"
#include "app/core/zarnViewOptions.h"
#include "app/model/zarnModelHost.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/core/utilsVectors.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/scene/simCameraHost.h"
#include "engine/scene/simSceneCameras.h"
#include "engine/sound/simSound.h"

namespace {

// Cut to the same digits as halfPi and twoPi, so that the three agree in the yaw comparisons.
constexpr float pi = 3.1415f;

simSceneCameras* sceneCameras() {
    return g_services.cameraHost ? g_services.cameraHost->getSceneCameras() : nullptr;
}

int cameraMode() { return zarnViewOptions::read().cameraMode; }

bool pausedOrHeld() { return g_application && g_application->isPausedOrHeld(); }

}  // namespace

zarnCamera::zarnCamera(const simVector3& start, double zoom, double nearPlane, double farPlane)
    : simCamera("", start, zoom, nearPlane, farPlane) {
    // The base camera eases once per frame; the pilot's camera follows every fixed step.
    registered = true;
    if (g_application) g_application->addUpdateObject(this, false);
    age.reset();
    age.start();
    manualZoom = 0;
}

zarnCamera::~zarnCamera() = default;

void zarnCamera::printTypeName() const { simLog("zarnCamera"); }

// The forced mode overrides even free look here, but code that must not follow in free look tests
// cameraMode(), the plain option.
int zarnCamera::effectiveMode() {
    int mode = cameraMode();
    const zarnModelHost& host = zarnModelHost::current();
    int competition = host.getCompetitionMode();
    if (host.getTrainingMode() == 2 || competition == 4 || competition == 5) mode = 1;
    return mode;
}

void zarnCamera::forEach(const std::function<void(zarnCamera&)>& function) {
    simSceneCameras* list = sceneCameras();
    if (!list) return;
    // Walks a copy of the list, so a function that adds or removes cameras does not disturb the
    // loop.
    const std::vector<simCamera*> cameras = list->cameras;
    for (simCamera* c : cameras)
        if (auto* camera = dynamic_cast<zarnCamera*>(c)) function(*camera);
}

void zarnCamera::forgetTarget(zarnCameraTrackingTarget* gone) {
    forEach([gone](zarnCamera& camera) {
        if (camera.target != gone) return;
        camera.target = nullptr;
        if (cameraMode() != 2) camera.setNearOffset(camera.minimumZoom);
        // The qualified call runs the base update alone, without a follow step or a change of
        // sound listener.
        camera.simCamera::update();
    });
}

void zarnCamera::setTrackingTarget(zarnCameraTrackingTarget* newTarget) {
    target = newTarget;
    if (cameraMode() != 2) {
        // Set before following because followTarget may return early, and because it derives its
        // aiming height from nearOffset.
        setNearOffset(minimumZoom);
        if (target) followTarget(true);
        else setNearOffset(minimumZoom);
    }
    simCamera::update();
}

void zarnCamera::snapToTarget(zarnCameraTrackingTarget* which) {
    if (which && which == target) followTarget(true);
}

// Yaw comes out within about -1.57 .. 4.71; pitch is 0 for a level point and negative for one
// above the eye.
void zarnCamera::_directionTo(const simVector3& point, float& targetYaw, float& targetPitch) const {
    simVector3 d = point - eyePosition;
    targetYaw = std::atan2(d.z, d.x) + halfPi;
    targetPitch = std::atan2(std::sqrt(d.x * d.x + d.z * d.z), d.y) - halfPi;
    // Keeps a turn across the seam short: with yaw at -1.5 and a target at 4.6, the target becomes
    // 4.6 - 6.283 = -1.683, a turn of 0.183 instead of 6.1.
    if (std::fabs(targetYaw - yaw) > pi) targetYaw = yaw < halfPi ? targetYaw - twoPi : targetYaw + twoPi;
}

void zarnCamera::followTarget(bool snap) {
    if (!target) return;
    simVector3 p = target->getPosition();
    // A position of exactly zero counts as no position; direction and zoom stay as they are.
    if (p.x == 0 && p.y == 0 && p.z == 0) return;
    int mode = effectiveMode();

    float fx = 1, fy = 1;
    if (mode == 3) {
        fx = fy = 0;
        // The model's place on the screen, in the device's current viewport (the render size
        // the band below is measured in).
        simVector3 s;
        const simMatrix world = simMatrixIdentity();
        utils::projectToScreen(p, s, &world, &view, &projection, nullptr);
        float w = g_services.cameraHost ? float(g_services.cameraHost->getRenderWidth()) : 1.0f;
        float h = g_services.cameraHost ? float(g_services.cameraHost->getRenderHeight()) : 1.0f;
        // The turning factor is 0 in the middle of the screen and grows inside a 200 pixel band:
        // 0.5 at x = 100, 1 at the edge, and more beyond it up to the limit of 3.
        if (s.x < 200) fx = std::fabs(s.x - 200) / 200;
        if (s.y < 200) fy = std::fabs(s.y - 200) / 200;
        if (s.x > w - 200) fx = std::fabs(s.x - (w - 200)) / 200;
        if (s.y > h - 200) fy = std::fabs(s.y - (h - 200)) / 200;
        fx = std::min(std::max(fx, 0.0f), 3.0f);
        fy = std::min(std::max(fy, 0.0f), 3.0f);
    }

    // An angle left over from dragging during a pause would otherwise hold the view off the model.
    headingOffset = pitchOffset = 0;
    dragging = false;

    // Mode 1 aims at half the model's height. The others aim above a low model: at height 0 with
    // nearOffset 4 the lift is 35 / 2 = 17.5. It shrinks with more zoom and turns negative above
    // height 87.5.
    simVector3 look;
    if (mode == 1) look = simVector3(p.x, p.y / 2, p.z);
    else look = simVector3(p.x, p.y + (35 - 0.4f * p.y) / (0.25f * float(nearOffset) + 1), p.z);

    simVector3 v = target->getVelocity();
    simVector3 aim = look;
    // The lag uses the mean of up to 25 velocities, which smooths jumps. With the speed option at
    // 50 and simulation speed 1, the aim trails by 0.05 times that mean; at 100 there is no lag. A
    // standing model drops the history, so old motion does not affect its next start.
    if (v.x == 0 && v.y == 0 && v.z == 0) {
        velocityHistory.clear();
    } else if (age.getElapsed() > 10) {
        velocityHistory.push_back(v);
        if (velocityHistory.size() > 25) velocityHistory.pop_front();
        simVector3 mean(0, 0, 0);
        for (const simVector3& h : velocityHistory) mean = mean + h;
        mean = mean * (1.0f / float(velocityHistory.size()));
        double speed = g_application ? g_application->getSimulationSpeed() : 1.0;
        double speedOption = zarnViewOptions::read().cameraSpeed;
        aim = look - mean * float((100 - speedOption) * 0.001 * speed);
    }

    float targetYaw, targetPitch;
    _directionTo(aim, targetYaw, targetPitch);
    // Shift look closes only part of the gap per step, even when snap is set; snap then acts on
    // the zoom alone.
    if (mode == 3) {
        float dt = float(deltaTime);
        yaw += (targetYaw - yaw) * 0.005f * dt * fx;
        pitch += (targetPitch - pitch) * 0.005f * dt * fy;
    } else {
        yaw = targetYaw;
        pitch = targetPitch;
    }
    // _directionTo picks the side of the seam by comparing yaw with halfPi, the middle of this
    // range, so yaw must be brought back into it.
    if (yaw < -halfPi) yaw += twoPi;
    if (yaw > 4.71225f) yaw -= twoPi;

    double zoom = minimumZoom, rate = 0;
    float distance = simVec3Length(aim);
    if (mode == 1) {
        // The angle between the ground below the model and a point 200 above it, plus a margin,
        // becomes the field of view. For a model at (400, 200, 0) that is 0.785 + 0.262 = 1.047, a
        // zoom of 3. The limit of 1 keeps rounding from giving acos an invalid argument.
        simVector3 up = simVec3Normalize(simVector3(p.x, p.y + 200, p.z));
        simVector3 ground = simVec3Normalize(simVector3(p.x, 0, p.z));
        double alpha = std::acos(std::min(double(simVec3Dot(up, ground)), 1.0)) + 0.26179166666666664;
        alpha = std::min(alpha, 4.71225);
        double beta = 0.5235833333333333 / (distance * 0.0004 + 1);
        alpha = std::max(alpha, beta);
        zoom = 3.1415927 / alpha;
        rate = 0.005;
    } else {
        bool autozoom = zarnViewOptions::read().autozoom;
        bool site = g_zarnServices.hasFlyingSite && g_zarnServices.hasFlyingSite();
        // With no zoomAddition, a distance of 3500 gives 1500 * 0.004 = 6; below 2975 the minimum
        // of 3.9 holds, above 4250 the maximum of 9.
        if (autozoom && site)
            zoom = std::min(std::max((distance - 2000) * 0.004 + target->zoomAddition, double(minimumZoom)),
                            double(maximumZoom));
        rate = 0.00025;
    }
    // A nearOffset of 0 has no useful zoom to ease from, so the value is set at once.
    if (nearOffset == 0 || snap) setNearOffset(zoom);
    else easeNearOffsetTo(zoom, rate);
    setDirty(false);
}

void zarnCamera::lookAt(const simVector3& point) {
    // The outputs are the fields themselves, so _directionTo finds no yaw difference and makes no
    // seam correction.
    _directionTo(point, yaw, pitch);
    setDirty(false);
}

float zarnCamera::getViewHeading() const {
    float heading = headingOffset + yaw + pi;
    // Folds back one turn: yaw 4 without an offset gives 7.1415, then 0.8585.
    if (heading < 0) heading += twoPi;
    else if (heading > twoPi) heading -= twoPi;
    return heading;
}

// The limit is needed here too, since nearOffset can ease down after setManualZoom checked the
// sum.
double zarnCamera::getEffectiveZoom() const { return std::max(nearOffset + manualZoom, 1.5); }

void zarnCamera::update() {
    // The follow step and the base camera's easing share one step's delta time.
    double before = lastTime;
    updateDeltaTime();
    if (!pausedOrHeld() && cameraMode() != 2) followTarget(false);
    simSceneCameras* list = sceneCameras();
    if (list && list->getCamera(0) == this && g_sound) g_sound->setListener(eyePosition, lookVector);
    setDirty(false);
    // Puts back the time from before updateDeltaTime, so the base update starts from the same
    // moment as the follow step.
    lastTime = before;
    simCamera::update();
}

void zarnCamera::updateMatrices() {
    translation = simMatrixTranslation(-eyePosition.x, -eyePosition.y, -eyePosition.z);
    simMatrix rotation = simMatrixRotationY(headingOffset + yaw) * simMatrixRotationX(pitchOffset + pitch);
    orientation = rotation;
    inverseOrientation = sceneMath::inverseOrIdentity(rotation);
    // The eye is moved to the origin first and the world turned around it afterwards; the reverse
    // order would swing the eye's offset too.
    view = translation * rotation;
    orientationCopy = orientation;
    inverseView = sceneMath::inverseOrIdentity(view);
    double zoom = getEffectiveZoom();
    // Zoom 4 gives 0.785 radians. The least zoom of 1.5 gives 2.09, well below the half turn at
    // which a perspective projection breaks down.
    fieldOfView = 3.1415927 / zoom;
    projection = perspectiveFovRH(float(fieldOfView), float(aspect), float(nearDistance), float(farDistance));
    if (g_services.cameraHost) {
        g_services.cameraHost->setProjectionTransform(projection);
        g_services.cameraHost->setViewTransform(view);
    }
    simCamera::updateMatrices();
}

void zarnCamera::setManualZoom(double zoom) {
    if (!std::isfinite(zoom)) return;
    double before = manualZoom;
    manualZoom = std::min(std::max(zoom, -1.0), 5.0);
    // Applied after the range, so it wins: with nearOffset 2, a request of -1 ends at -0.5.
    if (manualZoom + nearOffset < 1.5) manualZoom = 1.5 - nearOffset;
    setDirty(false);
    simSceneCameras* list = sceneCameras();
    if (manualZoom != before && list && list->getCamera(0) == this) zarnViewOptions::storeManualZoom(manualZoom);
}

void zarnCamera::handleInputEvent(const simInputEvent& e) {
    if (g_application && g_application->getInputTaken()) return;
    if (g_input && g_input->mouse && g_input->mouse->takenThisFrame) return;
    if (g_guiManager && g_guiManager->modalDialog) return;
    if (e.type == simInputEvent::mouseWheel) {
        setManualZoom(manualZoom + (e.wheelBackward ? -0.5 : 0.5));
        return;
    }
    if (e.type == simInputEvent::key && e.keyState == 3) {
        if (e.code == 0x22) setManualZoom(manualZoom - 0.05);
        else if (e.code == 0x21) setManualZoom(manualZoom + 0.05);
        return;
    }
    // Zooming above works while following; turning by mouse does not, because the next follow step
    // would clear the angles.
    if (!(pausedOrHeld() || !target || cameraMode() == 2)) return;
    if (e.type == simInputEvent::mouseButton && e.button == 2 && e.buttonState == 1) {
        dragging = true;
        dragStartX = float(e.x);
        dragStartY = float(e.y);
        dragStartHeading = headingOffset;
        dragStartPitch = pitchOffset;
    } else if (e.type == simInputEvent::mouseMove && dragging) {
        // No release event ends the drag, so the button's state is checked at each move.
        if (g_input && g_input->mouse && !g_input->mouse->held[2]) return;
        // Measured from the drag's start, so rounding does not add up over many moves; 400 pixels
        // turn the view by 1 radian.
        headingOffset = dragStartHeading + (float(e.x) - dragStartX) * 0.0025f;
        pitchOffset = dragStartPitch + (float(e.y) - dragStartY) * 0.0025f;
        setDirty(false);
    }
}
