#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/scene/simTexture.h"
#include "tests/support/renderTestFixture.h"
#include "tests/platform/gfx/image/imageFixtures.h"

// A textured rectangle drawn on the OpenGL backend (SDL's offscreen driver, Mesa's software
// rasteriser) with a texture loaded from a PNG file.
namespace {

const int textureW = 64, textureH = 48;

std::vector<uint8_t> readBack() {
    std::vector<uint8_t> out;
    gfxSurface* back = nullptr;
    if (g_graphics->renderer->getDevice()->getBackBuffer(0, &back) != gfxOk) return out;
    gfxLockedRect r;
    if (back->lockRect(r, nullptr, gfxLock::readOnly) == gfxOk) {
        out.assign(static_cast<const uint8_t*>(r.bits), static_cast<const uint8_t*>(r.bits) + textureW * textureH * 4);
        back->unlockRect();
    }
    back->release();
    return out;
}

// Red, green, blue of a read-back pixel (stored B, G, R, A).
void rgbAt(const std::vector<uint8_t>& px, int x, int y, int out[3]) {
    const uint8_t* p = &px[(static_cast<size_t>(y) * textureW + x) * 4];
    out[0] = p[2];
    out[1] = p[1];
    out[2] = p[0];
}

}  // namespace

TEST(TextureImage, APngTexturedRectangleShowsTheImage) {
    renderTest::fixture f(renderTest::fixture::opengl);
    f.createGraphics(textureW, textureH, 800, 600);
    ASSERT_TRUE(f.app->getStatus()) << f.log();
    f.state()->setState(simRenderState_clearColour, 0xFF000000u);
    std::string path = f.folder.file("quadrants.png");
    testSupport::writeFile(path, imageFixtures::image(imageFixtures::png, 32, 32, 3));

    // Compressed (the default, DXT1) and as stored (noCompression).
    for (std::string options : {"", "noCompression"}) {
        auto texture = std::make_unique<simTexture>(nullptr, path, options);
        ASSERT_NE(texture->getD3DTexture(), nullptr) << options;
        simTexture* t = texture.get();
        f.drawGui([t]() { g_graphics->renderer->drawRectangle({8, 8}, {40, 40}, 0xFFFFFFFFu, t); });
        g_graphics->redraw();
        std::vector<uint8_t> first = readBack();
        ASSERT_EQ(first.size(), size_t(textureW * textureH * 4));
        struct Probe {
            int x, y, rgb[3];
        } probes[] = {
            {14, 14, {255, 0, 0}}, {34, 14, {0, 255, 0}}, {14, 34, {0, 0, 255}}, {34, 34, {255, 255, 255}},
            {4, 4, {0, 0, 0}},     {50, 20, {0, 0, 0}},   {20, 44, {0, 0, 0}},
        };
        for (const auto& p : probes) {
            int got[3];
            rgbAt(first, p.x, p.y, got);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[c], p.rgb[c], 10) << options << " at " << p.x << "," << p.y << " channel " << c;
        }
        // A lost device: the texture is released, reloaded from its file, and the image is the same.
        f.device()->simulateDeviceLoss();
        g_graphics->redraw();
        g_graphics->redraw();
        EXPECT_TRUE(f.state()->deviceValid);
        EXPECT_NE(texture->getD3DTexture(), nullptr);
        EXPECT_TRUE(readBack() == first) << options;
        f.drawGui(nullptr);
    }
}
