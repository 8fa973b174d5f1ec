/*
 * Drives the drawing of a 3-D frame and files opaque leaves into a tree keyed by renderer state. A
 * frame prepares the objects, updates the cameras, draws the maps, the node tree and the sorted
 * leaves for each camera, then adds the glows once over the full viewport. addLeafToNodeTree reads
 * the renderer's states at the moment of the call, so they must already be those the leaf is to be
 * drawn with. The renderer service may be absent: the state helpers then read 0 and write nothing.
 */
#include "engine/scene/simScene.h"
#include "engine/core/simEngineServices.h"

#include <algorithm>

#include "engine/core/simConsole.h"
#include "engine/core/simOptions.h"
#include "engine/core/simStopwatch.h"
#include "engine/scene/simCamera.h"
#include "engine/scene/simEffectsHeader.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simSceneNode.h"
#include "engine/scene/simSceneObject.h"
#include "engine/scene/simSceneRenderer.h"

simScene* g_scene = nullptr;

namespace {
uintptr_t currentState(int id) { return g_services.sceneRenderer ? g_services.sceneRenderer->getState(id) : 0; }
void setState(int id, uintptr_t value) {
    if (g_services.sceneRenderer) g_services.sceneRenderer->setState(id, value);
}
}  // namespace

simScene::simScene() {
    simLog("Creating scene...");
    g_scene = this;
    effectsHeader = new simEffectsHeader();
    rootNodes.push_back(new simSceneNode(0, 0, nullptr));
    simLog("done\n");
}

simScene::~simScene() {
    simLog("Destroying scene...");
    for (auto it = rootNodes.begin(); it != rootNodes.end();) {
        // A root with a positive count is kept, because leaves filed below it hold ownerNode
        // pointers into its tree.
        if ((*it)->leavesBelow <= 0) {
            delete *it;
            it = rootNodes.erase(it);
        } else {
            ++it;
        }
    }
    delete effectsHeader;
    effectsHeader = nullptr;
    simLog("done\n");
    lights.deleteAll();
    simLog("Destroying scene cameras...");
    // The loop runs over a copy, so it stays valid if deleting a camera takes it out of the
    // scene's list through removeCamera.
    std::vector<simCamera*> list = cameras.cameras;
    for (simCamera* camera : list) delete camera;
    cameras.cameras.clear();
    cameras.mainCamera = nullptr;
    simLog("done\n");
    // Cleared only while it still points here, so a scene created later keeps the global.
    if (g_scene == this) g_scene = nullptr;
}

void simScene::applyQualityOptions() {
    float size = 0;
    bool enabled = false, high = false;
    // Without options the quality falls back to "Medium". One size serves as width and height, so
    // the shadow map is square.
    simSceneShadower::settingsForQuality(g_options ? g_options->default_shadowQuality : "Medium", size, enabled, high);
    shadower.setShadowSettings(size, size, enabled, high);
    // The flying site's water switches reflections on; the option can only keep them off.
    if (g_options && !g_options->default_reflections) reflector.setEnabled(false);
}

void simScene::onDeviceResetStart() {
    shadower.onDeviceResetStart();
    reflector.onDeviceResetStart();
    glowHandler.onDeviceResetStart();
}

void simScene::onDeviceRestoreEnd() {
    shadower.onDeviceRestoreEnd();
    reflector.onDeviceRestoreEnd();
    glowHandler.onDeviceRestoreEnd();
}

void simScene::render(bool shadows, bool glows) {
    // Without a camera the whole frame is skipped, and the objects keep their changed flags for a
    // later call.
    if (cameras.cameras.empty()) return;
    for (simSceneObject* object : objects) {
        object->prepareForRender();
        object->changed = false;
    }
    cameras.update();
    if (g_services.sceneRenderer) g_services.sceneRenderer->onSceneRenderStart();
    // The casters are gathered once and serve all cameras. This comes after prepareForRender, so
    // it sees the objects as they are for this frame.
    if (shadows && shadower.width > 0 && shadower.height > 0) shadower.collectCasters();
    simStopwatch passTime;
    passTime.start();
    for (size_t i = 0; i < cameras.cameras.size(); ++i) {
        simCamera* camera = cameras.cameras[i];
        // Must precede the passes below: renderSorted asks the renderer for the current camera and
        // sorts the leaves by distance to it.
        if (g_services.sceneRenderer) g_services.sceneRenderer->setCurrentCamera(camera, static_cast<int>(i));
        camera->applyToRenderer();
        if (shadows) shadower.renderShadowMap();
        reflector.renderReflectionMap();
        if (g_services.sceneRenderer) g_services.sceneRenderer->onCameraPassStart();
        if (shadows) shadower.renderPlanarShadows();
        renderNodes(nullptr);
        if (g_services.sceneRenderer) g_services.sceneRenderer->onOpaquePassEnd();
        if (g_services.sceneRenderer) g_services.sceneRenderer->onSortedPassStart();
        renderSorted(nullptr);
        if (g_services.sceneRenderer) g_services.sceneRenderer->onCameraPassEnd();
    }
    if (!g_services.sceneRenderer) return;
    g_services.sceneRenderer->setSceneTime(passTime.getElapsed());
    // The viewport still belongs to the last camera, which may cover only part of the screen, so
    // it is widened before the steps that serve the whole picture.
    g_services.sceneRenderer->setFullViewport();
    setState(simSceneRenderer::shaderEffect, 0);
    setState(simSceneRenderer::fogEnable, 0);
    g_services.sceneRenderer->onCameraPassesEnd();
    g_services.sceneRenderer->setWorldTransform(simMatrix());
    setState(simSceneRenderer::alphaBlend, 1);
    setState(simSceneRenderer::depthFunction, 4);
    setState(simSceneRenderer::depthWrite, 0);
    setState(simSceneRenderer::cullMode, 0);
    setState(simSceneRenderer::lighting, 0);
    setState(simSceneRenderer::textureFactorMode, 0);
    if (glows && glowHandler.isActive()) {
        glowHandler.renderGlowSources();
        glowHandler.composite();
    }
}

void simScene::renderNodes(const simMatrix* passMatrix) {
    setState(simSceneRenderer::alphaBlend, 0);
    for (simSceneNode* root : rootNodes) root->render(passMatrix);
    if (g_services.sceneRenderer) g_services.sceneRenderer->onNodePassEnd(passMatrix);
}

void simScene::renderSorted(const simMatrix* passMatrix) {
    if (effectsHeader) effectsHeader->render();
    setState(simSceneRenderer::alphaBlend, 1);
    setState(simSceneRenderer::depthWrite, 0);
    simCamera* camera = g_services.sceneRenderer ? g_services.sceneRenderer->getCurrentCamera() : nullptr;
    if (!renderLists[1].empty() && camera) {
        sortBlendedLeaves(*camera);
        // The list runs from nearest to farthest, so it is walked backwards: nearer leaves then
        // blend over those behind them.
        for (auto it = sortedLeaves.rbegin(); it != sortedLeaves.rend(); ++it) {
            simSceneLeaf* leaf = *it;
            // The leaf's recorded states are set in full, so none of these ids carries a value
            // over from the previous leaf.
            for (int id = 0; id < simSceneRenderer::recordedStates; ++id) setState(id, leaf->states[id]);
            leaf->render(passMatrix);
        }
    }
    if (g_services.sceneRenderer) g_services.sceneRenderer->onSortedPassEnd(passMatrix);
}

void simScene::sortBlendedLeaves(const simCamera& camera) {
    sortedLeaves.clear();
    for (simSceneLeaf* leaf : renderLists[1]) {
        // Leaves of another kind stay out of the sorted list, and renderSorted therefore does not
        // draw them.
        if (leaf->kind != 0) continue;
        // A leaf's distance is that of its nearest box corner. It stays squared because only the
        // order matters. The start value is also a ceiling: leaves farther away than 10000 units
        // all count as 1e8.
        float nearest = 1e8f;
        for (const simVector3& corner : leaf->worldVolume.corners)
            nearest = std::min(nearest, simVec3LengthSq(corner - camera.position));
        leaf->squaredDistance = nearest;
        // Inserting before the first farther leaf keeps equal ones in list order: a new 4 in {1,
        // 4, 9} goes between 4 and 9.
        auto at = std::find_if(sortedLeaves.begin(), sortedLeaves.end(),
                               [&](const simSceneLeaf* s) { return s->squaredDistance > nearest; });
        sortedLeaves.insert(at, leaf);
    }
}

void simScene::addLeafToNodeTree(simSceneLeaf* leaf) {
    // With blending on, the leaf is not filed and gets no owner node here.
    if (currentState(simSceneRenderer::alphaBlend)) return;
    simSceneNode* node = nullptr;
    for (simSceneNode* root : rootNodes)
        if (root->stateValue == currentState(root->stateId)) {
            node = root;
            break;
        }
    if (!node) {
        // The new root has id 0 and value 0, so the search above finds it again as long as state 0
        // reads 0.
        node = new simSceneNode(0, 0, nullptr);
        rootNodes.push_back(node);
    }
    // One level for each state in fixed order, so the children of a node share a state id and
    // findChild needs only the value. Leaves that agree on states 1 to 7 and differ in 8 share
    // seven nodes below the root, then part.
    for (int k = 0; k < 20; ++k) {
        uintptr_t value = currentState(k + 1);
        simSceneNode* child = node->findChild(value);
        if (!child) {
            child = new simSceneNode(k + 1, value, node);
            node->children.push_back(child);
        }
        node = child;
    }
    node->leaves.push_back(leaf);
    leaf->ownerNode = node;
    // The leaf is counted in each ancestor up to the root, whose count the destructor reads to
    // decide whether the tree can be deleted.
    for (simSceneNode* n = node; n; n = n->parent) n->leavesBelow++;
}

namespace {
void replaceIn(simSceneNode* node, int stateId, uintptr_t oldValue, uintptr_t newValue) {
    // Nodes are rewritten in place and not merged, so a sibling that already has the new value
    // stays a separate node.
    if (node->stateId == stateId && node->stateValue == oldValue) node->stateValue = newValue;
    for (simSceneNode* child : node->children) replaceIn(child, stateId, oldValue, newValue);
}
}  // namespace

void simScene::replaceNodeStateValue(int stateId, uintptr_t oldValue, uintptr_t newValue) {
    for (simSceneNode* root : rootNodes) replaceIn(root, stateId, oldValue, newValue);
}
