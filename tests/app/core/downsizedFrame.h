#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/simRenderer.h"
#include "platform/gfx/gfxDevice.h"

// The back buffer of the frame just drawn (width x height), downsized by averaging 8 x 8 blocks,
// as R, G, B values row by row; empty when the back buffer cannot be had.
inline std::vector<int> downsizedBackBuffer(simRenderer* renderer, int width, int height) {
    const int w = width / 8, h = height / 8;
    std::vector<int> small(size_t(w) * h * 3, 0);
    gfxSurface* back = nullptr;
    if (!renderer || renderer->getDevice()->getBackBuffer(0, &back) != gfxOk) return {};
    gfxLockedRect r;
    if (back->lockRect(r, nullptr, gfxLock::readOnly) == gfxOk) {
        for (int y = 0; y < h * 8; ++y) {
            const auto* row = static_cast<const uint8_t*>(r.bits) + size_t(y) * r.pitch;
            for (int x = 0; x < w * 8; ++x) {
                int* out = &small[(size_t(y / 8) * w + x / 8) * 3];
                out[0] += row[x * 4 + 2];
                out[1] += row[x * 4 + 1];
                out[2] += row[x * 4];
            }
        }
        back->unlockRect();
    }
    back->release();
    for (int& v : small) v /= 64;
    return small;
}
