/*
 * Runs simTexture through its whole life on a test device: building from a file, from memory or as
 * an empty target, binding through apply, surviving a device reset, and deletion. Most tests are
 * tables whose rows write a file, construct a texture and compare its fields, the device's own
 * texture and the application status. The status is shared by everything in the program, so tests
 * set it to a known text before the step they judge. Reset tests lose the device and draw again,
 * which drives the reset and restore hooks of the registered textures.
 */
#include "engine/scene/simTexture.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/simResources.h"
#include "engine/core/utils.h"
#include "engine/scene/simSceneLoaders.h"
#include "engine/scene/simTextureFile.h"
#include "platform/gfx/gfxTexture.h"
#include "tests/support/renderTestFixture.h"
#include "tests/platform/gfx/image/imageFixtures.h"

namespace {

std::string layoutMarkerText() { return std::string(reinterpret_cast<const char*>(simTextureFile::layoutMarker), 8); }

// A PNG that does not compress well (more than 2000 bytes for 32 x 32).
std::string noisyPng(int w, int h) {
    // The position is hashed into the colour, so neighbouring pixels share no pattern that PNG's
    // filters and deflate could shrink. The products are unsigned and wrap by definition, which
    // gives the same bytes on each run.
    std::vector<uint8_t> px = imageFixtures::pixels(w, h, 4, [](int x, int y, uint8_t p[4]) {
        uint32_t v = static_cast<uint32_t>(x * 2654435761u) ^ static_cast<uint32_t>(y * 40503u);
        v ^= v >> 13;
        v *= 0x5bd1e995u;
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        p[3] = 255;
    });
    std::string out;
    // The encoder hands its output to the callback in pieces, with the address of the string as
    // context; the last argument is the row stride in bytes, 4 per pixel.
    stbi_write_png_to_func(imageFixtures::appendBytes, &out, w, h, 4, px.data(), w * 4);
    return out;
}

// Gives each test a fresh fixture with a working renderer. Textures that are locals of a test body
// are destroyed before the members here, so the fixture is still there while they go.
class TextureTest : public ::testing::Test {
protected:
    TextureTest() {
        graphics = f.createGraphics();
        // With this text in place, a later "success" can only come from the texture under test,
        // and an unchanged "before" proves that it left the status alone.
        g_application->setStatus(true, "before");
    }
    std::string write(const std::string& name, const std::string& bytes) {
        testSupport::writeFile(f.folder.file(name), bytes);
        return f.folder.file(name);
    }
    bool registered(simDeviceDependantObject* o) { return o->isRegistered(); }
    // Loses the device and lets the next frame recover it (every registered hook runs).
    void resetDevice() {
        f.device()->simulateDeviceLoss();
        f.renderer()->present(nullptr);
        graphics->redraw();
        // A failed ASSERT leaves only this helper; the calling test records the failure and goes
        // on.
        ASSERT_TRUE(f.state()->deviceValid);
    }
    renderTest::fixture f;
    simGraphics* graphics = nullptr;
};

// A material with a fixed transparency, enough for apply to decide on blending without a real
// material resource.
class transparentMaterial : public simMaterialBinding {
public:
    explicit transparentMaterial(float t) : transparency(t) {}
    const gfxMaterial& getDeviceMaterial() const override { return m; }
    float getTransparency() const override { return transparency; }
    gfxMaterial m;
    float transparency;
};

}  // namespace

TEST_F(TextureTest, FileTexturesChooseFormatAlphaMipLevelsAndPool) {
    using imageFixtures::image;
    const uint32_t dxt1 = gfxFmt::dxt1, dxt5 = gfxFmt::dxt5, argb = gfxFmt::a8r8g8b8;
    // The first five fields are inputs, the rest what the texture must end up with. Here the pixel
    // format comes out of a real image file, so the rows also cover what each decoder reports: the
    // 4-channel bitmap counts as having alpha, the DXT1 file does not.
    struct Case {
        std::string name, bytes, options;
        bool forceNoCompression, forceNoMipmaps;
        int hasAlpha;
        uint32_t format, mipLevels, pool, usage;
    } cases[] = {
        {"a.png", image(imageFixtures::png, 256, 256, 4), "", false, false, 1, dxt5, 4, 0, 0x200},
        {"b.png", image(imageFixtures::png, 256, 128, 3), "", false, false, 0, dxt1, 1, 0, 0x200},
        {"c.tga", image(imageFixtures::tga, 256, 256, 4), "forceSolid", false, false, 0, dxt5, 4, 0, 0x200},
        {"d.png", image(imageFixtures::png, 64, 64, 4), "noCompression", false, false, 1, argb, 1, 0, 0x200},
        {"e.png", image(imageFixtures::png, 64, 64, 3), "forceMipmaps", false, false, 0, dxt1, 4, 0, 0x200},
        {"f.png", image(imageFixtures::png, 256, 256, 3), "noMipmaps", false, false, 0, dxt1, 1, 0, 0x200},
        {"g.png", image(imageFixtures::png, 256, 256, 3), "forceMipmaps", false, true, 0, dxt1, 1, 0, 0x200},
        {"h.png", image(imageFixtures::png, 128, 128, 4), "", true, false, 1, argb, 4, 0, 0x200},
        {"i.bmp", image(imageFixtures::bmp, 128, 128, 3), "std_texture | managedResourcePool", false, false, 0, dxt1,
         4, 1, 0},
        {"n.bmp", image(imageFixtures::bmp, 128, 128, 4), "", false, false, 1, dxt5, 4, 0, 0x200},
        {"o.bmp", image(imageFixtures::bmp, 128, 128, 4), "forceSolid", false, false, 0, dxt5, 4, 0, 0x200},
        {"p.bmp", image(imageFixtures::bmp, 128, 128, 4), "noCompression", false, false, 1, argb, 4, 0, 0x200},
        {"j.jpg", image(imageFixtures::jpg, 1024, 1024, 3), "", false, false, 0, dxt1, 4, 0, 0x200},
        {"k.dds", imageFixtures::dxt1Dds(16, 16, 1, 0xF800), "", false, false, 0, dxt1, 1, 0, 0x200},
        {"l.dds", imageFixtures::argbDds(8, 8, 0x80FF0000u), "", false, false, 1, dxt5, 1, 0, 0x200},
        {"m.dds", imageFixtures::argbDds(8, 8, 0x80FF0000u), "renderTarget noCompression", false, false, 1, argb, 1, 0,
         1},
    };
    for (const auto& c : cases) {
        // The flags must be set before the constructor runs, because format, levels and pool are
        // settled there.
        g_options->default_forceNoCompression = c.forceNoCompression;
        g_options->default_forceNoMipmaps = c.forceNoMipmaps;
        // The file is written while the arguments are evaluated, so it exists when the constructor
        // opens it. The texture dies at the end of each pass.
        simTexture t(nullptr, write(c.name, c.bytes), c.options);
        EXPECT_TRUE(g_application->getStatus()) << c.name;
        EXPECT_EQ(g_application->getStatusReason(), "success") << c.name;
        EXPECT_EQ(t.getTypeName(), "simTexture");
        EXPECT_EQ(t.hasAlpha, c.hasAlpha) << c.name;
        EXPECT_EQ(t.format, c.format) << c.name;
        EXPECT_EQ(t.mipLevels, c.mipLevels) << c.name;
        EXPECT_EQ(t.hasMipmaps, c.mipLevels == 4) << c.name;
        EXPECT_EQ(t.pool, c.pool) << c.name;
        EXPECT_EQ(t.usage, c.usage) << c.name;
        // A default-pool texture must be released and rebuilt around a device reset, so it
        // registers for the hooks; a texture asked for in the managed pool keeps its contents and
        // does not.
        EXPECT_EQ(t.isRegistered(), c.pool == 0) << c.name;
        EXPECT_TRUE(t.fromFile);
        EXPECT_EQ(t.filePath, f.folder.file(c.name));
        ASSERT_NE(t.getD3DTexture(), nullptr) << c.name;
        EXPECT_EQ(t.getD3DCubeTexture(), nullptr);
        // The fields above are only what the object says of itself; from here on the device's
        // texture has to agree with them.
        EXPECT_EQ(t.getD3DTexture()->getFormat(), c.format) << c.name;
        EXPECT_EQ(t.getD3DTexture()->getLevelCount(), c.mipLevels) << c.name;
        EXPECT_EQ(t.getD3DTexture()->getPool(), c.pool) << c.name;
        EXPECT_EQ(uint32_t(t.width), t.getD3DTexture()->getWidth()) << c.name;
    }
}

TEST_F(TextureTest, ADeviceWithoutMipmapsGetsOneLevel) {
    // The fixture's constructor has already created a graphics object with the old capabilities,
    // so that one is deleted and a new one built after the change. Even forceMipmaps then yields a
    // single level.
    f.setup->caps.mipmaps = false;
    delete graphics;
    graphics = f.createGraphics();
    simTexture t(nullptr, write("a.png", imageFixtures::image(imageFixtures::png, 256, 256, 3)), "forceMipmaps");
    EXPECT_EQ(t.mipLevels, 1u);
    ASSERT_NE(t.getD3DTexture(), nullptr);
    EXPECT_EQ(t.getD3DTexture()->getLevelCount(), 1u);
}

TEST_F(TextureTest, CubeMapsFillTheCubeTextureOnly) {
    // The file carries the six faces a cube needs. Only the cube pointer may be filled, so code
    // that asks for the flat texture gets null here.
    simTexture t(nullptr, write("sky.dds", imageFixtures::dxt1Dds(16, 16, 1, 0x001F, 6)), "cubemap");
    EXPECT_EQ(g_application->getStatusReason(), "success");
    EXPECT_TRUE(t.isCubemap);
    EXPECT_EQ(t.getD3DTexture(), nullptr);
    ASSERT_NE(t.getD3DCubeTexture(), nullptr);
    EXPECT_TRUE(t.getD3DCubeTexture()->isCube());
    EXPECT_EQ(t.getD3DCubeTexture()->getWidth(), 16u);
    // The restore has to take the cube path again, not fall back to a flat texture.
    resetDevice();
    ASSERT_NE(t.getD3DCubeTexture(), nullptr);
    EXPECT_TRUE(t.getD3DCubeTexture()->isCube());
}

TEST_F(TextureTest, MarkedFilesAreReadInTheirStoredLayout) {
    std::string big = noisyPng(32, 32);
    // More than 2000 image bytes means that both 1000-byte blocks are full and at least one tail
    // byte follows, so all three parts of the rearranged layout are read.
    ASSERT_GT(big.size() + 8, 2008u);
    std::string small = imageFixtures::image(imageFixtures::png, 8, 8, 3);
    // With the marker this stays within 2000 bytes, the range in which the image is kept in plain
    // order.
    ASSERT_LE(small.size() + 8, 2000u);
    std::string bigMarked, smallMarked;
    ASSERT_TRUE(simTextureFile::writeStoredLayout(big, bigMarked));
    ASSERT_TRUE(simTextureFile::writeStoredLayout(small, smallMarked));
    // A width of 0 marks a file that must fail. short.png has 8 + 1996 = 2004 bytes, inside the
    // refused range.
    struct Case {
        std::string name, bytes;
        int width;
    } cases[] = {
        {"big.png", bigMarked, 32},
        {"small.png", smallMarked, 8},
        {"plain.png", big, 32},
        // The rearranged file handed over unmarked is no image: the blocks are out of order.
        {"unmarked.png", bigMarked.substr(8), 0},
        // 2001 to 2007 bytes cannot hold the two blocks of the layout.
        {"short.png", layoutMarkerText() + std::string(1996, 'x'), 0},
    };
    for (const auto& c : cases) {
        // Set anew on each pass, since a failing row leaves the status false for the next one.
        g_application->setStatus(true, "before");
        simTexture t(nullptr, write(c.name, c.bytes), "noCompression");
        EXPECT_EQ(g_application->getStatus(), c.width != 0) << c.name;
        EXPECT_EQ(t.width, c.width) << c.name;
        EXPECT_EQ(t.getD3DTexture() != nullptr, c.width != 0) << c.name;
    }
}

TEST_F(TextureTest, TheRetryChainFallsBackToOneLevelThenToTheManagedPool) {
    // A compressed render target is refused twice; the managed pool takes it.
    simTexture t(nullptr, write("a.png", imageFixtures::image(imageFixtures::png, 256, 256, 4)), "renderTarget");
    // Both messages must be in the log and in this order: the first attempt fails, then the one
    // with a single level, and only then is the pool changed.
    std::string log = f.log();
    size_t first = log.find("ERROR: Texture creation failed - trying no mipmapping...\n");
    size_t second = log.find("ERROR: Texture creation failed - trying managed-mode...\n");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(second, std::string::npos) << log;
    EXPECT_LT(first, second);
    EXPECT_EQ(g_application->getStatusReason(), "success");
    // The results of the last attempt are written back to the fields: one level from the second
    // step, pool 1 and usage 0 from the third. The render target usage is given up on the way.
    EXPECT_EQ(t.mipLevels, 1u);
    EXPECT_EQ(t.pool, 1u);
    EXPECT_EQ(t.usage, 0u);
    ASSERT_NE(t.getD3DTexture(), nullptr);
    EXPECT_EQ(t.getD3DTexture()->getPool(), 1u);
    // The fallback values stay for the restores.
    EXPECT_TRUE(t.isRegistered());
    // This texture stays registered although it ended in pool 1, unlike one that was asked for as
    // managed. The call list is emptied so that the count below covers the reset alone.
    f.calls().clear();
    resetDevice();
    // The text holds size, levels, usage, format and pool. Finding it once shows that the restore
    // goes by the stored fallback values.
    EXPECT_EQ(f.count("createTexture 256x256 1 0 " + std::to_string(gfxFmt::dxt5) + " 1"), 1u);
    ASSERT_NE(t.getD3DTexture(), nullptr);
    EXPECT_EQ(t.getD3DTexture()->getLevelCount(), 1u);
    EXPECT_EQ(t.getD3DTexture()->getPool(), 1u);
    EXPECT_EQ(t.getD3DTexture()->getUsage(), 0u);
}

TEST_F(TextureTest, DamagedFilesFailWithTheirMessagesAndLoadingGoesOn) {
    std::string png = imageFixtures::image(imageFixtures::png, 64, 64, 4);
    std::string dds = imageFixtures::dxt1Dds(16, 16, 1, 0xF800);
    std::string corrupt = png;
    // Damage starts at byte 40, behind the 8-byte signature and the 25-byte header chunk, and
    // spares the last 12 bytes, the end chunk. The header therefore still reads well and the
    // failure has to come from decoding the pixels.
    for (size_t i = 40; i + 12 < corrupt.size(); ++i) corrupt[i] = static_cast<char>(i * 31);
    std::string bmp = imageFixtures::image(imageFixtures::bmp, 16, 16, 3);
    std::string jpg = imageFixtures::image(imageFixtures::jpg, 16, 16, 3);
    // A global switch of the image writer: 0 stores raw pixels, 1 run-length packets. It is left
    // at 1 afterwards, so later TGA files are packed.
    stbi_write_tga_with_rle = 0;
    std::string tga = imageFixtures::image(imageFixtures::tga, 16, 16, 4);
    stbi_write_tga_with_rle = 1;
    std::string rle = imageFixtures::image(imageFixtures::tga, 16, 16, 4);
    // Proves that the switch took effect; otherwise the two cut TGA rows would test the same
    // decoder path twice.
    ASSERT_NE(tga, rle);
    // The cuts hit different places: head.dds ends inside the 128-byte DDS header, cut.dds loses
    // the last 5 bytes of its pixel data, and empty.tga has no bytes at all. The cubemap row
    // expects another message because cubes are created by a different call.
    struct Case {
        std::string name, bytes, options, reason;
    } cases[] = {
        {"cut.png", png.substr(0, png.size() / 2), "", "simTexture: D3DXCreateTextureFromFileInMemoryEx failed: D3DXERR_INVALIDDATA"},
        {"bad.png", corrupt, "", "simTexture: D3DXCreateTextureFromFileInMemoryEx failed: D3DXERR_INVALIDDATA"},
        {"cut.dds", dds.substr(0, dds.size() - 5), "", "simTexture: D3DXCreateTextureFromFileInMemoryEx failed: D3DXERR_INVALIDDATA"},
        {"head.dds", dds.substr(0, 60), "", "simTexture: D3DXCreateTextureFromFileInMemoryEx failed: D3DXERR_INVALIDDATA"},
        {"empty.tga", "", "", "simTexture: D3DXCreateTextureFromFileInMemoryEx failed: D3DXERR_INVALIDDATA"},
        {"cut.bmp", bmp.substr(0, bmp.size() - 3), "cubemap",
         "simTexture: D3DXCreateCubeTextureFromFileEx failed: D3DXERR_INVALIDDATA"},
        {"cut.tga", tga.substr(0, tga.size() - 3), "", "simTexture: D3DXCreateTextureFromFileInMemoryEx failed: D3DXERR_INVALIDDATA"},
        {"rle.tga", rle.substr(0, rle.size() / 2), "", "simTexture: D3DXCreateTextureFromFileInMemoryEx failed: D3DXERR_INVALIDDATA"},
        {"cut.jpg", jpg.substr(0, jpg.size() / 2), "", "simTexture: D3DXCreateTextureFromFileInMemoryEx failed: D3DXERR_INVALIDDATA"},
    };
    for (const auto& c : cases) {
        g_application->setStatus(true, "before");
        std::string path = write(c.name, c.bytes);
        simTexture t(nullptr, path, c.options);
        EXPECT_FALSE(g_application->getStatus()) << c.name;
        // The full text is compared, so the wording of these messages is part of what callers may
        // rely on.
        EXPECT_EQ(g_application->getStatusReason(), c.reason) << c.name;
        EXPECT_EQ(t.getD3DTexture(), nullptr);
        EXPECT_EQ(t.getD3DCubeTexture(), nullptr);
    }
    std::string log = f.log();
    // At least one of the files must already fail when its image information is read. That step
    // goes to the log, while the status names the creation call.
    EXPECT_NE(log.find("failed: simTexture - D3DXGetImageInfoFromFileInMemory failed: D3DXERR_INVALIDDATA\n"),
              std::string::npos);
    // A missing file only logs; the status is left as it was.
    g_application->setStatus(true, "before");
    simTexture missing(nullptr, f.folder.file("missing.png"), "");
    EXPECT_EQ(g_application->getStatusReason(), "before");
    EXPECT_NE(f.log().find("ERROR: (simTexture) - file not opened: " + f.folder.file("missing.png") + "\n"),
              std::string::npos);
    // The program goes on: the next good file loads, and the device can still be reset.
    simTexture good(nullptr, write("good.png", png), "");
    EXPECT_EQ(g_application->getStatusReason(), "success");
    EXPECT_NE(good.getD3DTexture(), nullptr);
    // The texture with no file is still in scope here, so the reset has to cope with it beside the
    // good one.
    resetDevice();
    EXPECT_NE(good.getD3DTexture(), nullptr);
}

TEST_F(TextureTest, DefaultPoolTexturesAreReloadedAfterAResetAndManagedOnesKept) {
    std::string png = imageFixtures::image(imageFixtures::png, 128, 128, 4);
    simTexture def(nullptr, write("def.png", png), "");
    simTexture managed(nullptr, write("man.png", png), "managedResourcePool");
    simTexture gone(nullptr, write("gone.png", png), "");
    // The addresses are kept to tell a rebuilt texture from one that was left in place.
    gfxTexture* defBefore = def.getD3DTexture();
    gfxTexture* managedBefore = managed.getD3DTexture();
    ASSERT_NE(defBefore, nullptr);
    // Direct3D 9 refuses a reset while default-pool resources exist. A count above 0 shows that
    // the reset below works only because the hooks release them first.
    ASSERT_GT(f.device()->countResetBlockers(), 0);
    // The file vanishes after loading, so the restore of this texture meets a missing file. It
    // must log that and stay empty without stopping the others.
    std::remove(f.folder.file("gone.png").c_str());
    resetDevice();
    ASSERT_NE(def.getD3DTexture(), nullptr);
    EXPECT_NE(def.getD3DTexture(), defBefore);
    EXPECT_EQ(def.getD3DTexture()->getFormat(), uint32_t(gfxFmt::dxt5));
    EXPECT_EQ(def.getD3DTexture()->getLevelCount(), 4u);
    EXPECT_EQ(def.getD3DTexture()->getWidth(), 128u);
    EXPECT_FALSE(def.resetPending);
    // The same address as before: the managed texture went through the reset without being
    // rebuilt.
    EXPECT_EQ(managed.getD3DTexture(), managedBefore);
    EXPECT_EQ(gone.getD3DTexture(), nullptr);
    EXPECT_NE(f.log().find("ERROR: (simTexture::onDeviceRestore) - file not opened: " + f.folder.file("gone.png") + "\n"),
              std::string::npos);
    // The reset flag keeps a second reset hook from running twice; the restore runs once.
    def.onDeviceReset();
    def.onDeviceReset();
    EXPECT_EQ(def.getD3DTexture(), nullptr);
    // The hooks are called directly here, on a valid device, to show that they work as a pair: the
    // reset releases the texture and sets the flag, and the restore acts on that flag and clears
    // it.
    def.onDeviceRestore();
    EXPECT_NE(def.getD3DTexture(), nullptr);
    gfxTexture* restored = def.getD3DTexture();
    def.onDeviceRestore();  // no reset before: nothing happens
    EXPECT_EQ(def.getD3DTexture(), restored);
}

TEST_F(TextureTest, RenderTargetTexturesTakeTheirPoolAndUsageAndSurviveAReset) {
    const uint32_t argb = gfxFmt::a8r8g8b8;
    // The fourth row fails because Direct3D 9 allows no render target in the managed pool, the
    // fifth because the device offers no compressed target, the sixth because of its zero width.
    // Pool and usage are expected in failing rows too, as they follow from the arguments and not
    // from the outcome.
    struct Case {
        int w, h;
        uint32_t format;
        bool renderTarget, managed;
        std::string reason;
        uint32_t pool, usage;
    } cases[] = {
        {64, 32, argb, true, false, "success", 0, 1},
        {64, 32, argb, false, false, "success", 0, 0x200},
        {64, 32, argb, false, true, "success", 1, 0},
        {64, 32, argb, true, true, "simTexture: D3DXCreateTexture failed: D3DERR_INVALIDCALL", 1, 1},
        {64, 32, gfxFmt::dxt1, true, false, "simTexture: D3DXCreateTexture failed: D3DERR_NOTAVAILABLE", 0, 1},
        {0, 32, argb, true, false, "simTexture: D3DXCreateTexture failed: D3DERR_INVALIDCALL", 0, 1},
    };
    // Keeps all textures alive past the loop, so that one reset meets the working and the failed
    // ones together.
    std::vector<std::unique_ptr<simTexture>> made;
    int n = 0;
    for (const auto& c : cases) {
        // The counter moves on inside this call, so the names start at target0 while the messages
        // below count rows from 1.
        made.push_back(std::make_unique<simTexture>(nullptr, "target" + std::to_string(n++), c.w, c.h, c.format,
                                                    c.renderTarget, true, c.managed));
        simTexture& t = *made.back();
        bool ok = c.reason == "success";
        EXPECT_EQ(g_application->getStatusReason(), c.reason) << n;
        EXPECT_EQ(t.pool, c.pool) << n;
        EXPECT_EQ(t.usage, c.usage) << n;
        // Registration depends on the pool asked for, not on success: the two failed default-pool
        // targets are registered as well, which matters for the reset below.
        EXPECT_EQ(t.isRegistered(), !c.managed) << n;
        // The size is stored only once creation has worked, so a failed texture reports 0.
        EXPECT_EQ(t.width, ok ? c.w : 0) << n;
        EXPECT_EQ(t.getD3DTexture() != nullptr, ok) << n;
        EXPECT_FALSE(t.fromFile);
        EXPECT_TRUE(t.filePath.empty());
        EXPECT_EQ(t.hasAlpha, 1);
        if (ok) {
            EXPECT_EQ(t.getD3DTexture()->isRenderTarget(), c.renderTarget) << n;
        }
    }
    g_application->setStatus(true, "before");
    resetDevice();
    // The first three come back empty with their size; the failed ones report the restore.
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(made[i]->getD3DTexture(), nullptr) << i;
        EXPECT_EQ(made[i]->getD3DTexture()->getWidth(), 64u);
        EXPECT_EQ(made[i]->getD3DTexture()->getLevelCount(), 1u);
    }
    // The two failed default-pool targets try again during the restore and fail again. The text
    // left at the end carries the error code that the zero-width target got when it was built.
    EXPECT_EQ(g_application->getStatusReason(), "simTexture - CreateTexture failure: D3DERR_INVALIDCALL");
}

TEST_F(TextureTest, MemoryTexturesLiveInTheManagedPool) {
    std::string png = imageFixtures::image(imageFixtures::png, 16, 8, 3);
    simTexture t(nullptr, "site image", png.data(), png.size());
    EXPECT_EQ(g_application->getStatusReason(), "success");
    ASSERT_NE(t.getD3DTexture(), nullptr);
    EXPECT_EQ(t.getD3DTexture()->getPool(), 1u);
    EXPECT_EQ(t.getD3DTexture()->getWidth(), 16u);
    // The PNG has three channels, yet the flag is 1: for memory images it is not taken from the
    // picture. Width and height stay 0 as well, so the real size has to be read from the device's
    // texture.
    EXPECT_EQ(t.hasAlpha, 1);
    EXPECT_EQ(t.width, 0);
    EXPECT_EQ(t.height, 0);
    EXPECT_FALSE(t.fromFile);
    EXPECT_FALSE(t.isRegistered());
    gfxTexture* before = t.getD3DTexture();
    // There is no file to reload from, so the picture must outlive the reset by itself; the same
    // address shows that it did.
    resetDevice();
    EXPECT_EQ(t.getD3DTexture(), before);
    // Twenty bytes end inside the PNG header chunk, right after the width (8 + 4 + 4 + 4), so the
    // image cannot be decoded.
    simTexture bad(nullptr, "bad image", png.data(), 20);
    EXPECT_EQ(g_application->getStatusReason(), "simTexture: D3DXCreateTexture failed: D3DXERR_INVALIDDATA");
    EXPECT_EQ(bad.getD3DTexture(), nullptr);
}

TEST_F(TextureTest, ApplySetsBlendingTheStageAndTheMipFilter) {
    std::string png = imageFixtures::image(imageFixtures::png, 16, 16, 4);
    simTexture alpha(nullptr, "alpha", png.data(), png.size());           // hasAlpha 1
    simTexture solid(nullptr, "solid", 16, 16, gfxFmt::a8r8g8b8, false, false, true);
    // Half transparent and fully opaque: only the first may switch blending on for a texture
    // without alpha.
    transparentMaterial clear(0.5f), opaque(0.0f);
    simRendererState* s = f.state();
    // Each row sets a state, applies the texture and lists what must be in the state afterwards.
    // At stage 0 alpha in the texture or a transparent material turns blending on, and a blend
    // mode of 1 goes back to 0. Higher stages leave blending alone, so the 7 stays. Stage 6 binds
    // no slot but still sets the mip filter.
    struct Case {
        simTexture* texture;
        int stage;
        uintptr_t blendModeBefore;
        const simMaterialBinding* material;
        uint32_t mipLevels;
        int boundId;  // 0: none
        uintptr_t alphaBlend, blendMode, mipFilter;
    } cases[] = {
        {&alpha, 0, 0, nullptr, 1, simRenderState_texture0, 1, 0, 0},
        {&solid, 0, 1, nullptr, 4, simRenderState_texture0, 0, 0, 2},
        {&solid, 0, 0, &clear, 1, simRenderState_texture0, 1, 0, 0},
        {&solid, 0, 0, &opaque, 1, simRenderState_texture0, 0, 0, 0},
        {&alpha, 0, 2, nullptr, 1, simRenderState_texture0, 7, 2, 0},  // mode 2 leaves blending alone
        {&alpha, 1, 0, nullptr, 4, simRenderState_texture1, 7, 0, 2},
        {&alpha, 2, 0, nullptr, 1, simRenderState_texture2, 7, 0, 0},
        {&alpha, 3, 0, nullptr, 1, simRenderState_texture3, 7, 0, 0},
        {&alpha, 6, 0, nullptr, 4, 0, 7, 0, 2},
    };
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        // Emptied on each pass, so a texture bound by the row before cannot satisfy the check.
        for (int id = simRenderState_texture0; id <= simRenderState_texture3; ++id) s->setState(id, uintptr_t(0));
        s->setState(simRenderState_blendMode, c.blendModeBefore);
        s->setState(simRenderState_alphaBlend, uintptr_t(7));  // a marker no rule writes
        s->setState(simRenderState_material, c.material);
        // Only the field is changed, not the device's texture; apply derives the mip filter from
        // it, 2 for four levels and 0 for one.
        c.texture->mipLevels = c.mipLevels;
        c.texture->apply(c.stage);
        // All four slots are checked, so binding to a wrong one shows. The cast matters because
        // the state holds the address of the simTextureBinding base, which may differ from that of
        // the whole object.
        for (int id = simRenderState_texture0; id <= simRenderState_texture3; ++id)
            EXPECT_EQ(s->getState(id), id == c.boundId ? reinterpret_cast<uintptr_t>(static_cast<simTextureBinding*>(c.texture)) : 0u)
                << n << " id " << id;
        EXPECT_EQ(s->getState(simRenderState_alphaBlend), c.alphaBlend) << n;
        EXPECT_EQ(s->getState(simRenderState_blendMode), c.blendMode) << n;
        EXPECT_EQ(s->getState(simRenderState_mipFilter), c.mipFilter) << n;
    }
    // Both materials are locals, so the state must not hold the address of either when the test
    // ends, whichever row comes last.
    s->setState(simRenderState_material, static_cast<const simMaterialBinding*>(nullptr));
}

TEST_F(TextureTest, DeletingABoundTextureClearsTheStateCache) {
    std::string png = imageFixtures::image(imageFixtures::png, 16, 16, 4);
    // Made on the heap so that it can be deleted while still bound.
    auto* t = new simTexture(nullptr, "bound", png.data(), png.size());
    t->apply(0);
    EXPECT_NE(f.state()->getState(simRenderState_texture0), 0u);
    delete t;
    // The destructor has to empty the slot; otherwise the state would keep the address of a freed
    // object.
    EXPECT_EQ(f.state()->getState(simRenderState_texture0), 0u);
}

TEST_F(TextureTest, TheResourceCacheLoadsImageExtensionsAsTextures) {
    // The loaders have to be registered before the first load, as they tie the file extensions to
    // simTexture.
    registerSceneLoaders();
    std::string png = imageFixtures::image(imageFixtures::png, 16, 16, 4);
    for (std::string name : {"w.png", "w.bmp", "w.tga", "w.jpg", "w.dds"}) {
        std::string bytes = name == "w.dds"   ? imageFixtures::dxt1Dds(16, 16, 1, 0xFFFF)
                            : name == "w.bmp" ? imageFixtures::image(imageFixtures::bmp, 16, 16, 3)
                            : name == "w.tga" ? imageFixtures::image(imageFixtures::tga, 16, 16, 4)
                            : name == "w.jpg" ? imageFixtures::image(imageFixtures::jpg, 16, 16, 3)
                                              : png;
        write(name, bytes);
        EXPECT_TRUE(g_resources->loadResource(nullptr, "", f.folder.file(name), "noCompression", true, true, 3)) << name;
        // Loaded by full path but found by bare file name. The cast gives null if the extension
        // led to another kind of resource.
        auto* t = dynamic_cast<simTexture*>(g_resources->getResource(name, false));
        ASSERT_NE(t, nullptr) << name;
        // The option text reaches the texture through the cache: even the DXT1 file ends up
        // uncompressed.
        EXPECT_EQ(t->format, uint32_t(gfxFmt::a8r8g8b8)) << name;
        EXPECT_NE(t->getD3DTexture(), nullptr) << name;
        delete t;
    }
}

TEST(TextureWithoutRenderer, LogsAndStaysEmpty) {
    // createGraphics is not called here, so the texture finds no renderer.
    renderTest::fixture f;
    std::string path = f.folder.file("a.png");
    testSupport::writeFile(path, imageFixtures::image(imageFixtures::png, 16, 16, 4));
    g_application->setStatus(true, "before");
    simTexture t(nullptr, path, "");
    EXPECT_NE(f.log().find("ERROR: (simTexture) - No renderer\n"), std::string::npos);
    EXPECT_EQ(g_application->getStatusReason(), "before");
    EXPECT_EQ(t.getD3DTexture(), nullptr);
    EXPECT_FALSE(t.isRegistered());
    // The constructor gives up before it records the path, so the object looks like one that never
    // had a file.
    EXPECT_TRUE(t.filePath.empty());
    t.apply(0);  // nothing to apply through
}

TEST(TextureSize, OnlyImagesTheDeviceCannotHoldAreRefusedWithTheReasonLogged) {
    // A device that holds 8192 x 8192: an image of more than 4096 x 4096 pixels loads.
    renderTest::fixture f;
    // The limits have to be set before the graphics object is created, as in the mipmap test
    // above.
    f.setup->caps.maxTextureWidth = f.setup->caps.maxTextureHeight = 8192;
    simGraphics* graphics = f.createGraphics();
    auto write = [&f](const std::string& name, const std::string& bytes) {
        testSupport::writeFile(f.folder.file(name), bytes);
        return f.folder.file(name);
    };
    // The ASSERT leaves only the lambda, as in the fixture's helper of the same name.
    auto resetDevice = [&f, graphics]() {
        f.device()->simulateDeviceLoss();
        f.renderer()->present(nullptr);
        graphics->redraw();
        ASSERT_TRUE(f.state()->deviceValid);
    };
    g_application->setStatus(true, "before");
    // 4100 x 4100 is 16,810,000 pixels, above the 16,777,216 of 4096 x 4096, while each side is
    // well below 8192. DXT1 takes half a byte per pixel, which keeps the file near 8 MB.
    simTexture big(nullptr, write("big.dds", imageFixtures::dxt1Dds(4100, 4100, 1, 0xF800)), "noMipmaps");
    ASSERT_NE(big.getD3DTexture(), nullptr) << g_application->getStatusReason() << "\n" << f.log();
    EXPECT_EQ(big.getD3DTexture()->getWidth(0), 4100u);
    EXPECT_EQ(g_application->getStatusReason(), "success");

    // Larger than the device can hold: refused before decoding, with the reason in the log;
    // the status is left alone, so a start-up in progress goes on.
    const struct {
        const char* name;
        uint32_t w, h;
    } cases[] = {{"wide.dds", 8196, 4}, {"tall.dds", 4, 8196}};
    // Each row exceeds the limit on one side only, by 4 pixels, which is one DXT1 block. With just
    // 32,784 pixels in all, it must be the side length that gets the image refused, not the area.
    for (const auto& c : cases) {
        g_application->setStatus(true, "before");
        std::string path = write(c.name, imageFixtures::dxt1Dds(c.w, c.h, 1, 0xF800));
        simTexture refused(nullptr, path, "");
        EXPECT_EQ(refused.getD3DTexture(), nullptr) << c.name;
        EXPECT_TRUE(g_application->getStatus()) << c.name;
        EXPECT_EQ(g_application->getStatusReason(), "before") << c.name;
        // The message names both the image size and the device limit and ends with the path, so
        // the log alone explains why a texture is absent.
        EXPECT_NE(f.log().find(utils::format("ERROR: (simTexture) - image refused, %u x %u is larger than the device's "
                                             "maximum texture size 8192 x 8192: ",
                                             c.w, c.h) +
                               path + "\n"),
                  std::string::npos)
            << c.name;
        // A device reset does not try it again.
        resetDevice();
        EXPECT_EQ(refused.getD3DTexture(), nullptr) << c.name;
        EXPECT_EQ(g_application->getStatusReason(), "before") << c.name;
    }
}
