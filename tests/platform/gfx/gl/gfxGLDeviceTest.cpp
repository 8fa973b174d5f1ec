#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gl/gfxGLDevice.h"
#include "platform/gfx/gl/gfxGLInterface.h"
#include "platform/window/platformWindow.h"

namespace {

// Headless: SDL's offscreen video driver gives a real GL context without a display.
const int offscreen = setenv("SDL_VIDEODRIVER", "offscreen", 1);

struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
};

class GLDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        (void)offscreen;
        gfxGLInterface::install();
        iface.reset(gfxCreateInterface());
        ASSERT_TRUE(iface) << "no video";
        ASSERT_TRUE(window.create("gl test", 0, 0, 64, 48, true));
        params.backBufferWidth = 64;
        params.backBufferHeight = 48;
        params.backBufferFormat = gfxFmt::x8r8g8b8;
        params.backBufferCount = 1;
        params.windowed = true;
        params.enableAutoDepthStencil = true;
        params.autoDepthStencilFormat = gfxFmt::d24s8;
        params.presentationInterval = gfxPresentInterval::immediate;
        params.deviceWindow = &window;
        ASSERT_EQ(iface->createDevice(&window, gfxCreate::hardwareVertexProcessing, params, &device), gfxOk)
            << gfxGLInterface::lastError();
    }
    void TearDown() override {
        delete device;
        window.destroy();
    }
    std::vector<uint8_t> readBack() {
        gfxSurface* back = nullptr;
        EXPECT_EQ(device->getBackBuffer(0, &back), gfxOk);
        gfxLockedRect r;
        EXPECT_EQ(back->lockRect(r, nullptr, gfxLock::readOnly), gfxOk);
        std::vector<uint8_t> pixels(static_cast<const uint8_t*>(r.bits),
                                    static_cast<const uint8_t*>(r.bits) + back->getWidth() * back->getHeight() * 4);
        back->unlockRect();
        back->release();
        return pixels;
    }
    uint32_t pixel(const std::vector<uint8_t>& p, int x, int y) {
        const uint8_t* q = &p[(y * 64 + x) * 4];
        return (uint32_t(q[3]) << 24) | (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
    }
    std::unique_ptr<gfxInterface> iface;
    platformWindow window;
    gfxPresentParameters params;
    gfxDevice* device = nullptr;
};

}  // namespace

TEST_F(GLDeviceTest, ClearsAndDrawsPretransformedRectangle) {
    device->clear(gfxClear::target | gfxClear::zBuffer, 0xFF102030, 1.0f, 0);
    device->setRenderState(gfxRS::lighting, 0);
    device->setRenderState(gfxRS::cullMode, gfxCull::none);
    device->setFVF(gfxFvf::xyzrhw | gfxFvf::diffuse);
    // Edges on half pixels cover the whole pixels 10..19 by 5..14.
    ScreenVertex v[6] = {{9.5f, 4.5f, 0.1f, 10, 0xFFFF0000}, {19.5f, 4.5f, 0.1f, 10, 0xFFFF0000},
                         {19.5f, 14.5f, 0.1f, 10, 0xFFFF0000}, {9.5f, 4.5f, 0.1f, 10, 0xFFFF0000},
                         {19.5f, 14.5f, 0.1f, 10, 0xFFFF0000}, {9.5f, 14.5f, 0.1f, 10, 0xFFFF0000}};
    device->beginScene();
    ASSERT_EQ(device->drawPrimitiveUP(gfxPT::triangleList, 2, v, sizeof(ScreenVertex)), gfxOk);
    device->endScene();
    auto p = readBack();
    EXPECT_EQ(pixel(p, 0, 0), 0xFF102030u);
    EXPECT_EQ(pixel(p, 10, 5), 0xFFFF0000u);
    EXPECT_EQ(pixel(p, 19, 14), 0xFFFF0000u);
    EXPECT_EQ(pixel(p, 9, 5), 0xFF102030u);
    EXPECT_EQ(pixel(p, 20, 14), 0xFF102030u);
    EXPECT_EQ(pixel(p, 10, 4), 0xFF102030u);
    EXPECT_EQ(pixel(p, 10, 15), 0xFF102030u);
    EXPECT_EQ(device->present(nullptr, nullptr), gfxOk);
}
