/*
 * Turns a pixel format and a size into byte counts. Bytes per pixel or per block give the pitch of
 * a row, and pitch times rows gives the size of a level. A format that is neither compressed nor
 * listed in the switch gets a pitch and level size of 0, with no error raised.
 */
#include "platform/gfx/gfxFormat.h"

#include <algorithm>

#include "platform/gfx/gfxTypes.h"

namespace gfxFormat {

bool isCompressed(uint32_t f) { return f == gfxFmt::dxt1 || f == gfxFmt::dxt3 || f == gfxFmt::dxt5; }

bool isDepth(uint32_t f) { return f == gfxFmt::d16 || f == gfxFmt::d24s8 || f == gfxFmt::d24x8 || f == gfxFmt::d32; }

uint32_t bytesPerPixel(uint32_t f) {
    switch (f) {
        case gfxFmt::a8r8g8b8: case gfxFmt::x8r8g8b8: case gfxFmt::a8b8g8r8: case gfxFmt::r32f:
        case gfxFmt::d24s8: case gfxFmt::d24x8: case gfxFmt::d32:
            return 4;
        case gfxFmt::r8g8b8: return 3;
        case gfxFmt::r5g6b5: case gfxFmt::x1r5g5b5: case gfxFmt::a1r5g5b5: case gfxFmt::a4r4g4b4:
        case gfxFmt::a8l8: case gfxFmt::d16:
            return 2;
        case gfxFmt::a8: case gfxFmt::l8: return 1;
        case gfxFmt::a16b16g16r16f: return 8;
        default: return 0;
    }
}

bool isKnown(uint32_t f) { return isCompressed(f) || bytesPerPixel(f) != 0; }

uint32_t bytesPerBlock(uint32_t f) { return f == gfxFmt::dxt1 ? 8 : (isCompressed(f) ? 16 : 0); }

uint32_t pitch(uint32_t f, uint32_t width) {
    // Partial blocks count as whole ones, with at least one per row: a dxt1 row 5 pixels wide
    // takes (5 + 3) / 4 = 2 blocks, so 16 bytes.
    if (isCompressed(f)) return std::max(1u, (width + 3) / 4) * bytesPerBlock(f);
    return std::max(1u, width) * bytesPerPixel(f);
}

uint32_t rows(uint32_t f, uint32_t height) {
    if (isCompressed(f)) return std::max(1u, (height + 3) / 4);
    return std::max(1u, height);
}

uint32_t levelSize(uint32_t f, uint32_t width, uint32_t height) { return pitch(f, width) * rows(f, height); }

uint32_t mipLevelCount(uint32_t width, uint32_t height) {
    uint32_t n = 1, s = std::max(width, height);
    // Halving rounds down and follows the larger side only: 5 x 2 goes 5, 2, 1 and gives 3 levels.
    // A size of 0 x 0 still gives 1.
    while (s > 1) {
        s /= 2;
        ++n;
    }
    return n;
}

}  // namespace gfxFormat
