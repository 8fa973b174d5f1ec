#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gfx/gfxFormat.h"
#include "platform/gfx/gl/gfxGLSurface.h"
#include "platform/gfx/gl/gfxGLTexture.h"
#include "tests/platform/gfx/gl/glDeviceFixture.h"

namespace {

struct lockCase {
    const char* name;
    uint32_t format;
    bool cube;
    uint32_t width, height, levels;
    uint32_t face, level;
    gfxRect rect;  // empty: the whole level
};

// Writes every row of the locked area (whole 4x4 blocks for compressed formats).
void writeRect(gfxTexture* t, uint32_t level, const gfxLockedRect& locked, const gfxRect& r,
               const std::vector<uint8_t>& source) {
    uint32_t f = t->getFormat();
    bool blocks = gfxFormat::isCompressed(f);
    uint32_t unit = blocks ? gfxFormat::bytesPerBlock(f) : gfxFormat::bytesPerPixel(f);
    uint32_t columns = blocks ? (r.right - r.left + 3) / 4 : r.right - r.left;
    uint32_t rows = blocks ? (r.bottom - r.top + 3) / 4 : r.bottom - r.top;
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch,
                    source.data() + static_cast<size_t>(y) * columns * unit, columns * unit);
    (void)level;
}

// The level as it must read after writing `part` into the rectangle of `whole`.
std::vector<uint8_t> merged(gfxTexture* t, uint32_t level, std::vector<uint8_t> whole, const gfxRect& r,
                            const std::vector<uint8_t>& part) {
    uint32_t f = t->getFormat();
    bool blocks = gfxFormat::isCompressed(f);
    uint32_t unit = blocks ? gfxFormat::bytesPerBlock(f) : gfxFormat::bytesPerPixel(f);
    uint32_t pitch = gfxFormat::pitch(f, t->getWidth(level));
    uint32_t x = blocks ? r.left / 4 : r.left, y0 = blocks ? r.top / 4 : r.top;
    uint32_t columns = blocks ? (r.right - r.left + 3) / 4 : r.right - r.left;
    uint32_t rows = blocks ? (r.bottom - r.top + 3) / 4 : r.bottom - r.top;
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(whole.data() + static_cast<size_t>(y0 + y) * pitch + x * unit,
                    part.data() + static_cast<size_t>(y) * columns * unit, columns * unit);
    return whole;
}

}  // namespace

// A level written once is uploaded and its system copy let go; a later lock (whole or part of
// the level, read-only or not) gives back exactly the bytes GL holds, laid out as locks always are.
TEST_F(GLDeviceTest, LocksAfterTheCopyWasLetGoGiveTheUploadedBytes) {
    const lockCase cases[] = {
        {"whole level", gfxFmt::a8r8g8b8, false, 8, 4, 1, 0, 0, {}},
        {"sub-rectangle", gfxFmt::a8r8g8b8, false, 8, 8, 1, 0, 0, {2, 3, 6, 5}},
        {"odd-width rgb", gfxFmt::r8g8b8, false, 5, 3, 1, 0, 0, {1, 1, 4, 3}},
        {"16-bit", gfxFmt::r5g6b5, false, 6, 2, 1, 0, 0, {}},
        {"alpha", gfxFmt::a8, false, 7, 5, 1, 0, 0, {3, 0, 7, 2}},
        {"dxt1 blocks", gfxFmt::dxt1, false, 16, 8, 1, 0, 0, {4, 4, 12, 8}},
        {"dxt5 blocks", gfxFmt::dxt5, false, 8, 8, 1, 0, 0, {4, 0, 8, 4}},
        {"dxt1 lower level", gfxFmt::dxt1, false, 16, 16, 0, 0, 2, {}},
        {"cube face", gfxFmt::a8r8g8b8, true, 4, 4, 1, 3, 0, {1, 1, 3, 4}},
        {"lower mip level", gfxFmt::a8r8g8b8, false, 16, 8, 0, 0, 1, {0, 2, 8, 4}},
        {"cube lower level", gfxFmt::dxt5, true, 8, 8, 0, 5, 1, {}},
    };
    for (const lockCase& c : cases) {
        SCOPED_TRACE(c.name);
        gfxTexture* t = nullptr;
        gfxResult made = c.cube ? device->createCubeTexture(c.width, c.levels, 0, c.format, gfxPool::managed, &t)
                                : device->createTexture(c.width, c.height, c.levels, 0, c.format, gfxPool::managed, &t);
        ASSERT_EQ(made, gfxOk);
        auto* gl = static_cast<gfxGLTexture*>(t);
        uint32_t w = t->getWidth(c.level), h = t->getHeight(c.level);
        size_t size = gfxFormat::levelSize(c.format, w, h);
        uint32_t pitch = gfxFormat::pitch(c.format, w);
        // Every level of every face is written once, as the texture loader does.
        for (uint32_t f = 0; f < t->getFaceCount(); ++f)
            for (uint32_t l = 0; l < t->getLevelCount(); ++l) {
                gfxLockedRect r;
                ASSERT_EQ(t->lockRect(f, l, r, nullptr, 0), gfxOk);
                auto bytes = pattern(gfxFormat::levelSize(c.format, t->getWidth(l), t->getHeight(l)), f * 16 + l);
                std::memcpy(r.bits, bytes.data(), bytes.size());
                ASSERT_EQ(t->unlockRect(f, l), gfxOk);
                EXPECT_FALSE(gl->holdsCopy(f, l));
                EXPECT_TRUE(t->getLevelData(f, l).empty());
            }
        std::vector<uint8_t> expected = pattern(size, c.face * 16 + c.level);
        if (c.rect.right > 0) {
            gfxLockedRect r;
            ASSERT_EQ(t->lockRect(c.face, c.level, r, &c.rect, 0), gfxOk);
            EXPECT_EQ(r.pitch, static_cast<int32_t>(pitch));
            auto part = pattern(size, 99);
            writeRect(t, c.level, r, c.rect, part);
            ASSERT_EQ(t->unlockRect(c.face, c.level), gfxOk);
            expected = merged(t, c.level, expected, c.rect, part);
        }
        gfxLockedRect r;
        ASSERT_EQ(t->lockRect(c.face, c.level, r, nullptr, gfxLock::readOnly), gfxOk);
        EXPECT_EQ(r.pitch, static_cast<int32_t>(pitch));
        std::vector<uint8_t> read(static_cast<uint8_t*>(r.bits), static_cast<uint8_t*>(r.bits) + size);
        EXPECT_EQ(read, expected);
        ASSERT_EQ(t->unlockRect(c.face, c.level), gfxOk);
        // Locked again after its upload: the level keeps its copy for the next locks.
        EXPECT_TRUE(gl->holdsCopy(c.face, c.level));
        // The other faces and levels are untouched.
        uint32_t otherFace = (c.face + 1) % t->getFaceCount(), otherLevel = (c.level + 1) % t->getLevelCount();
        if (otherFace != c.face || otherLevel != c.level) {
            ASSERT_EQ(t->lockRect(otherFace, otherLevel, r, nullptr, gfxLock::readOnly), gfxOk);
            size_t otherSize = gfxFormat::levelSize(c.format, t->getWidth(otherLevel), t->getHeight(otherLevel));
            EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(r.bits), static_cast<uint8_t*>(r.bits) + otherSize),
                      pattern(otherSize, otherFace * 16 + otherLevel));
            t->unlockRect(otherFace, otherLevel);
        }
        t->release();
    }
}

TEST_F(GLDeviceTest, WriteLockAfterTheCopyWasLetGoDrawsTheNewPixels) {
    gfxTexture* t = nullptr;
    ASSERT_EQ(device->createTexture(4, 4, 1, 0, gfxFmt::a8r8g8b8, gfxPool::managed, &t), gfxOk);
    gfxLockedRect r;
    ASSERT_EQ(t->lockRect(0, 0, r, nullptr, 0), gfxOk);
    for (int i = 0; i < 16; ++i) static_cast<uint32_t*>(r.bits)[i] = 0xFF0000FFu;
    t->unlockRect(0, 0);
    ASSERT_FALSE(static_cast<gfxGLTexture*>(t)->holdsCopy(0, 0));
    // One texel (column 2, row 1) turns red; the rest must still be the uploaded blue.
    const gfxRect one = {2, 1, 3, 2};
    ASSERT_EQ(t->lockRect(0, 0, r, &one, 0), gfxOk);
    *static_cast<uint32_t*>(r.bits) = 0xFFFF0000u;
    t->unlockRect(0, 0);
    device->clear(gfxClear::target | gfxClear::zBuffer, 0xFF000000, 1.0f, 0);
    drawTexturedQuad(device, t, 0, 0, 4, 4);
    auto p = readBack();
    EXPECT_EQ(pixel(p, 2, 1), 0xFFFF0000u);
    EXPECT_EQ(pixel(p, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(pixel(p, 3, 3), 0xFF0000FFu);
    t->release();
}

TEST_F(GLDeviceTest, LockedEachFrameReadsBackOnceAndLocksSurviveTheDevice) {
    // Default-pool textures are dynamic: they let their copies go like the others.
    gfxTexture* t = nullptr;
    ASSERT_EQ(device->createTexture(4, 2, 1, gfxUsage::dynamic, gfxFmt::a8r8g8b8, gfxPool::defaultPool, &t), gfxOk);
    auto* gl = static_cast<gfxGLTexture*>(t);
    gfxLockedRect r;
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(t->lockRect(0, 0, r, nullptr, 0), gfxOk);
        // Each frame adds to what the last one left.
        for (int i = 0; i < 8; ++i) static_cast<uint32_t*>(r.bits)[i] += 0x01010101u * (i + 1);
        t->unlockRect(0, 0);
        EXPECT_EQ(gl->holdsCopy(0, 0), frame > 0) << "frame " << frame;
    }
    // The device goes first: the texture's pixels are still there to lock.
    delete device;
    device = nullptr;
    ASSERT_EQ(t->lockRect(0, 0, r, nullptr, gfxLock::readOnly), gfxOk);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<uint32_t*>(r.bits)[i], 0x03030303u * (i + 1));
    t->unlockRect(0, 0);
    t->release();
}

TEST_F(GLDeviceTest, ReadOnlyLockOfANewTextureGivesZerosAndKeepsNothing) {
    gfxTexture* t = nullptr;
    ASSERT_EQ(device->createTexture(4, 4, 1, 0, gfxFmt::a8r8g8b8, gfxPool::managed, &t), gfxOk);
    auto* gl = static_cast<gfxGLTexture*>(t);
    EXPECT_FALSE(gl->holdsCopy(0, 0));
    gfxLockedRect r;
    ASSERT_EQ(t->lockRect(0, 0, r, nullptr, gfxLock::readOnly), gfxOk);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<uint32_t*>(r.bits)[i], 0u);
    t->unlockRect(0, 0);
    EXPECT_FALSE(gl->holdsCopy(0, 0));
    t->release();
}

// A level gets its GL storage from its first upload; one never written still samples as zeros
// (alpha included): a texture never written, drawn with alpha blending, leaves what is behind it,
// and one whose level 0 alone was written draws that level at its size and zeros at half of it.
TEST_F(GLDeviceTest, LevelsNeverWrittenSampleAsZeros) {
    gfxTexture* blank = nullptr;
    gfxTexture* top = nullptr;
    ASSERT_EQ(device->createTexture(16, 16, 1, 0, gfxFmt::a8r8g8b8, gfxPool::managed, &blank), gfxOk);
    ASSERT_EQ(device->createTexture(16, 16, 3, 0, gfxFmt::a8r8g8b8, gfxPool::managed, &top), gfxOk);
    gfxLockedRect r;
    ASSERT_EQ(top->lockRect(0, 0, r, nullptr, 0), gfxOk);
    for (int i = 0; i < 16 * 16; ++i) static_cast<uint32_t*>(r.bits)[i] = 0xFFFF0000u;
    ASSERT_EQ(top->unlockRect(0, 0), gfxOk);
    for (uint32_t filter : {gfxSamp::minFilter, gfxSamp::magFilter, gfxSamp::mipFilter})
        device->setSamplerState(0, filter, gfxTexF::point);
    device->clear(gfxClear::target | gfxClear::zBuffer, 0xFF0000FF, 1.0f, 0);
    device->setRenderState(gfxRS::alphaBlendEnable, 1);
    device->setRenderState(gfxRS::srcBlend, gfxBlend::srcAlpha);
    device->setRenderState(gfxRS::destBlend, gfxBlend::invSrcAlpha);
    drawTexturedQuad(device, blank, 0, 0, 16, 16);
    drawTexturedQuad(device, top, 20, 0, 36, 16);  // level 0
    drawTexturedQuad(device, top, 40, 0, 48, 8);   // level 1
    device->setRenderState(gfxRS::alphaBlendEnable, 0);
    auto p = readBack();
    EXPECT_EQ(pixel(p, 3, 3), 0xFF0000FFu);
    EXPECT_EQ(pixel(p, 15, 15), 0xFF0000FFu);
    EXPECT_EQ(pixel(p, 28, 8), 0xFFFF0000u);
    EXPECT_EQ(pixel(p, 44, 4), 0xFF0000FFu);
    // Drawn, the levels never written still lock as zeros and keep no copy.
    for (gfxTexture* t : {blank, top}) {
        const uint32_t level = t->getLevelCount() - 1;
        ASSERT_EQ(t->lockRect(0, level, r, nullptr, gfxLock::readOnly), gfxOk);
        const size_t size = gfxFormat::levelSize(t->getFormat(), t->getWidth(level), t->getHeight(level));
        EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(r.bits), static_cast<uint8_t*>(r.bits) + size),
                  std::vector<uint8_t>(size, 0));
        t->unlockRect(0, level);
        EXPECT_FALSE(static_cast<gfxGLTexture*>(t)->holdsCopy(0, level));
    }
    blank->release();
    top->release();
}

// The memory of a copy let go after its upload serves the next texture's level of that size:
// that level still starts as zeros, whatever the earlier texture held.
TEST_F(GLDeviceTest, ALevelLockedAfterAnotherTexturesUploadStartsAsZeros) {
    for (uint32_t format : {gfxFmt::a8r8g8b8, gfxFmt::dxt1}) {
        SCOPED_TRACE(::testing::Message() << "format " << format);
        gfxTexture* first = nullptr;
        gfxTexture* next = nullptr;
        ASSERT_EQ(device->createTexture(64, 64, 1, 0, format, gfxPool::managed, &first), gfxOk);
        const size_t size = gfxFormat::levelSize(format, 64, 64);
        gfxLockedRect r;
        ASSERT_EQ(first->lockRect(0, 0, r, nullptr, 0), gfxOk);
        const std::vector<uint8_t> bytes = pattern(size, 7);
        std::memcpy(r.bits, bytes.data(), size);
        ASSERT_EQ(first->unlockRect(0, 0), gfxOk);
        ASSERT_EQ(device->createTexture(64, 64, 1, 0, format, gfxPool::managed, &next), gfxOk);
        // One row (of blocks) written into the next texture; the rest stays zeros.
        const gfxRect row = {0, 4, 64, 8};
        ASSERT_EQ(next->lockRect(0, 0, r, &row, 0), gfxOk);
        std::memset(r.bits, 0x5A, gfxFormat::pitch(format, 64));
        ASSERT_EQ(next->unlockRect(0, 0), gfxOk);
        ASSERT_EQ(next->lockRect(0, 0, r, nullptr, gfxLock::readOnly), gfxOk);
        std::vector<uint8_t> expected(size, 0);
        const size_t rowStart = static_cast<size_t>(gfxFormat::isCompressed(format) ? 1 : 4) * r.pitch;
        std::memset(expected.data() + rowStart, 0x5A, gfxFormat::pitch(format, 64));
        EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(r.bits), static_cast<uint8_t*>(r.bits) + size),
                  expected);
        next->unlockRect(0, 0);
        // And the first texture still reads what was written into it.
        ASSERT_EQ(first->lockRect(0, 0, r, nullptr, gfxLock::readOnly), gfxOk);
        EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(r.bits), static_cast<uint8_t*>(r.bits) + size), bytes);
        first->unlockRect(0, 0);
        first->release();
        next->release();
    }
}

// A render target holds a single zero texel until something draws into it, and samples exactly
// as its zeros at the whole size would (alpha included, which a format without alpha reads as
// opaque). Drawing into it or copying from it gives it its whole storage first; a depth surface
// gets its storage when it is first attached.
TEST_F(GLDeviceTest, RenderTargetsGetTheirStorageWhenFirstDrawnInto) {
    struct formatCase {
        uint32_t format;
        uint32_t sampledOverBlue;  // the zeros drawn with alpha blending over blue
    };
    const formatCase formats[] = {{gfxFmt::x8r8g8b8, 0xFF000000u}, {gfxFmt::a8r8g8b8, 0xFF0000FFu}};
    for (const formatCase& c : formats) {
        for (bool whole : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "format " << c.format << (whole ? " whole" : " placeholder"));
            gfxTexture* t = nullptr;
            ASSERT_EQ(device->createTexture(16, 16, 1, gfxUsage::renderTarget, c.format, gfxPool::defaultPool, &t),
                      gfxOk);
            auto* gl = static_cast<gfxGLTexture*>(t);
            EXPECT_FALSE(gl->hasStorage());
            if (whole) gl->makeStorage();
            EXPECT_EQ(gl->hasStorage(), whole);
            device->clear(gfxClear::target | gfxClear::zBuffer, 0xFF0000FF, 1.0f, 0);
            device->setRenderState(gfxRS::alphaBlendEnable, 1);
            device->setRenderState(gfxRS::srcBlend, gfxBlend::srcAlpha);
            device->setRenderState(gfxRS::destBlend, gfxBlend::invSrcAlpha);
            drawTexturedQuad(device, t, 0, 0, 16, 16);
            device->setRenderState(gfxRS::alphaBlendEnable, 0);
            auto p = readBack();
            EXPECT_EQ(pixel(p, 3, 3), c.sampledOverBlue);
            EXPECT_EQ(pixel(p, 15, 15), c.sampledOverBlue);
            EXPECT_EQ(pixel(p, 20, 20), 0xFF0000FFu);
            EXPECT_EQ(gl->hasStorage(), whole) << "sampling leaves it as it was";
            t->release();
        }
    }

    gfxTexture* drawn = nullptr;
    gfxTexture* copied = nullptr;
    for (gfxTexture** t : {&drawn, &copied})
        ASSERT_EQ(device->createTexture(16, 16, 1, gfxUsage::renderTarget, gfxFmt::a8r8g8b8, gfxPool::defaultPool, t),
                  gfxOk);
    gfxSurface* depth = nullptr;
    ASSERT_EQ(device->createDepthStencilSurface(16, 16, gfxFmt::d24s8, 0, 0, true, &depth), gfxOk);
    auto* glDepth = static_cast<gfxGLSurface*>(depth);
    EXPECT_FALSE(glDepth->hasStorage());

    // Drawn into: a clear through its surface, with the depth surface attached.
    gfxSurface* level = nullptr;
    gfxSurface* back = nullptr;
    gfxSurface* backDepth = nullptr;
    ASSERT_EQ(drawn->getSurfaceLevel(0, 0, &level), gfxOk);
    ASSERT_EQ(device->getRenderTarget(0, &back), gfxOk);
    ASSERT_EQ(device->getDepthStencilSurface(&backDepth), gfxOk);
    device->setRenderTarget(0, level);
    device->setDepthStencilSurface(depth);
    device->clear(gfxClear::target | gfxClear::zBuffer, 0xFF00FF00, 1.0f, 0);
    device->setRenderTarget(0, back);
    device->setDepthStencilSurface(backDepth);
    EXPECT_TRUE(static_cast<gfxGLTexture*>(drawn)->hasStorage());
    EXPECT_TRUE(glDepth->hasStorage());
    device->clear(gfxClear::target | gfxClear::zBuffer, 0xFF0000FF, 1.0f, 0);
    drawTexturedQuad(device, drawn, 0, 0, 16, 16);
    EXPECT_EQ(pixel(readBack(), 8, 8), 0xFF00FF00u);
    level->release();

    // Copied from: its whole size, black, into the back buffer.
    ASSERT_EQ(copied->getSurfaceLevel(0, 0, &level), gfxOk);
    gfxRect into{20, 20, 36, 36};
    EXPECT_EQ(device->stretchRect(level, nullptr, back, &into, gfxTexF::point), gfxOk);
    EXPECT_TRUE(static_cast<gfxGLTexture*>(copied)->hasStorage());
    auto p = readBack();
    EXPECT_EQ(pixel(p, 20, 20), 0xFF000000u);
    EXPECT_EQ(pixel(p, 35, 35), 0xFF000000u);
    EXPECT_EQ(pixel(p, 36, 36), 0xFF0000FFu);
    level->release();

    back->release();
    backDepth->release();
    depth->release();
    for (gfxTexture* t : {drawn, copied}) t->release();
}
