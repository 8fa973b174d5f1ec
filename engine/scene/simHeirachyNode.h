#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/simSceneLeafRenderable.h"
#include "engine/scene/simTextureLayer.h"

class simGeometry;
struct simAnimationKey;

// One named node of a geometry's tree: its own matrix and the combined one, its texture layers
// and its children. Tags in the name mark collision ("__col", kind 3), shadow-only ("__shad",
// kind 4) and helper ("__helper", kind 5) nodes, which are never drawn directly.
class simHeirachyNode : public simSceneLeafRenderable {
public:
    enum kinds : uint32_t { kindCollision = 3, kindShadowOnly = 4, kindHelper = 5 };

    simHeirachyNode() = default;
    ~simHeirachyNode() override = default;
    void render(const simColour* colourMultiplier) override {}
    void renderRange() override {}

    // This node when its name equals name exactly, else the first match among the children.
    virtual simHeirachyNode* findNode(const std::string& searchName);

    int getLayerCount() const { return static_cast<int>(layers.size()); }
    simTextureLayer* getLayer(int index) const;
    // Appends the children in order, each followed by its own children when recursive.
    void collectNodes(std::vector<simHeirachyNode*>& out, bool recursive) const;
    // The kind read from the file with the name's tags applied; the last matching tag wins.
    static uint32_t kindFromName(const std::string& name, uint32_t fileKind);
    // True when render passes draw this node's layers (not collision, shadow-only or helper).
    bool isDrawn() const { return kind != kindCollision && kind != kindShadowOnly && kind != kindHelper; }

    std::string name;
    uint32_t kind = 0;
    sceneMath::matrix leafMatrix;
    simAnimationKey* currentKey = nullptr;
    simAnimationKey* nextKey = nullptr;
    simGeometry* geometry = nullptr;
    simHeirachyNode* parent = nullptr;
    int index = 0;
    sceneMath::matrix localMatrix;
    sceneMath::matrix combinedMatrix;
    sceneMath::matrix inverseCombinedMatrix;
    sceneMath::matrix toCentre;
    sceneMath::matrix fromCentre;
    std::vector<std::unique_ptr<simHeirachyNode>> children;
    std::vector<std::unique_ptr<simTextureLayer>> layers;
};
