/*
 * Renders small scenes through OpenGL and checks the pixels that come out. GLFixture builds a
 * 64x48 window for a test, the test sets states and draws between beginScene and endScene, and
 * readBack copies the back buffer into an image for exact or tolerant comparison. Most scenes end
 * without a present, so the frame is read straight from the back buffer; the device loss test goes
 * through redraw instead. The start-up failure test uses its own fixture, because GLFixture
 * insists on a working device.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/render/simFont.h"
#include "engine/render/simVertexBuffer.h"
#include "tests/support/renderTestFixture.h"

using renderTest::fixture;

// Image tests on the OpenGL backend (SDL's offscreen driver, Mesa's software rasteriser).
namespace {

const int W = 64, H = 48;

// The accessors drop alpha, so expected values are written as 0xRRGGBB. They do no bounds check
// and need a filled image.
struct image {
    std::vector<uint8_t> pixels;  // A8R8G8B8 in memory order B, G, R, A; top row first
    uint32_t at(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * W + x) * 4];
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    int channel(int x, int y, int c) const { return (at(x, y) >> (16 - 8 * c)) & 0xff; }  // 0 red, 1 green, 2 blue
};

// Copies the rows as one packed block, 64 * 4 = 256 bytes apart. On failure the image comes back
// with no pixels, and the surface reference is given back even when the lock fails.
image readBack() {
    image out;
    gfxSurface* back = nullptr;
    if (g_graphics->renderer->getDevice()->getBackBuffer(0, &back) != gfxOk) return out;
    gfxLockedRect r;
    if (back->lockRect(r, nullptr, gfxLock::readOnly) == gfxOk) {
        out.pixels.assign(static_cast<const uint8_t*>(r.bits), static_cast<const uint8_t*>(r.bits) + W * H * 4);
        back->unlockRect();
    }
    back->release();
    return out;
}

class material : public simMaterialBinding {
public:
    gfxMaterial m;
    const gfxMaterial& getDeviceMaterial() const override { return m; }
};

// A quad facing the camera (normal toward -z) at depth z, from (-s, -s) to (s, s).
simVertexBuffer* facingQuad(float z, float s, uint32_t colour) {
    // The caller owns the buffer; the tests hold it in a unique_ptr.
    auto* b = new simVertexBuffer(4, sizeof(simGeometryVertex),
                                  gfxFvf::xyz | gfxFvf::normal | gfxFvf::diffuse | gfxFvf::tex3, false, false, false);
    auto* v = static_cast<simGeometryVertex*>(b->lock(2, 0, -1));
    // The order top left, top right, bottom left, bottom right suits a triangle strip, which is
    // how the tests draw it (type 5). Listing the corners around the edge would leave part of the
    // quad uncovered.
    const float corners[4][2] = {{-s, s}, {s, s}, {-s, -s}, {s, -s}};
    for (int i = 0; i < 4; ++i) v[i] = {corners[i][0], corners[i][1], z, 0, 0, -1, colour, 0, 0, 0, 0, 0, 0};
    b->unlock();
    return b;
}

void perspective() {
    // With a 90 degree vertical field of view, half the view height equals the depth. A quad of
    // half size 2 at depth 5 therefore reaches 2/5 of 24, about 10 pixels, from the centre, and
    // the corners of the image stay clear.
    simMatrix proj = simMatrixPerspectiveFovLH(3.14159265f / 2, float(W) / H, 1.0f, 100.0f);
    g_graphics->renderer->setTransform(simTransform_projection, &proj);
    g_graphics->renderer->setTransform(simTransform_world, nullptr);
    g_graphics->renderer->setTransform(simTransform_view, nullptr);
}

class GLFixture : public ::testing::Test {
protected:
    void SetUp() override {
        f = std::make_unique<fixture>(fixture::opengl);
        f->createGraphics(W, H, 800, 600);
        // A fatal failure here keeps the test body from running without a device.
        ASSERT_TRUE(f->app->getStatus()) << f->log();
        f->state()->setState(simRenderState_clearColour, 0xFF000000u);
    }
    void TearDown() override {
        // Removes the drawing callback before the fixture goes, as the recovery test's callback
        // holds a font pointer.
        f->drawGui(nullptr);
        f.reset();
    }
    std::unique_ptr<fixture> f;
};

}  // namespace

TEST_F(GLFixture, FractionalRectangleFillsTheRoundedPixels) {
    f->renderer()->beginScene(true, true, true);
    f->renderer()->drawRectangle({10.7f, 20.2f}, {30.9f, 40.5f}, 0xFFFFFFFFu, nullptr);
    f->renderer()->endScene(false, nullptr);
    image img = readBack();
    ASSERT_EQ(img.pixels.size(), size_t(W * H * 4));
    int wrong = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Corners are cut to whole pixels and the far edge is exclusive: x from 10.7 to 30.9
            // fills columns 10 to 29, and y from 20.2 to 40.5 fills rows 20 to 39.
            bool inside = x >= 10 && x <= 29 && y >= 20 && y <= 39;
            if (img.at(x, y) != (inside ? 0xFFFFFFu : 0u)) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(GLFixture, LitQuadMatchesTheLightingModel) {
    perspective();
    gfxLight light;
    light.type = gfxLightType::directional;
    light.diffuse = {1, 1, 1, 1};
    // The light travels along this unit vector and the quad's normal is (0, 0, -1), so N.L is the
    // z part, 0.8.
    light.direction = {0, -0.6f, 0.8f};
    f->device()->setLight(0, light);
    f->device()->lightEnable(0, true);
    material m;
    m.m.diffuse = {0.2f, 0.2f, 0.2f, 1};  // the vertex colour is the material source by default
    f->state()->setState(simRenderState_material, &m);
    f->state()->setState(simRenderState_lighting, 1);
    f->state()->setState(simRenderState_ambientColour, 0xFF202020u);
    std::unique_ptr<simVertexBuffer> quad(facingQuad(5, 2, 0xFFFF8040u));
    f->renderer()->beginScene(true, true, true);
    quad->render(5, true, -1, 0);
    f->renderer()->endScene(false, nullptr);
    image img = readBack();
    // colour = vertex colour x (global ambient + N.L); N.L = 0.8
    float k = 0x20 / 255.0f + 0.8f;
    // k is about 0.925, which gives roughly 236, 118 and 59. None reaches 255, so clamping cannot
    // hide a wrong factor.
    const float expected[3] = {255 * k, 0x80 * k, 0x40 * k};
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(img.channel(W / 2, H / 2, c), expected[c], 2.0) << "channel " << c;
    EXPECT_EQ(img.at(1, 1), 0u);  // the quad covers the middle only
}

TEST_F(GLFixture, FoggedQuadBlendsTowardTheFogColour) {
    perspective();
    f->state()->setState(simRenderState_fogEnable, 1);
    f->state()->setState(simRenderState_fogColour, 0xFF0000FFu);
    f->state()->setFogRange(0, 10);
    std::unique_ptr<simVertexBuffer> near(facingQuad(5, 2, 0xFFFF0000u));
    f->renderer()->beginScene(true, true, true);
    near->render(5, true, -1, 0);
    f->renderer()->endScene(false, nullptr);
    image img = readBack();
    // Linear fog at depth 5 of 0..10: half the red, half the fog blue.
    EXPECT_NEAR(img.channel(W / 2, H / 2, 0), 127.5, 2.0);
    // Neither the quad nor the fog has green, so the blend has to leave it near zero.
    EXPECT_NEAR(img.channel(W / 2, H / 2, 1), 0, 1.0);
    EXPECT_NEAR(img.channel(W / 2, H / 2, 2), 127.5, 2.0);
}

TEST_F(GLFixture, TextIsLegible) {
    auto* font = new simFont(f->app, "bigFont", "Arial", 24, true, false);
    gfxRect box;
    font->getTextRect("HO", -1, box);
    f->renderer()->beginScene(true, true, true);
    font->drawText("HO", 2, 4, 0xFFFFFFFFu);
    f->renderer()->endScene(false, nullptr);
    image img = readBack();
    // The bounds start inverted so that the first lit pixel sets them all.
    int minX = W, maxX = -1, minY = H, maxY = -1, lit = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (img.channel(x, y, 0) > 128) {
                ++lit;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    // This has to stop the test when little is lit, because the rows examined below are derived
    // from the bounds.
    ASSERT_GT(lit, 60);
    // Everything lies inside the measured rectangle at the drawing position.
    EXPECT_GE(minX, 2);
    EXPECT_LE(maxX, 2 + box.right);
    EXPECT_GE(minY, 4);
    EXPECT_LE(maxY, 4 + box.bottom);
    // The H: a row through its upper half crosses two stems; the O: a row through its middle
    // crosses its two sides with the hole between.
    int hRow = minY + (maxY - minY) / 4;
    // A run starts where a lit pixel follows an unlit one. The row sits a quarter of the way down
    // to miss the H's crossbar, which would join its two stems into one run.
    int runs = 0;
    bool in = false;
    for (int x = minX; x <= maxX; ++x) {
        bool on = img.channel(x, hRow, 0) > 128;
        if (on && !in) ++runs;
        in = on;
    }
    EXPECT_EQ(runs, 4);  // H: two stems, O: two sides
    int middle = (minY + maxY) / 2;
    int crossbar = 0;
    for (int x = minX; x <= maxX; ++x) crossbar += img.channel(x, middle, 0) > 128;
    EXPECT_GT(crossbar, 8);
}

TEST_F(GLFixture, RecoveryAfterDeviceLossGivesTheSameImage) {
    auto* font = new simFont(f->app, "frameFont", "Arial", 10, false, false);
    f->drawGui([font]() {
        g_graphics->renderer->drawRectangle({3, 3}, {40, 20}, 0xFF3080C0u, nullptr);
        g_graphics->renderer->drawArc({32, 30}, 10, 0xFFFFFF00u, nullptr, 12, 0, 360);
        font->drawText("Ok", 44, 30, 0xFFFFFFFFu);
    });
    g_graphics->redraw();
    image before = readBack();
    f->device()->simulateDeviceLoss();
    g_graphics->redraw();  // presents into a lost device
    EXPECT_FALSE(f->state()->deviceValid);
    g_graphics->redraw();  // recovers, then draws
    EXPECT_TRUE(f->state()->deviceValid);
    image after = readBack();
    ASSERT_EQ(before.pixels.size(), after.pixels.size());
    EXPECT_TRUE(before.pixels == after.pixels);
    // The point lies inside the rectangle, which shows that the two equal images are not both
    // blank.
    EXPECT_EQ(before.at(10, 10), 0x3080C0u);
}

TEST(GLRenderer, NoOpenGL33DeviceStopsStartUp) {
    fixture f(fixture::opengl);
    gfxGLInterface::setRequiredVersion(9, 0);
    f.createGraphics(W, H, 800, 600);
    // The required version is shared by the whole program, so it is put back at once, before an
    // assertion could leave the test early and spoil later ones.
    gfxGLInterface::setRequiredVersion(3, 3);
    EXPECT_FALSE(f.app->getStatus());
    EXPECT_EQ(f.app->getStatusReason(), "simRenderer::_createDevice - failed");
    std::string log = f.log();
    EXPECT_NE(log.find("  ERROR: Could not retrieve capabilities\n"), std::string::npos);
    EXPECT_NE(log.find("no OpenGL 9.0"), std::string::npos);
    ASSERT_FALSE(f.boxes.shown.empty());
    EXPECT_EQ(f.boxes.shown.back().text.rfind("Error initialising graphics hardware", 0), 0u);
}
