#pragma once
#include <cstdint>

#include "platform/gfx/math/simVector.h"

// A rectangle of a GUI look: its corners, colour and texture rectangle.
struct simGuiQuad {
    float left, top, right, bottom;
    uint32_t colour;
    float texLeft, texTop, texRight, texBottom;

    // A textured rectangle; a mirrored picture has uLeft > uRight.
    void setTextured(const simVector2& topLeft, const simVector2& bottomRight, uint32_t argb, float uLeft, float vTop,
                     float uRight, float vBottom) {
        left = topLeft.x;
        top = topLeft.y;
        right = bottomRight.x;
        bottom = bottomRight.y;
        colour = argb;
        texLeft = uLeft;
        texTop = vTop;
        texRight = uRight;
        texBottom = vBottom;
    }
    // A rectangle over the whole texture.
    void set(const simVector2& topLeft, const simVector2& bottomRight, uint32_t argb) {
        setTextured(topLeft, bottomRight, argb, 0, 0, 1, 1);
    }
};
