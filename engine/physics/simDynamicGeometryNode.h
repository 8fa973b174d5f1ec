#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/simDynamicMath.h"

// What the physics needs of a geometry node: its name, index and bounds, and the vertices it
// draws (its texture layers' optree ranges into the geometry's vertex buffer). The scene
// layer implements it over its hierarchy nodes.
class simDynamicGeometryNode {
public:
    // A vertex of the geometry's vertex buffer: 52 bytes, position (3 floats) first.
    static constexpr int vertexStride = 52;

    virtual ~simDynamicGeometryNode() = default;
    virtual std::string getNodeName() const = 0;
    virtual int getNodeIndex() const = 0;
    virtual simBoundingBox getNodeBounds() const = 0;
    // The vertex ranges [first, end) of every texture layer's optree nodes, in drawing order.
    virtual void getVertexRanges(std::vector<std::pair<int, int>>& ranges) const = 0;
    // Locks the whole vertex buffer: its data and vertex count, or nullptr.
    virtual const unsigned char* lockVertices(int& vertexCount) = 0;
    virtual void unlockVertices() = 0;
};
