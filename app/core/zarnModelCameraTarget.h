#pragma once
#include "app/core/zarnCameraTrackingTarget.h"

class zarnObject;

// A model as a camera's target: its first body's position and velocity and its script's zoom
// addition. Whoever holds the model deletes this with it, which detaches the cameras.
class zarnModelCameraTarget : public zarnCameraTrackingTarget {
public:
    explicit zarnModelCameraTarget(zarnObject* model) : model(model) {}
    simVector3 getPosition() override;
    simVector3 getVelocity() override;
    zarnObject* getModel() const { return model; }

private:
    zarnObject* model;
};
