#pragma once
#include <string>
#include <vector>

#include "engine/physics/simDynamicVisual.h"

class simSceneObject;

// A scene object as the physics sees it when a part comes off: its leaves by node name, where
// they are drawn, its per-node matrices, and binding a leaf to the part's body. A bound leaf
// takes the body's render matrix each time updateFollowingLeaves runs (once per frame, before
// the object is drawn).
class simSceneDynamicVisual : public simDynamicVisual {
public:
    explicit simSceneDynamicVisual(simSceneObject* object);

    // Appends the object's leaves (simSceneLeaf pointers) whose hierarchy node has that name.
    void findLeaves(const std::string& nodeName, std::vector<simSceneLeaf*>& leaves) override;
    // The centre of the leaf's own bounding box where the leaf is drawn (its final matrix).
    simDynamicMath::vec3 getLeafWorldPosition(simSceneLeaf* leaf) override;
    // The object's current matrix of that node; the identity for an index it does not have.
    simDynamicMath::mat4 getNodeMatrix(int nodeIndex) override;
    // Marks the leaf attached and makes it follow the body; it keeps its matrix until the next
    // updateFollowingLeaves, when the body's drawing state is current.
    void attachLeafToBody(simSceneLeaf* leaf, simDynamicObjectBody* body) override;

    // Every leaf of the object that follows a body with a render matrix gets that matrix.
    void updateFollowingLeaves();
    simSceneObject* getObject() const { return object; }

private:
    simSceneObject* object = nullptr;
};
