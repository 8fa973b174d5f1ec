#pragma once
#include <string>
#include <vector>

#include "engine/physics/simDynamicMath.h"

class simDynamicObjectBody;
class simSceneLeaf;

// What the physics needs of the scene object that draws a dynamic object: the leaves drawn
// for a node, their world positions, the current per-node matrices, and binding a leaf to a
// body so that it is drawn with that body from then on. The scene layer implements it.
class simDynamicVisual {
public:
    virtual ~simDynamicVisual() = default;
    // Appends every leaf (opaque to the physics) whose hierarchy node has that name.
    virtual void findLeaves(const std::string& nodeName, std::vector<simSceneLeaf*>& leaves) = 0;
    virtual simDynamicMath::vec3 getLeafWorldPosition(simSceneLeaf* leaf) = 0;
    // The current matrix of the node with that index.
    virtual simDynamicMath::mat4 getNodeMatrix(int nodeIndex) = 0;
    // Marks the leaf as attached to a body and makes it follow the body.
    virtual void attachLeafToBody(simSceneLeaf* leaf, simDynamicObjectBody* body) = 0;
};
