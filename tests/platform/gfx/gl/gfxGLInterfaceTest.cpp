#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gl/gfxGLDevice.h"
#include "platform/gfx/gl/gfxGLInterface.h"
#include "platform/window/platformWindow.h"
#include "tests/platform/gfx/gl/glDeviceFixture.h"

namespace {

// How the device is reached: whether the interface probes afresh, whether its capabilities are
// read before the device is made, whether an earlier device already took the probe's context.
struct contextCase {
    const char* name;
    bool freshProbe;
    bool capsFirst;
    bool earlierDevice;
    int contextsMade;  // by the interface and its devices in this case
};

const contextCase contextCases[] = {
    {"probe then device", true, true, false, 1},
    {"device probes itself", true, false, false, 1},
    {"second device after the probe's context was taken", true, false, true, 2},
    {"device without a probe", false, false, false, 1},
};

// Clears the back buffer, reads one pixel back and presents.
void expectDraws(gfxDevice* device, uint32_t colour) {
    ASSERT_EQ(device->clear(gfxClear::target, colour, 1.0f, 0), gfxOk);
    gfxSurface* back = nullptr;
    ASSERT_EQ(device->getBackBuffer(0, &back), gfxOk);
    gfxLockedRect r;
    ASSERT_EQ(back->lockRect(r, nullptr, gfxLock::readOnly), gfxOk);
    const uint8_t* q = static_cast<const uint8_t*>(r.bits) + 5 * r.pitch + 7 * 4;
    EXPECT_EQ((uint32_t(q[3]) << 24) | (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0], colour);
    back->unlockRect();
    back->release();
    EXPECT_EQ(device->present(nullptr, nullptr), gfxOk);
}

}  // namespace

TEST(GLInterfaceTest, DeviceTakesOverTheProbeContext) {
    (void)glTestOffscreen;
    gfxGLInterface::install();
    for (const auto& c : contextCases) {
        SCOPED_TRACE(c.name);
        // Setting the version forgets what was probed; otherwise an earlier test's probe stands.
        if (c.freshProbe) gfxGLInterface::setRequiredVersion(3, 3);
        std::unique_ptr<gfxInterface> iface(gfxCreateInterface());
        ASSERT_TRUE(iface);
        platformWindow window;
        ASSERT_TRUE(window.create("gl interface test", 0, 0, 32, 16, true));
        gfxPresentParameters p = glTestParameters(window, 32, 16);
        int before = gfxGLDevice::contextsMade();
        if (c.capsFirst) {
            gfxCaps caps;
            ASSERT_TRUE(iface->getDeviceCaps(caps));
            EXPECT_GT(caps.maxTextureWidth, 0u);
        }
        if (c.earlierDevice) {
            gfxDevice* first = nullptr;
            ASSERT_EQ(iface->createDevice(&window, gfxCreate::hardwareVertexProcessing, p, &first), gfxOk)
                << gfxGLInterface::lastError();
            expectDraws(first, 0xFF203040u);
            delete first;
        }
        gfxDevice* device = nullptr;
        ASSERT_EQ(iface->createDevice(&window, gfxCreate::hardwareVertexProcessing, p, &device), gfxOk)
            << gfxGLInterface::lastError();
        EXPECT_EQ(gfxGLDevice::contextsMade() - before, c.contextsMade);
        // The context is current on the application's window, not on the probe's.
        EXPECT_EQ(SDL_GL_GetCurrentWindow(), window.nativeHandle());
        expectDraws(device, 0xFF80C040u);
        delete device;
        window.destroy();
    }
}

// A probe whose context no device takes is let go with its interface.
TEST(GLInterfaceTest, UntakenProbeContextGoesWithTheInterface) {
    (void)glTestOffscreen;
    gfxGLInterface::install();
    gfxGLInterface::setRequiredVersion(3, 3);
    int before = gfxGLDevice::contextsMade();
    {
        std::unique_ptr<gfxInterface> iface(gfxCreateInterface());
        ASSERT_TRUE(iface);
        gfxAdapterIdentifier id;
        ASSERT_TRUE(iface->getAdapterIdentifier(id));
        EXPECT_FALSE(id.deviceName.empty());
    }
    EXPECT_EQ(gfxGLDevice::contextsMade() - before, 1);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
}
