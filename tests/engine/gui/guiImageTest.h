#pragma once
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "guiTestFixture.h"
#include "platform/gfx/gfxDevice.h"

// Image tests of the GUI on the OpenGL backend (offscreen, Mesa's software rasteriser) against
// small reference images kept with the tests in tests/engine/gui/reference.
// CORVANE_UPDATE_REFERENCES=1 rewrites the references.
namespace guiTest {

const int imageWidth = 320, imageHeight = 240;

// The back buffer as tightly packed R, G, B bytes (empty when it cannot be read).
inline std::vector<uint8_t> readBack() {
    const int W = imageWidth, H = imageHeight;
    std::vector<uint8_t> rgb;
    gfxSurface* back = nullptr;
    if (g_graphics->renderer->getDevice()->getBackBuffer(0, &back) != gfxOk) return rgb;
    gfxLockedRect r;
    if (back->lockRect(r, nullptr, gfxLock::readOnly) == gfxOk) {
        const auto* bits = static_cast<const uint8_t*>(r.bits);
        rgb.resize(static_cast<size_t>(W) * H * 3);
        for (int i = 0; i < W * H; ++i) {  // B, G, R, A in memory
            rgb[i * 3] = bits[i * 4 + 2];
            rgb[i * 3 + 1] = bits[i * 4 + 1];
            rgb[i * 3 + 2] = bits[i * 4];
        }
        back->unlockRect();
    }
    back->release();
    return rgb;
}

inline std::string referencePath(const std::string& name) {
    return std::string(CORVANE_SOURCE_DIR) + "/tests/engine/gui/reference/" + name + ".png";
}

// Compares a W x H picture with the reference PNG at path within a tolerance: a few pixels of
// text may differ between font builds, so at most 1.5 % of the pixels may differ by more than
// 24 in any channel. The picture drawn is also written as <name>_actual.png in the working folder.
inline void compareWithReferenceFile(const std::vector<uint8_t>& rgb, int W, int H, const std::string& path,
                                     const std::string& name) {
    ASSERT_EQ(rgb.size(), static_cast<size_t>(W) * H * 3);
    stbi_write_png((name + "_actual.png").c_str(), W, H, 3, rgb.data(), W * 3);
    const char* update = std::getenv("CORVANE_UPDATE_REFERENCES");
    if (update && std::string(update) == "1") {
        stbi_write_png(path.c_str(), W, H, 3, rgb.data(), W * 3);
        GTEST_SKIP() << "reference written: " << path;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* ref = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(ref, nullptr) << "no reference image " << path;
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);
    int differing = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(rgb[i + c]) - int(ref[i + c])));
        if (d > 24) ++differing;
    }
    stbi_image_free(ref);
    EXPECT_LE(differing, W * H * 15 / 1000) << name << ": " << differing << " pixels differ";
}

// The same for a picture of imageWidth x imageHeight and its reference in tests/engine/gui/reference.
inline void compareWithReference(const std::vector<uint8_t>& rgb, const std::string& name) {
    compareWithReferenceFile(rgb, imageWidth, imageHeight, referencePath(name), name);
}

// One frame of the GUI alone, cleared to the clear colour.
inline void renderGui() {
    g_graphics->renderer->beginScene(true, true, true);
    g_guiManager->render();
    g_graphics->renderer->endScene(false, nullptr);
}

// The engine on OpenGL at imageWidth x imageHeight with the default theme, a slate clear
// colour and the mouse off the screen, so nothing is drawn hovered.
class imageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        f = std::make_unique<fixture>(fixture::opengl, true, imageWidth, imageHeight);
        ASSERT_TRUE(f->app->getStatus()) << f->log();
        g_graphics->renderer->state->setState(simRenderState_clearColour, 0xFF5A6B7Du);
        ASSERT_TRUE(g_guiManager->loadTheme("default.thm")) << f->log();
        g_input->mouse->x = g_input->mouse->y = -100;
    }
    void TearDown() override { f.reset(); }
    std::unique_ptr<fixture> f;
};

}  // namespace guiTest
