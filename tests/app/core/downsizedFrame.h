#pragma once
#include <algorithm>
#include <array>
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

// The mean colour of the blocks x0..x1, y0..y1 (ends exclusive, cut to the picture) of a
// downsized picture w blocks wide and h high.
inline std::array<double, 3> blockMean(const std::vector<int>& rgb, int w, int h, int x0, int y0, int x1, int y1) {
    std::array<double, 3> sum{};
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(w, x1); ++x, ++n)
            for (int k = 0; k < 3; ++k) sum[k] += rgb[(size_t(y) * w + x) * 3 + k];
    for (double& v : sum) v /= std::max(1, n);
    return sum;
}
