#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/scene/simLight.h"
#include "engine/scene/simMaterial.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simTexture.h"
#include "tests/engine/scene/effectTestFixture.h"
#include "tests/engine/scene/sceneFixtures.h"

using effectTest::eyeCamera;
using effectTest::plainObject;
using effectTest::sceneFixture;

// Image tests of the scene on the OpenGL backend (SDL's offscreen driver, Mesa's software
// rasteriser): geometry files made by the writer's library, textures filled by code, the
// program's effects, and expected pixels computed from the lighting formula.
namespace {

const int sceneW = 64, sceneH = 48;

struct rgb {
    int r, g, b;
};

class imageScene : public ::testing::Test {
protected:
    void SetUp() override {
        s = std::make_unique<sceneFixture>(renderTest::fixture::opengl, static_cast<float>(sceneW), static_cast<float>(sceneH));
        ASSERT_TRUE(s->f.app->getStatus()) << s->f.log();
        s->f.state()->setState(simRenderState_clearColour, 0xFF000000u);
    }
    void TearDown() override {
        objects.clear();
        geometries.clear();
        effect.reset();
        for (simTexture* t : textures) delete t;
        textures.clear();
        s.reset();
    }
    // A managed texture of one colour, cached under its name.
    simTexture* solidTexture(const std::string& name, rgb c) {
        auto* t = new simTexture(nullptr, name, 4, 4, gfxFmt::a8r8g8b8, false, false, true);
        textures.push_back(t);
        gfxLockedRect r;
        if (!t->texture || t->texture->lockRect(0, 0, r, nullptr, 0) != gfxOk) return t;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.bits) + y * r.pitch + x * 4) =
                    gfxColorARGB(255, c.r, c.g, c.b);
        t->texture->unlockRect(0, 0);
        return t;
    }
    // A box of the given size centred at the position, one material, through a ".geo" file.
    simGeometry* box(const simVector3& at, float size, const geoWriter::material& material) {
        geoWriter::model m;
        m.materials.push_back(material);
        std::vector<geoWriter::vertex> tris = geoWriter::boxTriangles(size, size, size);
        for (auto& v : tris) {
            v.position[0] += at.x;
            v.position[1] += at.y;
            v.position[2] += at.z;
        }
        m.roots.push_back(geoWriter::makeMeshNode(m, material.name, tris, 0));
        geoWriter::computeBounds(m);
        auto g = std::make_unique<simGeometry>(nullptr, "", "");
        if (!g->readFromMemory(geoWriter::encodeGeometry(m))) return nullptr;
        geometries.push_back(std::move(g));
        return geometries.back().get();
    }
    uintptr_t effectState() const {
        return effect ? reinterpret_cast<uintptr_t>(static_cast<simShaderEffectBinding*>(effect.get())) : 0;
    }
    void addToScene(simGeometry* g) {
        objects.push_back(std::make_unique<plainObject>());
        g->createSceneLeaves(g_scene, objects.back().get(), nullptr, effectState(), false, false);
    }
    void loadEffect() {
        effect.reset(s->effectFromData("lighting_high.fx", "tech_lighting_high"));
        ASSERT_TRUE(effect->hasCompiledEffect()) << s->lastBox();
    }
    // Draws one frame and reads the back buffer (A8R8G8B8, top row first).
    void draw() {
        s->graphics->redraw();
        pixels.clear();
        gfxSurface* back = nullptr;
        ASSERT_EQ(s->f.device()->getBackBuffer(0, &back), gfxOk);
        gfxLockedRect r;
        ASSERT_EQ(back->lockRect(r, nullptr, gfxLock::readOnly), gfxOk);
        pixels.assign(static_cast<const uint8_t*>(r.bits), static_cast<const uint8_t*>(r.bits) + sceneW * sceneH * 4);
        back->unlockRect();
        back->release();
    }
    rgb at(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * sceneW + x) * 4];
        return {p[2], p[1], p[0]};
    }
    void expectPixel(int x, int y, rgb expected, int tolerance, const std::string& what) const {
        rgb got = at(x, y);
        EXPECT_NEAR(got.r, expected.r, tolerance) << what << " red at " << x << "," << y;
        EXPECT_NEAR(got.g, expected.g, tolerance) << what << " green at " << x << "," << y;
        EXPECT_NEAR(got.b, expected.b, tolerance) << what << " blue at " << x << "," << y;
    }

    std::unique_ptr<sceneFixture> s;
    std::unique_ptr<simShaderEffect> effect;
    std::vector<simTexture*> textures;
    std::vector<std::unique_ptr<simGeometry>> geometries;
    std::vector<std::unique_ptr<plainObject>> objects;
    std::vector<uint8_t> pixels;
};

geoWriter::material sceneSurface(const char* name, float diffuse, const float emissive[3], float transparency,
                            std::vector<std::string> textureNames) {
    geoWriter::material m;
    m.name = name;
    m.textures = std::move(textureNames);
    for (int i = 0; i < 3; ++i) {
        m.diffuse[i] = diffuse;
        m.emissive[i] = emissive[i];
        m.ambient[i] = 0;
    }
    m.transparency = transparency;
    return m;
}

}  // namespace

TEST_F(imageScene, ATexturedLitCubeFollowsTheLightingFormula) {
    // Light falling at 45 degrees onto the face toward the camera: n . l = cos 45.
    const rgb texel{200, 100, 40};
    solidTexture("crate.bmp", texel);
    const float none[3] = {0, 0, 0};
    for (bool withEffect : {true, false}) {
        SCOPED_TRACE(withEffect ? "lighting effect" : "fixed-function lighting");
        s->f.state()->setState(simRenderState_lighting, withEffect ? 0 : 1);
        if (withEffect) loadEffect();
        new eyeCamera({0, 0, 3});
        simVector3 direction(-1, 0, -1);
        simColour white;
        white.set(255, 255, 255, 255);
        new simLight("sunlight", simLight::directionalLight, nullptr, &direction, 5000, 1, &white, nullptr, nullptr);
        simGeometry* cube = box({0, 0, 0}, 1, sceneSurface("crate", 0.5f, none, 0, {"crate.bmp"}));
        ASSERT_NE(cube, nullptr);
        EXPECT_NE(cube->getMaterial(0)->drawing->getTexture(0), nullptr);
        addToScene(cube);
        draw();

        // The effect lights with the material's diffuse (0.5, stored as 127 of 255); the device
        // takes the diffuse colour from the vertices (white), as its default material sources say.
        float factor = (withEffect ? 127.0f / 255.0f : 1.0f) * std::cos(3.14159265f / 4);
        rgb expected{static_cast<int>(texel.r * factor + 0.5f), static_cast<int>(texel.g * factor + 0.5f),
                     static_cast<int>(texel.b * factor + 0.5f)};
        for (int dx : {-4, 0, 4})
            for (int dy : {-4, 0, 4}) expectPixel(sceneW / 2 + dx, sceneH / 2 + dy, expected, 3, "front face");
        expectPixel(2, 2, {0, 0, 0}, 0, "background");

        // Next round: a fresh scene content.
        objects.clear();
        geometries.clear();
        effect.reset();
        delete g_scene->lights.getFirstLight();
        delete g_scene->cameras.cameras[0];
    }
}

TEST_F(imageScene, ABlendedLeafIsDrawnOverTheOpaqueOneBehindIt) {
    solidTexture("white.bmp", {255, 255, 255});
    loadEffect();
    new eyeCamera({0, 0, 5});
    const float red[3] = {1, 0, 0}, blue[3] = {0, 0, 1};
    // The glass is created first and lies nearer: it must still be drawn after the box.
    simGeometry* glass = box({1.0f, 0, 1.25f}, 1.5f, sceneSurface("glass", 0, blue, 0.5f, {}));
    simGeometry* wall = box({0, 0, 0}, 2, sceneSurface("wall", 0, red, 0, {}));
    ASSERT_TRUE(glass && wall);
    s->f.state()->setState(simRenderState_alphaBlend, 0);
    addToScene(glass);
    addToScene(wall);
    ASSERT_EQ(g_scene->renderLists[1].size(), 1u);
    ASSERT_EQ(g_scene->renderLists[0].size(), 1u);
    draw();

    // Columns: the box alone, the box behind the glass's front face (its back face lies behind
    // the box), the glass's front face alone over the background; the row through the middle.
    int y = sceneH / 2;
    int boxAlone = 22, both = 41, glassAlone = 59;
    expectPixel(boxAlone, y, {255, 0, 0}, 2, "box");
    expectPixel(both, y, {128, 0, 128}, 3, "glass over box");
    expectPixel(glassAlone, y, {0, 0, 128}, 3, "glass over background");
}

TEST_F(imageScene, TwoCamerasDrawIntoTheirOwnViewports) {
    solidTexture("white.bmp", {255, 255, 255});
    loadEffect();
    auto* left = new eyeCamera({0, 0, 4}, "left");
    auto* right = new eyeCamera({100, 0, 4}, "right");
    left->setViewport(0, 0, sceneW / 2, sceneH);
    right->setViewport(sceneW / 2, 0, sceneW / 2, sceneH);
    const float red[3] = {1, 0, 0}, green[3] = {0, 1, 0};
    simGeometry* a = box({0, 0, 0}, 1, sceneSurface("a", 0, red, 0, {}));
    simGeometry* b = box({100, 0, 0}, 1, sceneSurface("b", 0, green, 0, {}));
    ASSERT_TRUE(a && b);
    addToScene(a);
    addToScene(b);
    draw();

    expectPixel(sceneW / 4, sceneH / 2, {255, 0, 0}, 2, "left camera");
    expectPixel(3 * sceneW / 4, sceneH / 2, {0, 255, 0}, 2, "right camera");
    // Each camera sees its box in the middle of its own viewport only.
    expectPixel(sceneW / 2 - 2, sceneH / 2, {0, 0, 0}, 0, "left viewport edge");
    expectPixel(sceneW / 2 + 2, sceneH / 2, {0, 0, 0}, 0, "right viewport edge");
    expectPixel(sceneW / 4, 2, {0, 0, 0}, 0, "left viewport top");
}

TEST_F(imageScene, AnEffectThatDoesNotCompileIsReportedWithTheCompilersText) {
    std::unique_ptr<simShaderEffect> broken(s->effectFromText(
        "broken.fx",
        "@effect 1\n@technique tech_b_20_20\n@pass\n@vertex\nvoid main() { gl_Position = undefinedThing; }\n"
        "@fragment\nout vec4 c;\nvoid main() { c = gColourMultiplier; }\n",
        "tech_b"));
    EXPECT_FALSE(broken->hasCompiledEffect());
    std::string box = s->lastBox();
    EXPECT_EQ(box.substr(0, box.find('\n')), "simShaderEffect - creation failed: broken.fx = D3DERR_INVALIDCALL");
    EXPECT_NE(box.find("technique tech_b_20_20, pass 0:"), std::string::npos) << box;
    EXPECT_NE(box.find("undefinedThing"), std::string::npos) << box;
    // The compiler's line numbers are the file's.
    EXPECT_NE(box.find(":5("), std::string::npos) << box;
    EXPECT_TRUE(s->graphics->shaderEffects.empty());
}
