#pragma once
#include <cstdint>

#include "engine/core/simStopwatch.h"
#include "engine/physics/simCollisionInfo.h"
#include "engine/physics/simDynamicMath.h"

#include <ode/ode.h>

class simDynamicMaterial;
class simDynamicReactionObject;

// Called for every collision the object takes part in (rays included).
typedef void (*simCollisionCallback)(intptr_t callbackValue, simDynamicReactionObject* other,
                                     const simCollisionInfo& info);

// What every ODE geometry of the world carries as its user data: it answers the contact code
// with its material, motion, friction direction and whether it collides, is told about each
// collision, and is skipped by its ids and group.
class simDynamicReactionObject {
public:
    simDynamicReactionObject(intptr_t group, int ownId, int ignoredId);
    virtual ~simDynamicReactionObject() = default;

    virtual void react(simDynamicReactionObject* other, const simCollisionInfo& info) {}
    virtual simDynamicMaterial* getMaterial(const simDynamicMath::vec3& position, dGeomID own, dGeomID other) {
        return nullptr;
    }
    virtual float getSpeed() { return 0; }
    virtual simDynamicMath::vec3 getLinearVelocity() { return simDynamicMath::vec3(); }
    virtual simDynamicMath::vec3 getFrictionDirection() { return simDynamicMath::vec3(0, 0, 1); }
    virtual simDynamicMath::vec3 getWorldPosition() { return simDynamicMath::vec3(); }
    virtual simDynamicMath::vec3 getOffset() { return simDynamicMath::vec3(); }
    virtual bool isCollidable() { return true; }

    int ownId = 0;
    int ignoredId = 0;
    intptr_t group = 0;
    simCollisionInfo lastCollision;
    float lastCollisionTime = 0;
    bool collidesWithinGroup = false;
    simStopwatch stopwatches[5];
    simCollisionCallback callback = nullptr;
    intptr_t callbackValue = 0;
};
