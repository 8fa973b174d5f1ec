#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/simDynamicGeometryNode.h"

class simHeirachyNode;

// A geometry's hierarchy node as the physics sees it: for triangle-mesh shapes and detachable
// parts. The vertices are the geometry's vertex-buffer contents that it keeps in memory (the
// device buffer is write-only), so locking never touches the device.
class simSceneGeometryNode : public simDynamicGeometryNode {
public:
    explicit simSceneGeometryNode(simHeirachyNode* node);

    std::string getNodeName() const override;
    int getNodeIndex() const override;
    simBoundingBox getNodeBounds() const override;
    // Every texture layer's optree ranges, layers and ranges in order.
    void getVertexRanges(std::vector<std::pair<int, int>>& ranges) const override;
    const unsigned char* lockVertices(int& vertexCount) override;
    void unlockVertices() override;

    simHeirachyNode* getNode() const { return node; }
    bool isLocked() const { return locked; }

private:
    simHeirachyNode* node = nullptr;
    bool locked = false;
};
