/*
 * Lets the physics look up a scene object's leaves and tie them to bodies. attachLeafToBody only
 * records the body; the leaf moves when updateFollowingLeaves next copies the body's matrix. The
 * leaf holds a plain pointer, so a body must stay alive while a leaf follows it.
 */
#include "engine/scene/simSceneDynamicVisual.h"

#include "engine/physics/simDynamicObjectBody.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simSceneObject.h"

simSceneDynamicVisual::simSceneDynamicVisual(simSceneObject* o) : object(o) {}

void simSceneDynamicVisual::findLeaves(const std::string& nodeName, std::vector<simSceneLeaf*>& leaves) {
    if (object) object->findLeaves(nodeName, leaves);
}

simDynamicMath::vec3 simSceneDynamicVisual::getLeafWorldPosition(simSceneLeaf* leaf) {
    if (!leaf) return simDynamicMath::vec3();
    return simDynamicMath::transformPoint(leaf->localVolume.centre, leaf->finalMatrix);
}

simDynamicMath::mat4 simSceneDynamicVisual::getNodeMatrix(int nodeIndex) {
    if (!object || nodeIndex < 0 || nodeIndex >= int(object->nodeMatrices.size())) return simDynamicMath::mat4();
    return object->nodeMatrices[nodeIndex];
}

void simSceneDynamicVisual::attachLeafToBody(simSceneLeaf* leaf, simDynamicObjectBody* body) {
    if (!leaf) return;
    leaf->attachedToBody = true;
    // A null body leaves the leaf marked as attached but following nothing, so
    // updateFollowingLeaves passes over it.
    leaf->followedBody = body;
}

void simSceneDynamicVisual::updateFollowingLeaves() {
    if (!object) return;
    for (simSceneLeaf* leaf : object->leaves)
        if (leaf->followedBody && leaf->followedBody->renderMatrix) leaf->setTransform(*leaf->followedBody->renderMatrix);
}
