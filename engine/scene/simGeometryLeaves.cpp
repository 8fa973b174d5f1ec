/*
 * Turns a geometry's node tree into scene leaves, walking from the roots down and multiplying each
 * node's key matrix into its parent's. Nothing is drawn, yet the renderer states are set up layer
 * by layer as for drawing, and the blend flag given to each leaf is read back from them. The
 * shader effect state is cleared again afterwards.
 */
#include "engine/core/utils.h"
#include "engine/core/simEngineServices.h"
#include "engine/scene/simAnimation.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simSceneObject.h"
#include "engine/scene/simSceneRenderer.h"

void simGeometry::createSceneLeaves(simScene* scene, simSceneObject* object, const simMatrix* matrix,
                                    uintptr_t effect, bool castShadows, bool glow) {
    // Must come before the walk, which stores matrices in the object by node index and skips an
    // index outside nodeMatrices.
    if (object) object->setNodeCount(static_cast<int>(nodes.size()));
    simMatrix root = matrix ? baseMatrix * *matrix : baseMatrix;
    if (!hasVertexBuffer()) return;
    for (auto& node : rootNodes) node->createSceneLeaves(scene, object, root, effect, castShadows, glow);
    if (g_services.sceneRenderer) g_services.sceneRenderer->setState(simSceneRenderer::shaderEffect, 0);
}

void simHeirachyNode::createSceneLeaves(simScene* scene, simSceneObject* object, const simMatrix& matrix,
                                        uintptr_t effect, bool castShadows, bool glow) {
    if (!scene) {
        reportSeriousError("simHeirachyNode::createSceneLeaves - no scene supplied");
        return;
    }
    if (!object) return;  // leaves belong to an object; without one nothing would own them
    simSceneRenderer* r = g_services.sceneRenderer;
    if (kind != 1 && r && geometry) r->setState(simSceneRenderer::vertexBuffer, r->getVertexBufferState(*geometry));
    // A missing or disabled key adds nothing, so the node takes its parent's matrix. leafMatrix
    // belongs to the node and is overwritten by each call, while nodeMatrices holds the result per
    // object.
    leafMatrix = (currentKey && currentKey->disabled == 0) ? currentKey->matrix * matrix : matrix;
    if (index >= 0 && index < static_cast<int>(object->nodeMatrices.size()))
        object->nodeMatrices[index] = leafMatrix;

    // Collision and helper nodes hand no shadow flag to their leaves.
    bool shadowFlag = castShadows && kind != kindCollision && kind != kindHelper;
    for (auto& layer : layers) {
        if (r) r->applyMaterial(layer->material);
        if (r && effect) r->setState(simSceneRenderer::shaderEffect, effect);
        bool unlit = layer->layerFlags[0] != 0;
        // Lighting is saved per layer and restored after its leaves, so an unlit layer doesn't
        // switch it off for the next one.
        uintptr_t savedLighting = r ? r->getState(simSceneRenderer::lighting) : 0;
        if (unlit && r) r->setState(simSceneRenderer::lighting, 0);
        bool glowing = glow && layer->material && layer->material->glow > 0;
        for (auto& range : layer->ranges) {
            // Reflects the material just applied; without a renderer it is false.
            bool blended = r && r->getState(simSceneRenderer::alphaBlend) != 0;
            auto* leaf = new simSceneLeaf(object, range.get(), &leafMatrix, name, static_cast<int>(kind), blended,
                                          shadowFlag, glowing, index);
            scene->addLeafToNodeTree(leaf);
        }
        if (unlit && r) r->setState(simSceneRenderer::lighting, savedLighting);
    }
    // The leaf refers to the node itself rather than to a range, and it isn't passed to
    // addLeafToNodeTree.
    if (layers.empty()) new simSceneLeaf(object, this, &leafMatrix, name, static_cast<int>(kind), true, false, false, index);

    for (auto& child : children) child->createSceneLeaves(scene, object, leafMatrix, effect, castShadows, glow);
    if (r) r->setState(simSceneRenderer::shaderEffect, 0);
}
