/*
 * Builds and draws the state tree: a node sets its state, then hands the pass matrix down to its
 * children or draws its leaves. Nodes own their children but not their leaves, and count
 * themselves in the scene.
 */
#include "engine/scene/simSceneNode.h"
#include "engine/core/simEngineServices.h"

#include "engine/scene/simScene.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simSceneRenderer.h"

simSceneNode::simSceneNode(int id, uintptr_t value, simSceneNode* p) : parent(p), stateId(id), stateValue(value) {
    if (g_scene) g_scene->nodeCount++;
}

simSceneNode::~simSceneNode() {
    for (simSceneNode* child : children) delete child;
    // The leaves outlive the node; with the pointer cleared, their own destructors skip the tree.
    for (simSceneLeaf* leaf : leaves) leaf->ownerNode = nullptr;
    if (g_scene) g_scene->nodeCount--;
}

simSceneNode* simSceneNode::findChild(uintptr_t value) const {
    for (simSceneNode* child : children)
        if (child->stateValue == value) return child;
    return nullptr;
}

void simSceneNode::render(const simMatrix* passMatrix) {
    if (g_services.sceneRenderer) {
        bool overridden = false;
        // The first override with this id replaces the node's value for the whole pass below it.
        // Otherwise a node with state id 0 sets nothing.
        if (g_scene)
            for (const auto& o : g_scene->stateOverrides)
                if (o.first == stateId) {
                    g_services.sceneRenderer->setState(stateId, o.second);
                    overridden = true;
                    break;
                }
        if (!overridden && stateId != 0) g_services.sceneRenderer->setState(stateId, stateValue);
    }
    if (!children.empty()) {
        for (simSceneNode* child : children) child->render(passMatrix);
        // Leaves are drawn only by a node without children, so a node holding both would draw just
        // the children.
        return;
    }
    for (simSceneLeaf* leaf : leaves)
        if (leaf->kind != 4) leaf->render(passMatrix);
}
