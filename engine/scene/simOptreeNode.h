#pragma once
#include <cstdint>
#include <string>

#include "engine/scene/simSceneLeafRenderable.h"

class simTextureLayer;

// A range of triangle-list vertices of one texture layer: firstVertex up to but not including
// endVertex, drawn with one call.
class simOptreeNode : public simSceneLeafRenderable {
public:
    simOptreeNode() = default;
    ~simOptreeNode() override = default;
    // Drawing goes through the device layer; collision (3) and helper (5) ranges never draw.
    void render(const simColour* colourMultiplier) override {}
    void renderRange() override {}

    // True when this range draws at all: it holds vertices and is neither collision nor helper.
    bool isDrawable() const;

    std::string name;
    uint32_t kind = 0;
    uint32_t firstVertex = 0;
    uint32_t endVertex = 0;
    simTextureLayer* layer = nullptr;
};
