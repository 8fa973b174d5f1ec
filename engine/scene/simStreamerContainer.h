#pragma once
#include <string>
#include <vector>

#include "engine/core/simBoundingBox.h"

class simTexture;

// A group of streamers (ribbons left behind moving objects) sharing one texture. The particle
// system keeps one, empty: nothing in the engine creates streamers yet.
class simStreamerContainer {
public:
    explicit simStreamerContainer(simTexture* texture);
    virtual ~simStreamerContainer();

    simTexture* texture = nullptr;  // not owned
    std::string name;               // the texture's resource name, or "NULL_TEXTURE"
    std::vector<void*> objects;     // owned by their creators; empty
    simBoundingBox bounds;
};
