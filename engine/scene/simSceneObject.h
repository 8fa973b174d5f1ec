#pragma once
#include <string>
#include <vector>

#include "engine/core/simColour.h"
#include "engine/core/simBoundingBox.h"
#include "engine/scene/simSceneMath.h"

class simSceneLeaf;
class simSceneLeafRenderable;

// A drawable object of the scene (the application's objects derive from it): its leaves, one
// record per geometry node that the leaves fill, and its visibility.
class simSceneObject {
public:
    struct nodeRecord {
        simMatrix finalMatrix, preTransform, postTransform, local;
        simColour colour;
        float colourFloats[4] = {0, 0, 0, 1};
    };

    simSceneObject();
    virtual ~simSceneObject();
    // Called for every object at the start of every scene render.
    virtual void prepareForRender() = 0;

    void markChanged(int id);
    simSceneLeaf* findLeaf(const std::string& name) const;
    void findLeaves(const std::string& name, std::vector<simSceneLeaf*>& out) const;
    simSceneLeaf* findLeafByRenderable(const simSceneLeafRenderable* renderable) const;
    // One identity matrix and one record (colour 0, 0, 0, 255) per geometry node.
    void setNodeCount(int count);

    bool visible = true;
    bool changed = false;
    std::vector<nodeRecord> nodeRecords;
    std::vector<simMatrix> nodeMatrices;
    simMatrix planarShadowMatrix;
    simBoundingBox volumes[4];
    std::vector<simSceneLeaf*> leaves;  // owned
    int currentId = 0;
    int previousId = 0;
};
