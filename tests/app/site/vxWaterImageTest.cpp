#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/site/vxFlyingSite.h"
#include "app/site/vxFlyingSite_waterRipple.h"
#include "app/site/vxSiteHost.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/scene/simLight.h"
#include "engine/scene/simTexture.h"
#include "tests/engine/scene/effectTestFixture.h"
#include "tools/geoWriter/geoFileWriter.h"
#include "tools/geoWriter/geoShapes.h"
#include "tools/particleTextures/particleTextures.h"
#include "tools/siteWriter/vxfSiteWriter.h"

// The water on the OpenGL backend (offscreen SDL, Mesa) at each water quality: a site whose water
// fills the view below a plain sky, an orange box standing above it that the "High" water
// mirrors, and a ripple ring on the water in front of it; against small reference images kept
// beside the tests. CORVANE_WRITE_REFERENCES=1 writes the references instead.
namespace {

const int waterW = 96, waterH = 64;

class waterHost : public vxSiteHost {
public:
    vxSiteOptions getOptions() override { return options; }
    vxSiteOptions options;
};

// Draws the site at the start of each camera pass, as the application's render hooks do.
class siteGraphics : public simGraphics {
public:
    siteGraphics(float w, float h) : simGraphics(0, 0, w, h, 800, 600, 60, false, false, false, 1, 0, 1) {}
    void onCameraPassStart(const simMatrix*) override {
        if (site) site->render();
    }
    vxFlyingSite* site = nullptr;
};

class farCamera : public simCamera {
public:
    explicit farCamera(const simVector3& eye = simVector3(0, 260, -1400)) : simCamera("water", eye, 0.0, 10.0, 100000.0) {}
    void updateMatrices() override {
        composeViewFromEye();
        simCamera::updateMatrices();
    }
};

std::string waterReference(const std::string& name) {
    return std::string(CORVANE_SOURCE_DIR) + "/tests/app/site/reference/" + name;
}

std::string orangeBox() {
    geoWriter::model m;
    geoWriter::material paint;
    paint.name = "paint";
    paint.textures = {"white.bmp"};
    paint.diffuse[0] = 1.0f, paint.diffuse[1] = 0.45f, paint.diffuse[2] = 0.1f;
    paint.ambient[0] = 0.5f, paint.ambient[1] = 0.25f, paint.ambient[2] = 0.05f;
    m.materials.push_back(paint);
    std::vector<geoWriter::vertex> tris = geoWriter::boxTriangles(300, 300, 300);
    for (auto& v : tris) v.position[1] += 250, v.position[2] += 900;
    m.roots.push_back(geoWriter::makeMeshNode(m, "box", tris, 0));
    geoWriter::computeBounds(m);
    return geoWriter::encodeGeometry(m);
}

// A pond site: water at level 0 everywhere in view, a mask that is deep (white) all over, or
// with dryEast, black in its last column: the water then ends at the mask's east edge.
std::string pondSite(bool dryEast = false) {
    vxfWriter::site s;
    s.title = "Pond";
    for (auto& f : s.faces) f = "[No image]";
    s.sunDirection = {-0.4f, 0.8f, -0.5f};
    s.diffuse[0] = 255, s.diffuse[1] = 230, s.diffuse[2] = 225, s.diffuse[3] = 215;
    s.ambient[0] = 255, s.ambient[1] = 110, s.ambient[2] = 115, s.ambient[3] = 125;
    s.hasWater = true;
    s.waterPoint = {0, 0, 0};
    particleTextures::image mask;
    mask.size = 4;
    mask.pixels.assign(16, 0xFFFFFFFFu);
    if (dryEast)
        for (int y = 0; y < 4; ++y) mask.pixels[size_t(y) * 4 + 3] = 0xFF000000u;
    s.waterMask = particleTextures::encodeTga(mask);
    return vxfWriter::encode(s);
}

class waterImage : public ::testing::Test {
protected:
    // edge: a mask dry in the east, seen from high above its east edge.
    void load(const std::string& quality, bool shadows, bool edge = false) {
        s = std::make_unique<effectTest::sceneFixture>(renderTest::fixture::opengl, static_cast<float>(waterW),
                                                       static_cast<float>(waterH),
                                                       [](float w, float h) { return new siteGraphics(w, h); });
        ASSERT_TRUE(s->f.app->getStatus()) << s->f.log();
        for (const char* e : {"water", "water_low", "lighting_water_high", "lighting_water_low", "blank_area",
                              "lighting_low"})
            effects.emplace_back(s->effectFromData(std::string(e) + ".fx", std::string("tech_") + e));
        for (const auto& e : effects) ASSERT_TRUE(e->hasCompiledEffect()) << s->f.log();
        white = solid("white.bmp", 0xFFFFFFFFu);
        const std::string textures = std::string(CORVANE_PROGRAM_DIR) + "/resources/textures/";
        ring = std::make_unique<simTexture>(nullptr, textures + "rotorRipple.bmp", "noCompression");
        caustic = std::make_unique<simTexture>(nullptr, textures + "water/caust00.tga", "forceMipmaps | noCompression");
        ASSERT_NE(ring->getD3DTexture(), nullptr) << s->f.log();
        ASSERT_NE(caustic->getD3DTexture(), nullptr) << s->f.log();

        host.options.waterQuality = quality;
        testSupport::writeFile(s->f.folder.file("pond.vxf"), pondSite(edge));
        site = std::make_unique<vxFlyingSite>(&host);
        static_cast<siteGraphics*>(s->graphics)->site = site.get();
        ASSERT_EQ(site->load(s->f.folder.file("pond.vxf")), vxFlyingSite::loaded) << s->f.log();
        ASSERT_NE(site->water.maskTexture, nullptr) << s->f.log();
        site->water.caustics.assign(1, caustic.get());
        // Sky above, a darker band below the horizon (hidden by the water).
        const uint32_t sky = 0xFF8CB4DCu;
        for (int i = 0; i < 6; ++i) site->faceTextures[i] = solid("face" + std::to_string(i) + ".bmp", i == 5 ? 0xFF404040u : sky);
        if (shadows) g_scene->shadower.setShadowSettings(512, 512, true, true);
        else g_scene->shadower.setShadowSettings(0, 0, false, false);

        auto lighting = reinterpret_cast<uintptr_t>(static_cast<simShaderEffectBinding*>(effects.back().get()));
        box = std::make_unique<simGeometry>(nullptr, "", "");
        ASSERT_TRUE(box->readFromMemory(orangeBox()));
        boxObject = std::make_unique<effectTest::plainObject>();
        box->createSceneLeaves(g_scene, boxObject.get(), nullptr, lighting, true, false);
        camera = edge ? new farCamera(simVector3(10000, 9000, -3000)) : new farCamera();
        camera->lookAt(edge ? simVector3(10000, 0, 0) : simVector3(0, 0, 900));
    }
    void TearDown() override {
        if (s) static_cast<siteGraphics*>(s->graphics)->site = nullptr;
        site.reset();
        boxObject.reset();  // its leaves leave the scene first
        box.reset();
        ring.reset();
        caustic.reset();
        for (simTexture* t : textures) delete t;
        effects.clear();
        s.reset();
        textures.clear();
    }
    simTexture* solid(const std::string& name, uint32_t argb) {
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
            for (int y = 0; y < waterH; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(r.bits) + y * r.pitch);
                for (int x = 0; x < waterW; ++x) pixels.push_back(row[x] | 0xFF000000u);
            }
            back->unlockRect();
        }
        back->release();
        return pixels;
    }
    static int channel(uint32_t c, int k) { return static_cast<int>((c >> (8 * k)) & 0xFF); }
    static uint32_t at(const std::vector<uint32_t>& p, int x, int y) { return p[static_cast<size_t>(y) * waterW + x]; }
    // The mean of red minus blue over a rectangle: high where the orange box (or its mirror image) is.
    static double warmth(const std::vector<uint32_t>& p, int x0, int y0, int x1, int y1) {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) sum += channel(at(p, x, y), 2) - channel(at(p, x, y), 0);
        return sum / ((x1 - x0) * (y1 - y0));
    }
    void compare(const std::vector<uint32_t>& got, const std::string& name) {
        ASSERT_EQ(got.size(), static_cast<size_t>(waterW * waterH));
        particleTextures::image img;
        img.size = waterW;
        img.pixels = got;
        if (const char* write = std::getenv("CORVANE_WRITE_REFERENCES"); write && *write == '1') {
            std::string bytes = particleTextures::encodeTga(img);
            bytes[14] = static_cast<char>(waterH);
            bytes[15] = 0;
            testSupport::writeFile(waterReference(name), bytes);
            return;
        }
        std::string bytes = testSupport::readFile(waterReference(name));
        ASSERT_GE(bytes.size(), 18u + waterW * waterH * 4) << waterReference(name);
        int off = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            const auto* e = reinterpret_cast<const uint8_t*>(bytes.data() + 18 + i * 4);
            int most = 0;
            for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(channel(got[i], c) - static_cast<int>(e[c])));
            if (most > 12) ++off;
        }
        EXPECT_LE(off, waterW * waterH / 100) << name << ": " << off << " pixels differ";
    }

    std::unique_ptr<effectTest::sceneFixture> s;
    waterHost host;
    std::unique_ptr<vxFlyingSite> site;
    std::vector<std::unique_ptr<simShaderEffect>> effects;
    std::vector<simTexture*> textures;
    std::unique_ptr<simTexture> ring, caustic;
    std::unique_ptr<simGeometry> box;
    std::unique_ptr<effectTest::plainObject> boxObject;
    simTexture* white = nullptr;
    farCamera* camera = nullptr;
};

}  // namespace

TEST_F(waterImage, HighWaterMirrorsTheBoxAndShowsARipple) {
    ASSERT_NO_FATAL_FAILURE(load("High", true));
    ASSERT_TRUE(site->water.hasRippleResources());
    ASSERT_TRUE(g_scene->reflector.isActive()) << s->f.log();
    EXPECT_EQ(site->water.currentQuality(), "High");
    std::vector<uint32_t> calm = draw();
    ASSERT_EQ(calm.size(), static_cast<size_t>(waterW * waterH));
    // A ring on the water between the camera and the box.
    auto* ripple = new vxFlyingSite_waterRipple(&site->water, nullptr, simVector3(250, 0, 200), 40, 0.004f);
    ASSERT_TRUE(site->water.addRipple(ripple));
    std::vector<uint32_t> rippled = draw();
    compare(rippled, "waterHighReflectionRipple.tga");

    // The sky is above the horizon, water below it; the box stands in the middle and its mirror
    // image lies under it on the water.
    uint32_t sky = at(calm, 4, 2), water = at(calm, 4, waterH - 3);
    EXPECT_GT(channel(sky, 0), channel(water, 0) + 20) << std::hex << sky << " " << water;
    double boxWarmth = warmth(calm, waterW / 2 - 3, 18, waterW / 2 + 3, 24);
    double mirrorWarmth = warmth(calm, waterW / 2 - 3, 36, waterW / 2 + 3, 40);
    double openWater = warmth(calm, 4, 36, 10, 40);
    EXPECT_GT(boxWarmth, 60);
    EXPECT_GT(mirrorWarmth, openWater + 20) << "the box is mirrored in the water";
    // The ripple changes the water around it and nothing above the horizon.
    int changedBelow = 0, changedAbove = 0;
    for (int y = 0; y < waterH; ++y)
        for (int x = 0; x < waterW; ++x)
            if (at(calm, x, y) != at(rippled, x, y)) ++(y > 30 ? changedBelow : changedAbove);
    EXPECT_GT(changedBelow, 10);
    EXPECT_EQ(changedAbove, 0);
}

TEST_F(waterImage, EachQualityDrawsWaterWithoutAHole) {
    // "Medium" and "Low" have no reflection; without a shadow map the frame's quality is "Low"
    // whatever the option, and the water is still drawn (never the sky through the surface).
    struct row {
        const char* option;
        bool shadows;
        const char* effective;
    };
    const row rows[] = {{"Medium", true, "Medium"}, {"Low", true, "Low"}, {"High", false, "Low"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.option);
        ASSERT_NO_FATAL_FAILURE(load(r.option, r.shadows));
        EXPECT_EQ(site->water.currentQuality(), r.effective);
        EXPECT_EQ(host.options.waterQuality, r.option) << "the option is left as the user chose it";
        std::vector<uint32_t> frame = draw();
        ASSERT_EQ(frame.size(), static_cast<size_t>(waterW * waterH));
        uint32_t sky = at(frame, 4, 2);
        for (int x : {4, waterW / 2, waterW - 5}) {
            uint32_t w = at(frame, x, waterH - 3);
            EXPECT_GT(channel(sky, 0), channel(w, 0) + 20) << std::hex << w;
            EXPECT_GT(channel(w, 0), channel(w, 2)) << "bluish water " << std::hex << w;
        }
        EXPECT_LT(warmth(frame, waterW / 2 - 3, 36, waterW / 2 + 3, 40), 30) << "no mirror image without reflections";
        TearDown();
    }
}

// Beyond a mask's dry edge there is no water: at each quality the pixels there keep the
// panorama's colour exactly, while the water covers the mask's own square.
TEST_F(waterImage, BeyondADryEdgeOfTheMaskThePanoramaShowsUntouched) {
    for (const char* quality : {"High", "Medium", "Low"}) {
        SCOPED_TRACE(quality);
        ASSERT_NO_FATAL_FAILURE(load(quality, true, true));
        std::vector<uint32_t> frame = draw();
        ASSERT_EQ(frame.size(), static_cast<size_t>(waterW * waterH));
        // Looking north, the east (the dry side, beyond the mask) is on the left; the panorama
        // below the horizon is 0x404040.
        for (int y : {waterH / 4, waterH / 2, 3 * waterH / 4}) {
            EXPECT_EQ(at(frame, 3, y), 0xFF404040u) << std::hex << at(frame, 3, y);
            const uint32_t water = at(frame, waterW - 4, y);
            EXPECT_NE(water, 0xFF404040u);
            EXPECT_GT(channel(water, 0), channel(water, 2)) << "bluish water " << std::hex << water;
        }
        TearDown();
    }
}

namespace {

class fieldHost : public waterHost {
public:
    simShaderEffect* getLightingEffect() override { return lighting; }
    simShaderEffect* lighting = nullptr;
};

class aboveCamera : public simCamera {
public:
    aboveCamera() : simCamera("above", simVector3(0, 2500, -1000), 0.0, 10.0, 100000.0) {}
    void updateMatrices() override {
        composeViewFromEye();
        simCamera::updateMatrices();
    }
};

}  // namespace

// The default site's pond seen from 25 m up behind the pilot, drawn with the whole site pass.
TEST(FlyingFieldWater, ThePondShowsAsWaterInTheField) {
    const int w = 192, h = 128;
    effectTest::sceneFixture s(renderTest::fixture::opengl, float(w), float(h),
                               [](float x, float y) { return new siteGraphics(x, y); });
    ASSERT_TRUE(s.f.app->getStatus()) << s.f.log();
    std::vector<std::unique_ptr<simShaderEffect>> effects;
    for (const char* e : {"water", "water_low", "lighting_water_high", "lighting_water_low", "blank_area", "mask_area",
                          "lighting_low"})
        effects.emplace_back(s.effectFromData(std::string(e) + ".fx", std::string("tech_") + e));
    fieldHost host;
    host.lighting = effects.back().get();
    g_scene->shadower.setShadowSettings(512, 512, true, true);
    auto site = std::make_unique<vxFlyingSite>(&host);
    static_cast<siteGraphics*>(s.graphics)->site = site.get();
    ASSERT_EQ(site->load(std::string(CORVANE_PROGRAM_DIR) + "/resources/environments/flyingField/flyingField.vxf"), 0)
        << s.f.log();
    auto* camera = new aboveCamera();
    camera->lookAt(simVector3(-2600, -40, 5800));
    s.graphics->redraw();
    std::vector<uint32_t> pixels;
    gfxSurface* back = nullptr;
    ASSERT_EQ(s.f.device()->getBackBuffer(0, &back), gfxOk);
    gfxLockedRect r;
    ASSERT_EQ(back->lockRect(r, nullptr, gfxLock::readOnly), gfxOk);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(r.bits) + y * r.pitch)[x] | 0xFF000000u);
    back->unlockRect();
    back->release();
    // The pond lies in the middle of the view: water-coloured (blue-green over red), with
    // its deeper middle darker than its shallow rim.
    auto px = [&](int x, int y) { return pixels[size_t(y) * w + x]; };
    auto ch = [](uint32_t c, int k) { return int((c >> (8 * k)) & 0xFF); };
    uint32_t middle = px(w / 2, 66), rim = px(w / 2 - 30, 66);
    EXPECT_GT(ch(middle, 0), ch(middle, 2) + 20) << std::hex << middle;
    EXPECT_GT(ch(middle, 1), ch(middle, 2) + 20) << std::hex << middle;
    EXPECT_GT(ch(rim, 1), ch(middle, 1)) << std::hex << rim << " " << middle;
    static_cast<siteGraphics*>(s.graphics)->site = nullptr;
    site.reset();
    effects.clear();
}
