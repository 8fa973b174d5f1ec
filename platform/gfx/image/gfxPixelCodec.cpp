/*
 * Converts image levels between the device pixel formats and plain RGBA, four bytes a pixel in the
 * order red, green, blue, alpha. Reading goes through levelFits, which checks the level's size,
 * and then eachPixel, which hands decoded pixels to a visitor; decode and isOpaqueWhite differ
 * only in that visitor. encode goes the other way, with stb_dxt for the colour blocks. halve and
 * resize work on RGBA alone, so a level in another format has to be decoded before them and
 * encoded after.
 */
#include "platform/gfx/image/gfxPixelCodec.h"

#include <algorithm>
#include <cstring>

#include <stb_dxt.h>

#include "platform/gfx/gfxTypes.h"

namespace gfxPixelCodec {
namespace {

// The same codes as formatDXT2 and formatDXT4 in gfxImage. They are decoded with the block layouts
// of DXT3 and DXT5, and canEncode does not accept them.
const uint32_t fmtDXT2 = 0x32545844, fmtDXT4 = 0x34545844;

bool isBlock(uint32_t f) {
    return f == gfxFmt::dxt1 || f == fmtDXT2 || f == gfxFmt::dxt3 || f == fmtDXT4 || f == gfxFmt::dxt5;
}
uint32_t blockBytes(uint32_t f) { return f == gfxFmt::dxt1 ? 8 : 16; }

// Zero means that the format is not a plain pixel format known here; canDecode and canEncode rely
// on that.
uint32_t pixelBytes(uint32_t f) {
    switch (f) {
        case gfxFmt::a8r8g8b8: case gfxFmt::x8r8g8b8: case gfxFmt::a8b8g8r8: return 4;
        case gfxFmt::r8g8b8: return 3;
        case gfxFmt::r5g6b5: case gfxFmt::x1r5g5b5: case gfxFmt::a1r5g5b5: case gfxFmt::a4r4g4b4:
        case gfxFmt::a8l8: return 2;
        case gfxFmt::a8: case gfxFmt::l8: return 1;
        default: return 0;
    }
}

// Scales a channel of the given bits to 0..255 with rounding, so that zero stays 0 and the maximum
// becomes 255. A 5-bit 16 gives (16 * 255 + 15) / 31 = 132.
uint8_t expand(uint32_t v, int bits) {
    uint32_t max = (1u << bits) - 1;
    return static_cast<uint8_t>((v * 255 + max / 2) / max);
}

void colour565(uint16_t c, uint8_t out[3]) {
    out[0] = expand((c >> 11) & 31, 5);
    out[1] = expand((c >> 5) & 63, 6);
    out[2] = expand(c & 31, 5);
}

// The 16 pixels of one colour block; fourColour forces the four-colour mode (DXT3, DXT5).
void decodeColourBlock(const uint8_t* b, bool fourColour, uint8_t px[16][4]) {
    // The order of the two raw 16-bit colours chooses the mode, so they are compared as stored,
    // before expansion.
    uint16_t c0 = static_cast<uint16_t>(b[0] | (b[1] << 8));
    uint16_t c1 = static_cast<uint16_t>(b[2] | (b[3] << 8));
    uint8_t pal[4][4];
    colour565(c0, pal[0]);
    colour565(c1, pal[1]);
    pal[0][3] = pal[1][3] = 255;
    if (fourColour || c0 > c1) {
        for (int i = 0; i < 3; ++i) {
            // The two colours between lie at one and two thirds, rounded: from 255 and 0 they are
            // 170 and 85.
            pal[2][i] = static_cast<uint8_t>((2 * pal[0][i] + pal[1][i] + 1) / 3);
            pal[3][i] = static_cast<uint8_t>((pal[0][i] + 2 * pal[1][i] + 1) / 3);
        }
        pal[2][3] = pal[3][3] = 255;
    } else {
        // Three-colour mode: entry 2 is the midpoint and entry 3 is transparent black, the one way
        // a DXT1 pixel gets alpha 0.
        for (int i = 0; i < 3; ++i) {
            pal[2][i] = static_cast<uint8_t>((pal[0][i] + pal[1][i]) / 2);
            pal[3][i] = 0;
        }
        pal[2][3] = 255;
        pal[3][3] = 0;
    }
    // Two bits per pixel, the first pixel lowest. The last byte is widened before its shift
    // because a value of 128 or more would overflow a signed int.
    uint32_t bits = b[4] | (b[5] << 8) | (b[6] << 16) | (static_cast<uint32_t>(b[7]) << 24);
    for (int i = 0; i < 16; ++i) std::memcpy(px[i], pal[(bits >> (2 * i)) & 3], 4);
}

void decodeBlock(uint32_t f, const uint8_t* b, uint8_t px[16][4]) {
    if (f == gfxFmt::dxt1) {
        decodeColourBlock(b, false, px);
        return;
    }
    // Outside DXT1 the block is 16 bytes, with alpha in the first 8 and colour in the last 8. The
    // colour is decoded first since it also writes 255 into every alpha, which the code below
    // replaces.
    decodeColourBlock(b + 8, true, px);
    if (f == gfxFmt::dxt3 || f == fmtDXT2) {
        // Four bits of alpha per pixel, even pixels in the low half of a byte: pixel 5 is the high
        // half of byte 2.
        for (int i = 0; i < 16; ++i) px[i][3] = expand((b[i / 2] >> ((i & 1) * 4)) & 15, 4);
        return;
    }
    uint8_t a[8];
    a[0] = b[0];
    a[1] = b[1];
    // The order of the end values chooses the palette. If the first is greater, six values lie
    // between them: 255 and 0 give 219 as entry 2. Otherwise there are four between, and entries 6
    // and 7 are fixed at 0 and 255.
    if (a[0] > a[1]) {
        for (int i = 1; i < 7; ++i) a[i + 1] = static_cast<uint8_t>(((7 - i) * a[0] + i * a[1] + 3) / 7);
    } else {
        for (int i = 1; i < 5; ++i) a[i + 1] = static_cast<uint8_t>(((5 - i) * a[0] + i * a[1] + 2) / 5);
        a[6] = 0;
        a[7] = 255;
    }
    // The 3-bit indices cross byte boundaries, so the six bytes are joined into one 48-bit number
    // before they are taken out.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(b[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) px[i][3] = a[(bits >> (3 * i)) & 7];
}

void decodePixel(uint32_t f, const uint8_t* s, uint8_t* d) {
    // The second byte is read only if the format has one; otherwise the last pixel of a one-byte
    // level would read past the data.
    uint16_t v = static_cast<uint16_t>(s[0] | ((pixelBytes(f) > 1 ? s[1] : 0) << 8));
    switch (f) {
        case gfxFmt::a8r8g8b8: d[0] = s[2]; d[1] = s[1]; d[2] = s[0]; d[3] = s[3]; break;
        case gfxFmt::x8r8g8b8: d[0] = s[2]; d[1] = s[1]; d[2] = s[0]; d[3] = 255; break;
        case gfxFmt::a8b8g8r8: d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = s[3]; break;
        case gfxFmt::r8g8b8: d[0] = s[2]; d[1] = s[1]; d[2] = s[0]; d[3] = 255; break;
        case gfxFmt::r5g6b5: colour565(v, d); d[3] = 255; break;
        case gfxFmt::x1r5g5b5: case gfxFmt::a1r5g5b5:
            d[0] = expand((v >> 10) & 31, 5); d[1] = expand((v >> 5) & 31, 5); d[2] = expand(v & 31, 5);
            // The x1 format ignores its top bit and counts as opaque; a1 makes it 0 or 255.
            d[3] = (f == gfxFmt::x1r5g5b5 || (v & 0x8000)) ? 255 : 0;
            break;
        case gfxFmt::a4r4g4b4:
            d[0] = expand((v >> 8) & 15, 4); d[1] = expand((v >> 4) & 15, 4); d[2] = expand(v & 15, 4);
            d[3] = expand(v >> 12, 4);
            break;
        case gfxFmt::l8: d[0] = d[1] = d[2] = s[0]; d[3] = 255; break;
        // An alpha-only pixel decodes to black with that alpha, so isOpaqueWhite is false for any
        // a8 level.
        case gfxFmt::a8: d[0] = d[1] = d[2] = 0; d[3] = s[0]; break;
        case gfxFmt::a8l8: d[0] = d[1] = d[2] = s[0]; d[3] = s[1]; break;
        default: break;
    }
}

void encodePixel(uint32_t f, const uint8_t* s, uint8_t* d) {
    uint16_t v = 0;
    switch (f) {
        case gfxFmt::a8r8g8b8: d[0] = s[2]; d[1] = s[1]; d[2] = s[0]; d[3] = s[3]; return;
        case gfxFmt::x8r8g8b8: d[0] = s[2]; d[1] = s[1]; d[2] = s[0]; d[3] = 255; return;
        case gfxFmt::a8b8g8r8: d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = s[3]; return;
        case gfxFmt::r8g8b8: d[0] = s[2]; d[1] = s[1]; d[2] = s[0]; return;
        // The weights add up to 256, so a grey pixel keeps its value exactly: 255 * 256 >> 8 is
        // 255.
        case gfxFmt::l8: d[0] = static_cast<uint8_t>((s[0] * 77 + s[1] * 150 + s[2] * 29) >> 8); return;
        case gfxFmt::a8: d[0] = s[3]; return;
        case gfxFmt::a8l8: d[0] = static_cast<uint8_t>((s[0] * 77 + s[1] * 150 + s[2] * 29) >> 8); d[1] = s[3]; return;
        // The low bits are cut off, not rounded. Values that came from expand still return to the
        // number they started as: 16 became 132, and 132 >> 3 is 16.
        case gfxFmt::r5g6b5: v = static_cast<uint16_t>(((s[0] >> 3) << 11) | ((s[1] >> 2) << 5) | (s[2] >> 3)); break;
        case gfxFmt::x1r5g5b5: case gfxFmt::a1r5g5b5:
            v = static_cast<uint16_t>(((s[0] >> 3) << 10) | ((s[1] >> 3) << 5) | (s[2] >> 3));
            // One bit of alpha is split at 128; the x1 format always gets the bit set.
            if (f == gfxFmt::x1r5g5b5 || s[3] >= 128) v |= 0x8000;
            break;
        case gfxFmt::a4r4g4b4:
            v = static_cast<uint16_t>(((s[3] >> 4) << 12) | ((s[0] >> 4) << 8) | ((s[1] >> 4) << 4) | (s[2] >> 4));
            break;
        default: return;
    }
    d[0] = static_cast<uint8_t>(v & 0xFF);
    d[1] = static_cast<uint8_t>(v >> 8);
}

// False when the format is unknown, the level empty, or size too small for w x h pixels whose
// rows (rows of 4 x 4 blocks when compressed) are pitch bytes apart.
bool levelFits(uint32_t f, size_t size, uint32_t w, uint32_t h, uint32_t pitch) {
    // An empty level is refused here, before bh - 1 or h - 1 could wrap around.
    if (!canDecode(f) || w == 0 || h == 0) return false;
    if (isBlock(f)) {
        uint32_t bw = (w + 3) / 4, bh = (h + 3) / 4;
        return pitch >= bw * blockBytes(f) && static_cast<uint64_t>(pitch) * (bh - 1) + bw * blockBytes(f) <= size;
    }
    uint32_t bpp = pixelBytes(f);
    // The last row needs only its pixels, not the full pitch: 3 x 2 pixels of r8g8b8 at a pitch of
    // 12 need 12 + 9 = 21 bytes. The sum is made in 64 bits so that a large pitch and height
    // cannot wrap.
    return pitch >= w * bpp && static_cast<uint64_t>(pitch) * (h - 1) + static_cast<uint64_t>(w) * bpp <= size;
}

// Calls visit(x, y, rgba) for each decoded pixel of a level that fits, in block or row order,
// until it returns false; false then.
template <typename Visit>
bool eachPixel(uint32_t f, const uint8_t* data, uint32_t w, uint32_t h, uint32_t pitch, Visit visit) {
    if (isBlock(f)) {
        uint32_t bw = (w + 3) / 4, bh = (h + 3) / 4;
        uint8_t px[16][4];
        for (uint32_t by = 0; by < bh; ++by)
            for (uint32_t bx = 0; bx < bw; ++bx) {
                decodeBlock(f, data + static_cast<size_t>(by) * pitch + bx * blockBytes(f), px);
                for (uint32_t i = 0; i < 16; ++i) {
                    uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                    // Blocks at the right and bottom edges hold pixels outside the level, which
                    // are decoded but not visited. At a width of 5 the second block gives only x =
                    // 4.
                    if (x < w && y < h && !visit(x, y, px[i])) return false;
                }
            }
        return true;
    }
    uint32_t bpp = pixelBytes(f);
    uint8_t px[4];
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            decodePixel(f, data + static_cast<size_t>(y) * pitch + x * bpp, px);
            if (!visit(x, y, px)) return false;
        }
    return true;
}

}  // namespace

bool canDecode(uint32_t f) { return isBlock(f) || pixelBytes(f) != 0; }
// Narrower than canDecode, so a level that can be read cannot always be written back in its own
// format.
bool canEncode(uint32_t f) { return f == gfxFmt::dxt1 || f == gfxFmt::dxt3 || f == gfxFmt::dxt5 || pixelBytes(f) != 0; }

bool decode(uint32_t f, const uint8_t* data, size_t size, uint32_t w, uint32_t h, uint32_t pitch,
            std::vector<uint8_t>& rgba) {
    // Checked before the vector is sized, so a level that does not fit leaves rgba as it was and
    // allocates nothing.
    if (!levelFits(f, size, w, h, pitch)) return false;
    rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    return decode(f, data, size, w, h, pitch, rgba.data());
}

// rgba must have room for w * h * 4 bytes; its rows are packed without gaps, whatever the pitch of
// the source.
bool decode(uint32_t f, const uint8_t* data, size_t size, uint32_t w, uint32_t h, uint32_t pitch, uint8_t* rgba) {
    if (!levelFits(f, size, w, h, pitch)) return false;
    return eachPixel(f, data, w, h, pitch, [&](uint32_t x, uint32_t y, const uint8_t* px) {
        std::memcpy(rgba + (static_cast<size_t>(y) * w + x) * 4, px, 4);
        return true;
    });
}

// Stops at the first pixel that is not opaque white. False can also mean that the level could not
// be read.
bool isOpaqueWhite(uint32_t f, const uint8_t* data, size_t size, uint32_t w, uint32_t h, uint32_t pitch) {
    if (!levelFits(f, size, w, h, pitch)) return false;
    return eachPixel(f, data, w, h, pitch, [](uint32_t, uint32_t, const uint8_t* px) {
        return px[0] == 255 && px[1] == 255 && px[2] == 255 && px[3] == 255;
    });
}

// Fails only for a format that cannot be written. The sizes of the buffers are not checked: rgba
// must hold w * h packed pixels, and out must have room for every row, or row of blocks, at the
// given pitch.
bool encode(uint32_t f, const uint8_t* rgba, uint32_t w, uint32_t h, uint8_t* out, uint32_t pitch) {
    if (!canEncode(f)) return false;
    if (isBlock(f)) {
        uint32_t bw = (w + 3) / 4, bh = (h + 3) / 4;
        uint8_t block[16 * 4];
        for (uint32_t by = 0; by < bh; ++by)
            for (uint32_t bx = 0; bx < bw; ++bx) {
                // Pixels beyond the edge repeat the last row and column.
                for (uint32_t i = 0; i < 16; ++i) {
                    // At a width of 5 the second block reads columns 4, 4, 4, 4.
                    uint32_t x = std::min(bx * 4 + i % 4, w - 1), y = std::min(by * 4 + i / 4, h - 1);
                    std::memcpy(block + i * 4, rgba + (static_cast<size_t>(y) * w + x) * 4, 4);
                }
                uint8_t* d = out + static_cast<size_t>(by) * pitch + bx * blockBytes(f);
                if (f == gfxFmt::dxt1) {
                    // With 0 as its alpha argument stb writes just the 8-byte colour block; with 1
                    // it writes 8 bytes of interpolated alpha before it.
                    stb_compress_dxt_block(d, block, 0, STB_DXT_NORMAL);
                } else if (f == gfxFmt::dxt5) {
                    stb_compress_dxt_block(d, block, 1, STB_DXT_NORMAL);
                } else {
                    // stb has no 4-bit alpha mode, so the DXT3 alpha is packed here, in the order
                    // decodeBlock reads it. Alphas of 255 and 128 become the byte 0x8F.
                    for (int i = 0; i < 8; ++i)
                        d[i] = static_cast<uint8_t>((block[(2 * i) * 4 + 3] >> 4) | (block[(2 * i + 1) * 4 + 3] & 0xF0));
                    stb_compress_dxt_block(d + 8, block, 0, STB_DXT_NORMAL);
                }
            }
        return true;
    }
    uint32_t bpp = pixelBytes(f);
    if (f == gfxFmt::a8r8g8b8 || f == gfxFmt::x8r8g8b8 || f == gfxFmt::a8b8g8r8) {
        // The 32-bit formats, a row at a time (the loader's panorama faces, 4 MB each).
        const bool swap = f != gfxFmt::a8b8g8r8, opaque = f == gfxFmt::x8r8g8b8;
        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t* s = rgba + static_cast<size_t>(y) * w * 4;
            uint8_t* d = out + static_cast<size_t>(y) * pitch;
            for (uint32_t x = 0; x < w; ++x, s += 4, d += 4) {
                // All four bytes are read before any is written, so out may be the same buffer as
                // rgba when the pitch is w * 4.
                const uint8_t r = s[0], g = s[1], b = s[2], a = s[3];
                d[0] = swap ? b : r;
                d[1] = g;
                d[2] = swap ? r : b;
                d[3] = opaque ? 255 : a;
            }
        }
        return true;
    }
    uint8_t px[4];
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            std::memcpy(px, rgba + (static_cast<size_t>(y) * w + x) * 4, 4);  // read whole before out is written
            encodePixel(f, px, out + static_cast<size_t>(y) * pitch + x * bpp);
        }
    return true;
}

// Makes the next smaller level by averaging 2 x 2 pixels, each channel by itself. w and h must be
// at least 1, and out must not be src, since it is cleared before src is read.
void halve(const std::vector<uint8_t>& src, uint32_t w, uint32_t h, std::vector<uint8_t>& out, uint32_t& nw,
           uint32_t& nh) {
    nw = std::max(1u, w / 2);
    nh = std::max(1u, h / 2);
    out.assign(static_cast<size_t>(nw) * nh * 4, 0);
    for (uint32_t y = 0; y < nh; ++y)
        for (uint32_t x = 0; x < nw; ++x) {
            // The clamp matters when a side is 1: both samples are then the same pixel. An odd
            // side loses its last column or row: 5 becomes 2, from columns 0, 1 and 2, 3.
            uint32_t x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            uint32_t y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
            for (int c = 0; c < 4; ++c) {
                uint32_t sum = src[(static_cast<size_t>(y0) * w + x0) * 4 + c] + src[(static_cast<size_t>(y0) * w + x1) * 4 + c] +
                               src[(static_cast<size_t>(y1) * w + x0) * 4 + c] + src[(static_cast<size_t>(y1) * w + x1) * 4 + c];
                // Adding 2 rounds to nearest: 0, 0, 255 and 255 give 512 / 4 = 128.
                out[(static_cast<size_t>(y) * nw + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
}

// Takes the nearest source pixel at or before each position, without blending, and works for
// growing and shrinking. out must not be src here either.
void resize(const std::vector<uint8_t>& src, uint32_t w, uint32_t h, std::vector<uint8_t>& out, uint32_t nw,
            uint32_t nh) {
    out.assign(static_cast<size_t>(nw) * nh * 4, 0);
    for (uint32_t y = 0; y < nh; ++y)
        for (uint32_t x = 0; x < nw; ++x) {
            // Multiplied in 64 bits before the division. As x is below nw, the result stays below
            // w: from 8 columns to 3 it picks 0, 2 and 5.
            uint32_t sx = static_cast<uint32_t>(static_cast<uint64_t>(x) * w / nw);
            uint32_t sy = static_cast<uint32_t>(static_cast<uint64_t>(y) * h / nh);
            std::memcpy(&out[(static_cast<size_t>(y) * nw + x) * 4], &src[(static_cast<size_t>(sy) * w + sx) * 4], 4);
        }
}

}  // namespace gfxPixelCodec
