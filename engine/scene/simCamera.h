#pragma once
#include <string>

#include "engine/core/simSafeDeleteObject.h"
#include "engine/core/simUpdateObject.h"
#include "engine/scene/simSceneMath.h"

// One view of the scene: eye position and orientation, a right-handed perspective projection,
// a viewport on the render target and the six frustum planes used to cull. Eases its position,
// direction and near-plane offset toward targets over time.
class simCamera : public simUpdateObject, public simSafeDeleteObject {
public:
    struct plane {
        double a = 0, b = 0, c = 0, d = 0;
        float fa = 0, fb = 0, fc = 0;  // single-precision copy of the normal
    };
    enum planeIndex { planeLeft, planeRight, planeTop, planeBottom, planeNear, planeFar };

    simCamera(const std::string& name, const sceneMath::vector3& eyePosition, double nearOffset, double nearDistance,
              double farDistance);
    ~simCamera() override;
    std::string getTypeName() const override { return "simCamera"; }

    // Recomputes the derived matrices, the frustum and its sphere from the orientation and the
    // inverse view; a camera that builds its own view composes it first (composeViewFromEye).
    virtual void updateMatrices();
    // The easing step, once per frame.
    void update() override;
    // The device was restored: matrices recomputed, then marked dirty.
    void onDeviceRestore();

    void applyToRenderer();
    void setDirty(bool keep);
    bool isDirty() const { return dirty; }
    void lookAt(const sceneMath::vector3& point);
    void setPerspective(double nearDistance, double farDistance, bool markDirty);
    void setNearOffset(double offset);
    void easeNearOffsetTo(double target, double maximumSpeed);
    void setViewport(float x, float y, float width, float height);
    bool isPointInFrustum(const sceneMath::vector3& point) const;
    bool isSphereInFrustum(const sceneMath::vector3& centre, float sphereRadius) const;

    // Translation by minus the eye position, view = translation x orientation and the inverse
    // view: what a camera that places itself by its eye position does before updateMatrices.
    void composeViewFromEye();

    std::string name;
    int index = 0;

    double positionMaxSpeed = 0, positionSpeed = 0;
    sceneMath::vector3 positionTarget;
    bool positionEasing = false;
    double directionMaxSpeed = 0, directionSpeed = 0;
    sceneMath::vector3 directionTarget;
    bool directionEasing = false;
    double nearOffsetMaxSpeed = 0, nearOffsetSpeed = 0;
    float nearOffsetTarget = 0;
    double nearOffsetStart = 0;
    bool nearOffsetEasing = false;

    bool dirty = false;
    bool keepDirty = false;

    sceneMath::vector3 eyePosition;
    sceneMath::vector3 position;
    sceneMath::vector3 motionDirection;
    sceneMath::vector3 lookVector;
    sceneMath::vector3 upVector;

    double nearOffset = 0;
    double defaultNearOffset = 0;
    double fieldOfView = 0.7853981852531433;

    sceneMath::matrix orientation;
    sceneMath::matrix view;
    sceneMath::matrix orientationCopy;
    sceneMath::matrix projection;
    sceneMath::matrix inverseView;
    sceneMath::matrix translation;
    sceneMath::matrix inverseOrientation;

    double aspect = 4.0 / 3.0;
    double nearDistance = 1.0;
    double farDistance = 100000.0;
    float squaredDistance = 0;

    sceneMath::vector3 frustumCentre;
    float frustumRadius = 0;

    sceneMath::vector3 lastPosition;
    sceneMath::vector3 lastLookVector;

    plane planes[6];

    int viewportX = 0, viewportY = 0, viewportWidth = 1, viewportHeight = 1;
    float viewportMinZ = 0, viewportMaxZ = 1;
    float requestedX = 0, requestedY = 0, requestedWidth = 0, requestedHeight = 0;

private:
    void _buildProjection();
};
