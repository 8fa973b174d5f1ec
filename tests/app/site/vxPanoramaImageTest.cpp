#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/site/vxFlyingSite.h"
#include "app/site/vxSiteHost.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/simTexture.h"
#include "platform/files/platformFiles.h"
#include "tests/engine/scene/effectTestFixture.h"
#include "tools/particleTextures/particleTextures.h"

// The panorama on the OpenGL backend (offscreen SDL, Mesa): six faces of one colour each drawn
// around the camera, and the sun's glow over them, against a small reference image kept beside
// the tests. CORVANE_WRITE_REFERENCES=1 writes the reference instead.
namespace {

const int W = 96, H = 64;

class sunHost : public vxSiteHost {
public:
    vxSiteOptions getOptions() override {
        vxSiteOptions o;
        o.sunGlow = sunGlow;
        return o;
    }
    bool sunGlow = true;
};

// Draws the panorama at the start of each camera pass and the sun's glow after them, as the
// application's render hooks do.
class panoramaGraphics : public simGraphics {
public:
    panoramaGraphics(float w, float h) : simGraphics(0, 0, w, h, 800, 600, 60, false, false, false, 1, 0, 1) {}
    void onCameraPassStart(const simMatrix*) override {
        if (site) site->renderPanorama();
    }
    void onCameraPassEnd(const simMatrix*) override {
        if (site) site->renderSunGlow();
    }
    vxFlyingSite* site = nullptr;
};

class skyCamera : public simCamera {
public:
    skyCamera() : simCamera("sky", simVector3(0, 0, 0), 0.0, 1.0, 100000.0) {}
    void updateMatrices() override {
        composeViewFromEye();
        simCamera::updateMatrices();
    }
};

std::string referencePath(const std::string& name) {
    return std::string(CORVANE_SOURCE_DIR) + "/tests/app/site/reference/" + name;
}

class panoramaImage : public ::testing::Test {
protected:
    void SetUp() override {
        s = std::make_unique<effectTest::sceneFixture>(renderTest::fixture::opengl, static_cast<float>(W),
                                                       static_cast<float>(H),
                                                       [](float w, float h) { return new panoramaGraphics(w, h); });
        ASSERT_TRUE(s->f.app->getStatus()) << s->f.log();
        site = std::make_unique<vxFlyingSite>(&host);
        static_cast<panoramaGraphics*>(s->graphics)->site = site.get();
        const uint32_t colours[6] = {0xFFC04040u, 0xFF40C040u, 0xFF4040C0u, 0xFFC0C040u, 0xFF40C0C0u, 0xFF804020u};
        for (int i = 0; i < 6; ++i) site->faceTextures[i] = solid("face" + std::to_string(i) + ".bmp", colours[i], 0xFF);
        // The sun's glow: a white disc fading out to transparent at its rim.
        glow = new simTexture(nullptr, "sunGlow.bmp", 16, 16, gfxFmt::a8r8g8b8, false, true, true);
        gfxLockedRect r;
        ASSERT_EQ(glow->texture->lockRect(0, 0, r, nullptr, 0), gfxOk);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                float d = std::hypot(x - 7.5f, y - 7.5f) / 8.0f;
                int a = d >= 1 ? 0 : static_cast<int>(255 * (1 - d));
                *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.bits) + y * r.pitch + x * 4) =
                    (static_cast<uint32_t>(a) << 24) | 0xFFFFFFu;
            }
        glow->texture->unlockRect(0, 0);
        // The sun straight ahead (+z), a little above the horizon.
        site->sunVector = simVec3Normalize(simVector3(0, 0.1f, 1)) * 5000.0f;
        camera = new skyCamera();
    }
    void TearDown() override {
        static_cast<panoramaGraphics*>(s->graphics)->site = nullptr;
        site.reset();
        for (simTexture* t : textures) delete t;
        delete glow;
        s.reset();
    }
    simTexture* solid(const std::string& name, uint32_t argb, int) {
        auto* t = new simTexture(nullptr, name, 4, 4, gfxFmt::a8r8g8b8, false, false, true);
        textures.push_back(t);
        gfxLockedRect r;
        if (t->texture->lockRect(0, 0, r, nullptr, 0) != gfxOk) return t;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.bits) + y * r.pitch + x * 4) = argb;
        t->texture->unlockRect(0, 0);
        return t;
    }
    std::vector<uint32_t> draw() {
        s->graphics->redraw();
        std::vector<uint32_t> pixels;
        gfxSurface* back = nullptr;
        if (s->f.device()->getBackBuffer(0, &back) != gfxOk) return pixels;
        gfxLockedRect r;
        if (back->lockRect(r, nullptr, gfxLock::readOnly) == gfxOk) {
            for (int y = 0; y < H; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(r.bits) + y * r.pitch);
                for (int x = 0; x < W; ++x) pixels.push_back(row[x] | 0xFF000000u);
            }
            back->unlockRect();
        }
        back->release();
        return pixels;
    }
    static uint32_t at(const std::vector<uint32_t>& p, int x, int y) { return p[static_cast<size_t>(y) * W + x] & 0xFFFFFFu; }
    void compare(const std::vector<uint32_t>& got, const std::string& name) {
        ASSERT_EQ(got.size(), static_cast<size_t>(W * H));
        particleTextures::image img;
        img.size = W;
        img.pixels = got;
        if (const char* write = std::getenv("CORVANE_WRITE_REFERENCES"); write && *write == '1') {
            std::string bytes = particleTextures::encodeTga(img);
            bytes[14] = static_cast<char>(H);
            bytes[15] = 0;
            testSupport::writeFile(referencePath(name), bytes);
            return;
        }
        std::string bytes = testSupport::readFile(referencePath(name));
        ASSERT_GE(bytes.size(), 18u + W * H * 4) << referencePath(name);
        int off = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            const auto* e = reinterpret_cast<const uint8_t*>(bytes.data() + 18 + i * 4);
            int most = 0;
            for (int c = 0; c < 3; ++c)
                most = std::max(most, std::abs(static_cast<int>((got[i] >> (8 * c)) & 0xFF) - static_cast<int>(e[c])));
            if (most > 12) ++off;
        }
        EXPECT_LE(off, W * H / 100) << name << ": " << off << " pixels differ";
    }

    std::unique_ptr<effectTest::sceneFixture> s;
    sunHost host;
    std::unique_ptr<vxFlyingSite> site;
    std::vector<simTexture*> textures;
    simTexture* glow = nullptr;
    skyCamera* camera = nullptr;
};

}  // namespace

TEST(PanoramaFaces, HighModeRenamesTheFacesAndLeavesShortNamesAlone) {
    struct row {
        const char* name;
        int face;
        bool high;
        const char* file;
    };
    const row rows[] = {{"north.bmp", 0, true, "nort#high1.dds"},
                        {"west.jpg", 5, true, "wes#high6.dds"},
                        {"north.bmp", 0, false, "north.bmp"},
                        {"a.bm", 2, true, "a.bm"},   // shorter than five characters: unchanged
                        {"", 1, true, ""}};
    for (const row& r : rows)
        EXPECT_EQ(vxFlyingSite::panoramaFaceFile(r.name, r.face, r.high), r.file) << r.name;
}

TEST_F(panoramaImage, TheCubeSurroundsTheCameraAndTheSunGlowsAheadOfIt) {
    // Looking along +z: face 1 fills the view, the sun's glow lies in the middle above the centre.
    camera->lookAt(simVector3(0, 0, 1));
    std::vector<uint32_t> ahead = draw();
    ASSERT_EQ(ahead.size(), static_cast<size_t>(W * H));
    EXPECT_EQ(at(ahead, 4, H - 4), 0x40C040u);
    compare(ahead, "panoramaSunGlow.tga");

    // Turned to -x: face 2; the sun is out of sight. Without the option the glow is not drawn.
    host.sunGlow = false;
    std::vector<uint32_t> plain = draw();
    EXPECT_EQ(at(plain, W / 2, H / 4), 0x40C040u);
    EXPECT_NE(at(ahead, W / 2, H / 2 - 4), 0x40C040u);
    camera->lookAt(simVector3(-1, 0, 0));
    camera->updateMatrices();
    std::vector<uint32_t> left = draw();
    EXPECT_EQ(at(left, W / 2, H / 2), 0x4040C0u);
    // A missing face leaves its part of the view undrawn; the rest is drawn.
    site->faceTextures[2] = nullptr;
    std::vector<uint32_t> missing = draw();
    EXPECT_NE(at(missing, W / 2, H / 2), 0x4040C0u);
}

TEST_F(panoramaImage, TheGeneratedSunGlowLoadsWithItsTransparentRim) {
    delete glow;
    glow = nullptr;
    simTexture loaded(nullptr, std::string(CORVANE_PROGRAM_DIR) + "/resources/textures/sunGlow.bmp", "noMipmaps | noCompression");
    ASSERT_NE(loaded.getD3DTexture(), nullptr) << s->f.log();
    ASSERT_EQ(loaded.width, 128);
    ASSERT_EQ(loaded.format, static_cast<uint32_t>(gfxFmt::a8r8g8b8)) << "the glow needs its alpha";
    std::vector<uint8_t> pixels;
    gfxLockedRect r;
    ASSERT_EQ(loaded.getD3DTexture()->lockRect(0, 0, r, nullptr, gfxLock::readOnly), gfxOk);
    auto alpha = [&](int x, int y) { return static_cast<const uint8_t*>(r.bits)[y * r.pitch + x * 4 + 3]; };
    EXPECT_GT(alpha(64, 64), 240);
    EXPECT_LT(alpha(64, 64 - 40), alpha(64, 64 - 10));
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(127, 127), 0);
    loaded.getD3DTexture()->unlockRect(0, 0);
}

TEST_F(panoramaImage, MissingAndDamagedFacesAreLoggedAndLeftOut) {
    // Face 0 a good image, face 1 damaged, the others missing; "High" asked for but the site
    // has no "high" (or "medium") folder, so the names are used as they are from its folder.
    particleTextures::image img;
    img.size = 8;
    img.pixels.assign(64, 0xFF336699u);
    testSupport::writeFile(s->f.folder.file("east.tga"), particleTextures::encodeTga(img));
    testSupport::writeFile(s->f.folder.file("north.tga"), std::string("\x00\x00\x02garbage", 10));
    site->path = s->f.folder.file("panorama.vxf");
    const char* names[6] = {"east.tga", "north.tga", "west.tga", "south.tga", "up.tga", "down.tga"};
    for (int i = 0; i < 6; ++i) site->faceNames[i] = names[i];
    host.sunGlow = false;
    site->reloadPanorama();
    ASSERT_NE(site->faceTextures[0], nullptr) << s->f.log();
    for (int i = 1; i < 6; ++i) EXPECT_EQ(site->faceTextures[i], nullptr) << names[i];
    EXPECT_EQ(site->panoramaResolution, 1);
    std::string log = s->f.log();
    EXPECT_NE(log.find("ERROR: Panorama face not loaded = " + s->f.folder.file("north.tga")), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR: Panorama face not loaded = " + s->f.folder.file("up.tga")), std::string::npos);
    // The frame still draws: the loaded face where the camera looks (+x), nothing elsewhere.
    camera->lookAt(simVector3(1, 0, 0));
    camera->updateMatrices();
    std::vector<uint32_t> image = draw();
    ASSERT_EQ(image.size(), static_cast<size_t>(W * H));
    EXPECT_EQ(at(image, W / 2, H / 2), 0x336699u);
}

TEST_F(panoramaImage, FaceNamesThatLeaveTheSiteFolderAreRefused) {
    // A good image beside the site's folder: a face name that climbs out of the folder would
    // reach it. Each is refused and logged; the plain name beside them still loads.
    particleTextures::image img;
    img.size = 8;
    img.pixels.assign(64, 0xFF336699u);
    testSupport::writeFile(s->f.folder.file("outside.tga"), particleTextures::encodeTga(img));
    ASSERT_TRUE(platformFiles::createFolder(s->f.folder.file("site")));
    testSupport::writeFile(s->f.folder.file("site/inside.tga"), particleTextures::encodeTga(img));
    site->path = s->f.folder.file("site/panorama.vxf");
    const std::string outsidePath = s->f.folder.file("outside.tga");
    const std::string names[6] = {"../outside.tga", "./../outside.tga", "..\\outside.tga",
                                  outsidePath,      "inside.tga",       "c:outside.tga"};
    for (int i = 0; i < 6; ++i) site->faceNames[i] = names[i];
    host.sunGlow = false;
    site->reloadPanorama();
    std::string log = s->f.log();
    for (int i = 0; i < 6; ++i) {
        if (names[i] == "inside.tga") {
            EXPECT_NE(site->faceTextures[i], nullptr) << log;
            continue;
        }
        EXPECT_EQ(site->faceTextures[i], nullptr) << names[i];
        EXPECT_NE(log.find("ERROR: Panorama face not loaded = " + names[i] + "\n"), std::string::npos) << names[i] << log;
    }
}
