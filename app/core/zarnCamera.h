#pragma once
#include <deque>
#include <functional>
#include <string>

#include "engine/core/simStopwatch.h"
#include "engine/scene/simCamera.h"

class zarnCameraTrackingTarget;

// The pilot's view: a camera standing at the pilot's eye point that turns to follow a flying
// model, zooms so that the model keeps a sensible size, lags a little behind fast movements,
// can be turned with the mouse when nothing is followed, and (camera 0) is the sound listener.
// Camera modes (option default_cameraMode): 0 normal, 1 keep the ground in view, 2 free look,
// 3 shift look (turns only when the model nears the screen's edge).
class zarnCamera : public simCamera {
public:
    static constexpr float halfPi = 1.57075f;
    static constexpr float twoPi = 6.283f;

    zarnCamera(const simVector3& start, double zoom, double nearPlane, double farPlane);
    ~zarnCamera() override;
    void printTypeName() const;

    void handleInputEvent(const simInputEvent& event) override;
    void updateMatrices() override;
    // The per-step update: the follow step (unless paused, held or in free look), the sound
    // listener for camera 0, then the base camera's easing.
    void update() override;

    void setTrackingTarget(zarnCameraTrackingTarget* target);
    zarnCameraTrackingTarget* getTrackingTarget() const { return target; }
    // Runs one snapped follow step at once when the camera follows exactly this target.
    void snapToTarget(zarnCameraTrackingTarget* target);
    void followTarget(bool snap);
    void lookAt(const simVector3& point);
    // The direction the pilot looks in on the ground plane, 0 .. 6.283 radians.
    float getViewHeading() const;
    // The automatic and the manual zoom, and their sum as the projection uses it (at least 1.5).
    double getAutomaticZoom() const { return nearOffset; }
    double getEffectiveZoom() const;
    // The manual zoom as the mouse wheel leaves it: within -1 .. 5, and the effective zoom at
    // least 1.5. Camera 0 stores it in the options.
    void setManualZoom(double zoom);

    // Runs the function for every pilot's camera in the scene's camera list.
    static void forEach(const std::function<void(zarnCamera&)>& function);
    // Every camera that follows the target lets it go (the target is going away).
    static void forgetTarget(zarnCameraTrackingTarget* target);
    // The mode the follow step uses: the option, or 1 while the training or competition mode
    // asks for the ground to be kept in view.
    static int effectiveMode();

    zarnCameraTrackingTarget* target = nullptr;
    float yaw = 0, pitch = 0;
    float headingOffset = 0, pitchOffset = 0;
    std::deque<simVector3> velocityHistory;
    simStopwatch age;
    float minimumZoom = 3.9f;
    float maximumZoom = 9.0f;
    double manualZoom = 0;
    bool dragging = false;
    float dragStartHeading = 0, dragStartPitch = 0;
    float dragStartX = 0, dragStartY = 0;

private:
    // Yaw and pitch toward a point from the camera's place, the yaw brought to the side of the
    // current one.
    void _directionTo(const simVector3& point, float& targetYaw, float& targetPitch) const;
};
