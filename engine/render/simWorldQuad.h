#pragma once
#include <cstdint>

#include "platform/gfx/math/simVector.h"

// A quad of the world-space immediate drawing: corners, normals, texture pairs and colour.
struct simWorldQuad {
    simVector3 corners[4];
    simVector3 normals[4];
    simVector2 uv[4];
    uint32_t colour;
};
