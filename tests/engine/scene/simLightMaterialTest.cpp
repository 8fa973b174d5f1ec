/*
 * Checks lights and materials against a device that records its calls, so a test can compare
 * object fields with what was sent to the device. The usual path is to build a sceneFixture, clear
 * the call log, create or apply an object, then read the log, the renderer state cache or the
 * device structures. The geometry tests go a step further and encode a small model, read it back
 * and inspect the drawing materials that result. Scene, application status and resource cache are
 * shared through the fixture and globals, so it has to exist before the objects that use them. The
 * texture stubs stand for bindings whose addresses are compared, with no device texture behind
 * them.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

#include "engine/scene/simLight.h"
#include "engine/scene/simMaterial.h"
#include "engine/scene/simMaterialRecord.h"
#include "tests/engine/scene/effectTestFixture.h"
#include "tests/engine/scene/sceneFixtures.h"

using effectTest::sceneFixture;

namespace {

// Returns null device textures, which is enough where a test compares the address of the binding
// rather than what is drawn.
class lightTexture : public simTextureBinding {
public:
    gfxTexture* getDeviceTexture() const override { return nullptr; }
    gfxTexture* getDeviceCubeTexture() const override { return nullptr; }
};

// A cached texture known by its file name only.
class namedTexture : public simResource, public simTextureBinding {
public:
    explicit namedTexture(const std::string& name) : simResource(nullptr, name, "") {}
    gfxTexture* getDeviceTexture() const override { return nullptr; }
    gfxTexture* getDeviceCubeTexture() const override { return nullptr; }
};

// Takes the channels as r, g, b, a, while set wants alpha first. Keeping the swap in one place
// lets the expected values below read in the usual order.
simColour colour(int r, int g, int b, int a) {
    simColour c;
    c.set(a, r, g, b);
    return c;
}

// Uses an absolute tolerance, because normalised directions and transformed points carry rounding
// errors that an exact comparison would reject.
void expectNear(const simVector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

}  // namespace

TEST(Light, APointLightPointsFromItsPositionToTheOriginAndIsLightZero) {
    sceneFixture s;
    simVector3 position(0, 5000, 0);
    simColour diffuse = colour(255, 128, 0, 255), specular = colour(51, 200, 200, 255);
    // Drops the calls made while the fixture was set up, so the counts below belong to the light.
    s.f.calls().clear();
    auto* light = new simLight("sunlight", simLight::pointLight, &position, nullptr, 5000, 1, &diffuse, &specular, nullptr);
    expectNear(light->direction, 0, -1, 0);
    EXPECT_EQ(s.f.count("setLight 0 1"), 1u);  // a device point light
    EXPECT_EQ(s.f.count("lightEnable 0 1"), 1u);
    const gfxLight& d = light->deviceLight;
    // The 5000 passed in does not limit the device range; it is kept in firstScalar, checked
    // below.
    EXPECT_FLOAT_EQ(d.range, std::sqrt(FLT_MAX));
    EXPECT_FLOAT_EQ(d.falloff, 1.0f);
    EXPECT_EQ(d.attenuation0 + d.attenuation1 + d.attenuation2, 0.0f);
    EXPECT_FLOAT_EQ(d.diffuse.g, 128 / 255.0f);
    EXPECT_FLOAT_EQ(d.specular.r, 0.2f);  // every channel from the specular red
    EXPECT_FLOAT_EQ(d.specular.b, 0.2f);
    EXPECT_FLOAT_EQ(d.specular.a, 0.2f);
    EXPECT_EQ(d.ambient.r + d.ambient.g + d.ambient.b, 0.0f);  // no colour given: (0, 0, 0, 255)
    EXPECT_FLOAT_EQ(d.ambient.a, 1.0f);
    EXPECT_EQ(g_scene->lights.getFirstLight(), light);
    EXPECT_EQ(light->firstScalar, 5000);
    EXPECT_EQ(light->getTypeName(), "simLight");

    // The view looks from the light's position: the position goes to the origin, and the
    // projection starts as the identity.
    simVector3 atLight = simVec3TransformCoord(position, light->viewMatrix);
    expectNear(atLight, 0, 0, 0);
    // Ten units behind the light, at (0, 5010, 0), lands on view z = +10. The light therefore
    // looks down the negative z axis of its own view space.
    simVector3 along = simVec3TransformCoord(position - light->direction * 10, light->viewMatrix);
    expectNear(along, 0, 0, 10);
    EXPECT_EQ(light->viewProjectionMatrix, light->viewMatrix);

    // Set before setDirection, because that call sends the light to the device again and takes the
    // enabled flag with it, which is what logs the disable.
    light->enabled = false;
    light->setDirection(simVector3(3, 0, 4));
    // The input (3, 0, 4) has length 5, so normalising gives 3/5 and 4/5.
    expectNear(light->direction, 0.6f, 0, 0.8f);
    EXPECT_EQ(s.f.count("lightEnable 0 0"), 1u);
    simMatrix projection = simMatrixScaling(1, 2, 3);
    light->setProjection(projection);
    // View comes first in the product, so a point is transformed by the view and then by the
    // projection.
    EXPECT_EQ(light->viewProjectionMatrix, light->viewMatrix * projection);
    delete light;
    EXPECT_EQ(g_scene->lights.getFirstLight(), nullptr);
}

TEST(Light, ADirectionalLightIsAppliedAgainAfterAReset) {
    sceneFixture s;
    simVector3 direction(0, -2, 0);
    auto* first = new simLight("a", simLight::directionalLight, nullptr, &direction, 0, 0, nullptr, nullptr, nullptr);
    auto* second = new simLight("b", simLight::directionalLight, nullptr, &direction, 0, 0, nullptr, nullptr, nullptr);
    expectNear(first->direction, 0, -1, 0);
    EXPECT_EQ(first->deviceLight.type, gfxLightType::directional);
    EXPECT_EQ(g_scene->lights.lights, (std::vector<simLight*>{first, second}));
    s.f.calls().clear();
    s.f.device()->simulateDeviceLoss();
    s.f.renderer()->present(nullptr);
    s.graphics->redraw();
    // Both directional lights are sent to device index 0, hence two identical calls rather than
    // one for index 0 and one for index 1.
    EXPECT_EQ(s.f.count("setLight 0 3"), 2u);  // each light once
    // The scene deletes the lights that are left (second is deleted with it).
    delete first;
    EXPECT_EQ(g_scene->lights.lights, std::vector<simLight*>{second});
}

TEST(Material, DefaultsAndColourFloats) {
    sceneFixture s;
    // Plants a failed status, so the success seen below must come from constructing the material.
    s.f.app->setStatus(false, "earlier");
    simMaterial m;
    EXPECT_TRUE(s.f.app->getStatus());
    EXPECT_EQ(s.f.app->getStatusReason(), "success");
    EXPECT_EQ(m.name, "newMaterial");
    EXPECT_EQ(m.diffuse, colour(1, 1, 1, 1));
    EXPECT_EQ(m.specular, colour(0, 0, 0, 1));
    // Colours count from 0 to 255, so the default channel value of 1 is almost black, 1/255, and
    // not full intensity.
    EXPECT_FLOAT_EQ(m.diffuseFloats.x, 1 / 255.0f);
    EXPECT_FLOAT_EQ(m.deviceMaterial.diffuse.a, 1 / 255.0f);
    EXPECT_EQ(m.deviceMaterial.power, 0.0f);
    m.eccentricity = 0.25f;
    m.specular = colour(255, 0, 51, 255);
    // Carries edited fields over to the device material. Eccentricity 0.25 gives power 20 and the
    // geometry test's 0.5 gives 10, so a larger eccentricity means a lower power. The specular
    // blue of 51 becomes 51/255 = 0.2.
    m.updateColourFloats();
    EXPECT_FLOAT_EQ(m.deviceMaterial.power, 20.0f);
    EXPECT_FLOAT_EQ(m.deviceMaterial.specular.b, 0.2f);
    EXPECT_EQ(m.effect, nullptr);
}

// Runs without a scene fixture, so constructing a material and editing its list must work with no
// scene present.
TEST(Material, TextureListEdits) {
    lightTexture a, b, c;
    simMaterial m;
    m.setTexture(&a, 1);  // beyond an empty list
    EXPECT_TRUE(m.textures.empty());
    m.setTexture(&a, 0);  // index 0 on an empty list appends
    m.setTexture(&b, -1);
    // Index 1 equals the list size here, yet nothing is appended: growth by index works for an
    // empty list at index 0, and other indexes outside the list are ignored.
    m.setTexture(&c, 1);
    ASSERT_EQ(m.textures.size(), 1u);
    EXPECT_EQ(m.getTexture(0), &a);
    m.setTexture(&b, 0);  // inside the list: replaced
    EXPECT_EQ(m.getTexture(0), &b);
    EXPECT_EQ(m.getTexture(1), nullptr);
    EXPECT_EQ(m.getTexture(-1), nullptr);
}

TEST(Material, ApplyingSetsTheStatesThroughTheCache) {
    sceneFixture s;
    simRendererState* st = s.f.state();
    lightTexture t;
    // Declared after the fixture, so it is destroyed first, while the device still exists. The
    // material borrows the raw pointer.
    std::unique_ptr<simShaderEffect> effect(s.effectFromData("lighting_low.fx", "tech_lighting_low"));
    const struct {
        float reflectivity, transparency;
        bool textured, withEffect;
        uintptr_t factorMode, factorAlpha, alphaBlend;
    } cases[] = {
        {0.002f, 0, true, false, 0, 0, 0},  // 0.51 after scaling: the factor stays off
        {0.5f, 0, true, false, 1, 127, 0},
        {0, 0.5f, true, true, 0, 0, 1},     // transparency switches blending on
        {0, 0, false, false, 0, 0, 0},      // a "none" entry leaves texture 0 empty
    };
    // The cases share one state cache and their order matters: the second turns the texture factor
    // on and the third expects it off, so apply must also clear what an earlier material set.
    for (const auto& c : cases) {
        // Puts these states at values that differ from some expected results, so a match shows
        // that apply wrote them. The mip filter, for instance, has to go from 1 to 2.
        st->setState(simRenderState_shaderEffect, static_cast<const simShaderEffectBinding*>(nullptr));
        st->setState(simRenderState_alphaBlend, 0);
        st->setState(simRenderState_mipFilter, 1);
        simMaterial m;
        m.reflectivity = c.reflectivity;
        m.transparency = c.transparency;
        // A null texture at index 0 still adds an entry, giving a list of one empty slot rather
        // than an empty list.
        m.setTexture(c.textured ? &t : nullptr, 0);
        if (c.withEffect) m.effect = effect.get();
        s.f.calls().clear();
        m.apply();
        // The cache stores the address of the binding base, which can differ from the address of
        // the whole object, so the cast to the base must come before the conversion to an integer.
        EXPECT_EQ(st->getState(simRenderState_material), reinterpret_cast<uintptr_t>(static_cast<simMaterialBinding*>(&m)));
        EXPECT_EQ(s.f.count("setMaterial"), 1u);
        EXPECT_EQ(st->getState(simRenderState_mipFilter), 2u);
        EXPECT_EQ(st->getState(simRenderState_texture0), c.textured ? reinterpret_cast<uintptr_t>(&t) : 0u);
        EXPECT_EQ(st->getState(simRenderState_textureFactorMode), c.factorMode) << c.reflectivity;
        // The alpha is the reflectivity times 255 with the fraction cut off: 0.5 gives 127.5 and
        // then 127.
        EXPECT_EQ(st->getState(simRenderState_textureFactorAlpha), c.factorAlpha) << c.reflectivity;
        EXPECT_EQ(st->getState(simRenderState_alphaBlend), c.alphaBlend);
        EXPECT_EQ(st->getState(simRenderState_shaderEffect),
                  c.withEffect ? reinterpret_cast<uintptr_t>(static_cast<simShaderEffectBinding*>(effect.get())) : 0u);
        // The material is a local of this pass, so its pointer is taken out of the cache before it
        // goes out of scope.
        st->setState(simRenderState_material, static_cast<const simMaterialBinding*>(nullptr));
    }
}

TEST(Material, GeometryMaterialsFindTheirTextures) {
    sceneFixture s;
    lightTexture white, paint;
    // The hook is static and outlives this test, while the replacement captures locals by
    // reference, so the earlier one is kept and put back at the end.
    auto savedFind = simMaterial::findTexture;
    simMaterial::findTexture = [&](const std::string& n) -> const simTextureBinding* {
        if (n == "white.bmp") return &white;
        if (n == "paint.bmp") return &paint;
        return nullptr;
    };
    // An empty name list falls back to white.bmp, whereas an explicit "none" keeps its place in
    // the list as a null entry.
    const struct {
        std::vector<std::string> names;
        std::vector<const simTextureBinding*> expected;
    } cases[] = {
        {{"none"}, {nullptr}},
        {{}, {&white}},
        {{"paint.bmp", "none"}, {&paint, nullptr}},
    };
    for (const auto& c : cases) {
        geoWriter::model m = sceneFixtures::modelWithRoots({{"body", 1}});
        m.materials[0].textures = c.names;
        m.materials[0].diffuse[0] = 0.5f;
        m.materials[0].diffuse[1] = m.materials[0].diffuse[2] = 0;
        m.materials[0].eccentricity = 0.5f;
        simGeometry geometry(nullptr, "", "");
        ASSERT_TRUE(geometry.readFromMemory(geoWriter::encodeGeometry(m)));
        const simMaterial* material = geometry.getMaterial(0)->drawing.get();
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->textures, c.expected);
        // The model's 0.5 red becomes 127, since 127.5 is cut off rather than rounded up.
        EXPECT_EQ(material->diffuse, colour(127, 0, 0, 255));
        EXPECT_FLOAT_EQ(material->deviceMaterial.power, 10.0f);
        EXPECT_EQ(material->name, "paint");
        EXPECT_EQ(s.f.app->getStatusReason(), "success");
    }

    // A texture that cannot be located stops the reading with the application's status.
    geoWriter::model m = sceneFixtures::modelWithRoots({{"body", 1}});
    m.materials[0].textures = {"lost.bmp"};
    simGeometry geometry(nullptr, "", "");
    EXPECT_FALSE(geometry.readFromMemory(geoWriter::encodeGeometry(m)));
    EXPECT_FALSE(s.f.app->getStatus());
    EXPECT_EQ(s.f.app->getStatusReason(),
              "Error loading geometry - a texture resource was not located\nYou may need to reinstall CorvaneSim");
    // The failed read leaves the geometry without a vertex buffer.
    EXPECT_FALSE(geometry.hasVertexBuffer());
    simMaterial::findTexture = savedFind;
}

TEST(Material, ADeletedMaterialIsForgottenByTheStateCache) {
    sceneFixture s;
    auto* m = new simMaterial();
    m->apply();
    // The saved copy also holds the material's pointer, so deleting the material has to clear it
    // there as well as in the current state.
    s.f.state()->saveState(simRenderState_all);
    delete m;
    EXPECT_EQ(s.f.state()->getState(simRenderState_material), 0u);
    // A device reset sends every cached state again; nothing refers to the deleted material.
    s.f.device()->simulateDeviceLoss();
    s.f.renderer()->present(nullptr);
    s.graphics->redraw();
    EXPECT_TRUE(s.f.state()->deviceValid);
    // Would bring the dangling pointer back if the delete had cleaned the current state alone.
    s.f.state()->restoreState(simRenderState_all);
    EXPECT_EQ(s.f.state()->getState(simRenderState_material), 0u);
}

TEST(Material, ReplaceTextureSwapsTheFirstTextureOfTheNamedOnes) {
    sceneFixture s;
    ASSERT_NE(g_resources, nullptr);
    auto* plain = new namedTexture("plane.bmp");  // the cache owns them
    auto* red = new namedTexture("plane#red.bmp");
    auto* other = new namedTexture("canopy.bmp");
    geoWriter::model m = sceneFixtures::modelWithRoots({{"body", 1}});
    m.materials[0].textures = {"plane.bmp", "canopy.bmp"};
    geoWriter::material canopy = m.materials[0];
    canopy.textures = {"canopy.bmp", "plane.bmp"};  // the old name only in second place
    geoWriter::material bare = m.materials[0];
    bare.textures = {"none", "plane.bmp"};  // no first texture
    geoWriter::material twin = m.materials[0];
    twin.textures = {"plane.bmp"};
    // Fixes the indexes used below: 0 is the original, 1 canopy, 2 bare and 3 twin.
    m.materials.insert(m.materials.end(), {canopy, bare, twin});
    simGeometry geometry(nullptr, "", "");
    ASSERT_TRUE(geometry.readFromMemory(geoWriter::encodeGeometry(m)));
    auto texturesOf = [&](int i) { return geometry.getMaterial(i)->drawing->textures; };
    using list = std::vector<const simTextureBinding*>;
    // Reading resolves the names to the cached objects themselves, so comparing pointers is enough
    // to tell which texture a material uses.
    ASSERT_EQ(texturesOf(0), (list{plain, other}));

    geometry.replaceTexture("plane.bmp", "plane#red.bmp");
    EXPECT_EQ(texturesOf(0), (list{red, other}));
    // The old name sits in second place here, and replacement compares the first entry alone, so
    // the list is unchanged.
    EXPECT_EQ(texturesOf(1), (list{other, plain}));
    EXPECT_EQ(texturesOf(2), (list{nullptr, plain}));
    EXPECT_EQ(texturesOf(3), (list{red}));

    // A name that is not cached is not loaded: the first texture becomes none.
    geometry.replaceTexture("canopy.bmp", "missing.bmp");
    // Its canopy texture is in second place, so this replacement passes it by too.
    EXPECT_EQ(texturesOf(0), (list{red, other}));
    EXPECT_EQ(texturesOf(1), (list{nullptr, plain}));
    EXPECT_EQ(g_resources->getResource("missing.bmp", false), nullptr);
    // A missing replacement is not reported as an error, unlike a missing texture while a geometry
    // is read.
    EXPECT_EQ(s.f.app->getStatusReason(), "success");
}
