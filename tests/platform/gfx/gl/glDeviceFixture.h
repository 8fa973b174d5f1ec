#pragma once
// A GL device on a 64 x 48 offscreen window, with a read-back of its back buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gl/gfxGLDevice.h"
#include "platform/gfx/gl/gfxGLInterface.h"
#include "platform/window/platformWindow.h"

// Headless: SDL's offscreen video driver gives a real GL context without a display.
inline const int glTestOffscreen = setenv("SDL_VIDEODRIVER", "offscreen", 1);

struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
};

// A windowed device of the given back-buffer size on the window: 32-bit colour, one back buffer,
// a 24-bit depth and stencil buffer, no waiting for the display.
inline gfxPresentParameters glTestParameters(platformWindow& window, uint32_t width, uint32_t height) {
    gfxPresentParameters p;
    p.backBufferWidth = width;
    p.backBufferHeight = height;
    p.backBufferFormat = gfxFmt::x8r8g8b8;
    p.backBufferCount = 1;
    p.windowed = true;
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = gfxFmt::d24s8;
    p.presentationInterval = gfxPresentInterval::immediate;
    p.deviceWindow = &window;
    return p;
}

class GLDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        (void)glTestOffscreen;
        gfxGLInterface::install();
        iface.reset(gfxCreateInterface());
        ASSERT_TRUE(iface) << "no video";
        ASSERT_TRUE(window.create("gl test", 0, 0, 64, 48, true));
        params = glTestParameters(window, 64, 48);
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


// A textured square over whole pixels x0..x1 by y0..y1 (fixed-function, modulated by white).
struct TexturedVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

inline void drawTexturedQuad(gfxDevice* d, gfxTexture* t, float x0, float y0, float x1, float y1) {
    TexturedVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, 0.1f, 1, 0xFFFFFFFF, 0, 0},
                           {x1 - 0.5f, y0 - 0.5f, 0.1f, 1, 0xFFFFFFFF, 1, 0},
                           {x0 - 0.5f, y1 - 0.5f, 0.1f, 1, 0xFFFFFFFF, 0, 1},
                           {x1 - 0.5f, y1 - 0.5f, 0.1f, 1, 0xFFFFFFFF, 1, 1}};
    d->setRenderState(gfxRS::lighting, 0);
    d->setRenderState(gfxRS::cullMode, gfxCull::none);
    d->setTexture(0, t);
    d->setTextureStageState(0, gfxTSS::colorOp, gfxTop::modulate);
    d->setTextureStageState(0, gfxTSS::alphaOp, gfxTop::modulate);
    d->setTextureStageState(0, gfxTSS::alphaArg2, gfxTA::diffuse);
    d->setTextureStageState(0, gfxTSS::colorArg2, gfxTA::diffuse);
    d->setFVF(gfxFvf::xyzrhw | gfxFvf::diffuse | gfxFvf::tex1);
    d->drawPrimitiveUP(gfxPT::triangleStrip, 2, v, sizeof(TexturedVertex));
}

// Deterministic bytes that differ from seed to seed and from the zeros a resource starts with.
inline std::vector<uint8_t> pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    uint32_t x = seed * 2654435761u + 12345u;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}
