#pragma once
#include <string>
#include <vector>

#include "engine/physics/simDynamicReactionObject.h"

class simDynamicObjectBody;
class simDynamicObjectComponent;
class simTriMeshData;

// One collision shape of a body (box, sphere, capsule along X, triangle mesh): an inner ODE
// geometry inside a geometry transform attached to the body. Its material, robustness and
// crash function decide friction, crashes and breaks.
class simDynamicObjectShape : public simDynamicReactionObject {
public:
    // Kinds of inner geometry.
    enum kindType { box = 0, sphere = 1, capsule = 2, trimesh = 3 };

    // Creates the geometry transform in the owning object's space and the inner geometry
    // (made by the caller, without a space); takes ownership of meshData when given.
    simDynamicObjectShape(simDynamicObjectBody* body, const std::string& name, const std::string& crashFunction,
                          kindType kind, dGeomID inner, simTriMeshData* meshData);
    ~simDynamicObjectShape() override;
    simDynamicObjectShape(const simDynamicObjectShape&) = delete;
    simDynamicObjectShape& operator=(const simDynamicObjectShape&) = delete;

    void react(simDynamicReactionObject* other, const simCollisionInfo& info) override;
    simDynamicMaterial* getMaterial(const simDynamicMath::vec3& position, dGeomID own, dGeomID other) override;
    float getSpeed() override;
    simDynamicMath::vec3 getLinearVelocity() override;
    simDynamicMath::vec3 getFrictionDirection() override;
    simDynamicMath::vec3 getWorldPosition() override;
    simDynamicMath::vec3 getOffset() override { return offset; }
    bool isCollidable() override;

    void setPosition(const simDynamicMath::vec3& centre);
    void setAttribute(const std::string& name, double value);
    double getAttribute(const std::string& name);
    // Runs one step of a ground bump that is under way.
    void bumpPulse();
    // Moves the transform from the space it is in to another.
    void moveToSpace(dSpaceID space);

    dGeomID getInnerGeometry() const { return innerGeometry; }
    dGeomID getOuterGeometry() const { return outerGeometry; }
    simDynamicObjectBody* getBody() const { return body; }
    kindType getKind() const { return kind; }

    std::string name;
    std::string crashFunction;
    int materialIndex = 0;
    float robustness = 0;
    float directionOffset = 0;
    simDynamicMath::vec3 offset;
    // Where a mesh's own vertices are centred (its node's box centre): the vertices already hold
    // the node's place, so the geometry is moved by the offset less this. Zero for the
    // primitives, which are built about their own centre.
    simDynamicMath::vec3 meshCentre;
    int lastCollisionStep = -1;  // no collision yet
    simDynamicMath::vec3 bumpOffset;
    float bumpPhase = 0;
    float bumpStrength = 0;
    bool disabled = false;
    simDynamicObjectComponent* component = nullptr;
    std::vector<simDynamicObjectComponent*> impactListeners;

private:
    simDynamicObjectBody* body = nullptr;
    kindType kind = box;
    dGeomID innerGeometry = nullptr;
    dGeomID outerGeometry = nullptr;
    dSpaceID currentSpace = nullptr;
    simTriMeshData* meshData = nullptr;
};
