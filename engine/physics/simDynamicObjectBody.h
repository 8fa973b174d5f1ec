#pragma once
#include <list>
#include <string>
#include <vector>

#include "engine/core/simSafeDeleteObject.h"
#include "engine/physics/simDynamicMath.h"

#include <ode/ode.h>

class simDynamicObject;
class simDynamicObjectJoint;
class simDynamicObjectShape;
class simDynamicGeometryNode;

// One ODE rigid body of a dynamic object: its mass, collision shapes, joints, speed and force
// limits, damping, and the transform its geometry node is drawn with between two steps.
class simDynamicObjectBody : public simSafeDeleteObject {
public:
    simDynamicObjectBody(simDynamicObject* owner, int index, const std::string& name, float totalMass,
                         const simDynamicMath::vec3& offset, simDynamicMath::mat4* renderMatrix,
                         const simBoundingBox* bounds, int materialIndex, int raisesBreak, bool shareMatrix);
    ~simDynamicObjectBody() override;
    std::string getTypeName() const override { return "simDynamicObjectBody"; }

    // Forces, velocities and state; vectors in the body frame go through the drawn rotation.
    void addForce(bool forceInBodyFrame, bool pointInBodyFrame, const simDynamicMath::vec3& force,
                  const simDynamicMath::vec3& point);
    void addTorque(bool inBodyFrame, const simDynamicMath::vec3& torque);
    simDynamicMath::vec3 getForce(bool inBodyFrame) const;
    simDynamicMath::vec3 getTorque(bool inBodyFrame) const;
    void setForce(const simDynamicMath::vec3& force);
    void setTorque(const simDynamicMath::vec3& torque, bool inBodyFrame);
    void setLinearVelocity(const simDynamicMath::vec3& velocity);
    void setAngularVelocity(const simDynamicMath::vec3& velocity, bool inBodyFrame);
    void setPosition(const simDynamicMath::vec3& position);
    simDynamicMath::vec3 getPosition() const;
    void setQuaternion(const float q[4]);
    void getQuaternion(float q[4]) const;
    simDynamicMath::vec3 getLinearVelocity() const;
    float getSpeed() const;
    simDynamicMath::vec3 getPointVelocity(const simDynamicMath::vec3& point, bool inBodyFrame) const;
    simDynamicMath::vec3 getAngularVelocity(bool inBodyFrame) const;
    void stop();
    int getCollisionState() const;
    void setGravityMode(bool on);
    void enable();
    void disable();
    void setAngularDamping(const simDynamicMath::vec3& damping, const simDynamicMath::vec3& minimum,
                           const simDynamicMath::vec3& maximum, bool off);

    // Mass. Profiles: 0 box, 1 sphere, 2 cylinder along X, 3 along Y, 4 along Z. Only what ODE
    // cannot take is refused and reported (a total of 0 or less, a value that is not finite, an
    // inertia that is not positive definite, such as a box with two sides of 0 or a sphere of
    // radius 0); the previous mass then stays. A flat box or a cylinder of no length is taken.
    bool setMass(int profile, const simBoundingBox& size, float totalMass);
    bool setWeight(float totalMass);
    bool setCustomMass(const simDynamicMath::vec3& inertiaYawPitchRoll, float totalMass);
    void setParameter(const std::string& name, double value);

    // Shapes.
    simDynamicObjectShape* getShape(const std::string& name) const;
    simDynamicObjectShape* getShapeByIndex(int index) const;
    void setMaterialIndex(int index);
    void setShapesOwnId(int id);
    void setShapesIgnoredId(int id);
    void destroyShapes();
    void rebuildShapeSpace();
    simDynamicObjectShape* addShapeBox(const std::string& name, const std::string& crashFunction,
                                       const simDynamicMath::vec3& centre, const simDynamicMath::vec3& size);
    simDynamicObjectShape* addShapeSphere(const std::string& name, const std::string& crashFunction,
                                          const simDynamicMath::vec3& centre, float radius);
    // A capsule of the radius whose cylinder part has the length, lying along the body's X
    // (axis 0), Y (1) or Z (2) axis.
    simDynamicObjectShape* addShapeCylinder(const std::string& name, const std::string& crashFunction,
                                            const simDynamicMath::vec3& centre, float radius, float length,
                                            int axis = 0);
    simDynamicObjectShape* addShapeTrimesh(const std::string& name, const std::string& crashFunction,
                                           simDynamicGeometryNode* node);
    void removeShape(simDynamicObjectShape* shape);

    // The step: limits, damping and bumps before it, the state after it, the drawing between.
    void preStep();
    void refresh();
    void updateDrawingState(bool interpolating, double fraction);
    void takeSnapshot();

    void addJoint(simDynamicObjectJoint* joint) { joints.push_back(joint); }
    void removeJoint(simDynamicObjectJoint* joint);

    dBodyID getODEBody() const { return body; }
    simDynamicObject* getOwner() const { return owner; }
    dSpaceID getShapeSpace() const { return shapeSpace; }
    const dMass& getMassRecord() const { return mass; }

    std::string name;
    int index = 0;
    simDynamicObject* owner = nullptr;
    simBoundingBox bounds;
    simBoundingBox shapeBounds;
    bool gravityFlag = true;
    bool angularDampingOff = false;
    bool disabled = false;
    bool frozen = false;
    simDynamicMath::vec3 previousPosition, currentPosition;
    simDynamicMath::mat4 previousRotation, currentRotation, worldTransform;
    simDynamicMath::vec3 angularDamping, angularDampingMin, angularDampingMax;
    double angularDampingMultiplier = 1.0;
    simDynamicMath::vec3 dampingTorque;
    simDynamicMath::vec3 inertiaVector;
    float linearDamping = 0;
    float robustness = 0;
    double maxLinearVelocity = 40000, maxAngularVelocity = 1000, maxTorque = 5e7, maxForce = 1e6;
    simDynamicMath::vec3 centreOffset;
    simDynamicMath::mat4 offsetMatrix, inverseOffsetMatrix;
    simDynamicMath::mat4* renderMatrix = nullptr;
    simDynamicMath::vec3 drawnPosition;
    simDynamicMath::mat4 drawnRotation, inverseDrawnRotation;
    simDynamicMath::vec3 nodePosition;
    simDynamicMath::vec3 forwardAxis{0, 0, 1};
    simDynamicMath::vec3 snapshotPosition;
    simDynamicMath::mat4 snapshotRotation;
    float totalMass = 0;
    std::list<simDynamicObjectJoint*> joints;
    std::vector<simDynamicObjectShape*> shapes;
    int lastCollisionStep = -1;
    int materialIndex = 0;
    int raisesBreak = 0;

private:
    simDynamicObjectShape* _finishShape(simDynamicObjectShape* shape, const simDynamicMath::vec3& centre,
                                        const simBoundingBox& growth);

    dBodyID body = nullptr;
    dSpaceID shapeSpace = nullptr;
    dMass mass;
    dQuaternion previousQuaternion = {1, 0, 0, 0};
    dQuaternion currentQuaternion = {1, 0, 0, 0};
    simDynamicMath::mat4 privateRenderMatrix;
    std::list<simDynamicObjectBody*>::iterator interpolationEntry;
    bool interpolationRegistered = false;
};
