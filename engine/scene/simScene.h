#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/scene/simSceneCameras.h"
#include "engine/scene/simSceneGlowHandler.h"
#include "engine/scene/simSceneLights.h"
#include "engine/scene/simSceneReflector.h"
#include "engine/scene/simSceneShadower.h"
#include "platform/gfx/math/simMatrix.h"

class simCamera;
class simEffectsHeader;
class simSceneLeaf;
class simSceneNode;
class simSceneObject;

// Everything drawn in 3-D: the cameras, the lights, the scene objects and their leaves. Opaque leaves are
// filed into a tree of nodes keyed by the renderer states current when they were created (ids
// 1 to 20, one level each), so the node pass sets every state once per group; blended leaves
// are drawn after them from farthest to nearest, after the particles.
class simScene {
public:
    simScene();
    virtual ~simScene();

    // Draws the scene for every camera in list order, with the shadow map or planar shadows,
    // the reflection map and the glows when those are on.
    void render(bool shadows, bool glows);
    // Sets the handlers from the options "default_shadowQuality" and "default_reflections" (off
    // keeps reflections off); the application calls it again when they change. The glow pass is
    // switched on by whoever needs it (the flying site asks for it for the sun's glow or a dark
    // site's glows); "default_glows" is read every frame.
    void applyQualityOptions();
    // The handlers' render targets, dropped before a device reset and made again after it.
    void onDeviceResetStart();
    void onDeviceRestoreEnd();
    virtual void renderNodes(const simMatrix* passMatrix);
    virtual void renderSorted(const simMatrix* passMatrix);
    void addLeafToNodeTree(simSceneLeaf* leaf);
    void replaceNodeStateValue(int stateId, uintptr_t oldValue, uintptr_t newValue);
    // Refills the sorted list with the blended ordinary leaves, nearest to the camera first.
    void sortBlendedLeaves(const simCamera& camera);

    // Declared first: the handlers are destroyed after everything else.
    simSceneShadower shadower;
    simSceneReflector reflector;
    simSceneGlowHandler glowHandler;
    simSceneCameras cameras;
    simEffectsHeader* effectsHeader = nullptr;  // owned: the particle system
    simSceneLights lights;
    int nodeCount = 0;
    int leafCount = 0;
    std::vector<simSceneNode*> rootNodes;  // owned
    std::vector<simSceneLeaf*> renderLists[2];  // 0 opaque, 1 blended
    std::vector<simSceneObject*> objects;
    std::vector<simSceneLeaf*> sortedLeaves;
    // (state id, value) pairs that replace the nodes' own values, during the reflection pass.
    std::vector<std::pair<int, uintptr_t>> stateOverrides;
    // For the shadow and glow passes: the leaves that cast shadows (ordinary and shadow-only
    // ones), and the ordinary leaves that glow and that do not.
    std::vector<simSceneLeaf*> shadowCasters;
    std::vector<simSceneLeaf*> glowSources;
    std::vector<simSceneLeaf*> glowOthers;
};

extern simScene* g_scene;
