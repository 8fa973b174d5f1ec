/*
 * Checks how image headers are read, using files built in memory instead of fixtures on disk. The
 * DDS cases fill a ddsSpec through dxt or argb, let makeDds turn it into header plus filler
 * pixels, and pass the bytes to gfxDdsFile::parse, which must report format, level offsets and
 * sizes, or fail. The cube map and damaged cases also go through gfxImage::getInfoFromMemory, so
 * both entry points must agree. PNG and TGA inputs are encoded by stb_image_write into a string
 * and examined through getInfoFromMemory alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <stb_image_write.h>

#include "platform/gfx/image/gfxDdsFile.h"
#include "platform/gfx/image/gfxImageInfo.h"

namespace {

// Stores v little-endian by overwriting four bytes, so s must already reach at + 4. For example,
// 124 becomes 7C 00 00 00.
void putU32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

struct ddsSpec {
    uint32_t width = 64, height = 64, mips = 1;
    uint32_t fourCC = 0;  // 0: uncompressed with the masks below
    uint32_t flags = 0x4, bits = 0, r = 0, g = 0, b = 0, a = 0;
    uint32_t caps2 = 0;
};

// A DDS header followed by dataBytes of pixels.
std::string makeDds(const ddsSpec& s, size_t dataBytes) {
    // The whole header is sized and zeroed first because putU32 only overwrites; fields not set
    // below stay zero. Pixels are appended last, so they start at byte 128, the base of the
    // offsets the tests expect.
    std::string out(4 + 124, '\0');
    std::memcpy(&out[0], "DDS ", 4);
    putU32(out, 4, 124);
    putU32(out, 8, 0x1007);
    putU32(out, 12, s.height);
    putU32(out, 16, s.width);
    putU32(out, 28, s.mips);
    putU32(out, 76, 32);
    putU32(out, 80, s.flags);
    putU32(out, 84, s.fourCC);
    putU32(out, 88, s.bits);
    putU32(out, 92, s.r);
    putU32(out, 96, s.g);
    putU32(out, 100, s.b);
    putU32(out, 104, s.a);
    putU32(out, 112, s.caps2);
    out += std::string(dataBytes, '\x5a');
    return out;
}

// Keeps the default flags of 0x4, which go with a fourCC; argb replaces them and leaves fourCC at
// 0.
ddsSpec dxt(uint32_t fourCC, uint32_t size, uint32_t mips) {
    ddsSpec s;
    s.width = s.height = size;
    s.mips = mips;
    s.fourCC = fourCC;
    return s;
}

ddsSpec argb(uint32_t w, uint32_t h, bool alpha) {
    ddsSpec s;
    s.width = w;
    s.height = h;
    s.flags = 0x40 | (alpha ? 0x1 : 0);
    s.bits = 32;
    s.r = 0xFF0000;
    s.g = 0xFF00;
    s.b = 0xFF;
    s.a = alpha ? 0xFF000000 : 0;
    return s;
}

// Write callback for stb_image_write, with the target string as context. It appends, so output
// delivered in several pieces still ends up whole and in order.
void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
}

}  // namespace

TEST(DdsFile, ReadsCompressedLevelsAndTheirPlaces) {
    // 64 x 64 DXT1 with its full chain: 16 x 16 blocks of 8 bytes, then 8 x 8, ... down to 1 x 1.
    size_t total = 0;
    // Adding 3 before dividing rounds up to whole blocks: the sizes are 2048, 512, 128, 32, 8, 8
    // and 8, 2744 bytes in all.
    for (uint32_t s = 64; s >= 1; s /= 2) total += ((s + 3) / 4) * ((s + 3) / 4) * 8;
    std::string bytes = makeDds(dxt(gfxImage::formatDXT1, 64, 7), total);
    gfxDdsFile::file f;
    std::string error;
    ASSERT_TRUE(gfxDdsFile::parse(bytes.data(), bytes.size(), f, &error)) << error;
    EXPECT_EQ(f.info.width, 64u);
    EXPECT_EQ(f.info.mipLevels, 7u);
    EXPECT_EQ(f.info.pixelFormat, gfxImage::formatDXT1);
    EXPECT_EQ(f.info.file, gfxImage::fileDDS);
    EXPECT_TRUE(f.compressed);
    ASSERT_EQ(f.levels.size(), 7u);
    EXPECT_EQ(f.levels[0].offset, 128u);
    EXPECT_EQ(f.levels[0].size, 16u * 16 * 8);
    EXPECT_EQ(f.levels[0].pitch, 16u * 8);
    EXPECT_EQ(f.levels[1].offset, 128u + 2048);
    EXPECT_EQ(f.levels[6].width, 1u);
    EXPECT_EQ(f.levels[6].size, 8u);  // a level smaller than a block still takes one block
}

TEST(DdsFile, ReadsUncompressedFormatsAndCubeMaps) {
    struct { ddsSpec spec; uint32_t format; } cases[] = {
        {argb(8, 4, true), gfxImage::formatA8R8G8B8},
        {argb(8, 4, false), gfxImage::formatX8R8G8B8},
        {dxt(gfxImage::formatDXT5, 8, 1), gfxImage::formatDXT5},
        {dxt(gfxImage::formatDXT3, 8, 1), gfxImage::formatDXT3},
    };
    for (const auto& c : cases) {
        gfxDdsFile::file f;
        // 256 bytes is more than any of these cases needs (8 x 4 at 32 bits takes 128), so parse
        // must accept trailing data.
        std::string bytes = makeDds(c.spec, 8 * 8 * 4);
        ASSERT_TRUE(gfxDdsFile::parse(bytes.data(), bytes.size(), f)) << c.format;
        EXPECT_EQ(f.info.pixelFormat, c.format);
    }
    ddsSpec cube = argb(4, 4, true);
    // 0xFC00 sets six bits, one for each face expected below.
    cube.caps2 = 0x200 | 0xFC00;
    std::string bytes = makeDds(cube, 6 * 4 * 4 * 4);
    gfxDdsFile::file f;
    ASSERT_TRUE(gfxDdsFile::parse(bytes.data(), bytes.size(), f));
    EXPECT_TRUE(f.info.cube);
    ASSERT_EQ(f.levels.size(), 6u);
    // With one mip level there is one entry per face, each 4 * 4 * 4 = 64 bytes, so the sixth
    // starts at 448.
    EXPECT_EQ(f.levels[5].offset, 128u + 5 * 64);
    gfxImage::info info;
    EXPECT_TRUE(gfxImage::getInfoFromMemory(bytes.data(), bytes.size(), info));
    EXPECT_TRUE(info.cube);
}

TEST(DdsFile, RejectsDamagedAndUnsupportedFiles) {
    // An 8 x 8 DXT1 level is four blocks of 8 bytes, so 32 is the exact payload and dropping one
    // byte must fail.
    std::string good = makeDds(dxt(gfxImage::formatDXT1, 8, 1), 32);
    ddsSpec partialCube = argb(4, 4, true);
    partialCube.caps2 = 0x200 | 0x400;
    ddsSpec volume = argb(4, 4, true);
    volume.caps2 = 0x200000;
    ddsSpec huge = dxt(gfxImage::formatDXT1, 8, 1);
    // 2^28 blocks per side: their product, 2^56, wraps to 0 in 32 bits, so a size computed that
    // narrowly would seem to fit the 4096 bytes given.
    huge.width = huge.height = 0x40000000;
    ddsSpec odd = argb(4, 4, true);
    odd.bits = 12;
    struct { const char* what; std::string bytes; } cases[] = {
        {"one byte short", good.substr(0, good.size() - 1)},
        {"header only", good.substr(0, 128)},
        {"no marker", "XDS " + good.substr(4)},
        {"too many levels", makeDds(dxt(gfxImage::formatDXT1, 8, 5), 4096)},
        {"unknown compression", makeDds(dxt(0x31495441, 8, 1), 4096)},
        {"partial cube", makeDds(partialCube, 4096)},
        {"volume", makeDds(volume, 4096)},
        {"huge", makeDds(huge, 4096)},
        {"odd pixel size", makeDds(odd, 4096)},
        {"empty", std::string()},
    };
    for (const auto& c : cases) {
        gfxDdsFile::file f;
        std::string error;
        EXPECT_FALSE(gfxDdsFile::parse(c.bytes.data(), c.bytes.size(), f, &error)) << c.what;
        // A failure must come with a message, except for empty input, where either outcome passes.
        EXPECT_FALSE(error.empty() && !c.bytes.empty()) << c.what;
        gfxImage::info info;
        EXPECT_FALSE(gfxImage::getInfoFromMemory(c.bytes.data(), c.bytes.size(), info)) << c.what;
    }
}

TEST(ImageInfo, DescribesPngAndTgaImages) {
    unsigned char pixels[3 * 2 * 4] = {};
    struct { int components; bool png; uint32_t format; int file; } cases[] = {
        {4, true, gfxImage::formatA8R8G8B8, gfxImage::filePNG},
        {3, true, gfxImage::formatX8R8G8B8, gfxImage::filePNG},
        {4, false, gfxImage::formatA8R8G8B8, gfxImage::fileTGA},
        {3, false, gfxImage::formatR8G8B8, gfxImage::fileTGA},
    };
    // Three-component images differ by container: PNG is reported as X8R8G8B8, TGA as R8G8B8.
    for (const auto& c : cases) {
        std::string bytes;
        if (c.png)
            stbi_write_png_to_func(appendBytes, &bytes, 3, 2, c.components, pixels, 3 * c.components);
        else
            stbi_write_tga_to_func(appendBytes, &bytes, 3, 2, c.components, pixels);
        gfxImage::info info;
        ASSERT_TRUE(gfxImage::getInfoFromMemory(bytes.data(), bytes.size(), info)) << c.components;
        EXPECT_EQ(info.width, 3u);
        EXPECT_EQ(info.height, 2u);
        EXPECT_EQ(info.pixelFormat, c.format) << c.components << " png " << c.png;
        EXPECT_EQ(info.file, c.file);
        EXPECT_EQ(info.mipLevels, 1u);
    }
    gfxImage::info info;
    std::string junk = "not an image at all";
    EXPECT_FALSE(gfxImage::getInfoFromMemory(junk.data(), junk.size(), info));
}
