#pragma once
#include <cstdint>
#include <string>

#include "engine/core/simColour.h"
#include "engine/core/simBoundingBox.h"
#include "engine/scene/simSceneMath.h"
#include "engine/scene/simSceneRenderer.h"

class simDynamicObjectBody;
class simSceneLeafRenderable;
class simSceneNode;
class simSceneObject;

// One drawable item of a scene object: a renderable with the renderer states that were
// current when it was created, its matrices, colour and bounding volumes. Opaque leaves sit
// in the scene's state tree; blended ones are drawn from farthest to nearest.
class simSceneLeaf {
public:
    simSceneLeaf(simSceneObject* owner, simSceneLeafRenderable* renderable, const simMatrix* world,
                 const std::string& name, int kind, bool blended, bool castsShadow, bool glowSource, int nodeIndex);
    virtual ~simSceneLeaf();

    void setTransform(const simMatrix& world);
    void setPreTransform(const simMatrix* matrix);
    void setPostTransform(const simMatrix* matrix);
    void setLocalTransform(const simMatrix* matrix);
    void copyNodeMatricesToObject();
    void copyNodeTransformToObject();
    // Sets the colour (0..255 each) and its float form.
    void setColour(int red, int green, int blue, int alpha);
    void render(const simMatrix* passMatrix);

    simBoundingBox localVolume;
    simBoundingBox worldVolume;
    uintptr_t textureOverride = 0;
    uintptr_t replacedTexture = 0;
    std::string name;
    float userValue = 0;
    simColour colour;
    float colourFloats[4] = {1, 1, 1, 1};
    int renderList = 0;
    float squaredDistance = 0;
    simSceneLeafRenderable* renderable = nullptr;
    simSceneObject* owner = nullptr;
    simSceneNode* ownerNode = nullptr;
    uintptr_t material = 0;
    int kind = 0;
    uintptr_t states[simSceneRenderer::recordedStates] = {};
    simMatrix world, preTransform, postTransform, finalMatrix, local;
    bool castsShadow = false;
    bool glowSource = false;
    int nodeIndex = 0;
    // The physics body whose drawn transform the leaf follows (none: it keeps its own matrix),
    // whether it is that body's root leaf, and whether a detached part bound it to a body.
    simDynamicObjectBody* followedBody = nullptr;
    bool rootLeaf = false;
    bool attachedToBody = false;

private:
    void _updateFinal();
    void _leaveNode();
};
