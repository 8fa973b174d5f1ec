/*
 * Checks two steps of texture loading without a graphics device: the byte layout of marked files,
 * and the choice of texture settings from image facts and an option string. The layout tests use
 * both round trips and files put together by hand, so a mistake shared by writer and reader would
 * still show. The settings test walks a table of inputs and expected results.
 */
#include "engine/scene/simTextureFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string numbered(size_t size) {
    std::string s(size, '\0');
    // The pattern differs between the 1000-byte blocks: byte 0 is 0, while byte 1000 is (7000 + 3)
    // & 0xFF = 91, so a misplaced block cannot pass for the right one.
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

// The length is given because the marker is raw bytes, with no terminator to rely on.
std::string marker() { return std::string(reinterpret_cast<const char*>(simTextureFile::layoutMarker), 8); }

}  // namespace

TEST(TextureFile, StoredLayoutRoundTripsAndKeepsSmallFilesInOrder) {
    // Sizes 1993 to 1999 are left out: with the marker they make files of 2001 to 2007 bytes,
    // which both functions refuse. 1992 and 2000 are the accepted sizes on either side of that
    // gap.
    for (size_t imageSize : {0u, 1u, 1000u, 1992u, 2000u, 2001u, 3000u, 70000u}) {
        std::string image = numbered(imageSize), file, back;
        ASSERT_TRUE(simTextureFile::writeStoredLayout(image, file)) << imageSize;
        EXPECT_EQ(file.size(), imageSize + 8);
        ASSERT_TRUE(simTextureFile::readStoredLayout(file, back)) << imageSize;
        EXPECT_EQ(back, image) << imageSize;
        if (file.size() <= 2000) {
            EXPECT_EQ(file, marker() + image) << imageSize;
        }
    }
    // A marked file of exactly 2000 bytes holds its image in plain order behind the marker.
    std::string plain = marker() + numbered(1992), image;
    ASSERT_TRUE(simTextureFile::readStoredLayout(plain, image));
    EXPECT_EQ(image, numbered(1992));
}

TEST(TextureFile, RearrangedBlocksComeBackInPlace) {
    // 2008 bytes: no tail beyond image byte 2000; the two blocks are swapped back.
    std::string a(1000, 'a'), b(1000, 'b');
    std::string file = marker() + b + a, image;
    ASSERT_TRUE(simTextureFile::readStoredLayout(file, image));
    EXPECT_EQ(image, a + b);
    // Image bytes from 2000 on sit right behind the marker, then come bytes 1000 to 1999, then 0
    // to 999.
    file = marker() + "tail" + b + a;
    ASSERT_TRUE(simTextureFile::readStoredLayout(file, image));
    EXPECT_EQ(image, a + b + "tail");
}

TEST(TextureFile, UnmarkedFilesAreWholeAndShortMarkedFilesFail) {
    std::string bmp = "BM" + numbered(3000), image;
    ASSERT_TRUE(simTextureFile::readStoredLayout(bmp, image));
    EXPECT_EQ(image, bmp);  // including its first eight bytes
    // A 2001-byte file leaves 1993 bytes behind the marker: too long for the plain order, seven
    // short of two 1000-byte blocks. The image still holds the bitmap read above, so the empty
    // check proves that a failed read clears it.
    for (size_t size = 2001; size <= 2007; ++size) {
        std::string file = marker() + numbered(size - 8);
        EXPECT_FALSE(simTextureFile::readStoredLayout(file, image)) << size;
        EXPECT_TRUE(image.empty());
        std::string out;
        // The writer refuses the same sizes, so it cannot produce a file that its reader rejects.
        EXPECT_FALSE(simTextureFile::writeStoredLayout(numbered(size - 8), out)) << size;
    }
}

struct SettingsCase {
    const char* what;
    uint32_t width, height, pixelFormat;
    const char* options;
    bool forceNoCompression, forceNoMipmaps, canMipmap;
    int hasAlpha;
    uint32_t format, mipLevels, pool, usage;
};
// Rows differ in few inputs, so a failure points at one rule. The 256 x 256 image gets four
// levels, the 2048 x 2048 one only with forceMipmaps, and forceNoMipmaps beats that option. With
// forceSolid the alpha flag drops to 0 but the format stays DXT5.
static const SettingsCase settingsCases[] = {
    {"wide", 256, 128, gfxImage::formatR8G8B8, "", false, false, true, 0, gfxImage::formatDXT1, 1, 0, 0x200},
    {"square", 256, 256, gfxImage::formatR8G8B8, "", false, false, true, 0, gfxImage::formatDXT1, 4, 0, 0x200},
    {"no device mipmaps", 256, 256, gfxImage::formatR8G8B8, "", false, false, false, 0, gfxImage::formatDXT1, 1, 0, 0x200},
    {"large", 2048, 2048, gfxImage::formatR8G8B8, "", false, false, true, 0, gfxImage::formatDXT1, 1, 0, 0x200},
    {"large forced", 2048, 2048, gfxImage::formatR8G8B8, "forceMipmaps", false, false, true, 0, gfxImage::formatDXT1, 4, 0, 0x200},
    {"forced but engine says no", 2048, 2048, gfxImage::formatR8G8B8, "forceMipmaps", false, true, true, 0, gfxImage::formatDXT1, 1, 0, 0x200},
    {"noMipmaps", 256, 256, gfxImage::formatR8G8B8, "noMipmaps", false, false, true, 0, gfxImage::formatDXT1, 1, 0, 0x200},
    {"alpha", 64, 64, gfxImage::formatA8R8G8B8, "", false, false, true, 1, gfxImage::formatDXT5, 1, 0, 0x200},
    {"alpha forceSolid", 64, 64, gfxImage::formatA8R8G8B8, "forceSolid", false, false, true, 0, gfxImage::formatDXT5, 1, 0, 0x200},
    {"alpha noCompression", 64, 64, gfxImage::formatA8R8G8B8, "noCompression", false, false, true, 1, gfxImage::formatA8R8G8B8, 1, 0, 0x200},
    {"engine no compression", 64, 64, gfxImage::formatX8R8G8B8, "", true, false, true, 0, gfxImage::formatA8R8G8B8, 1, 0, 0x200},
    {"DXT5 source has no alpha", 64, 64, gfxImage::formatDXT5, "", false, false, true, 0, gfxImage::formatDXT1, 1, 0, 0x200},
    {"managed", 64, 64, gfxImage::formatR8G8B8, "std_texture | managedResourcePool", false, false, true, 0, gfxImage::formatDXT1, 1, 1, 0},
    {"render target", 64, 64, gfxImage::formatR8G8B8, "managedResourcePool renderTarget", false, false, true, 0, gfxImage::formatDXT1, 1, 1, 1},
};

TEST(TextureFile, SettingsFollowTheImageAndTheOptions) {
    for (const auto& c : settingsCases) {
        gfxImage::info info;
        info.width = c.width;
        info.height = c.height;
        info.pixelFormat = c.pixelFormat;
        auto s = simTextureFile::chooseSettings(info, c.options, c.forceNoCompression, c.forceNoMipmaps, c.canMipmap);
        EXPECT_EQ(s.hasAlpha, c.hasAlpha) << c.what;
        EXPECT_EQ(s.format, c.format) << c.what;
        EXPECT_EQ(s.mipLevels, c.mipLevels) << c.what;
        EXPECT_EQ(s.hasMipmaps, c.mipLevels == 4) << c.what;
        EXPECT_EQ(s.pool, c.pool) << c.what;
        EXPECT_EQ(s.usage, c.usage) << c.what;
    }
    gfxImage::info info;
    EXPECT_TRUE(simTextureFile::chooseSettings(info, "cubemap", false, false, true).cube);
}
