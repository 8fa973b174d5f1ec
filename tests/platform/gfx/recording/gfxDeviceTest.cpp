/*
 * Exercises a graphics device obtained from gfxRecordingInterface, together with the helpers for
 * vertex layouts, format sizes, bitmap encoding and result names, which need no device. The device
 * tests share a fixture that builds a fresh interface and device for each test. Buffers, textures
 * and surfaces come back through out-pointers and are handed back with release(), and when that
 * happens matters: a bound or unreleased resource changes what later draws and resets return.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/gfx/gfxBitmapFile.h"
#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gfxFormat.h"
#include "platform/gfx/gfxVertexLayout.h"
#include "platform/gfx/recording/gfxRecordingInterface.h"

namespace {

// googletest constructs a new fixture object per test, so no device state carries over from one
// test to the next.
struct DeviceFixture : ::testing::Test {
    // A failed ASSERT here skips the test body but still runs TearDown, which then deletes a null
    // pointer, and that does nothing.
    void SetUp() override {
        iface = std::make_unique<gfxRecordingInterface>(setup);
        params.backBufferWidth = 320;
        params.backBufferHeight = 200;
        params.backBufferCount = 1;
        params.windowed = true;
        params.enableAutoDepthStencil = true;
        params.autoDepthStencilFormat = gfxFmt::d24s8;
        ASSERT_EQ(iface->createDevice(nullptr, 0, params, &device), gfxOk);
    }
    // The device goes here, before the members are destroyed, so the interface and its setup still
    // exist while it is being deleted.
    void TearDown() override { delete device; }
    std::shared_ptr<gfxRecordingSetup> setup = std::make_shared<gfxRecordingSetup>();
    std::unique_ptr<gfxRecordingInterface> iface;
    gfxPresentParameters params;
    gfxDevice* device = nullptr;
};

}  // namespace

// One expected layout: the offsets are in bytes from the start of the vertex, and -1 means the
// format has no such element.
struct LayoutCase {
    uint32_t fvf;
    uint32_t stride;
    int normal, diffuse, specular, tex0, tex1;
    bool pretransformed;
};

TEST(GfxVertexLayout, FromFlexibleFormats) {
    // Offsets follow from the sizes of the elements before. In the first row position and normal
    // take 12 bytes each, diffuse 4 and every texture set 8: 12, 24, 28, 36, and a third set at 44
    // ends the stride at 52. A pretransformed position takes 16 bytes, so diffuse moves to 16. A
    // point size adds 4, which also puts diffuse at 16.
    const LayoutCase cases[] = {
        {gfxFvf::xyz | gfxFvf::normal | gfxFvf::diffuse | gfxFvf::tex3, 52, 12, 24, -1, 28, 36, false},
        {gfxFvf::xyzrhw | gfxFvf::diffuse | gfxFvf::tex1, 28, -1, 16, -1, 20, -1, true},
        {gfxFvf::xyz | gfxFvf::diffuse | gfxFvf::specular, 20, -1, 12, 16, -1, -1, false},
        {gfxFvf::xyz | gfxFvf::pSize | gfxFvf::diffuse, 20, -1, 16, -1, -1, -1, false},
        // Two texture sets, the first with three coordinates (size bits 01 at bit 16).
        {gfxFvf::xyz | gfxFvf::tex2 | (1u << 16), 32, -1, -1, -1, 12, 24, false},
    };
    for (const auto& c : cases) {
        gfxVertexLayout l = gfxVertexLayout::fromFvf(c.fvf);
        SCOPED_TRACE(c.fvf);
        EXPECT_TRUE(l.valid);
        EXPECT_EQ(l.stride, c.stride);
        EXPECT_EQ(l.normal, c.normal);
        EXPECT_EQ(l.diffuse, c.diffuse);
        EXPECT_EQ(l.specular, c.specular);
        EXPECT_EQ(l.texCoord[0], c.tex0);
        EXPECT_EQ(l.texCoord[1], c.tex1);
        EXPECT_EQ(l.pretransformed, c.pretransformed);
    }
    // A format without a position is refused.
    EXPECT_FALSE(gfxVertexLayout::fromFvf(gfxFvf::diffuse).valid);
    // The stride is where the last element ends: 16 + 8 = 24. Only texture set 1 is declared, yet
    // the count is 2, because it is the highest set index plus one and not the number of elements.
    gfxVertexLayout d = gfxVertexLayout::fromDeclaration(
        {{0, gfxVertexElement::float3, gfxVertexElement::position, 0},
         {12, gfxVertexElement::d3dColor, gfxVertexElement::color, 0},
         {16, gfxVertexElement::float2, gfxVertexElement::texCoord, 1}});
    EXPECT_TRUE(d.valid);
    EXPECT_EQ(d.stride, 24u);
    EXPECT_EQ(d.diffuse, 12);
    EXPECT_EQ(d.texCoord[1], 16);
    EXPECT_EQ(d.texCoordCount, 2);
    // A strip needs two vertices more than it has triangles, 8 + 2 = 10; a line list needs two for
    // each line, 3 * 2 = 6.
    EXPECT_EQ(gfxVertexCountFor(gfxPT::triangleStrip, 8), 10u);
    EXPECT_EQ(gfxVertexCountFor(gfxPT::lineList, 3), 6u);
}

TEST(GfxFormat, CompressedSizes) {
    EXPECT_EQ(gfxFormat::pitch(gfxFmt::dxt1, 10), 24u);  // three blocks of 8 bytes
    // Block formats round up to whole 4 x 4 blocks: 10 pixels need 3 block rows, and a 1 x 1 level
    // still takes a full 16-byte block.
    EXPECT_EQ(gfxFormat::rows(gfxFmt::dxt5, 10), 3u);
    EXPECT_EQ(gfxFormat::levelSize(gfxFmt::dxt5, 1, 1), 16u);
    EXPECT_EQ(gfxFormat::levelSize(gfxFmt::a8r8g8b8, 3, 2), 24u);
    // The longer side decides: 256 halves down to 1 in nine levels, and the shorter side does not
    // end the chain early.
    EXPECT_EQ(gfxFormat::mipLevelCount(256, 64), 9u);
}

TEST_F(DeviceFixture, BufferLocksStayInside) {
    gfxVertexBuffer* vb = nullptr;
    ASSERT_EQ(device->createVertexBuffer(100, gfxUsage::dynamic, gfxFvf::xyz, gfxPool::defaultPool, &vb), gfxOk);
    void* p = nullptr;
    // 90 + 20 runs past the 100 bytes. A refused lock must leave the caller with a null pointer.
    EXPECT_EQ(vb->lock(90, 20, &p, 0), gfxErrInvalidCall);
    EXPECT_EQ(p, nullptr);
    // Size 0 does not excuse an offset that lies outside the buffer.
    EXPECT_EQ(vb->lock(101, 0, &p, 0), gfxErrInvalidCall);
    EXPECT_EQ(vb->lock(40, 0, &p, 0), gfxOk);  // size 0: to the end
    EXPECT_EQ(static_cast<uint8_t*>(p) - vb->getContents(), 40);
    EXPECT_EQ(vb->lock(0, 0, &p, 0), gfxErrInvalidCall);  // already locked
    EXPECT_EQ(vb->unlock(), gfxOk);
    EXPECT_EQ(vb->unlock(), gfxErrInvalidCall);
    vb->release();
    EXPECT_EQ(device->createVertexBuffer(0, 0, 0, gfxPool::defaultPool, &vb), gfxErrInvalidCall);
    // Dynamic usage is refused in the managed pool, although the same usage was accepted in the
    // default pool above.
    EXPECT_EQ(device->createVertexBuffer(16, gfxUsage::dynamic, 0, gfxPool::managed, &vb), gfxErrInvalidCall);
}

TEST_F(DeviceFixture, DrawsAreCheckedAgainstTheBuffers) {
    gfxVertexBuffer* vb = nullptr;
    // Six vertices of 12 bytes, exactly enough for two separate triangles.
    ASSERT_EQ(device->createVertexBuffer(12 * 6, 0, gfxFvf::xyz, gfxPool::managed, &vb), gfxOk);
    device->setFVF(gfxFvf::xyz);
    EXPECT_EQ(device->drawPrimitive(gfxPT::triangleList, 0, 1), gfxErrInvalidCall);  // no stream
    device->setStreamSource(0, vb, 0, 12);
    EXPECT_EQ(device->drawPrimitive(gfxPT::triangleList, 0, 2), gfxOk);
    // Starting at vertex 1, two triangles need vertices 1 to 6, but the last one in the buffer is
    // 5.
    EXPECT_EQ(device->drawPrimitive(gfxPT::triangleList, 1, 2), gfxErrInvalidCall);  // past the end
    EXPECT_EQ(device->drawPrimitive(gfxPT::triangleList, 0, 0), gfxErrInvalidCall);
    vb->release();  // a released buffer is unbound
    EXPECT_EQ(device->drawPrimitive(gfxPT::triangleList, 0, 1), gfxErrInvalidCall);
}

TEST_F(DeviceFixture, ResetNeedsDefaultPoolResourcesReleased) {
    gfxTexture* target = nullptr;
    gfxTexture* managed = nullptr;
    ASSERT_EQ(device->createTexture(64, 64, 1, gfxUsage::renderTarget, gfxFmt::a8r8g8b8, gfxPool::defaultPool, &target),
              gfxOk);
    // Zero levels asks for the full chain: 64, 32, 16, 8, 4, 2, 1, the seven levels expected at
    // the end.
    ASSERT_EQ(device->createTexture(64, 64, 0, 0, gfxFmt::dxt1, gfxPool::managed, &managed), gfxOk);
    gfxSurface* back = nullptr;
    ASSERT_EQ(device->getBackBuffer(0, &back), gfxOk);
    // The default-pool render target and the back buffer reference held here count as blockers;
    // the managed texture does not.
    EXPECT_EQ(device->countResetBlockers(), 2);
    device->simulateDeviceLoss();
    EXPECT_EQ(device->present(nullptr, nullptr), gfxErrDeviceLost);
    EXPECT_EQ(device->testCooperativeLevel(), gfxErrDeviceNotReset);
    // The reset is refused while either blocker is held, and the device stays lost until a later
    // reset succeeds.
    EXPECT_EQ(device->reset(params), gfxErrInvalidCall);
    target->release();
    back->release();
    // Set to something other than the default, so the check after the reset can tell that the
    // state was really put back.
    device->setRenderState(gfxRS::cullMode, gfxCull::none);
    EXPECT_EQ(device->reset(params), gfxOk);
    EXPECT_EQ(device->testCooperativeLevel(), gfxOk);
    EXPECT_EQ(device->present(nullptr, nullptr), gfxOk);
    // A reset puts every state back to its default; managed resources live on.
    EXPECT_EQ(device->getRenderState(gfxRS::cullMode), static_cast<uint32_t>(gfxCull::ccw));
    EXPECT_EQ(managed->getLevelCount(), 7u);
    managed->release();
}

TEST_F(DeviceFixture, TextureLocksAddressBlocksAndFaces) {
    gfxTexture* dxt = nullptr;
    ASSERT_EQ(device->createTexture(16, 16, 1, 0, gfxFmt::dxt5, gfxPool::managed, &dxt), gfxOk);
    gfxLockedRect r;
    // The edges are left, top, right, bottom. Top 8 is block row 2 and left 4 is block column 1,
    // so with a pitch of 4 blocks * 16 bytes the data starts at 2 * 64 + 16.
    gfxRect area{4, 8, 8, 12};
    ASSERT_EQ(dxt->lockRect(0, 0, r, &area, 0), gfxOk);
    EXPECT_EQ(r.pitch, 64);
    EXPECT_EQ(static_cast<uint8_t*>(r.bits) - dxt->getLevelData(0, 0).data(), 2 * 64 + 16);
    EXPECT_EQ(dxt->unlockRect(0, 0), gfxOk);
    // The right edge is one pixel beyond the width of 16. The earlier lock has ended, so only the
    // bounds can cause the refusal.
    gfxRect outside{0, 0, 17, 4};
    EXPECT_EQ(dxt->lockRect(0, 0, r, &outside, 0), gfxErrInvalidCall);
    dxt->release();
    gfxTexture* cube = nullptr;
    ASSERT_EQ(device->createCubeTexture(8, 1, 0, gfxFmt::a8r8g8b8, gfxPool::managed, &cube), gfxOk);
    EXPECT_TRUE(cube->isCube());
    // Cube faces are numbered 0 to 5, so 6 is the first invalid one.
    EXPECT_EQ(cube->lockRect(5, 0, r, nullptr, 0), gfxOk);
    EXPECT_EQ(cube->lockRect(6, 0, r, nullptr, 0), gfxErrInvalidCall);
    cube->unlockRect(5, 0);
    cube->release();
    gfxTexture* target = nullptr;
    ASSERT_EQ(device->createTexture(8, 8, 1, gfxUsage::renderTarget, gfxFmt::a8r8g8b8, gfxPool::defaultPool, &target),
              gfxOk);
    EXPECT_EQ(target->lockRect(0, 0, r, nullptr, 0), gfxErrInvalidCall);  // lives in the device only
    gfxSurface* level = nullptr;
    ASSERT_EQ(target->getSurfaceLevel(0, 0, &level), gfxOk);
    EXPECT_EQ(device->setRenderTarget(0, level), gfxOk);
    // Setting a render target also resizes the viewport to it, here from the 320 x 200 back buffer
    // to 8 x 8.
    EXPECT_EQ(device->getViewport().width, 8u);
    level->release();
    target->release();  // still the render target: the device keeps it until replaced
    gfxSurface* back = nullptr;
    device->getBackBuffer(0, &back);
    EXPECT_EQ(device->setRenderTarget(0, back), gfxOk);
    back->release();
    // Once the back buffer has replaced the texture and its own reference is released, nothing
    // blocks a reset any more.
    EXPECT_EQ(device->countResetBlockers(), 0);
}

TEST(GfxBitmapFile, EncodesBottomUpPaddedRows) {
    // 3 x 2 pixels: rows of 9 bytes padded to 12.
    const uint8_t pixels[2][12] = {{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255}, {10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255}};
    // The source has four bytes per pixel and a pitch of 12; the fourth byte of each pixel is
    // dropped in the 24-bit output.
    std::string bmp = gfxBitmapFile::encode(&pixels[0][0], 3, 2, 12);
    ASSERT_EQ(bmp.size(), 54u + 24u);
    EXPECT_EQ(static_cast<uint8_t>(bmp[2]), 78);   // file size
    EXPECT_EQ(static_cast<uint8_t>(bmp[28]), 24);  // bits per pixel
    EXPECT_EQ(static_cast<uint8_t>(bmp[54]), 10);  // the bottom row first
    // Nine bytes of pixels are followed by zero padding, and the top row then starts at 54 + 12 =
    // 66.
    EXPECT_EQ(static_cast<uint8_t>(bmp[54 + 9]), 0);
    EXPECT_EQ(static_cast<uint8_t>(bmp[66]), 1);
}

TEST(GfxResult, Names) {
    EXPECT_STREQ(gfxResultName(gfxErrDeviceLost), "D3DERR_DEVICELOST");
    EXPECT_STREQ(gfxResultName(gfxOk), "D3D_OK");
    EXPECT_STREQ(gfxResultName(gfxErrInvalidCall), "D3DERR_INVALIDCALL");
}
