/*
 * Answers from the model at each call, or zeros without one; getPosition also refreshes the
 * inherited zoom addition, which getVelocity leaves as it was.
 */
#include "app/core/zarnModelCameraTarget.h"

#include "app/model/zarnObject.h"

simVector3 zarnModelCameraTarget::getPosition() {
    if (!model) return simVector3(0, 0, 0);
    zoomAddition = model->zoomAddition;
    simDynamicMath::vec3 p = model->getPosition();
    return simVector3(float(p.x), float(p.y), float(p.z));
}

simVector3 zarnModelCameraTarget::getVelocity() {
    if (!model) return simVector3(0, 0, 0);
    simDynamicMath::vec3 v = model->getVelocity();
    return simVector3(float(v.x), float(v.y), float(v.z));
}
