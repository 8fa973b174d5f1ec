/*
 * Turns the bytes of a DDS file into a description and a table of where each level's pixels lie,
 * without copying or decoding a pixel. parse checks the header first, then settles the pixel
 * format, either from the four-character code or by looking the channel masks up in maskFormats.
 * Only then does it walk the faces and levels, adding up computed sizes and holding each against
 * the bytes that remain. A failed check leaves through fail, which gives the caller its reason.
 */
#include "platform/gfx/image/gfxDdsFile.h"

#include <cstring>

namespace gfxDdsFile {
namespace {

constexpr uint32_t headerSize = 124;
constexpr uint32_t pixelFormatSize = 32;
constexpr uint32_t flagFourCC = 0x4;
constexpr uint32_t flagRGB = 0x40;
constexpr uint32_t flagLuminance = 0x20000;
constexpr uint32_t flagAlphaPixels = 0x1;
// These caps bits are tested against the second caps word, which parse reads at h + 108.
constexpr uint32_t capsCubemap = 0x200;
constexpr uint32_t capsAllFaces = 0xFC00;
constexpr uint32_t capsVolume = 0x200000;
constexpr uint32_t maximumSide = 16384;

// Puts the number together byte by byte, so the data needs no alignment and the result is the same
// on a machine of either byte order.
uint32_t u32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Returns false so that a check can report and leave in one statement; error may be null when the
// caller wants no reason.
bool fail(std::string* error, const char* text) {
    if (error) *error = text;
    return false;
}

// One uncompressed layout: the bits per pixel and channel masks a header must give to be taken as
// format. Luminance rows are matched by r and a alone.
struct maskFormat {
    uint32_t bits, r, g, b, a;
    bool luminance;
    uint32_t format;
};
const maskFormat maskFormats[] = {
    {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, false, gfxImage::formatA8R8G8B8},
    {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0x00000000, false, gfxImage::formatX8R8G8B8},
    {32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, false, gfxImage::formatA8B8G8R8},
    {24, 0x00FF0000, 0x0000FF00, 0x000000FF, 0x00000000, false, gfxImage::formatR8G8B8},
    {16, 0x0000F800, 0x000007E0, 0x0000001F, 0x00000000, false, gfxImage::formatR5G6B5},
    {16, 0x00007C00, 0x000003E0, 0x0000001F, 0x00008000, false, gfxImage::formatA1R5G5B5},
    {16, 0x00007C00, 0x000003E0, 0x0000001F, 0x00000000, false, gfxImage::formatX1R5G5B5},
    {16, 0x00000F00, 0x000000F0, 0x0000000F, 0x0000F000, false, gfxImage::formatA4R4G4B4},
    {8, 0x000000FF, 0, 0, 0, true, gfxImage::formatL8},
    {16, 0x000000FF, 0, 0, 0x0000FF00, true, gfxImage::formatA8L8},
};

}  // namespace

// On failure out may be partly filled (the levels found before a short one stay in it), so it may
// be used only after true.
bool parse(const void* data, size_t size, file& out, std::string* error) {
    out = file();
    const unsigned char* p = static_cast<const unsigned char*>(data);
    // Marker and header take 128 bytes together; this check lets all the fixed-offset reads below
    // go without checks of their own.
    if (!p || size < 4 + headerSize) return fail(error, "too short for a DDS header");
    if (std::memcmp(p, "DDS ", 4) != 0) return fail(error, "no DDS marker");
    const unsigned char* h = p + 4;
    if (u32(h) != headerSize) return fail(error, "bad header size");
    uint32_t height = u32(h + 8), width = u32(h + 12);
    uint32_t mipCount = u32(h + 24);
    const unsigned char* pf = h + 72;
    if (u32(pf) != pixelFormatSize) return fail(error, "bad pixel format size");
    uint32_t pfFlags = u32(pf + 4), fourCC = u32(pf + 8), bits = u32(pf + 12);
    uint32_t rMask = u32(pf + 16), gMask = u32(pf + 20), bMask = u32(pf + 24), aMask = u32(pf + 28);
    uint32_t caps2 = u32(h + 108);

    // The limit on the sides also keeps the size arithmetic below within its types.
    if (width == 0 || height == 0 || width > maximumSide || height > maximumSide)
        return fail(error, "bad image size");
    if (caps2 & capsVolume) return fail(error, "volume textures are not supported");
    bool cube = (caps2 & capsCubemap) != 0;
    if (cube && (caps2 & capsAllFaces) != capsAllFaces) return fail(error, "a cube map needs all six faces");
    if (cube && width != height) return fail(error, "cube faces must be square");

    uint32_t format = gfxImage::formatUnknown;
    if (pfFlags & flagFourCC) {
        if (fourCC != gfxImage::formatDXT1 && fourCC != gfxImage::formatDXT2 && fourCC != gfxImage::formatDXT3 &&
            fourCC != gfxImage::formatDXT4 && fourCC != gfxImage::formatDXT5)
            return fail(error, "unsupported compressed format");
        format = fourCC;
        out.compressed = true;
        out.bytesPerBlockOrPixel = (fourCC == gfxImage::formatDXT1) ? 8 : 16;
    } else if (pfFlags & (flagRGB | flagLuminance)) {
        bool luminance = (pfFlags & flagLuminance) != 0;
        // The alpha mask counts only when its flag is set. A 32-bit file with a mask of 0xFF000000
        // but no flag is looked up with alpha 0 and becomes formatX8R8G8B8.
        uint32_t alpha = (pfFlags & flagAlphaPixels) ? aMask : 0;
        for (const auto& m : maskFormats)
            if (m.bits == bits && m.luminance == luminance && m.r == rMask && (luminance || (m.g == gMask && m.b == bMask)) &&
                m.a == alpha) {
                format = m.format;
                break;
            }
        if (format == gfxImage::formatUnknown) return fail(error, "unsupported pixel layout");
        out.bytesPerBlockOrPixel = bits / 8;
    } else {
        return fail(error, "unsupported pixel format");
    }

    // Counts the halvings of the longer side down to 1: 256 x 64 allows 9 levels, from 256 to 1.
    uint32_t maximumLevels = 1;
    for (uint32_t s = width > height ? width : height; s > 1; s >>= 1) ++maximumLevels;
    // A count of zero means that the file holds just the full-size image.
    if (mipCount == 0) mipCount = 1;
    if (mipCount > maximumLevels) return fail(error, "more mipmap levels than the size allows");

    out.info.width = width;
    out.info.height = height;
    out.info.mipLevels = mipCount;
    out.info.pixelFormat = format;
    out.info.cube = cube;
    out.info.file = gfxImage::fileDDS;

    size_t offset = 4 + headerSize;
    uint32_t faces = cube ? 6 : 1;
    for (uint32_t face = 0; face < faces; ++face) {
        uint32_t w = width, h2 = height;
        for (uint32_t l = 0; l < mipCount; ++l) {
            level lv;
            lv.width = w;
            lv.height = h2;
            uint64_t rows;
            if (out.compressed) {
                // A partly covered block is stored whole: a 10 x 10 DXT1 level has 3 x 3 blocks,
                // so a pitch of 24 bytes and 72 bytes in all.
                uint64_t blocksWide = (w + 3) / 4, blocksHigh = (h2 + 3) / 4;
                lv.pitch = static_cast<uint32_t>(blocksWide * out.bytesPerBlockOrPixel);
                rows = blocksHigh;
            } else {
                lv.pitch = w * out.bytesPerBlockOrPixel;
                rows = h2;
            }
            uint64_t bytes = uint64_t(lv.pitch) * rows;  // at most 16384 * 4 * 16384: no overflow
            // offset starts at 128 and grows only by sizes that passed this test, so size - offset
            // cannot wrap below zero.
            if (bytes > size - offset) return fail(error, "pixel data shorter than the header says");
            lv.offset = offset;
            lv.size = static_cast<size_t>(bytes);
            offset += lv.size;
            out.levels.push_back(lv);
            // Each side stops at 1 by itself: 8 x 2 goes on to 4 x 1, 2 x 1 and 1 x 1.
            w = w > 1 ? w / 2 : 1;
            h2 = h2 > 1 ? h2 / 2 : 1;
        }
    }
    return true;
}

}  // namespace gfxDdsFile
