/*
 * Keeps a leaf registered wherever the scene and its object need it, and draws it. The constructor
 * records the renderer's current states and enters the leaf in its owner's list and the scene's
 * lists by kind and flags; the destructor takes it out of all of them and prunes state tree nodes
 * left empty. The setters keep the matrices, the world volume and both colour forms in step, and
 * render uses these to cull, place and tint the renderable, restoring the states it replaces.
 */
#include "engine/scene/simSceneLeaf.h"
#include "engine/core/simEngineServices.h"

#include <algorithm>

#include "engine/scene/simCamera.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneLeafRenderable.h"
#include "engine/scene/simSceneNode.h"
#include "engine/scene/simSceneObject.h"

namespace {
// Removes every occurrence and does nothing when the leaf is absent, so the destructor can call it
// on each list without knowing which ones hold the leaf.
void eraseFrom(std::vector<simSceneLeaf*>& list, simSceneLeaf* leaf) {
    list.erase(std::remove(list.begin(), list.end(), leaf), list.end());
}
}  // namespace

simSceneLeaf::simSceneLeaf(simSceneObject* ownerObject, simSceneLeafRenderable* r, const simMatrix* worldMatrix,
                           const std::string& leafName, int leafKind, bool blended, bool shadow, bool glow, int node)
    : name(leafName), renderable(r), owner(ownerObject), kind(leafKind), castsShadow(shadow), glowSource(glow),
      nodeIndex(node) {
    if (renderable) localVolume = renderable->bounds;
    world = worldMatrix ? *worldMatrix : simMatrix();
    // The local, pre and post matrices are still identity here, so the full product of
    // _updateFinal comes down to the world matrix.
    finalMatrix = world;
    worldVolume = localVolume;
    worldVolume.transform(world);
    material = g_services.sceneRenderer ? g_services.sceneRenderer->getState(simSceneRenderer::material) : 0;
    setColour(255, 255, 255, 255);
    if (owner) owner->leaves.push_back(this);
    // List 0 holds the opaque leaves and list 1 the blended ones. The destructor looks in the list
    // this index names, so it must not change while the leaf is registered.
    renderList = blended ? 1 : 0;
    if (g_scene) {
        g_scene->renderLists[renderList].push_back(this);
        // Shadow-only leaves (kind 4) cast shadows though no pass draws them.
        if (castsShadow && (kind == 0 || kind == 4)) g_scene->shadowCasters.push_back(this);
        // Only leaves of kind 0 take part in the glow pass, each in exactly one of the two lists.
        if (kind == 0) {
            if (glowSource)
                g_scene->glowSources.push_back(this);
            else
                g_scene->glowOthers.push_back(this);
        }
        g_scene->leafCount++;
    }
    // The states are a snapshot: the creator must set texture, effect, buffer and the rest before
    // making the leaf, and later changes in the renderer do not reach it. Without a renderer they
    // are all 0.
    for (int id = 0; id < simSceneRenderer::recordedStates; ++id)
        states[id] = g_services.sceneRenderer ? g_services.sceneRenderer->getState(id) : 0;
}

simSceneLeaf::~simSceneLeaf() {
    // Done first, while g_scene and the node tree can still be reached through the leaf.
    _leaveNode();
    if (g_scene) {
        eraseFrom(g_scene->renderLists[renderList], this);
        eraseFrom(g_scene->sortedLeaves, this);
        eraseFrom(g_scene->shadowCasters, this);
        eraseFrom(g_scene->glowSources, this);
        eraseFrom(g_scene->glowOthers, this);
        g_scene->leafCount--;
    }
    if (owner) eraseFrom(owner->leaves, this);
}

void simSceneLeaf::_leaveNode() {
    simSceneNode* node = ownerNode;
    if (!node) return;
    // Cleared before the pruning, so the leaf never points at a node that is about to be deleted.
    ownerNode = nullptr;
    auto& list = node->leaves;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // All counts up to the root drop before any node is deleted, as the pruning below relies on
    // them. With a root, a child A and its child B holding just this leaf, B and A both fall to 0;
    // the step at A deletes B, and the step at the root deletes A.
    for (simSceneNode* n = node; n; n = n->parent) n->leavesBelow--;
    // Each node on the way up deletes its children that hold no leaves any more; the roots stay.
    for (simSceneNode* n = node; n;) {
        simSceneNode* parent = n->parent;
        auto& children = n->children;
        for (auto it = children.begin(); it != children.end();) {
            if ((*it)->leavesBelow <= 0) {
                delete *it;
                // The node's destructor does not touch its parent's list, so the pointer is erased
                // here.
                it = children.erase(it);
            } else {
                ++it;
            }
        }
        n = parent;
    }
}

// Matrix products do not commute, so this order matters: the pre matrix stands on the leaf's side
// of the world matrix and the post matrix beyond it. In render the pass matrix follows as the last
// factor.
void simSceneLeaf::_updateFinal() { finalMatrix = local * preTransform * world * postTransform; }

void simSceneLeaf::setTransform(const simMatrix& m) {
    world = m;
    // Starts again from the local volume each time; transforming the old world volume would add up
    // the moves of successive calls.
    worldVolume = localVolume;
    worldVolume.transform(world);
    _updateFinal();
}

void simSceneLeaf::setPreTransform(const simMatrix* m) {
    preTransform = m ? *m : simMatrix();
    _updateFinal();
}

void simSceneLeaf::setPostTransform(const simMatrix* m) {
    postTransform = m ? *m : simMatrix();
    _updateFinal();
}

// Only stores the matrix; finalMatrix takes it in when the world, pre or post matrix is next set.
void simSceneLeaf::setLocalTransform(const simMatrix* m) { local = m ? *m : simMatrix(); }

void simSceneLeaf::copyNodeMatricesToObject() {
    // An index outside the records, such as -1, means there is nothing to write to.
    // simSceneObject::setNodeCount resets the records, so the copy must be made again after it.
    if (!owner || nodeIndex < 0 || nodeIndex >= static_cast<int>(owner->nodeRecords.size())) return;
    auto& r = owner->nodeRecords[nodeIndex];
    r.preTransform = preTransform;
    r.postTransform = postTransform;
    r.local = local;
}

void simSceneLeaf::copyNodeTransformToObject() {
    if (!owner || nodeIndex < 0 || nodeIndex >= static_cast<int>(owner->nodeRecords.size())) return;
    auto& r = owner->nodeRecords[nodeIndex];
    r.finalMatrix = finalMatrix;
    r.colour = colour;
    for (int i = 0; i < 4; ++i) r.colourFloats[i] = colourFloats[i];
}

// Both forms are written together and must agree: 51 gives 51 / 255 = 0.2, and 255 gives 1. Values
// are not clamped.
void simSceneLeaf::setColour(int red, int green, int blue, int alpha) {
    colour.red = red;
    colour.green = green;
    colour.blue = blue;
    colour.alpha = alpha;
    colourFloats[0] = red / 255.0f;
    colourFloats[1] = green / 255.0f;
    colourFloats[2] = blue / 255.0f;
    colourFloats[3] = alpha / 255.0f;
}

void simSceneLeaf::render(const simMatrix* passMatrix) {
    if (!renderable || (owner && !owner->visible) || colour.alpha <= 0) return;
    simSceneRenderer* r = g_services.sceneRenderer;
    simCamera* camera = r ? r->getCurrentCamera() : nullptr;
    // The sphere test uses the world volume, which follows the world matrix but not the local, pre
    // or post matrices. Without a current camera nothing is culled.
    if (camera && !camera->isSphereInFrustum(worldVolume.centre, worldVolume.radius)) return;
    bool overridden = false;
    if (r && textureOverride) {
        // The node pass sets a state once for a whole group of leaves, so the old texture is kept
        // and put back afterwards; otherwise the next leaves would be drawn with this one's
        // override.
        replacedTexture = r->getState(simSceneRenderer::texture0);
        r->setState(simSceneRenderer::texture0, textureOverride);
        overridden = true;
    }
    uintptr_t savedEffect = 0;
    if (r && glowSource) {
        savedEffect = r->getState(simSceneRenderer::shaderEffect);
        // Glow sources are drawn with no shader effect. The user value below is therefore skipped
        // for them, since it is set only while an effect is current.
        r->setState(simSceneRenderer::shaderEffect, 0);
    }
    if (r && r->getState(simSceneRenderer::shaderEffect)) r->setEffectUserValue(userValue);
    if (r) r->setWorldTransform(passMatrix ? finalMatrix * *passMatrix : finalMatrix);
    renderable->render(&colour);
    if (r && glowSource) r->setState(simSceneRenderer::shaderEffect, savedEffect);
    if (r && overridden) r->setState(simSceneRenderer::texture0, replacedTexture);
}
