#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/math/simMatrix.h"

class simSceneLeaf;

// One level of the scene's state tree: the leaves below a node share the value of its state
// id and of every ancestor's, so the node pass sets each state once per group of leaves.
class simSceneNode {
public:
    simSceneNode(int stateId, uintptr_t stateValue, simSceneNode* parent);
    virtual ~simSceneNode();

    // Applies the node's state (or the override for its id), then renders the child nodes,
    // or, at the last level, the leaves that are not shadow-only.
    void render(const simMatrix* passMatrix);
    simSceneNode* findChild(uintptr_t value) const;

    int leavesBelow = 0;
    std::vector<simSceneNode*> children;  // owned
    std::vector<simSceneLeaf*> leaves;
    simSceneNode* parent = nullptr;
    int stateId = 0;
    uintptr_t stateValue = 0;
};
