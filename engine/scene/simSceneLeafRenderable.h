#pragma once
#include "engine/core/simBoundingBox.h"
#include "engine/scene/simSceneMath.h"

#include "engine/core/simColour.h"

// A drawable item of a geometry that a scene leaf can hold: a range of triangles or a node.
class simSceneLeafRenderable {
public:
    virtual ~simSceneLeafRenderable() = default;
    // Draws the item with an optional colour multiplier (null for none).
    virtual void render(const simColour* colourMultiplier) = 0;
    // Draws the item's triangles from the geometry's own vertex buffer.
    virtual void renderRange() = 0;

    simBoundingBox bounds;
};
