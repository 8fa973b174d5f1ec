/*
 * Tests textureFileWriter::storedTexture, which turns the bytes of an image and its option words
 * into DDS bytes or an error. Sources are encoded in memory from a repeatable pixel pattern, so no
 * picture files are needed. For the accepted cases both the source and its stored form are written
 * to the fixture's folder, loaded through simTexture and compared as finished textures. The
 * remaining tests pin down which inputs are refused, and that an opaque cube map keeps the colour
 * blocks it would have with alpha.
 */
#include "tools/textureWriter/textureFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/scene/simTextureFile.h"
#include "platform/gfx/image/gfxImageInfo.h"
#include "tests/platform/gfx/image/imageFixtures.h"
#include "tests/support/testSupport.h"
#include "tests/tools/textureWriter/storedTextureSupport.h"

namespace {

// Busy pixels (hashed per pixel, smoothed a little) so that every DXT block is a real choice of
// end colours and indices.
void busy(int x, int y, uint8_t p[4]) {
    // x / 2 gives two neighbouring pixels of a row the same hash, so x = 6 and x = 7 share their
    // red and alpha, while green still moves with x.
    uint32_t v = static_cast<uint32_t>(x / 2) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
    v ^= v >> 15;
    v *= 0x2c1b3c6du;
    p[0] = static_cast<uint8_t>(v);
    // The cast wraps past 255: at x = 60 the sum is 240 to 271, so green can come out as 0 to 15.
    p[1] = static_cast<uint8_t>(x * 4 + (v >> 12) % 32);
    p[2] = static_cast<uint8_t>(y * 4);
    // The mask takes off at most 127, so alpha varies between 128 and 255.
    p[3] = static_cast<uint8_t>(255 - ((v >> 20) & 0x7F));
}

// JPEG loses detail, but that cannot upset a comparison, since both sides of it start from these
// same encoded bytes. A kind without a case gives an empty string.
std::string picture(imageFixtures::kind k, int w, int h, int channels) {
    std::vector<uint8_t> px = imageFixtures::pixels(w, h, channels, busy);
    std::string out;
    switch (k) {
        case imageFixtures::png: stbi_write_png_to_func(imageFixtures::appendBytes, &out, w, h, channels, px.data(), w * channels); break;
        case imageFixtures::tga: stbi_write_tga_to_func(imageFixtures::appendBytes, &out, w, h, channels, px.data()); break;
        case imageFixtures::bmp: stbi_write_bmp_to_func(imageFixtures::appendBytes, &out, w, h, channels, px.data()); break;
        case imageFixtures::jpg: stbi_write_jpg_to_func(imageFixtures::appendBytes, &out, w, h, channels, px.data(), 90); break;
    }
    return out;
}

// A 32-bit cube map of busy pixels, marked as carrying alpha or as opaque (the unused byte 255).
std::string cubeDds(int side, bool alpha) {
    std::string out = imageFixtures::ddsHeader(side, side, 1, 0, true);
    if (!alpha) {
        // In a DDS file offset 80 holds the pixel format's flags and 104 its alpha mask. RGB flags
        // with a zero mask declare the fourth byte unused; the pixels written below do not depend
        // on this choice.
        imageFixtures::putU32(out, 80, 0x40);
        imageFixtures::putU32(out, 104, 0);
    }
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                uint8_t p[4];
                // Each face samples the pattern at its own offset, so faces swapped in the stored
                // file would show up in the comparison.
                busy(x + face * 7, y + face * 3, p);
                char bgra[4] = {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0]), '\xFF'};
                out.append(bgra, 4);
            }
    return out;
}

class StoredTexture : public ::testing::Test {
protected:
    StoredTexture() { graphics = f.createGraphics(); }
    std::string write(const std::string& name, const std::string& bytes) {
        testSupport::writeFile(f.folder.file(name), bytes);
        return f.folder.file(name);
    }
    renderTest::fixture f;
    simGraphics* graphics = nullptr;
};

}  // namespace

TEST_F(StoredTexture, LoadsAsTheSameTextureTheImageMakesAndIsCopiedAsStored) {
    struct Case {
        const char* name;
        std::string image;
        const char* options;
        uint32_t format;
        uint32_t levels;
        bool cube;
    } cases[] = {
        {"face.png", picture(imageFixtures::png, 64, 64, 3), "noMipmaps | managedResourcePool", gfxFmt::dxt1, 1, false},
        {"ground.bmp", picture(imageFixtures::bmp, 128, 128, 3), "", gfxFmt::dxt1, 4, false},
        {"wide.tga", picture(imageFixtures::tga, 64, 32, 3), "managedResourcePool", gfxFmt::dxt1, 1, false},
        {"photo.jpg", picture(imageFixtures::jpg, 256, 256, 3), "forceSolid", gfxFmt::dxt1, 4, false},
        {"sky.dds", cubeDds(16, false), "noMipmaps | cubemap | managedResourcePool", gfxFmt::dxt1, 1, true},
        {"glow.png", picture(imageFixtures::png, 64, 64, 4), "noCompression | forceMipmaps", gfxFmt::a8r8g8b8, 4, false},
    };
    for (const auto& c : cases) {
        std::string dds, error;
        // A failed ASSERT ends the whole test, not just this case, because nothing below makes
        // sense without the stored bytes.
        ASSERT_TRUE(textureFileWriter::storedTexture(c.image, c.options, dds, error)) << c.name << ": " << error;
        // The program chooses the stored file's own format and keeps all its levels: it copies them.
        gfxImage::info info;
        ASSERT_TRUE(gfxImage::getInfoFromMemory(dds.data(), dds.size(), info)) << c.name;
        EXPECT_EQ(info.file, gfxImage::fileDDS) << c.name;
        EXPECT_EQ(info.pixelFormat, c.format) << c.name;
        EXPECT_EQ(info.mipLevels, c.levels) << c.name;
        EXPECT_EQ(info.cube, c.cube) << c.name;
        // The loader's own choice for the stored file has to equal what the file already holds;
        // otherwise loading would convert it or change its levels.
        simTextureFile::settings s = simTextureFile::chooseSettings(info, c.options, false, false, true);
        EXPECT_EQ(s.format, c.format) << c.name;
        EXPECT_EQ(s.mipLevels, c.levels) << c.name;

        storedTextureTest::contents fromImage = storedTextureTest::load(write(c.name, c.image), c.options);
        // Appending .dds keeps the two files apart even for sky.dds, whose stored form becomes
        // sky.dds.dds.
        storedTextureTest::contents fromStored = storedTextureTest::load(write(std::string(c.name) + ".dds", dds), c.options);
        // read gives empty contents when a load fails, and two empty results would compare equal.
        // The count rules that out: 6 x 1 for the cube, 1 x 4 for the ground.
        ASSERT_EQ(fromImage.faceLevels.size(), (c.cube ? 6u : 1u) * c.levels) << c.name;
        storedTextureTest::expectSame(fromStored, fromImage, c.name);
    }
}

// The truncated case keeps the PNG's signature and header, 33 bytes together, and cuts into the
// pixel data, so recognising the format is not enough to pass.
TEST_F(StoredTexture, IsRefusedWhereTheProgramWouldNotTakeItAsStored) {
    struct Case {
        const char* name;
        std::string image;
        const char* options;
    } cases[] = {
        // Compressed with alpha (DXT5): a stored DXT5 file would be loaded as DXT1 without alpha.
        {"alpha", picture(imageFixtures::png, 64, 64, 4), ""},
        {"solid alpha", picture(imageFixtures::bmp, 64, 64, 4), "forceSolid"},
        {"alpha cube", cubeDds(16, true), "cubemap"},
        {"render target", picture(imageFixtures::png, 64, 64, 3), "renderTarget"},
        {"not an image", std::string(300, 'x'), ""},
        {"empty", std::string(), ""},
        {"truncated", picture(imageFixtures::png, 64, 64, 3).substr(0, 200), ""},
    };
    for (const auto& c : cases) {
        // Starts with text in it, so that the empty check proves a refusal clears the output.
        std::string dds = "left over", error;
        EXPECT_FALSE(textureFileWriter::storedTexture(c.image, c.options, dds, error)) << c.name;
        EXPECT_TRUE(dds.empty()) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// An opaque cube map is stored as DXT1, where its form marked with alpha is compressed to DXT5 at
// load: the colour half of every DXT5 block is the DXT1 block, so the same colours are drawn.
TEST_F(StoredTexture, AnOpaqueCubeKeepsTheColourBlocksOfItsAlphaForm) {
    const char* options = "noMipmaps | cubemap | managedResourcePool";
    std::string dds, error;
    ASSERT_TRUE(textureFileWriter::storedTexture(cubeDds(32, false), options, dds, error)) << error;
    storedTextureTest::contents stored = storedTextureTest::load(write("opaque.dds", dds), options);
    storedTextureTest::contents withAlpha = storedTextureTest::load(write("alpha.dds", cubeDds(32, true)), options);
    ASSERT_EQ(stored.format, gfxFmt::dxt1);
    ASSERT_EQ(withAlpha.format, gfxFmt::dxt5);
    ASSERT_EQ(stored.faceLevels.size(), 6u);
    ASSERT_EQ(withAlpha.faceLevels.size(), 6u);
    for (size_t face = 0; face < 6; ++face) {
        const auto& d1 = stored.faceLevels[face];
        const auto& d5 = withAlpha.faceLevels[face];
        // DXT1 takes 8 bytes for a 4 x 4 block and DXT5 takes 16, alpha half first. A 32 x 32 face
        // has 64 blocks, 512 bytes against 1024; block 3 compares bytes 24 to 31 with 56 to 63.
        // The size check also keeps the indexing below in range.
        ASSERT_EQ(d5.size(), d1.size() * 2) << face;
        for (size_t block = 0; block < d1.size() / 8; ++block) {
            // Opaque alpha everywhere, then the very same colour block.
            EXPECT_EQ(d5[block * 16], 255) << face << " " << block;
            EXPECT_TRUE(std::equal(d1.begin() + block * 8, d1.begin() + block * 8 + 8, d5.begin() + block * 16 + 8))
                << face << " " << block;
        }
    }
}
