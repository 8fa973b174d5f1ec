/*
 * Detaches through zarnCamera::forgetTarget, which only compares pointers, as the derived part is
 * already destroyed.
 */
#include "app/core/zarnCameraTrackingTarget.h"

#include "app/core/zarnCamera.h"

zarnCameraTrackingTarget::~zarnCameraTrackingTarget() { zarnCamera::forgetTarget(this); }
