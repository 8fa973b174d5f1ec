#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/simOptreeNode.h"
#include "engine/core/simBoundingBox.h"
#include "engine/scene/simSceneMath.h"

class simGeometry;
class simHeirachyNode;
#include "engine/core/simColour.h"
struct simMaterialRecord;

// One material's share of a node: the material and the vertex ranges drawn with it.
class simTextureLayer {
public:
    simTextureLayer() = default;
    virtual ~simTextureLayer() = default;
    // Applies the material, the texture override (stage 0) and the effect (state values, 0 for
    // none), switches blending on for a colour with alpha below 255, then draws every range.
    void render(uintptr_t textureOverride, const simColour* colour, uintptr_t effect);

    simBoundingBox bounds;
    uint32_t kind = 0;
    simHeirachyNode* node = nullptr;
    simGeometry* geometry = nullptr;
    simMaterialRecord* material = nullptr;  // null when the index is outside the material list
    uint32_t materialIndex = 0;
    // Byte 0 non-zero: the layer's leaves are created with lighting off; the rest is kept.
    uint8_t layerFlags[10] = {};
    std::vector<std::unique_ptr<simOptreeNode>> ranges;
};
