#pragma once
#include <string>

#include "engine/core/simInputObject.h"
#include "engine/core/simSafeDeleteObject.h"
#include "engine/core/simUpdateObject.h"
#include "engine/render/simDeviceDependantObject.h"
#include "engine/render/simRenderBindings.h"
#include "engine/scene/simSceneMath.h"

// One view of the scene: eye position and orientation, a right-handed perspective projection,
// a viewport on the render target and the six frustum planes used to cull. Eases its position,
// direction and near-plane offset toward targets over time.
class simCamera : public simInputObject,
                  public simDeviceDependantObject,
                  public simUpdateObject,
                  public simSafeDeleteObject,
                  public simCameraBinding {
public:
    struct plane {
        double a = 0, b = 0, c = 0, d = 0;
        float fa = 0, fb = 0, fc = 0;  // single-precision copy of the normal
    };
    enum planeIndex { planeLeft, planeRight, planeTop, planeBottom, planeNear, planeFar };

    simCamera(const std::string& name, const simVector3& eyePosition, double nearOffset, double nearDistance,
              double farDistance);
    ~simCamera() override;
    std::string getTypeName() const override { return "simCamera"; }
    // A camera takes no input itself; a derived camera may.
    void handleInputEvent(const simInputEvent& event) override {}

    // Recomputes the derived matrices, the frustum and its sphere from the orientation and the
    // inverse view; a camera that builds its own view composes it first (composeViewFromEye).
    virtual void updateMatrices();
    // The easing step, once per frame.
    void update() override;
    // The device was restored: matrices recomputed, then marked dirty.
    void onDeviceRestore() override;

    // Right-handed perspective projection (vertical field of view in radians); depth maps
    // zn..zf to 0..1 and the view looks down -z.
    static simMatrix perspectiveFovRH(float fovY, float aspect, float zn, float zf);

    // What the renderer reads of the camera being drawn.
    simMatrix getViewMatrix() const override { return view; }
    simMatrix getOrientationMatrix() const override { return orientation; }
    simMatrix getTranslationMatrix() const override { return translation; }
    simVector3 getPosition() const override { return position; }
    simVector3 getLookVector() const override { return lookVector; }
    simVector3 getUpVector() const override { return upVector; }
    void getViewportRect(int& x, int& y, int& width, int& height) const override;

    void applyToRenderer();
    void setDirty(bool keep);
    bool isDirty() const { return dirty; }
    void lookAt(const simVector3& point);
    void setPerspective(double nearDistance, double farDistance, bool markDirty);
    void setNearOffset(double offset);
    void easeNearOffsetTo(double target, double maximumSpeed);
    void setViewport(float x, float y, float width, float height);
    bool isPointInFrustum(const simVector3& point) const;
    bool isSphereInFrustum(const simVector3& centre, float sphereRadius) const;

    // Translation by minus the eye position, view = translation x orientation and the inverse
    // view: what a camera that places itself by its eye position does before updateMatrices.
    void composeViewFromEye();

    std::string name;
    int index = 0;

    double positionMaxSpeed = 0, positionSpeed = 0;
    simVector3 positionTarget;
    bool positionEasing = false;
    double directionMaxSpeed = 0, directionSpeed = 0;
    simVector3 directionTarget;
    bool directionEasing = false;
    double nearOffsetMaxSpeed = 0, nearOffsetSpeed = 0;
    float nearOffsetTarget = 0;
    double nearOffsetStart = 0;
    bool nearOffsetEasing = false;

    bool dirty = false;
    bool keepDirty = false;

    simVector3 eyePosition;
    simVector3 position;
    simVector3 motionDirection;
    simVector3 lookVector;
    simVector3 upVector;

    double nearOffset = 0;
    double defaultNearOffset = 0;
    double fieldOfView = 0.7853981852531433;

    simMatrix orientation;
    simMatrix view;
    simMatrix orientationCopy;
    simMatrix projection;
    simMatrix inverseView;
    simMatrix translation;
    simMatrix inverseOrientation;

    double aspect = 4.0 / 3.0;
    double nearDistance = 1.0;
    double farDistance = 100000.0;
    float squaredDistance = 0;

    simVector3 frustumCentre;
    float frustumRadius = 0;

    simVector3 lastPosition;
    simVector3 lastLookVector;

    plane planes[6];

    int viewportX = 0, viewportY = 0, viewportWidth = 1, viewportHeight = 1;
    float viewportMinZ = 0, viewportMaxZ = 1;
    float requestedX = 0, requestedY = 0, requestedWidth = 0, requestedHeight = 0;

private:
    void _buildProjection();
};
