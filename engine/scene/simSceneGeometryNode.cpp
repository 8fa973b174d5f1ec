/*
 * Gives the physics a hierarchy node's name, index, bounds and vertices, without copying the
 * vertices. The pairs from getVertexRanges count vertices in the array that lockVertices returns.
 */
#include "engine/scene/simSceneGeometryNode.h"

#include <climits>

#include "engine/render/simRenderer.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simHeirachyNode.h"

static_assert(sizeof(simGeometryVertex) == simDynamicGeometryNode::vertexStride,
              "the physics reads the geometry's vertices with its own stride");

simSceneGeometryNode::simSceneGeometryNode(simHeirachyNode* n) : node(n) {}

std::string simSceneGeometryNode::getNodeName() const { return node ? node->name : std::string(); }

int simSceneGeometryNode::getNodeIndex() const { return node ? node->index : -1; }

simBoundingBox simSceneGeometryNode::getNodeBounds() const { return node ? node->bounds : simBoundingBox(); }

void simSceneGeometryNode::getVertexRanges(std::vector<std::pair<int, int>>& ranges) const {
    ranges.clear();
    if (!node) return;
    // The ranges are unsigned but the pairs are int: a value above INT_MAX is cut to 2147483647
    // instead of turning negative.
    auto toInt = [](uint32_t v) { return v > uint32_t(INT_MAX) ? INT_MAX : int(v); };
    for (const auto& layer : node->layers)
        for (const auto& range : layer->ranges)
            ranges.emplace_back(toInt(range->firstVertex), toInt(range->endVertex));
}

const unsigned char* simSceneGeometryNode::lockVertices(int& vertexCount) {
    vertexCount = 0;
    simGeometry* geometry = node ? node->geometry : nullptr;
    if (!geometry || geometry->bufferVertices.empty()) return nullptr;
    // The lock is a flag, not a count, so one unlock ends any number of locks. The returned
    // pointer holds only until bufferVertices is resized.
    locked = true;
    vertexCount = int(geometry->bufferVertices.size());
    return reinterpret_cast<const unsigned char*>(geometry->bufferVertices.data());
}

void simSceneGeometryNode::unlockVertices() { locked = false; }
