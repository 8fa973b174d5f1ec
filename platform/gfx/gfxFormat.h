#pragma once
#include <cstdint>

// Sizes of the pixel formats the layer stores: bytes per pixel, or per 4x4 block for the
// compressed formats.
namespace gfxFormat {
bool isCompressed(uint32_t format);
bool isDepth(uint32_t format);
bool isKnown(uint32_t format);
uint32_t bytesPerPixel(uint32_t format);      // 0 for compressed formats
uint32_t bytesPerBlock(uint32_t format);      // compressed formats only
uint32_t pitch(uint32_t format, uint32_t width);     // bytes per row (per row of blocks)
uint32_t rows(uint32_t format, uint32_t height);     // rows (rows of blocks)
uint32_t levelSize(uint32_t format, uint32_t width, uint32_t height);
uint32_t mipLevelCount(uint32_t width, uint32_t height);  // down to 1 x 1
}  // namespace gfxFormat
