#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/render/simRendererState.h"
#include "platform/gfx/gfxDevice.h"
#include "tests/engine/scene/particleTestFixture.h"

// Image tests of the particle pass on OpenGL (offscreen, Mesa's software rasteriser): a smoke
// trail of camera-facing puffs and a motion-blurred particle, with the program's particle
// effects and a texture drawn by the particle texture tool, compared with small reference
// images kept beside the tests. CORVANE_WRITE_REFERENCES=1 writes the references instead.
namespace {

const int particleW = 96, particleH = 64;

std::string particleReference(const std::string& name) {
    return std::string(CORVANE_SOURCE_DIR) + "/tests/engine/scene/reference/" + name;
}

// Reads an uncompressed 32-bit top-left TGA as written by the texture tool.
bool readTga(const std::string& path, particleTextures::image& out) {
    std::string bytes = testSupport::readFile(path);
    if (bytes.size() < 18 || bytes[2] != 2 || static_cast<uint8_t>(bytes[16]) != 32) return false;
    int width = static_cast<uint8_t>(bytes[12]) | (static_cast<uint8_t>(bytes[13]) << 8);
    int height = static_cast<uint8_t>(bytes[14]) | (static_cast<uint8_t>(bytes[15]) << 8);
    if (width != particleW || height != particleH || bytes.size() < 18 + static_cast<size_t>(particleW * particleH * 4)) return false;
    out.size = particleW;
    out.pixels.resize(static_cast<size_t>(particleW) * particleH);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + 18 + i * 4);
        out.pixels[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    return true;
}

std::string particleRect(const std::vector<uint32_t>& pixels) {
    particleTextures::image img;
    img.size = particleW;
    img.pixels = pixels;
    std::string bytes = particleTextures::encodeTga(img);
    bytes[14] = static_cast<char>(particleH);  // the tool writes squares; this image is W x H
    bytes[15] = 0;
    return bytes;
}

class particleImage : public ::testing::Test {
protected:
    void SetUp() override {
        f = std::make_unique<particleTest::fixture>(renderTest::fixture::opengl, static_cast<float>(particleW),
                                                    static_cast<float>(particleH));
        ASSERT_TRUE(f->s.f.app->getStatus()) << f->s.f.log();
        f->s.f.state()->setState(simRenderState_clearColour, 0xFF203040u);
        for (const char* name : {"standardParticle.fx", "motionParticle.fx", "planarMotionParticle.fx"}) {
            std::string base = std::string("tech_") + std::string(name).substr(0, std::string(name).size() - 3);
            effects.emplace_back(f->s.effectFromData(name, base));
            ASSERT_TRUE(effects.back()->hasCompiledEffect()) << name << ": " << f->lastBox();
        }
        f->texture("particle_smoke.tga");
        new effectTest::eyeCamera({0, 0, 3});
    }
    void TearDown() override {
        effects.clear();
        f.reset();
    }
    std::vector<uint32_t> draw() {
        f->s.graphics->redraw();
        std::vector<uint32_t> pixels;
        gfxSurface* back = nullptr;
        if (f->s.f.device()->getBackBuffer(0, &back) != gfxOk) return pixels;
        gfxLockedRect r;
        if (back->lockRect(r, nullptr, gfxLock::readOnly) == gfxOk) {
            for (int y = 0; y < particleH; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(r.bits) + y * r.pitch);
                for (int x = 0; x < particleW; ++x) pixels.push_back(row[x] | 0xFF000000u);
            }
            back->unlockRect();
        }
        back->release();
        return pixels;
    }
    // Every channel within the tolerance on all but a few edge pixels.
    void compare(const std::vector<uint32_t>& got, const std::string& name) {
        ASSERT_EQ(got.size(), static_cast<size_t>(particleW * particleH));
        if (const char* write = std::getenv("CORVANE_WRITE_REFERENCES"); write && *write == '1') {
            testSupport::writeFile(particleReference(name), particleRect(got));
            return;
        }
        particleTextures::image expected;
        ASSERT_TRUE(readTga(particleReference(name), expected)) << particleReference(name);
        int off = 0, worst = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            int most = 0;
            for (int shift : {0, 8, 16}) {
                int a = static_cast<int>((got[i] >> shift) & 0xFF), b = static_cast<int>((expected.pixels[i] >> shift) & 0xFF);
                most = std::max(most, std::abs(a - b));
            }
            worst = std::max(worst, most);
            if (most > 12) ++off;
        }
        EXPECT_LE(off, particleW * particleH / 100) << name << ": " << off << " pixels differ, worst by " << worst;
    }
    // Sets a type's keys exactly (no random colour offsets).
    static void keys(simParticleType* t, std::vector<simParticleFrame> frames) { t->frames = std::move(frames); }

    std::unique_ptr<particleTest::fixture> f;
    std::vector<std::unique_ptr<simShaderEffect>> effects;
};

int brightness(uint32_t c) { return static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)); }

}  // namespace

TEST_F(particleImage, ASmokeTrailGrowsAndFadesAlongItsLength) {
    simParticleType* smoke = f->type("TEXTURE particle_smoke.tga");
    keys(smoke, {{0, 0.25f, 240, 255, 255, 255}, {2000, 0.9f, 40, 190, 190, 190}});
    // Six puffs released one after another from the left: the oldest is the largest and faintest.
    for (int i = 0; i < 6; ++i) {
        simParticle* p = createParticle(smoke, simVector3(-1.5f + 0.55f * static_cast<float>(i), 0, 0), simVector3());
        ASSERT_NE(p, nullptr);
        p->age = 1800.0f - 330.0f * static_cast<float>(i);
    }
    std::vector<uint32_t> image = draw();
    ASSERT_FALSE(image.empty());
    // The youngest puff (right) is brighter at its centre than the oldest (left).
    uint32_t background = image[0];
    EXPECT_EQ(background & 0xFFFFFFu, 0x203040u);
    int left = brightness(image[(particleH / 2) * particleW + 14]), right = brightness(image[(particleH / 2) * particleW + 70]);
    EXPECT_GT(right, left + 60) << std::hex << image[(particleH / 2) * particleW + 14] << " " << image[(particleH / 2) * particleW + 70];
    EXPECT_GT(left, brightness(background) + 20);
    compare(image, "particleSmokeTrail.tga");
}

TEST_F(particleImage, AMotionBlurredParticleStreaksAlongItsVelocity) {
    simParticleType* spray = f->type("TEXTURE particle_smoke.tga MOTIONBLUR");
    keys(spray, {{0, 0.3f, 255, 255, 230, 200}});
    // 60 ms of travel at (0.03, 0.015) units per ms: a streak 1.8 by 0.9 units, centred on the origin.
    simParticle* p = createParticle(spray, simVector3(0.9f, 0.45f, 0), simVector3(0.03f, 0.015f, 0));
    ASSERT_NE(p, nullptr);
    std::vector<uint32_t> image = draw();
    ASSERT_FALSE(image.empty());
    int background = brightness(image[0]);
    // Lit along the streak's line through the centre, dark across it.
    EXPECT_GT(brightness(image[(particleH / 2) * particleW + particleW / 2]), background + 150);
    EXPECT_LT(brightness(image[4 * particleW + 4]), background + 10);
    compare(image, "particleMotionBlur.tga");
}

TEST_F(particleImage, AParticleFartherAwayIsDrawnSmaller) {
    simParticleType* puff = f->type("TEXTURE particle_smoke.tga");
    keys(puff, {{0, 0.8f, 255, 255, 255, 255}});
    // Two equal puffs, one twice as far from the camera (at z = 3) as the other.
    ASSERT_NE(createParticle(puff, simVector3(-0.8f, 0, 0), simVector3()), nullptr);
    ASSERT_NE(createParticle(puff, simVector3(1.6f, 0, -3), simVector3()), nullptr);
    std::vector<uint32_t> image = draw();
    ASSERT_FALSE(image.empty());
    int background = brightness(image[0]);
    int near = 0, far = 0;
    for (int y = 0; y < particleH; ++y)
        for (int x = 0; x < particleW; ++x)
            if (brightness(image[static_cast<size_t>(y) * particleW + x]) > background + 60) (x < particleW / 2 ? near : far)++;
    ASSERT_GT(far, 0);
    // Covered area falls with the square of the distance: about a quarter.
    EXPECT_NEAR(static_cast<double>(far) / near, 0.25, 0.12) << near << " near, " << far << " far";
}

TEST_F(particleImage, FlatParticlesLieOnTheGroundSeenFromAbove) {
    // A camera 4 units up looking straight down; world -z is up on the screen.
    delete g_scene->cameras.cameras[0];
    auto* above = new effectTest::eyeCamera({0, 4, 0}, "above");
    above->orientation = simMatrixRotationX(3.14159265f / 2);
    simParticleType* ripple = f->type("TEXTURE particle_smoke.tga PLANAR");
    keys(ripple, {{0, 0.5f, 255, 255, 255, 255}});
    simParticleType* wake = f->type("TEXTURE particle_smoke.tga PLANAR MOTIONBLUR");
    keys(wake, {{0, 0.3f, 255, 255, 255, 255}});
    // The still ripple on the left (fixed-function drawing, no effect); the wake on the right,
    // moving along -z, a streak of 2000 x velocity stretched up the screen.
    ASSERT_NE(createParticle(ripple, simVector3(-1.2f, 0, 0), simVector3()), nullptr);
    ASSERT_NE(createParticle(wake, simVector3(1.2f, 0, 0), simVector3(0, 0, -0.0005f)), nullptr);
    std::vector<uint32_t> image = draw();
    ASSERT_FALSE(image.empty());
    int background = brightness(image[0]);
    auto lit = [&](int x, int y) { return brightness(image[static_cast<size_t>(y) * particleW + x]) > background + 60; };
    int leftColumn = -1, rightColumn = -1, rightTop = particleH, rightBottom = -1, leftTop = particleH, leftBottom = -1;
    for (int y = 0; y < particleH; ++y)
        for (int x = 0; x < particleW; ++x) {
            if (!lit(x, y)) continue;
            if (x < particleW / 2) {
                leftColumn = x;
                leftTop = std::min(leftTop, y);
                leftBottom = std::max(leftBottom, y);
            } else {
                rightColumn = x;
                rightTop = std::min(rightTop, y);
                rightBottom = std::max(rightBottom, y);
            }
        }
    ASSERT_GE(leftColumn, 0) << "the ripple is drawn";
    ASSERT_GE(rightColumn, 0) << "the wake is drawn";
    // The wake's streak is longer up the screen than the round ripple is tall.
    EXPECT_GT(rightBottom - rightTop, (leftBottom - leftTop) + 4) << leftTop << "-" << leftBottom << " "
                                                                   << rightTop << "-" << rightBottom;
    compare(image, "particlePlanar.tga");
}

TEST_F(particleImage, CameraFacingParticlesTurnWithTheCamera) {
    // Seen from straight above, a puff still faces the camera (a quad in the x-y plane would be
    // edge-on and invisible), and is as wide as it is tall.
    delete g_scene->cameras.cameras[0];
    auto* above = new effectTest::eyeCamera({0, 4, 0}, "above");
    above->orientation = simMatrixRotationX(3.14159265f / 2);
    simParticleType* puff = f->type("TEXTURE particle_smoke.tga");
    keys(puff, {{0, 1.0f, 255, 255, 255, 255}});
    ASSERT_NE(createParticle(puff, simVector3(), simVector3()), nullptr);
    std::vector<uint32_t> image = draw();
    ASSERT_FALSE(image.empty());
    int background = brightness(image[0]);
    int wide = 0, tall = 0;
    for (int x = 0; x < particleW; ++x) wide += brightness(image[static_cast<size_t>(particleH / 2) * particleW + x]) > background + 60;
    for (int y = 0; y < particleH; ++y) tall += brightness(image[static_cast<size_t>(y) * particleW + particleW / 2]) > background + 60;
    EXPECT_GT(wide, 4);
    EXPECT_NEAR(wide, tall, 3);
}
