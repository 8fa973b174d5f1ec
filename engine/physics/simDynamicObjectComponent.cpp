/*
 * Watches the impacts on a detachable part and, once one exceeds its threshold, hands the part
 * over from its host shapes to a spare body. The constructor links the host shapes to the
 * component, shapes then report impacts to checkImpact, and this queues the component on the owner
 * instead of detaching it at once. detach later places and starts the spare body, tells the owner
 * and clears the shape links. Once the detached flag is set, further impacts are ignored.
 */
#include "engine/physics/simDynamicObjectComponent.h"

#include <algorithm>
#include <vector>

#include "engine/physics/simDynamicGeometryNode.h"
#include "engine/physics/simDynamicObject.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/physics/simDynamicObjectShape.h"
#include "engine/physics/simDynamicVisual.h"

using simDynamicMath::vec3;

// Null body slots are skipped; the first body with a shape of that name wins, and null comes back
// when none has it.
static simDynamicObjectShape* findShape(simDynamicObject* owner, const std::string& name) {
    for (auto* b : owner->bodies)
        if (b)
            if (simDynamicObjectShape* s = b->getShape(name)) return s;
    return nullptr;
}

simDynamicObjectComponent::simDynamicObjectComponent(simDynamicObject* o, const std::string& n,
                                                     simDynamicGeometryNode* nd, const std::string& shapeName1,
                                                     const std::string& shapeName2, float stored, float ownThreshold,
                                                     const std::string& function, float watchedThreshold)
    : name(n), functionName(function), node(nd), storedValue(stored), ownImpactThreshold(ownThreshold),
      watchedImpactThreshold(watchedThreshold), owner(o) {
    shapes[0] = findShape(owner, shapeName1);
    shapes[1] = findShape(owner, shapeName2);
    for (auto* s : shapes)
        if (s) s->component = this;
}

simDynamicObjectComponent::~simDynamicObjectComponent() {
    // Clears only links that still point here, since a component built later may have taken over
    // the same shape.
    for (auto* s : shapes)
        if (s && s->component == this) s->component = nullptr;
}

void simDynamicObjectComponent::forgetShape(simDynamicObjectShape* shape) {
    for (auto& s : shapes)
        if (s == shape) s = nullptr;
}

void simDynamicObjectComponent::checkImpact(float impact, bool watched) {
    if (detached) return;
    // A threshold of 0 or less switches that test off, and the comparison is strict: with
    // ownImpactThreshold 50, an own impact of 50 leaves the part on and 51 takes it off.
    bool off = (!watched && ownImpactThreshold > 0 && ownImpactThreshold < impact) ||
               (watched && watchedImpactThreshold > 0 && watchedImpactThreshold < impact);
    if (!off) return;
    detached = true;
    // Disabled shapes stop being collidable, so the part no longer collides while it waits in the
    // queue.
    for (auto* s : shapes)
        if (s) s->disabled = true;
    auto& pending = owner->pendingComponents;
    if (std::find(pending.begin(), pending.end(), this) == pending.end()) owner->queueComponent(this);
}

void simDynamicObjectComponent::detach() {
    simDynamicObjectBody* B = owner->getBody(name);
    if (B) {
        std::vector<simSceneLeaf*> leaves;
        if (owner->visual && node) owner->visual->findLeaves(node->getNodeName(), leaves);
        if (!leaves.empty()) {
            simDynamicMath::mat4 M = owner->visual->getNodeMatrix(node->getNodeIndex());
            vec3 p = owner->visual->getLeafWorldPosition(leaves[0]);
            dBodySetPosition(B->getODEBody(), p.x, p.y, p.z);
            dMatrix3 R;
            simDynamicMath::toODERotation(M, R);
            dBodySetRotation(B->getODEBody(), R);
            B->setLinearVelocity(owner->averageLinearVelocity());
            B->setAngularVelocity(owner->averageAngularVelocity(), false);
            // Forces gathered before this point are dropped so that they cannot add to the
            // velocities just given.
            B->setForce(vec3());
            dBodySetTorque(B->getODEBody(), 0, 0, 0);
            B->enable();
            B->setMaterialIndex(0);
            simBoundingBox nodeBounds = node->getNodeBounds();
            for (auto* s : shapes) {
                if (!s) continue;
                simDynamicObjectShape* added =
                    B->addShapeBox(s->name, "", nodeBounds.centre, simDynamicMath::boxSize(nodeBounds));
                if (added) added->collidesWithinGroup = true;
            }
            for (simSceneLeaf* leaf : leaves) owner->visual->attachLeafToBody(leaf, B);
        }
        B->setShapesIgnoredId(-1);
    }
    // Reached even when no body or drawn leaf was found, so the owner is told and breakObject is
    // called in those cases too.
    owner->onComponentImpact(name, functionName);
    for (auto*& s : shapes) {
        if (s && s->component == this) s->component = nullptr;
        s = nullptr;
    }
    owner->breakObject(0);
}
