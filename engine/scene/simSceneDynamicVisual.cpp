#include "engine/scene/simSceneDynamicVisual.h"

#include "engine/physics/simDynamicObjectBody.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simSceneObject.h"

simSceneDynamicVisual::simSceneDynamicVisual(simSceneObject* o) : object(o) {}

void simSceneDynamicVisual::findLeaves(const std::string& nodeName, std::vector<void*>& leaves) {
    if (!object) return;
    std::vector<simSceneLeaf*> found;
    object->findLeaves(nodeName, found);
    leaves.insert(leaves.end(), found.begin(), found.end());
}

simDynamicMath::vec3 simSceneDynamicVisual::getLeafWorldPosition(void* leaf) {
    if (!leaf) return simDynamicMath::vec3();
    auto* l = static_cast<simSceneLeaf*>(leaf);
    return simDynamicMath::transformPoint(l->localVolume.centre, l->finalMatrix);
}

simDynamicMath::mat4 simSceneDynamicVisual::getNodeMatrix(int nodeIndex) {
    if (!object || nodeIndex < 0 || nodeIndex >= int(object->nodeMatrices.size())) return simDynamicMath::mat4();
    return object->nodeMatrices[nodeIndex];
}

void simSceneDynamicVisual::attachLeafToBody(void* leaf, simDynamicObjectBody* body) {
    if (!leaf) return;
    auto* l = static_cast<simSceneLeaf*>(leaf);
    l->attachedToBody = true;
    l->followedBody = body;
}

void simSceneDynamicVisual::updateFollowingLeaves() {
    if (!object) return;
    for (simSceneLeaf* leaf : object->leaves)
        if (leaf->followedBody && leaf->followedBody->renderMatrix) leaf->setTransform(*leaf->followedBody->renderMatrix);
}
