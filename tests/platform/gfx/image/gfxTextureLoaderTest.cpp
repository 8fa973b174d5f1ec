/*
 * Builds small image files in memory, loads them through gfxTextureLoader on a recording device
 * and compares the resulting textures with known pixels. In the loader tests, imageFixtures
 * supplies the bytes, the loader creates the texture, level() decodes a stored level back to RGBA
 * and near() compares single pixels within a tolerance. These tests share a fixture whose device
 * is rebuilt for each test, so textures have to be released before the device is deleted. The
 * PixelCodec tests need no device and call the codec directly on hand-made bytes.
 */
#include "platform/gfx/image/gfxTextureLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gfxFormat.h"
#include "platform/gfx/gfxSurface.h"
#include "platform/gfx/gfxTexture.h"
#include "platform/gfx/image/gfxPixelCodec.h"
#include "platform/gfx/recording/gfxRecordingInterface.h"
#include "tests/platform/gfx/image/imageFixtures.h"

namespace {

struct LoaderFixture : ::testing::Test {
    void SetUp() override {
        // The setup object already exists here, because member initialisers run before SetUp. If
        // device creation fails, the fatal assertion keeps the test body from running with a null
        // device.
        iface = std::make_unique<gfxRecordingInterface>(setup);
        params.backBufferWidth = 64;
        params.backBufferHeight = 64;
        params.backBufferCount = 1;
        params.windowed = true;
        ASSERT_EQ(iface->createDevice(nullptr, 0, params, &device), gfxOk);
    }
    // Runs before the members are destroyed, so the device goes while the interface that created
    // it still exists. If creation failed, the pointer is null and delete does nothing.
    void TearDown() override { delete device; }
    // RGBA of one level of a texture.
    std::vector<uint8_t> level(gfxTexture* t, uint32_t face, uint32_t l) {
        std::vector<uint8_t> rgba;
        // A reference into the texture's own storage, so the texture must stay alive until the
        // decode below has finished.
        const auto& data = t->getLevelData(face, l);
        uint32_t w = t->getWidth(l), h = t->getHeight(l);
        // The pitch is worked out from the level's own width, not that of level 0. A failed decode
        // is only recorded, and the vector is still returned to callers that index into it.
        EXPECT_TRUE(gfxPixelCodec::decode(t->getFormat(), data.data(), data.size(), w, h,
                                          gfxFormat::pitch(t->getFormat(), w), rgba));
        return rgba;
    }
    std::shared_ptr<gfxRecordingSetup> setup = std::make_shared<gfxRecordingSetup>();
    std::unique_ptr<gfxRecordingInterface> iface;
    gfxPresentParameters params;
    gfxDevice* device = nullptr;
};

// Reads four bytes from p, so the caller must point at a whole RGBA pixel. The tolerance is
// inclusive and applies to each channel separately; the bytes are promoted to int, so a negative
// difference does not wrap.
bool near(const uint8_t* p, int r, int g, int b, int a, int tolerance) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance &&
           std::abs(p[3] - a) <= tolerance;
}

}  // namespace

TEST_F(LoaderFixture, ImagesArriveInTheRequestedFormatWithTheirColours) {
    struct Case {
        imageFixtures::kind kind;
        int channels;
        uint32_t format;
        int tolerance;  // DXT quantises to 5:6:5, JPG blurs edges (pixels far from the edges are read)
        bool alpha;     // the format keeps the right half's alpha of 128
    } cases[] = {
        {imageFixtures::png, 4, gfxFmt::a8r8g8b8, 0, true},  {imageFixtures::png, 4, gfxFmt::dxt5, 8, true},
        {imageFixtures::png, 3, gfxFmt::dxt1, 8, false},     {imageFixtures::tga, 4, gfxFmt::dxt3, 17, true},
        {imageFixtures::bmp, 3, gfxFmt::x8r8g8b8, 0, false}, {imageFixtures::jpg, 3, gfxFmt::a8r8g8b8, 12, false},
        {imageFixtures::png, 4, gfxFmt::a4r4g4b4, 17, true}, {imageFixtures::png, 3, gfxFmt::r5g6b5, 8, false},
    };
    // Every case draws the same 16 x 16 quadrant picture, so the four expected colours stay fixed
    // while the file kind, channel count and target format vary.
    for (const auto& c : cases) {
        std::string file = imageFixtures::image(c.kind, 16, 16, c.channels);
        gfxTexture* t = nullptr;
        // Width and height of 0 take the size from the file, which the width check below confirms.
        // One level is requested, so no mipmaps come into play.
        ASSERT_EQ(gfxTextureLoader::createTextureFromFileInMemoryEx(device, file.data(), file.size(), 0, 0, 1, 0,
                                                                    c.format, gfxPool::managed, &t),
                  gfxOk)
            << c.format;
        EXPECT_EQ(t->getFormat(), c.format);
        EXPECT_EQ(t->getWidth(), 16u);
        std::vector<uint8_t> rgba = level(t, 0, 0);
        // The cases marked false load three-channel images, which carry no alpha, so their pixels
        // must read back as opaque.
        int a = c.alpha ? 128 : 255;
        // Pixel (2, 2) starts at byte (2 * 16 + 2) * 4 = 136. The quadrants meet at 8, so
        // coordinates 2 and 13 stay well inside them, and since 8 is a multiple of 4 no DXT block
        // mixes two colours.
        EXPECT_TRUE(near(&rgba[(2 * 16 + 2) * 4], 255, 0, 0, 255, c.tolerance)) << c.format;
        // Four-bit alpha moves in steps of 17, so 128 lies between 119 and 136; a tolerance of 17
        // accepts either neighbour.
        EXPECT_TRUE(near(&rgba[(2 * 16 + 13) * 4], 0, 255, 0, a, c.tolerance)) << c.format;
        EXPECT_TRUE(near(&rgba[(13 * 16 + 2) * 4], 0, 0, 255, 255, c.tolerance)) << c.format;
        EXPECT_TRUE(near(&rgba[(13 * 16 + 13) * 4], 255, 255, 255, a, c.tolerance)) << c.format;
        t->release();
    }
}

TEST_F(LoaderFixture, MipmapLevelsAreBoxFilteredAndSizesFollowTheRequest) {
    // With four channels the right half has alpha 128, which lets the test see that filtering
    // carries alpha along with colour.
    std::string file = imageFixtures::image(imageFixtures::png, 16, 16, 4);
    gfxTexture* t = nullptr;
    ASSERT_EQ(gfxTextureLoader::createTextureFromFileInMemoryEx(device, file.data(), file.size(), 0, 0, 4, 0,
                                                                gfxFmt::a8r8g8b8, gfxPool::managed, &t),
              gfxOk);
    ASSERT_EQ(t->getLevelCount(), 4u);
    // Levels run 16, 8, 4, 2, so level 3 has one pixel for each 8 x 8 quadrant. Averaging equal
    // pixels changes nothing, which is why a tolerance of 0 is enough.
    std::vector<uint8_t> two = level(t, 0, 3);  // 2 x 2: one pixel per quadrant
    EXPECT_TRUE(near(&two[0], 255, 0, 0, 255, 0));
    // Byte 12 is pixel 3, the bottom right one: white with the right half's alpha.
    EXPECT_TRUE(near(&two[12], 255, 255, 255, 128, 0));
    t->release();
    // An explicit size resamples the image; no level count asks for a full chain.
    ASSERT_EQ(gfxTextureLoader::createTextureFromFileInMemoryEx(device, file.data(), file.size(), 8, 4, 0, 0,
                                                                gfxFmt::a8r8g8b8, gfxPool::managed, &t),
              gfxOk);
    EXPECT_EQ(t->getWidth(), 8u);
    EXPECT_EQ(t->getHeight(), 4u);
    // The chain halves each side down to 1: 8 x 4, 4 x 2, 2 x 1, 1 x 1.
    EXPECT_EQ(t->getLevelCount(), 4u);
    t->release();
}

TEST_F(LoaderFixture, MatchingDdsLevelsAreUploadedAsStored) {
    // Every block holds pure red. Level 0 takes 16 blocks of 8 bytes and level 1 takes 4, and both
    // follow the 128-byte header.
    std::string file = imageFixtures::dxt1Dds(16, 16, 2, 0xF800);
    gfxTexture* t = nullptr;
    // Three levels asked of a file with two: the third is made from the second.
    ASSERT_EQ(gfxTextureLoader::createTextureFromFileInMemoryEx(device, file.data(), file.size(), 0, 0, 3, 0, 0,
                                                                gfxPool::managed, &t),
              gfxOk);
    // The load passed format 0, which keeps the format of the file.
    EXPECT_EQ(t->getFormat(), uint32_t(gfxFmt::dxt1));
    const auto& stored = t->getLevelData(0, 0);
    // Compares the compressed bytes themselves, not decoded pixels, so a load that decompressed
    // and compressed again could not pass merely by looking alike. The substring skips the header
    // and covers the 16 blocks of level 0.
    EXPECT_EQ(std::string(stored.begin(), stored.end()), file.substr(128, 16 * 8));
    // Level 2 is 4 x 4 and has no data in the file. Since the level above is plain red, the one
    // built from it must be exactly red too.
    std::vector<uint8_t> third = level(t, 0, 2);
    EXPECT_TRUE(near(&third[0], 255, 0, 0, 255, 0));
    t->release();
    // The same file converted: decompressed into A8R8G8B8.
    ASSERT_EQ(gfxTextureLoader::createTextureFromFileInMemoryEx(device, file.data(), file.size(), 0, 0, 1, 0,
                                                                gfxFmt::a8r8g8b8, gfxPool::managed, &t),
              gfxOk);
    std::vector<uint8_t> rgba = level(t, 0, 0);
    // Pixel 37 is column 5 of row 2, which lies in the second block, so more than the first block
    // has to be decoded correctly.
    EXPECT_TRUE(near(&rgba[4 * 37], 255, 0, 0, 255, 0));
    t->release();
}

// A 32-bit texture of one level is filled with exactly the bytes that decoding the file and
// encoding the pixels in the texture's format give, face by face (the panorama's faces are loaded
// so, from DXT1 files), and so is a texture of more levels, whose lower levels are built.
TEST_F(LoaderFixture, ThirtyTwoBitLevelsHoldTheFilesPixelsEncodedExactly) {
    // Six faces of varied DXT1 blocks: a gradient with an edge per face, some with both end colours
    // equal or in the order that gives transparent black.
    const uint32_t edge = 16;
    // The header declares one level and six faces; the loop below appends the faces in order, 128
    // bytes each.
    std::string cube = imageFixtures::ddsHeader(edge, edge, 1, 0x31545844, true);
    std::vector<std::vector<uint8_t>> faces;
    for (int f = 0; f < 6; ++f) {
        std::string blocks;
        for (uint32_t i = 0; i < (edge / 4) * (edge / 4); ++i) {
            uint8_t b[8];
            // The cast keeps the low 8 bits, so the pattern wraps and varies with block, byte and
            // face. For face 0, block 0 the first four bytes are 0, 53, 106 and 159, giving end
            // colours 0x3500 and 0x9F6A; the first is the smaller, which selects the mode with a
            // transparent index.
            for (int k = 0; k < 8; ++k) b[k] = static_cast<uint8_t>((i * 37 + k * 53 + f * 91) ^ (k == 1 ? i : 0));
            blocks.append(reinterpret_cast<const char*>(b), 8);
        }
        cube += blocks;
        std::vector<uint8_t> rgba;
        // The expected pixels come from the codec itself, so this test pins the loader to the
        // codec and does not judge the codec's decoding.
        ASSERT_TRUE(gfxPixelCodec::decode(gfxFmt::dxt1, reinterpret_cast<const uint8_t*>(blocks.data()), blocks.size(),
                                          edge, edge, gfxFormat::pitch(gfxFmt::dxt1, edge), rgba));
        faces.push_back(rgba);
    }
    // A plain texture file made of a header without the cube flag and the first face's 128 bytes,
    // so faces[0] is its expected picture.
    const std::string single =
        imageFixtures::ddsHeader(edge, edge, 1, 0x31545844) + cube.substr(128, (edge / 4) * (edge / 4) * 8);
    // The buffer has exactly the level's size, so the vector comparisons below check length as
    // well as content. EXPECT is used because a fatal assertion cannot appear in a function that
    // returns a value.
    auto encoded = [](uint32_t format, const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h) {
        std::vector<uint8_t> out(gfxFormat::levelSize(format, w, h));
        EXPECT_TRUE(gfxPixelCodec::encode(format, rgba.data(), w, h, out.data(), gfxFormat::pitch(format, w)));
        return out;
    };
    std::string plain = imageFixtures::image(imageFixtures::png, edge, edge, 4);
    for (uint32_t format : {gfxFmt::a8r8g8b8, gfxFmt::x8r8g8b8, gfxFmt::a8b8g8r8}) {
        SCOPED_TRACE(::testing::Message() << "format " << format);
        gfxTexture* t = nullptr;
        ASSERT_EQ(gfxTextureLoader::createCubeTextureFromFileInMemoryEx(device, cube.data(), cube.size(), 0, 1, 0,
                                                                        format, gfxPool::managed, &t),
                  gfxOk);
        // Comparing each face with its own pixels also checks that faces keep the file's order;
        // the face term in the byte pattern makes them differ.
        for (uint32_t f = 0; f < 6; ++f) EXPECT_EQ(t->getLevelData(f, 0), encoded(format, faces[f], edge, edge)) << f;
        t->release();
        ASSERT_EQ(gfxTextureLoader::createTextureFromFileInMemoryEx(device, single.data(), single.size(), 0, 0, 3, 0,
                                                                    format, gfxPool::managed, &t),
                  gfxOk);
        // Works on a copy, because the loop overwrites the pixels and faces[0] is needed again for
        // the next format.
        std::vector<uint8_t> rgba = faces[0], next;
        uint32_t w = edge, h = edge;
        for (uint32_t l = 0; l < 3; ++l) {
            EXPECT_EQ(t->getLevelData(0, l), encoded(format, rgba, w, h)) << "level " << l;
            // Width and height are passed as both source and result size, and nothing else in the
            // loop shrinks them: 16, 8, 4. Each level is halved from unencoded RGBA, so alpha that
            // x8r8g8b8 does not store cannot affect the levels below.
            gfxPixelCodec::halve(rgba, w, h, next, w, h);
            rgba.swap(next);
        }
        t->release();
        // An image that is not DDS.
        ASSERT_EQ(gfxTextureLoader::createTextureFromFileInMemoryEx(device, plain.data(), plain.size(), 0, 0, 1, 0,
                                                                    format, gfxPool::managed, &t),
                  gfxOk);
        // Computed from the drawing function and not by reading the PNG back; the comparison can
        // be exact because PNG is lossless.
        const std::vector<uint8_t> quadrants =
            imageFixtures::pixels(edge, edge, 4, [](int x, int y, uint8_t p[4]) { imageFixtures::quadrants(edge, edge, x, y, p); });
        EXPECT_EQ(t->getLevelData(0, 0), encoded(format, quadrants, edge, edge));
        t->release();
    }
}

TEST_F(LoaderFixture, CubeMapsTakeSixFacesOrOneImageOnEach) {
    // Six faces of one level each, all pure blue.
    std::string file = imageFixtures::dxt1Dds(8, 8, 1, 0x001F, 6);
    gfxTexture* t = nullptr;
    ASSERT_EQ(gfxTextureLoader::createCubeTextureFromFileInMemoryEx(device, file.data(), file.size(), 0, 1, 0, 0,
                                                                    gfxPool::managed, &t),
              gfxOk);
    EXPECT_TRUE(t->isCube());
    EXPECT_EQ(t->getWidth(), 8u);
    // The vector returned by level() is a temporary that lives until the end of this full
    // expression, so the pointer into it stays valid while near() reads it.
    for (uint32_t face = 0; face < 6; ++face) EXPECT_TRUE(near(&level(t, face, 0)[0], 0, 0, 255, 255, 0)) << face;
    t->release();
    std::string png = imageFixtures::image(imageFixtures::png, 8, 8, 3);
    ASSERT_EQ(gfxTextureLoader::createCubeTextureFromFileInMemoryEx(device, png.data(), png.size(), 0, 1, 0,
                                                                    gfxFmt::x8r8g8b8, gfxPool::managed, &t),
              gfxOk);
    // The picture's top left quadrant is red, so finding red at pixel 0 of each face shows that
    // the single image reached all six.
    for (uint32_t face = 0; face < 6; ++face) EXPECT_TRUE(near(&level(t, face, 0)[0], 255, 0, 0, 255, 0)) << face;
    t->release();
}

TEST_F(LoaderFixture, DamagedFilesAreInvalidDataAndDeviceRefusalsPassThrough) {
    std::string png = imageFixtures::image(imageFixtures::png, 16, 16, 4);
    std::string dds = imageFixtures::dxt1Dds(16, 16, 1, 0xF800);
    std::string corruptPng = png;
    // A PNG starts with an 8-byte signature and a 25-byte header chunk and ends with a 12-byte end
    // chunk. Those stay intact while the image data between them is overwritten, so the file still
    // looks like a PNG at first.
    for (size_t i = 40; i < corruptPng.size() - 12; ++i) corruptPng[i] = static_cast<char>(i * 31);
    // After the header chunk, a chunk that announces 1.8 GB of image data in a short file.
    std::string hugeChunk = png.substr(0, 33) + std::string("\x70\x00\x00\x00IDAT", 8) + png.substr(41);
    // The cases run from no bytes at all and unrecognisable text to files cut at different depths:
    // the DDS loses one byte of its last block, then is cut inside its 128-byte header.
    const std::string damaged[] = {std::string(),  "garbage bytes", png.substr(0, png.size() / 2), corruptPng,
                                   hugeChunk,      dds.substr(0, dds.size() - 1), dds.substr(0, 100)};
    for (const auto& bytes : damaged) {
        // Starts as a non-null dummy so that the null check below proves the loader cleared it on
        // failure. It must never be dereferenced or released.
        gfxTexture* t = reinterpret_cast<gfxTexture*>(1);
        EXPECT_EQ(gfxTextureLoader::createTextureFromFileInMemoryEx(device, bytes.data(), bytes.size(), 0, 0, 1, 0,
                                                                    gfxFmt::a8r8g8b8, gfxPool::managed, &t),
                  gfxErrInvalidData)
            << bytes.size();
        EXPECT_EQ(t, nullptr);
    }
    // The failed loads must not leave anything behind that the device counts as blocking a reset.
    EXPECT_EQ(device->countResetBlockers(), 0);
    // A compressed render target is refused by the device.
    gfxTexture* t = nullptr;
    // The PNG is intact here, so the error has to come from creating the texture, and the loader
    // must hand it on instead of reporting invalid data.
    EXPECT_EQ(gfxTextureLoader::createTextureFromFileInMemoryEx(device, png.data(), png.size(), 0, 0, 1,
                                                                gfxUsage::renderTarget, gfxFmt::dxt1,
                                                                gfxPool::defaultPool, &t),
              gfxErrNotAvailable);
    EXPECT_EQ(gfxResultName(gfxErrInvalidData), std::string("D3DXERR_INVALIDDATA"));
}

TEST(PixelCodec, EveryEncodableFormatRoundTripsWithinItsPrecision) {
    // The two flags choose the expected values: a format without alpha reads back as 255, and one
    // without colour reads back as black.
    struct Case {
        uint32_t format;
        int tolerance;
        bool keepsAlpha, keepsColour;
    } cases[] = {
        {gfxFmt::a8r8g8b8, 0, true, true}, {gfxFmt::x8r8g8b8, 0, false, true}, {gfxFmt::a8b8g8r8, 0, true, true},
        {gfxFmt::r8g8b8, 0, false, true},  {gfxFmt::r5g6b5, 8, false, true},   {gfxFmt::a1r5g5b5, 8, true, true},
        {gfxFmt::x1r5g5b5, 8, false, true}, {gfxFmt::a4r4g4b4, 17, true, true}, {gfxFmt::dxt1, 8, false, true},
        {gfxFmt::dxt3, 17, true, true},    {gfxFmt::dxt5, 8, true, true},      {gfxFmt::a8, 0, true, false},
    };
    // One 4 x 4 block of one colour, alpha 0 or 255 so that one-bit alpha keeps it.
    std::vector<uint8_t> rgba(16 * 4);
    // The colour avoids the extremes, so rounding shows. In four bits 200 lies between 187 and
    // 204, and 100 between 85 and 102, all within 17.
    for (int i = 0; i < 16; ++i) {
        rgba[i * 4 + 0] = 200;
        rgba[i * 4 + 1] = 100;
        rgba[i * 4 + 2] = 40;
        rgba[i * 4 + 3] = 0;
    }
    for (const auto& c : cases) {
        // The same pitch serves encode and decode, so both agree on where each row starts.
        uint32_t pitch = gfxFormat::pitch(c.format, 4);
        std::vector<uint8_t> stored(gfxFormat::levelSize(c.format, 4, 4));
        ASSERT_TRUE(gfxPixelCodec::encode(c.format, rgba.data(), 4, 4, stored.data(), pitch)) << c.format;
        std::vector<uint8_t> back;
        ASSERT_TRUE(gfxPixelCodec::decode(c.format, stored.data(), stored.size(), 4, 4, pitch, back)) << c.format;
        // Byte 20 is pixel 5, at (1, 1), so the second row is read and a wrong pitch can show up.
        EXPECT_TRUE(near(&back[20], c.keepsColour ? 200 : 0, c.keepsColour ? 100 : 0, c.keepsColour ? 40 : 0,
                         c.keepsAlpha ? 0 : 255, c.tolerance))
            << c.format;
        // Too few bytes for the level are refused.
        EXPECT_FALSE(gfxPixelCodec::decode(c.format, stored.data(), stored.size() - 1, 4, 4, pitch, back)) << c.format;
    }
}

// A level is opaque white only when every pixel inside it decodes to (255, 255, 255, 255):
// formats without alpha read as opaque, a DXT1 block's transparent index and the pixels of a
// partial block that lie outside the level are told apart.
TEST(PixelCodec, OpaqueWhiteIsEveryPixelOfTheLevelDecodedAsWhite) {
    auto bytes = [](std::initializer_list<int> b) {
        std::vector<uint8_t> out;
        for (int v : b) out.push_back(static_cast<uint8_t>(v));
        return out;
    };
    // DXT1 blocks: end colours, then 2-bit indices (pixel 0 in the lowest bits).
    auto dxt1 = [](uint16_t c0, uint16_t c1, uint32_t indices) {
        // Both end colours are written low byte first, and so are the indices below.
        std::vector<uint8_t> b = {uint8_t(c0 & 0xFF), uint8_t(c0 >> 8), uint8_t(c1 & 0xFF), uint8_t(c1 >> 8)};
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t((indices >> (8 * i)) & 0xFF));
        return b;
    };
    // In the DXT1 rows, equal end colours select the mode where index 2 is their average and index
    // 3 is transparent, while 0xFFFF before 0x0000 selects four opaque colours. A shift by 30
    // reaches pixel 15 alone, and 0xAAAAAAAA gives all sixteen pixels index 2.
    struct Case {
        const char* what;
        uint32_t format;
        std::vector<uint8_t> data;
        uint32_t w, h;
        bool white;
    } cases[] = {
        {"a8r8g8b8 white", gfxFmt::a8r8g8b8, bytes({255, 255, 255, 255, 255, 255, 255, 255}), 2, 1, true},
        {"a8r8g8b8 last alpha 254", gfxFmt::a8r8g8b8, bytes({255, 255, 255, 255, 255, 255, 255, 254}), 2, 1, false},
        {"x8r8g8b8 with any x", gfxFmt::x8r8g8b8, bytes({255, 255, 255, 0}), 1, 1, true},
        {"x8r8g8b8 blue 254", gfxFmt::x8r8g8b8, bytes({254, 255, 255, 255}), 1, 1, false},
        {"r5g6b5 white", gfxFmt::r5g6b5, bytes({0xFF, 0xFF}), 1, 1, true},
        {"l8 white", gfxFmt::l8, bytes({255}), 1, 1, true},
        {"a8 has no colour", gfxFmt::a8, bytes({255}), 1, 1, false},
        {"dxt1 both ends white, index 2", gfxFmt::dxt1, dxt1(0xFFFF, 0xFFFF, 0xAAAAAAAAu), 4, 4, true},
        {"dxt1 four colours, index 0", gfxFmt::dxt1, dxt1(0xFFFF, 0x0000, 0), 4, 4, true},
        {"dxt1 four colours, one index 1", gfxFmt::dxt1, dxt1(0xFFFF, 0x0000, 1u << 30), 4, 4, false},
        {"dxt1 transparent index 3", gfxFmt::dxt1, dxt1(0xFFFF, 0xFFFF, 3u << 30), 4, 4, false},
        // Pixel 15 (x 3, y 3) is black but lies outside a 3 x 3 level.
        {"dxt1 partial block", gfxFmt::dxt1, dxt1(0xFFFF, 0x0000, 1u << 30), 3, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t pitch = gfxFormat::pitch(c.format, c.w);
        // The data of each case is exactly as long as its level, which is why one byte less, tried
        // next, must already be refused.
        EXPECT_EQ(gfxPixelCodec::isOpaqueWhite(c.format, c.data.data(), c.data.size(), c.w, c.h, pitch), c.white);
        // A level the bytes cannot hold is not white.
        EXPECT_FALSE(gfxPixelCodec::isOpaqueWhite(c.format, c.data.data(), c.data.size() - 1, c.w, c.h, pitch));
    }
}

// The loader marks a texture whose every level it filled with opaque white, from a plain image
// and from a DDS stored as the texture holds it; a lock for writing takes the mark away.
TEST_F(LoaderFixture, TexturesFilledWithOpaqueWhiteAreMarked) {
    // Only three channels are kept, so the file has no alpha and has to be read as opaque to count
    // as white.
    std::vector<uint8_t> white = imageFixtures::pixels(8, 8, 3, [](int, int, uint8_t p[4]) { p[0] = p[1] = p[2] = 255; });
    std::string whiteBmp;
    // The writer calls appendBytes with the string's address as context, so the string has to
    // outlive this call.
    stbi_write_bmp_to_func(imageFixtures::appendBytes, &whiteBmp, 8, 8, 3, white.data());
    // Format 0 keeps the file's own format. Four levels are the full chain for 8 x 8: 8, 4, 2, 1.
    // The last case is white in colour but has alpha 0x80, which must be enough to deny the mark.
    struct Case {
        const char* what;
        std::string file;
        uint32_t levels, format;
        bool white;
    } cases[] = {
        {"white bitmap as DXT1", whiteBmp, 1, gfxFmt::dxt1, true},
        {"white bitmap with mipmaps", whiteBmp, 4, gfxFmt::a8r8g8b8, true},
        {"white DXT1 file as stored", imageFixtures::dxt1Dds(8, 8, 2, 0xFFFF), 2, 0, true},
        {"quadrants", imageFixtures::image(imageFixtures::png, 8, 8, 4), 1, gfxFmt::a8r8g8b8, false},
        {"half-transparent white", imageFixtures::argbDds(4, 4, 0x80FFFFFFu), 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gfxTexture* t = nullptr;
        ASSERT_EQ(gfxTextureLoader::createTextureFromFileInMemoryEx(device, c.file.data(), c.file.size(), 0, 0,
                                                                    c.levels, 0, c.format, gfxPool::managed, &t),
                  gfxOk);
        EXPECT_EQ(t->isOpaqueWhite(), c.white);
        gfxLockedRect locked;
        ASSERT_EQ(t->lockRect(0, 0, locked, nullptr, gfxLock::readOnly), gfxOk);
        t->unlockRect(0, 0);
        EXPECT_EQ(t->isOpaqueWhite(), c.white);  // reading keeps it
        // Flags of 0 ask for a writable lock. Nothing is written before the unlock, yet the mark
        // must go, because the lock alone drops it without looking at the pixels.
        ASSERT_EQ(t->lockRect(0, 0, locked, nullptr, 0), gfxOk);
        t->unlockRect(0, 0);
        EXPECT_FALSE(t->isOpaqueWhite());
        t->release();
    }
    // A stretch onto a level's surface writes it too.
    gfxTexture* t = nullptr;
    ASSERT_EQ(gfxTextureLoader::createTextureFromFileInMemoryEx(device, whiteBmp.data(), whiteBmp.size(), 0, 0, 1, 0,
                                                                gfxFmt::a8r8g8b8, gfxPool::managed, &t),
              gfxOk);
    gfxTexture* other = nullptr;
    ASSERT_EQ(device->createTexture(8, 8, 1, 0, gfxFmt::a8r8g8b8, gfxPool::managed, &other), gfxOk);
    gfxSurface* from = nullptr;
    gfxSurface* onto = nullptr;
    ASSERT_EQ(other->getSurfaceLevel(0, 0, &from), gfxOk);
    ASSERT_EQ(t->getSurfaceLevel(0, 0, &onto), gfxOk);
    // Taking a surface of the level is not a write, so the mark must still be there; otherwise the
    // check after the stretch would prove nothing.
    ASSERT_TRUE(t->isOpaqueWhite());
    EXPECT_EQ(device->stretchRect(from, nullptr, onto, nullptr, 0), gfxOk);
    EXPECT_FALSE(t->isOpaqueWhite());
    // The surfaces and both textures are each released here, before TearDown deletes the device.
    from->release();
    onto->release();
    other->release();
    t->release();
}
