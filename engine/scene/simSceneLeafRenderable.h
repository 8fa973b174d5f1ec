#pragma once
#include "engine/scene/simSceneMath.h"

class simColour;

// A drawable piece of a geometry that a scene leaf can hold: a range of triangles or a node.
class simSceneLeafRenderable {
public:
    virtual ~simSceneLeafRenderable() = default;
    // Draws the piece with an optional colour multiplier (null for none).
    virtual void render(const simColour* colourMultiplier) = 0;
    // Draws the piece's triangles from the geometry's own vertex buffer.
    virtual void renderRange() = 0;

    sceneMath::box bounds;
};
