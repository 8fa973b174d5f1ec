/*
 * Keeps a camera's placement, projection and viewport, and derives from them the view matrix,
 * frustum planes and direction vectors. Setters and update() change the inputs and mark the camera
 * dirty. composeViewFromEye then builds the view and its inverse, and updateMatrices must follow
 * it, because it reads the position out of that inverse. The frustum tests use the planes of the
 * last updateMatrices, and applyToRenderer sends the stored viewport and matrices to the camera
 * host.
 */
#include "engine/scene/simCamera.h"
#include "engine/core/simEngineServices.h"

#include <cmath>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/scene/simCameraHost.h"
#include "engine/scene/simSceneCameras.h"


// Builds a projection for row vectors with the camera looking down negative z. The -1 puts -z into
// w, so after the division a point at z = -zn gets depth 0 and one at z = -zf gets depth 1. The
// aspect must not be zero, and zn and zf must differ.
simMatrix simCamera::perspectiveFovRH(float fovY, float aspect, float zn, float zf) {
    float yScale = 1.0f / std::tan(fovY / 2.0f);
    float xScale = yScale / aspect;
    simMatrix p;
    p.m[0][0] = xScale;
    p.m[1][1] = yScale;
    p.m[2][2] = zf / (zn - zf);
    p.m[2][3] = -1.0f;
    p.m[3][2] = zn * zf / (zn - zf);
    p.m[3][3] = 0.0f;
    return p;
}

namespace {

bool within(const simVector3& a, const simVector3& b, float tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// Speed ramps up by the step while below the maximum, and never exceeds it.
void rampSpeed(double& speed, double maximum, double step) {
    if (speed < maximum) speed += step;
    if (speed > maximum) speed = maximum;
}

}  // namespace

simCamera::simCamera(const std::string& cameraName, const simVector3& eye, double offset, double nearD,
                     double farD)
    : simInputObject(), simDeviceDependantObject(false), simUpdateObject(false) {
    simLog("[simCamera-");
    name = cameraName;
    eyePosition = eye;
    position = eye;
    motionDirection = eye;
    nearOffset = offset;
    defaultNearOffset = offset;
    nearDistance = nearD;
    farDistance = farD;
    fieldOfView = 0.7853981852531433;
    aspect = 4.0 / 3.0;
    _buildProjection();
    // A width and height of at most 1 select the whole render area.
    setViewport(0, 0, 0, 0);
    setDirty(false);
    // The camera joins the scene last: joining lays out every camera's viewport again (split
    // screen), and that layout must not be undone by the whole-window viewport set above.
    simSceneCameras* sceneCameras = g_services.cameraHost ? g_services.cameraHost->getSceneCameras() : nullptr;
    if (sceneCameras) {
        // The first camera to join becomes the main and current one.
        if (!sceneCameras->mainCamera) {
            sceneCameras->mainCamera = this;
            g_services.cameraHost->setCurrentCamera(this);
        }
        // Read before joining, so the count does not yet include this camera.
        index = sceneCameras->getCount();
        sceneCameras->addCamera(this);
    }
    simLog("-simCamera]");
}

simCamera::~simCamera() {
    simSceneCameras* sceneCameras = g_services.cameraHost ? g_services.cameraHost->getSceneCameras() : nullptr;
    if (sceneCameras) sceneCameras->removeCamera(this);
}

void simCamera::_buildProjection() {
    // The offset moves only the near plane: near 1 with offset 0.5 starts the view at 1.5. The
    // result also goes straight to the host, whichever camera is current.
    projection = perspectiveFovRH(static_cast<float>(fieldOfView), static_cast<float>(aspect),
                                             static_cast<float>(nearDistance + nearOffset),
                                             static_cast<float>(farDistance));
    if (g_services.cameraHost) g_services.cameraHost->setProjectionTransform(projection);
}

void simCamera::setDirty(bool keep) {
    dirty = true;
    keepDirty = keep;
}

void simCamera::setPerspective(double nearD, double farD, bool markDirty) {
    nearDistance = nearD;
    farDistance = farD;
    _buildProjection();
    if (markDirty) setDirty(false);
}

void simCamera::setNearOffset(double offset) {
    // A running ease would overwrite the value at the next update.
    nearOffsetEasing = false;
    nearOffset = offset;
    setDirty(false);
}

void simCamera::easeNearOffsetTo(double target, double maximumSpeed) {
    nearOffsetTarget = static_cast<float>(target);
    nearOffsetMaxSpeed = maximumSpeed;
    // Starting from rest lets update() ramp the speed up to the maximum.
    nearOffsetSpeed = 0;
    nearOffsetStart = nearOffset;
    nearOffsetEasing = true;
}

// Advances the three eases independently. Each step covers the fraction speed x dt of the gap that
// is left, so movement slows near the target and ends within a tolerance of 0.01. For the position
// with dt 16 and a maximum of 0.01, the first ramp of 0.016 is capped at 0.01 and the step covers
// 0.16 of the gap.
void simCamera::update() {
    if (g_application && g_application->isPausedOrHeld()) return;
    updateDeltaTime();
    double dt = deltaTime;

    if (positionEasing) {
        rampSpeed(positionSpeed, positionMaxSpeed, dt * 0.001);
        float k = static_cast<float>(positionSpeed * dt);
        eyePosition = eyePosition + (positionTarget - eyePosition) * k;
        if (within(eyePosition, positionTarget, 0.01f)) positionEasing = false;
    }
    if (directionEasing) {
        rampSpeed(directionSpeed, directionMaxSpeed, dt * 0.00001);
        float k = static_cast<float>(directionSpeed * dt);
        lookVector = simVec3Normalize(lookVector + (directionTarget - lookVector) * k);
        // lookVector points from the target back to the camera, so subtracting it gives a point in
        // front. lookAt then recovers the same vector as its direction.
        lookAt(position - lookVector);
        if (within(lookVector, directionTarget, 0.01f)) directionEasing = false;
    }
    if (nearOffsetEasing) {
        rampSpeed(nearOffsetSpeed, nearOffsetMaxSpeed, dt * 0.001);
        nearOffset += (nearOffsetTarget - nearOffset) * nearOffsetSpeed * dt;
        if (std::fabs(nearOffset - nearOffsetTarget) <= 0.01) nearOffsetEasing = false;
    }
    setDirty(false);
}

void simCamera::lookAt(const simVector3& point) {
    simVector3 d = position - point;
    // A point at the camera's own position gives no direction, so the orientation stays as it was.
    if (d.x == 0 && d.y == 0 && d.z == 0) return;
    d = simVec3Normalize(d);
    // Directly above the point, the direction is parallel to the up vector and their cross product
    // vanishes, so the old orientation is kept.
    if (d.x == 0 && d.y == 1 && d.z == 0) return;
    // The backward direction is passed as the forward one of a left-handed look-at. View z then
    // points behind the camera, as the right-handed projection expects.
    orientation = simMatrixLookAtLH({0, 0, 0}, d, {0, 1, 0});
    setDirty(false);
}

void simCamera::composeViewFromEye() {
    // With row vectors the left factor applies first: the world is moved so that the eye is at the
    // origin, then turned. Swapping the factors would turn it about the world origin instead.
    translation = simMatrixTranslation(-eyePosition.x, -eyePosition.y, -eyePosition.z);
    view = translation * orientation;
    orientationCopy = orientation;
    inverseView = sceneMath::inverseOrIdentity(view);
}

void simCamera::updateMatrices() {
    inverseOrientation = sceneMath::inverseOrIdentity(orientation);

    simVector3 oldPosition = position;
    // The last row of the inverse view is where the view-space origin lies in the world, which is
    // the camera's position.
    position = {inverseView.m[3][0], inverseView.m[3][1], inverseView.m[3][2]};
    squaredDistance = simVec3Dot(position, position);
    motionDirection = simVec3Normalize(position - oldPosition);

    // A row vector times this matrix gives clip coordinates, each the dot product of the point
    // with one column. The inside conditions -w <= x <= w, -w <= y <= w and 0 <= z <= w thus
    // become sums and differences of columns. The near plane is column 2 alone because depth
    // starts at 0, not at -w.
    simMatrix m = view * projection;
    auto column = [&](int j, int r) { return static_cast<double>(m.m[r][j]); };
    for (int p = 0; p < 6; ++p) {
        double v[4];
        for (int r = 0; r < 4; ++r) {
            double c0 = column(0, r), c1 = column(1, r), c2 = column(2, r), c3 = column(3, r);
            switch (p) {
                case planeLeft: v[r] = c3 + c0; break;
                case planeRight: v[r] = c3 - c0; break;
                case planeTop: v[r] = c3 - c1; break;
                case planeBottom: v[r] = c3 + c1; break;
                case planeNear: v[r] = c2; break;
                default: v[r] = c3 - c2; break;
            }
        }
        double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // With a unit normal, the plane equation gives a distance in world units, positive inside,
        // which isSphereInFrustum can compare with a radius.
        if (len > 0)
            for (double& x : v) x /= len;
        plane& pl = planes[p];
        pl.a = v[0];
        pl.b = v[1];
        pl.c = v[2];
        pl.d = v[3];
        pl.fa = static_cast<float>(v[0]);
        pl.fb = static_cast<float>(v[1]);
        pl.fc = static_cast<float>(v[2]);
    }

    lookVector = simVec3Normalize(simVec3TransformNormal({0, 0, 1}, inverseOrientation));
    upVector = simVec3Normalize(simVec3TransformNormal({0, 1, 0}, inverseOrientation));

    double n = nearDistance, f = farDistance;
    double t = std::tan(fieldOfView / 2.0);
    double e = f - n;
    double mid = n + e / 2.0;
    frustumRadius = static_cast<float>(std::sqrt(2.0 * (t * e) * (t * e) + (mid - e) * (mid - e)));
    // The centre lies halfway between the near and far distances: 1 and 101 put it 51 in front of
    // the camera. It is subtracted because lookVector points backwards.
    frustumCentre = position - lookVector * static_cast<float>(mid);

    lastPosition = position;
    lastLookVector = lookVector;
    dirty = false;
    keepDirty = false;
}

void simCamera::onDeviceRestore() {
    updateMatrices();
    // This has to come second, since updateMatrices clears the dirty flag.
    setDirty(false);
}

void simCamera::getViewportRect(int& x, int& y, int& width, int& height) const {
    x = viewportX;
    y = viewportY;
    width = viewportWidth;
    height = viewportHeight;
}

void simCamera::applyToRenderer() {
    if (!g_services.cameraHost) return;
    g_services.cameraHost->setViewport(viewportX, viewportY, viewportWidth, viewportHeight, viewportMinZ, viewportMaxZ);
    g_services.cameraHost->setViewTransform(view);
    g_services.cameraHost->setProjectionTransform(projection);
}

void simCamera::setViewport(float x, float y, float width, float height) {
    // The request is stored before any clamping, so the original numbers survive it.
    requestedX = x;
    requestedY = y;
    requestedWidth = width;
    requestedHeight = height;
    // Without a host the render area counts as 1 by 1, which keeps the sizes and the aspect
    // division valid.
    float renderWidth = g_services.cameraHost ? static_cast<float>(g_services.cameraHost->getRenderWidth()) : 1.0f;
    float renderHeight = g_services.cameraHost ? static_cast<float>(g_services.cameraHost->getRenderHeight()) : 1.0f;
    if (renderWidth < 1) renderWidth = 1;
    if (renderHeight < 1) renderHeight = 1;
    if (width <= 1) width = renderWidth;
    if (height <= 1) height = renderHeight;
    // NaN fails every comparison below; treat it as the smallest value.
    if (!(x >= 0)) x = 0;
    if (!(y >= 0)) y = 0;
    // The corner is held on the last pixel at most: x 900 in an 800 wide area becomes 799.
    if (x > renderWidth - 1) x = renderWidth - 1;
    if (y > renderHeight - 1) y = renderHeight - 1;
    if (!(width >= 1)) width = 1;
    if (!(height >= 1)) height = 1;
    if (width > renderWidth) width = renderWidth;
    if (height > renderHeight) height = renderHeight;
    viewportX = static_cast<int>(x);
    viewportY = static_cast<int>(y);
    viewportWidth = static_cast<int>(width);
    viewportHeight = static_cast<int>(height);
    viewportMinZ = 0;
    viewportMaxZ = 1;
    // Uses the clamped size: 400 by 600 gives about 0.67, and a whole area of 800 by 600 gives
    // about 1.33.
    aspect = static_cast<double>(width) / static_cast<double>(height);
    setDirty(false);
}

bool simCamera::isPointInFrustum(const simVector3& p) const {
    for (const plane& pl : planes)
        if (pl.a * p.x + pl.b * p.y + pl.c * p.z + pl.d < 0) return false;
    return true;
}

bool simCamera::isSphereInFrustum(const simVector3& c, float r) const {
    for (const plane& pl : planes) {
        double s = static_cast<double>(pl.fa * c.x + pl.fb * c.y + pl.fc * c.z) + pl.d;
        // The sphere is wholly outside once its centre lies more than r behind a plane: with
        // radius 2, a distance of -3 rejects it.
        if (s < -r) return false;
        if (std::fabs(s) < r) return true;
    }
    return true;
}
