/*
 * Declares the abstract base for a simulated object that owns named rigid bodies and lists the
 * joints, components and materials that go with them. The add methods build the parts and the
 * lists hold them as raw pointers. A body keeps a pointer back to its object and its index in the
 * list, so positions in that list matter as much as the pointers. Motion calls act on the object
 * as a whole, while the hold, lock and break flags are public state that other code reads or sets
 * directly. Derived types supply at least a type name and a reaction to breaking.
 */
#pragma once
#include <list>
#include <string>
#include <vector>

#include "engine/physics/simCollisionInfo.h"
#include "engine/physics/simDynamicMath.h"

#include <ode/ode.h>

// These types appear here only as pointers, so forward declarations are enough and the header does
// not pull in theirs.
class simDynamicMaterial;
class simDynamicObjectBody;
class simDynamicObjectComponent;
class simDynamicObjectJoint;
class simDynamicReactionObject;
class simDynamicVisual;
class simDynamicGeometryNode;

// One simulated thing made of named rigid bodies with their shapes, the joints between them,
// detachable components and its own materials. The world calls its preStep before and its
// postStep after every step; it receives the collision, crash, component and break news.
class simDynamicObject {
public:
    // The mode is read from this object when a body is constructed, so it has to be set before the
    // first body is added.
    explicit simDynamicObject(bool gravityMode);
    virtual ~simDynamicObject();
    // Copying is barred because bodies point back to their owner: a copy would list bodies that
    // still report to the first object.
    simDynamicObject(const simDynamicObject&) = delete;
    simDynamicObject& operator=(const simDynamicObject&) = delete;

    virtual std::string getTypeName() const = 0;
    virtual void onCollision(simDynamicReactionObject* other, const simCollisionInfo& info, simDynamicObjectBody* body);
    // The hooks with empty bodies are optional, so a derived type overrides only the news it
    // needs. The pure ones, getTypeName and onBreak, must be given before a type can be created.
    virtual void onComponentImpact(const std::string& name, const std::string& functionName) {}
    virtual void onShapeCrash(const std::string& crashFunction, const std::string& shapeName) {}
    virtual void onBreak() = 0;
    virtual void onInvalidState() {}
    virtual void preStep();
    virtual void postStep();

    // Bodies, joints, components, materials.
    simDynamicObjectBody* addBody(const std::string& name, float totalMass, const simDynamicMath::vec3& offset,
                                  simDynamicMath::mat4* renderMatrix, const simBoundingBox* bounds,
                                  int materialIndex, int raisesBreak, bool shareMatrix);
    simDynamicObjectBody* getBody(const std::string& name) const;
    simDynamicObjectJoint* getJoint(const std::string& name) const;
    simDynamicObjectJoint* addJointFixed(const std::string& name, simDynamicObjectBody* body1, simDynamicObjectBody* body2);
    simDynamicObjectJoint* addJointSlider(const std::string& name, simDynamicObjectBody* body1,
                                          simDynamicObjectBody* body2, const simDynamicMath::vec3& axis, float lo, float hi);
    simDynamicObjectJoint* addJointHinge(const std::string& name, simDynamicObjectBody* body1,
                                         simDynamicObjectBody* body2, const simDynamicMath::vec3& axis, float lo, float hi);
    simDynamicObjectJoint* addJointDoubleHinge(const std::string& name, simDynamicObjectBody* body1,
                                               simDynamicObjectBody* body2, const simDynamicMath::vec3& axis1,
                                               float lo1, float hi1, const simDynamicMath::vec3& axis2, float lo2, float hi2);
    simDynamicObjectJoint* addJointUniversal(const std::string& name, simDynamicObjectBody* body1,
                                             simDynamicObjectBody* body2, const simDynamicMath::vec3& axis1,
                                             float lo1, float hi1, const simDynamicMath::vec3& axis2, float lo2, float hi2);
    simDynamicObjectJoint* addJointSpherical(const std::string& name, simDynamicObjectBody* body1, simDynamicObjectBody* body2);
    simDynamicObjectJoint* addJointMotor(const std::string& name, simDynamicObjectBody* body1, simDynamicObjectBody* body2,
                                         const simDynamicMath::vec3& axis1, const simDynamicMath::vec3& axis2,
                                         const simDynamicMath::vec3& axis3, float maxForce1, float maxForce2, float maxForce3);
    simDynamicObjectComponent* addComponent(const std::string& name, simDynamicGeometryNode* node, float unused,
                                            const std::string& shapeName1, const std::string& shapeName2,
                                            float storedValue, float ownImpactThreshold, const std::string& functionName,
                                            const std::string& watchedBodyName, float watchedImpactThreshold);
    // An array parameter is passed as a plain pointer, so the compiler does not check the length:
    // callers must pass at least two floats.
    int createMaterial(float friction[2], float bounce, float softCFM, float softERP, float roughness);

    // Whole-object motion.
    void setPosition(float x, float y, float z, bool stopAfter);
    void setOrientation(float yaw, float pitch);
    void stop();
    void setLinearVelocity(const simDynamicMath::vec3& velocity, bool inMainBodyFrame);
    float getSpeed() const;
    simDynamicMath::vec3 getLinearVelocity() const;
    simDynamicMath::vec3 getAngularVelocity(bool inBodyFrame) const;
    simDynamicMath::vec3 averageLinearVelocity() const;
    simDynamicMath::vec3 averageAngularVelocity() const;
    void syncRenderTransforms();

    // Holds, locks, freezing.
    void setSuspended(bool x, bool y, bool z);
    void setRotationLocks(bool x, bool y, bool z);
    void disable();
    void freeze();
    void unfreeze();
    void setCollisionId(int id);
    void finaliseShapes();
    void applyHolds();

    // Breaking.
    void breakObject(float value);
    void applyBreak();
    // Appends without looking for duplicates, so a component queued twice is listed twice. The
    // component is only noted here and nothing is detached by this call.
    void queueComponent(simDynamicObjectComponent* component) { pendingComponents.push_back(component); }

    // The body at entry 0, or none.
    simDynamicObjectBody* mainBody() const { return bodies.empty() ? nullptr : bodies[0]; }
    // A body creates its own shape space inside this one, so the object's space is the parent of
    // its bodies' spaces.
    dSpaceID getSpace() const { return space; }
    float getCreationTime() const { return creationTime; }

    // A destroyed body sets its entry to null instead of erasing it, so that the indices stored in
    // the other bodies stay right. Loops must therefore skip null entries, and mainBody can return
    // null even when the list is not empty.
    std::vector<simDynamicObjectBody*> bodies;
    std::vector<simDynamicObjectJoint*> joints;
    std::vector<simDynamicObjectComponent*> components;
    std::vector<simDynamicObjectComponent*> pendingComponents;
    std::vector<simDynamicMaterial*> materials;
    std::vector<int> holdBodies;
    // Gives the starting gravity setting of a new body. A body keeps its own flag afterwards, so
    // writing here alone does not change bodies that already exist.
    bool gravityMode = true;
    bool broken = false;
    bool holdApplied = false;
    bool holdCaptured = false;
    // Separate from the flag of the same name in each body, which is the one a body's preStep
    // tests.
    bool disabled = false;
    bool frozen = false;
    bool breakable = true;
    bool collided = false;
    bool collidedWithWater = false;
    bool holdX = false, holdY = false, holdZ = false;
    bool rotationLockX = false, rotationLockY = false, rotationLockZ = false;
    simDynamicMath::vec3 heldPosition;
    std::list<simDynamicMath::vec3> linearVelocityHistory;
    std::list<simDynamicMath::vec3> angularVelocityHistory;
    float breakValue = 0;
    simDynamicVisual* visual = nullptr;

protected:
    simDynamicObjectJoint* _newJoint(const std::string& name, int kind, simDynamicObjectBody* body1,
                                     simDynamicObjectBody* body2);
    // Must be set before a body rebuilds its shape space: ODE takes a null parent as a request for
    // a space that stands on its own.
    dSpaceID space = nullptr;
    float creationTime = 0;
};
