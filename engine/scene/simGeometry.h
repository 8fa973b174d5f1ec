#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/simResource.h"
#include "engine/scene/simGeometryVertex.h"
#include "engine/scene/simHeirachyNode.h"
#include "engine/scene/simMaterialRecord.h"
#include "engine/scene/simSceneMath.h"

class simBinaryReader;

// The resource read from a ".geo" file: the triangle-list vertices, the materials and a tree
// of named nodes whose texture layers hold the vertex ranges to draw.
class simGeometry : public simResource {
public:
    simGeometry(simResourceParent* parent, const std::string& path, const std::string& options);
    ~simGeometry() override;
    std::string getTypeName() const override { return "simGeometry"; }

    simHeirachyNode* getNode(int index) const;
    simHeirachyNode* findNode(const std::string& name) const;
    simMaterialRecord* getMaterial(int index) const;
    // Rescales the vertex positions and every bounding box by new / current scale.
    void setScale(double newScale);

    // Reads a whole ".geo" file held in memory; false (and an empty geometry) when it is
    // malformed. The constructor calls it with the file's bytes.
    bool readFromMemory(const std::string& bytes);
    // True when the geometry has vertices to draw (its vertex buffer exists).
    bool hasVertexBuffer() const { return !bufferVertices.empty(); }
    int getNodeCount() const { return static_cast<int>(nodes.size()); }

    // Called for every material record as it is read, to turn it into a drawing material and
    // load its textures; answering false (a texture was not located) stops the reading there.
    static std::function<bool(simGeometry& geometry, simMaterialRecord& record)> onMaterialRead;

    std::vector<simGeometryVertex> vertexCopies;   // every vertex read, in file order
    std::vector<simGeometryVertex> bufferVertices;  // the vertex buffer's contents (scaled)
    bool managedBuffer = false;
    bool staticHint = true;
    sceneMath::box bounds;
    std::vector<std::unique_ptr<simMaterialRecord>> materials;
    std::vector<std::unique_ptr<simHeirachyNode>> rootNodes;
    std::vector<simHeirachyNode*> nodes;
    std::vector<simOptreeNode*> optreeNodes;
    uint32_t header1 = 0;
    uint32_t header2 = 0;
    uint8_t headerFlag = 0;
    uint32_t triangleCount = 0;
    double scale = 1.0;
    sceneMath::matrix baseMatrix;

private:
    bool _readMaterials(simBinaryReader& in, bool& stopped);
    bool _readVertices(simBinaryReader& in);
    std::unique_ptr<simHeirachyNode> _readNode(simBinaryReader& in, simHeirachyNode* parent, int depth);
    bool _readLayer(simBinaryReader& in, simHeirachyNode* node, simTextureLayer& layer);
    void _sortByHeight(std::vector<std::unique_ptr<simHeirachyNode>>& list);
    void _numberNodes(simHeirachyNode* node);
    void _scaleNode(simHeirachyNode* node, double ratio);
    void _clear();

    bool sortNodeHeight = false;
};
