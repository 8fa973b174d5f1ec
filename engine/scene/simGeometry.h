#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/simResource.h"
#include "engine/render/simRenderer.h"
#include "engine/scene/simHeirachyNode.h"
#include "engine/scene/simMaterialRecord.h"
#include "engine/core/simBoundingBox.h"
#include "engine/scene/simSceneMath.h"

class simAnimation;
class simBinaryReader;
class simVertexBuffer;
class simScene;
class simSceneObject;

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
    // Every material whose first texture exists and is named oldName gets the cached texture
    // named newName (looked up, not loaded; none when it is not cached) as its first texture.
    void replaceTexture(const std::string& oldName, const std::string& newName);

    // Draws the node tree at once: each node's children first, then its layers unless it is a
    // collision, shadow-only or helper node; with a scene object each range is drawn with the
    // matrix (final matrix x parent) and colour of that object's leaf for it.
    void render(const simMatrix* parentMatrix, simSceneObject* object, uintptr_t effect);
    // Draws the node tree with each node's animation keys interpolated by the fractional part
    // of the time when animate is set (the parent matrix where a key is missing or disabled).
    void renderAnimated(const simMatrix* parentMatrix, double time, bool animate, uintptr_t textureOverride,
                        const simColour* colour, uintptr_t effect);

    // Turns every range into a leaf of the scene object (nodes without layers become one leaf
    // of their own), with the base matrix (times the given one) at the roots; effect is the
    // shader-effect state value to draw with (0 for none). Without a scene object no leaves
    // are made, since nothing would own them (see the README's "Differences").
    void createSceneLeaves(simScene* scene, simSceneObject* object, const simMatrix* matrix, uintptr_t effect,
                           bool castShadows, bool glow);

    // Reads a whole ".geo" file held in memory; false (and an empty geometry) when it is
    // malformed. The constructor calls it with the file's bytes.
    bool readFromMemory(const std::string& bytes);
    // True when the geometry has vertices to draw (its vertex buffer exists).
    bool hasVertexBuffer() const { return !bufferVertices.empty(); }
    int getNodeCount() const { return static_cast<int>(nodes.size()); }

    // The animations whose node records point into this geometry's nodes. When the nodes go
    // (the geometry is deleted or read again), every attached animation is told to forget
    // them, so the two may be deleted in either order.
    void attachAnimation(simAnimation* animation);
    void detachAnimation(simAnimation* animation);

    // Called for every material record as it is read, to turn it into a drawing material and
    // load its textures; answering false (a texture was not located) stops the reading there.
    static std::function<bool(simGeometry& geometry, simMaterialRecord& record)> onMaterialRead;

    std::vector<simGeometryVertex> vertexCopies;   // every vertex read, in file order
    std::vector<simGeometryVertex> bufferVertices;  // the vertex buffer's contents (scaled)
    // The device vertex buffer holding bufferVertices; made when a renderer exists, owned.
    simVertexBuffer* vertexBuffer = nullptr;
    bool managedBuffer = false;
    bool staticHint = true;
    simBoundingBox bounds;
    std::vector<std::unique_ptr<simMaterialRecord>> materials;
    std::vector<std::unique_ptr<simHeirachyNode>> rootNodes;
    std::vector<simHeirachyNode*> nodes;
    std::vector<simOptreeNode*> optreeNodes;
    uint32_t header1 = 0;
    uint32_t header2 = 0;
    uint8_t headerFlag = 0;
    uint32_t triangleCount = 0;
    double scale = 1.0;
    simMatrix baseMatrix;

private:
    bool _readMaterials(simBinaryReader& in, bool& stopped);
    bool _readVertices(simBinaryReader& in);
    std::unique_ptr<simHeirachyNode> _readNode(simBinaryReader& in, simHeirachyNode* parent, int depth);
    bool _readLayer(simBinaryReader& in, simHeirachyNode* node, simTextureLayer& layer);
    void _sortByHeight(std::vector<std::unique_ptr<simHeirachyNode>>& list);
    void _numberNodes(simHeirachyNode* node);
    void _scaleNode(simHeirachyNode* node, double ratio);
    void _clear();
    void _fillVertexBuffer();
    void _renderNode(simHeirachyNode* node, const simMatrix& parent, simSceneObject* object, uintptr_t effect);
    void _renderAnimatedNode(simHeirachyNode* node, const simMatrix& parent, double time, bool animate,
                             uintptr_t textureOverride, const simColour* colour, uintptr_t effect);

    bool sortNodeHeight = false;
    std::vector<simAnimation*> animations;
};
