/*
 * Draws a geometry's vertex ranges straight to the scene renderer. Control runs from the geometry
 * down its node tree to layers and then ranges, and each level writes renderer states that the
 * next relies on: the geometry selects the vertex buffer, the layer its material and overrides,
 * the range its colour factor. Both tree walks visit children before the node's own layers. The
 * static walk takes its matrices from scene leaves, while the animated walk composes them from
 * node to node.
 */
#include "engine/core/simColour.h"
#include "engine/core/simEngineServices.h"
#include "engine/scene/simAnimation.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simSceneObject.h"
#include "engine/scene/simSceneRenderer.h"

// Needs the vertex buffer, material and world transform to be set beforehand; only the colour
// factor is handled here. Kinds 3 and 5 draw nothing.
void simOptreeNode::render(const simColour* colour) {
    if (endVertex == 0 || firstVertex >= endVertex || kind == 3 || kind == 5) return;
    simSceneRenderer* r = g_services.sceneRenderer;
    if (!r) return;
    if (!r->getState(simSceneRenderer::vertexBuffer)) {
        r->print("no buffer");
        return;
    }
    // The range is half open and holds a triangle list, so firstVertex 30 and endVertex 90 give 20
    // triangles.
    uint32_t triangles = (endVertex - firstVertex) / 3;
    if (!r->getState(simSceneRenderer::shaderEffect)) {
        bool changed = false;
        // An alpha of 128 draws with mode 2 and factor 128, then puts the mode back to 0 so later
        // ranges don't inherit it. An alpha of 255 leaves these states alone.
        if (colour && colour->alpha >= 1 && colour->alpha <= 254) {
            r->setState(simSceneRenderer::textureFactorMode, 2);
            r->setState(simSceneRenderer::textureFactorAlpha, static_cast<uintptr_t>(colour->alpha));
            changed = true;
        }
        r->drawTriangles(firstVertex, triangles);
        if (changed) r->setState(simSceneRenderer::textureFactorMode, 0);
        return;
    }
    float c[4] = {1, 1, 1, 1};
    if (colour) {
        c[0] = colour->red / 255.0f;
        c[1] = colour->green / 255.0f;
        c[2] = colour->blue / 255.0f;
        c[3] = colour->alpha / 255.0f;
    }
    if (r->getState(simSceneRenderer::textureFactorAlpha) >= 1) {
        r->setState(simSceneRenderer::textureFactorMode, 1);
    } else {
        r->setState(simSceneRenderer::textureFactorMode, 0);
        r->setState(simSceneRenderer::textureFactorAlpha, 0);
    }
    r->drawTrianglesWithEffect(firstVertex, triangles, c);
}

void simOptreeNode::renderRange() {
    simSceneRenderer* r = g_services.sceneRenderer;
    if (!r || !layer || !layer->geometry || endVertex == 0 || firstVertex >= endVertex) return;
    // Selects the buffer itself, so it can be called outside a geometry's render pass, but
    // material, effect and world transform stay as the caller left them.
    r->setState(simSceneRenderer::vertexBuffer, r->getVertexBufferState(*layer->geometry));
    r->drawTriangles(firstVertex, (endVertex - firstVertex) / 3);
}

void simTextureLayer::render(uintptr_t textureOverride, const simColour* colour, uintptr_t effect) {
    simSceneRenderer* r = g_services.sceneRenderer;
    if (!r) return;
    r->applyMaterial(material);
    // The overrides follow applyMaterial so that they have the last word over any state the
    // material sets.
    if (textureOverride) r->setState(simSceneRenderer::texture0, textureOverride);
    if (effect) r->setState(simSceneRenderer::shaderEffect, effect);
    if (colour && colour->alpha < 255) r->setState(simSceneRenderer::alphaBlend, 1);
    for (auto& range : ranges) range->render(colour);
}

void simGeometry::render(const simMatrix* parentMatrix, simSceneObject* object, uintptr_t effect) {
    simSceneRenderer* r = g_services.sceneRenderer;
    if (!hasVertexBuffer() || !r) return;
    r->setState(simSceneRenderer::vertexBuffer, r->getVertexBufferState(*this));
    simMatrix parent = parentMatrix ? *parentMatrix : simMatrix();
    for (auto& root : rootNodes) _renderNode(root.get(), parent, object, effect);
}

// The parent matrix goes down unchanged, because no node matrix is composed here: each leaf's
// finalMatrix already places its range. Children of an undrawn node are still visited. The
// renderer is used unchecked, since render has already returned when there is none.
void simGeometry::_renderNode(simHeirachyNode* node, const simMatrix& parent, simSceneObject* object,
                              uintptr_t effect) {
    simSceneRenderer* r = g_services.sceneRenderer;
    for (auto& child : node->children) _renderNode(child.get(), parent, object, effect);
    if (!node->isDrawn()) return;
    for (auto& layer : node->layers) {
        r->applyMaterial(layer->material);
        if (effect) r->setState(simSceneRenderer::shaderEffect, effect);
        for (auto& range : layer->ranges) {
            if (object) {
                simSceneLeaf* leaf = object->findLeafByRenderable(range.get());
                // A range for which the object has no leaf is skipped.
                if (!leaf) continue;
                r->setWorldTransform(leaf->finalMatrix * parent);
                range->render(&leaf->colour);
            } else {
                range->render(nullptr);
            }
        }
    }
}

void simGeometry::renderAnimated(const simMatrix* parentMatrix, double time, bool animate,
                                 uintptr_t textureOverride, const simColour* colour, uintptr_t effect) {
    simSceneRenderer* r = g_services.sceneRenderer;
    if (!hasVertexBuffer() || !r) return;
    r->setState(simSceneRenderer::vertexBuffer, r->getVertexBufferState(*this));
    simMatrix parent = parentMatrix ? *parentMatrix : simMatrix();
    for (auto& root : rootNodes) _renderAnimatedNode(root.get(), parent, time, animate, textureOverride, colour, effect);
}

void simGeometry::_renderAnimatedNode(simHeirachyNode* node, const simMatrix& parent, double time, bool animate,
                                      uintptr_t textureOverride, const simColour* colour, uintptr_t effect) {
    // With animate off, every node gets the caller's matrix unchanged.
    simMatrix matrix = animate ? simAnimation::nodeMatrix(*node, parent, time) : parent;
    for (auto& child : node->children)
        _renderAnimatedNode(child.get(), matrix, time, animate, textureOverride, colour, effect);
    // Set only after the recursion, because each child sets its own world transform and would
    // otherwise leave it in place for this node's layers.
    g_services.sceneRenderer->setWorldTransform(matrix);
    if (!node->isDrawn()) return;
    for (auto& layer : node->layers) layer->render(textureOverride, colour, effect);
}
