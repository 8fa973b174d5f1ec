#pragma once
#include "platform/gfx/math/simVector.h"

// Anything a camera can follow: its position and velocity, and a zoom that the camera adds to
// its automatic zoom. Going away detaches it from every camera that follows it.
class zarnCameraTrackingTarget {
public:
    zarnCameraTrackingTarget() = default;
    zarnCameraTrackingTarget(const zarnCameraTrackingTarget&) = delete;
    zarnCameraTrackingTarget& operator=(const zarnCameraTrackingTarget&) = delete;
    virtual ~zarnCameraTrackingTarget();

    virtual simVector3 getPosition() = 0;
    virtual simVector3 getVelocity() = 0;

    double zoomAddition = 0;
};
