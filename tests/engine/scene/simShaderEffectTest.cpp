/*
 * Tests shader effects from the choice of a technique to the program the device draws with. An
 * effect is made from a file or a text, takes the technique whose version suffix suits the device,
 * and receives light, camera, transform and material values under fixed names. Drawing goes
 * through applyRendererState, then beginPass and endPass for each pass, then end. The later tests
 * change the shadow map size and the texture at stage 0, which decide the build a pass uses. All
 * but the technique choice run on sceneFixture and read its call log, message boxes, state cache
 * and device.
 */
#include "engine/scene/simShaderEffect.h"
#include "engine/core/simEngineServices.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "engine/core/simResources.h"
#include "engine/scene/simLight.h"
#include "engine/scene/simMaterial.h"
#include "engine/scene/simSceneLeaf.h"
#include "platform/gfx/gfxShaderProgram.h"
#include "platform/gfx/gfxTexture.h"
#include "tests/engine/scene/effectTestFixture.h"
#include "tests/engine/scene/sceneFixtures.h"

using effectTest::eyeCamera;
using effectTest::plainObject;
using effectTest::sceneFixture;

namespace {

// The device's vertex and pixel versions, the technique names an effect has, and the name to be
// chosen; an empty expected name means that none fits.
struct selectionCase {
    int vertexMajor, vertexMinor, pixelMajor, pixelMinor;
    std::set<std::string> offered;
    const char* expected;
};

// A complete pass that tests no build condition, so it keeps one program whatever the map size or
// the texture.
const char* const onePass =
    "@pass\n@vertex\nvoid main() { gl_Position = gfxClipPosition(g_worldViewProjMatrix * vec4(inPosition, 1.0)); }\n"
    "@fragment\nout vec4 c;\nvoid main() { c = gColourMultiplier; }\n";

// Stands for a texture by its address alone: with no device texture behind it, a test can still
// see which binding reached which name.
class effectTexture : public simTextureBinding {
public:
    gfxTexture* getDeviceTexture() const override { return nullptr; }
    gfxTexture* getDeviceCubeTexture() const override { return nullptr; }
};

std::vector<float> valueOf(const simShaderEffect& e, const std::string& name, int count) {
    // Filled with -99 first, so that a parameter that cannot be read shows up as a mismatch and
    // not as a plausible 0.
    std::vector<float> v(count, -99.0f);
    e.getParameter(name, v.data(), count);
    return v;
}

std::vector<float> matrixValues(const simMatrix& m) { return std::vector<float>(m.data(), m.data() + 16); }

}  // namespace

TEST(ShaderEffectTechnique, TheBestVersionPairTheDeviceOffersIsChosen) {
    // A technique name ends in two version pairs: b_20_14 needs vertex version 2.0 and pixel
    // version 1.4. A name ending in 00 asks for no pixel version, so b_11_00 also suits the device
    // that reports 0.0, where b_11_11 is out of reach.
    const selectionCase cases[] = {
        {2, 0, 1, 4, {"b_20_14", "b_11_11"}, "b_20_14"},
        {2, 0, 1, 4, {"b_11_00"}, "b_11_00"},
        {2, 0, 1, 4, {"b_30_30", "b_20_20"}, ""},        // beyond the device
        {2, 0, 1, 4, {"b_20_13", "b_20_12"}, "b_20_13"},  // a lower minor version is offered
        {3, 0, 3, 0, {"b_20_30", "b_30_11"}, "b_30_11"},  // the vertex version decides first
        {3, 0, 3, 0, {"b_11_11", "b_20_20"}, "b_20_20"},
        {1, 1, 0, 0, {"b_11_11", "b_11_00"}, "b_11_00"},
        {2, 0, 2, 0, {"b_20_20"}, "b_20_20"},
        {2, 0, 2, 0, {}, ""},
    };
    for (const auto& c : cases) {
        // The choice asks for names through a callback, so it runs here without a device or a
        // file.
        std::string chosen = simShaderEffect::selectTechnique(
            "b", c.vertexMajor, c.vertexMinor, c.pixelMajor, c.pixelMinor,
            [&](const std::string& n) { return c.offered.count(n) != 0; });
        EXPECT_EQ(chosen, c.expected) << c.vertexMajor << "." << c.vertexMinor << " " << c.pixelMajor << "."
                                      << c.pixelMinor;
    }
    // With every name accepted the result is the device's own version pair, the highest it may
    // use.
    EXPECT_EQ(simShaderEffect::selectTechnique("tech_glow", 2, 0, 2, 0, [](const std::string& n) { return true; }),
              "tech_glow_20_20");
}

TEST(ShaderEffect, TheProgramsEffectsLoadThroughTheResourceCache) {
    sceneFixture s;
    const char* const files[][2] = {{"lighting_high.fx", "tech_lighting_high"},
                                    {"lighting_low.fx", "tech_lighting_low"},
                                    {"lighting_env_high.fx", "tech_lighting_env_high"},
                                    {"lighting_env_low.fx", "tech_lighting_env_low"}};
    // Each effect is deleted before the next one is loaded, so the list holds one at a time and
    // ends up empty.
    for (const auto& file : files) {
        ASSERT_TRUE(g_resources->loadResource(nullptr, "", effectTest::effectsFolder() + "/" + file[0], file[1],
                                              true, true, 3));
        // The cache finds the effect under its file name, without the folder it was loaded from.
        auto* e = dynamic_cast<simShaderEffect*>(g_resources->getResource(file[0], false));
        ASSERT_NE(e, nullptr) << file[0];
        EXPECT_TRUE(e->hasCompiledEffect()) << s.lastBox();
        // The technique was asked for by its base name; the effect reports the full name with the
        // version pair that was chosen.
        EXPECT_EQ(e->getTechniqueName(), std::string(file[1]) + "_20_20");
        EXPECT_EQ(e->getTypeName(), "simShaderEffect");
        EXPECT_EQ(s.graphics->shaderEffects.back(), e);
        delete e;
    }
    EXPECT_TRUE(s.graphics->shaderEffects.empty());
    EXPECT_TRUE(s.f.boxes.shown.empty()) << s.lastBox();
}

TEST(ShaderEffect, EveryGlobalIsSetByName) {
    sceneFixture s;
    std::unique_ptr<simShaderEffect> e(s.effectFromData("lighting_high.fx", "tech_lighting_high"));
    ASSERT_TRUE(e->hasCompiledEffect());
    auto* camera = new eyeCamera({1, 2, 10});
    // The direction has length 2 and must arrive as the unit vector 0, 0, -1 with a fourth
    // component of 0, while the position gets a fourth component of 1.
    simVector3 position(3, 4, 5), direction(0, 0, -2);
    simColour diffuse, specular, ambient;
    // Here alpha comes first, then red, green and blue, but the effect holds the alpha last. The
    // diffuse green of 51 arrives as 51 / 255 = 0.2 in second place, and the alpha of 255 as 1 in
    // fourth.
    diffuse.set(255, 255, 51, 0);
    specular.set(255, 102, 0, 0);
    ambient.set(128, 0, 0, 255);
    auto* light = new simLight("sunlight", simLight::directionalLight, &position, &direction, 5000, 1, &diffuse,
                               &specular, &ambient);
    // With a plain scaling as the projection, the expected light matrix is the light's view times
    // that scaling.
    light->setProjection(simMatrixScaling(2, 2, 2));

    // The frame sets the light's globals once and the object globals with every transform.
    s.graphics->redraw();
    simMatrix world = simMatrixTranslation(7, 8, 9);
    s.f.renderer()->setTransform(simTransform_world, &world);

    // The renderer's textures and material reach the effect when it is begun.
    effectTexture textures[8];
    simRendererState* st = s.f.state();
    // The texture states have consecutive ids, so adding i reaches each one. The environment and
    // shadow maps have ids of their own and take the last two bindings, which keeps the array in
    // the order of textureNames below.
    for (int i = 0; i < 6; ++i) st->setState(simRenderState_texture0 + i, &textures[i]);
    st->setState(simRenderState_environmentMap, &textures[6]);
    st->setState(simRenderState_shadowMap, &textures[7]);
    simMaterial material;
    material.diffuse.set(255, 255, 0, 0);
    material.ambient.set(255, 0, 255, 0);
    material.emissive.set(255, 0, 0, 255);
    material.specular.set(0, 51, 51, 51);
    material.updateColourFloats();
    // The effect holds 1 minus this, 0.75; the other single numbers of the material arrive
    // unchanged.
    material.transparency = 0.25f;
    material.incandescence = 0.5f;
    material.specularRolloff = 0.125f;
    material.eccentricity = 0.3f;
    material.reflectivity = 0.75f;
    material.glow = 2;
    material.apply();
    st->setState(simRenderState_shaderEffect, static_cast<const simShaderEffectBinding*>(e.get()));
    float colour[4] = {0.25f, 0.5f, 0.75f, 1};
    // This value ends up in g_userDataA, and the colour passed to the draw in gColourMultiplier.
    g_services.sceneRenderer->setEffectUserValue(42);
    g_services.sceneRenderer->drawTrianglesWithEffect(0, 1, colour);

    // Copied after the frame and the draw. The expected products below run from world through view
    // to projection; another order gives another matrix.
    simMatrix view = camera->view, projection = camera->projection;
    const struct {
        const char* name;
        std::vector<float> expected;
    } globals[] = {
        {"g_light_position", {3, 4, 5, 1}},
        {"g_light_direction", {0, 0, -1, 0}},
        {"g_light_diffuse", {1, 0.2f, 0, 1}},
        {"g_light_ambient", {0, 0, 1, 128 / 255.0f}},
        {"g_light_specular", {0.4f, 0, 0, 1}},
        {"g_pixelAspectRatio", {0.75f}},
        {"g_light_viewMatrix", matrixValues(light->viewMatrix)},
        {"g_light_viewProjMatrix", matrixValues(light->viewMatrix * simMatrixScaling(2, 2, 2))},
        {"g_shadow_mapSize", {512}},  // the default "Medium" shadow quality
        {"g_shadow_mapTexelSize", {1.0f / 512}},
        {"g_worldMatrix", matrixValues(world)},
        {"g_viewProjMatrix", matrixValues(view * projection)},
        {"g_worldViewProjMatrix", matrixValues(world * view * projection)},
        {"g_camera_position", {1, 2, 10, 1}},
        {"g_camera_lookVector", {camera->lookVector.x, camera->lookVector.y, camera->lookVector.z, 0}},
        {"g_currentMaterial_diffuse", {1, 0, 0, 1}},
        {"g_currentMaterial_ambient", {0, 1, 0, 1}},
        {"g_currentMaterial_emissive", {0, 0, 1, 1}},
        {"g_currentMaterial_specular", {0.2f, 0.2f, 0.2f, 0}},
        {"g_currentMaterial_transparency", {0.75f}},
        {"g_currentMaterial_incandescance", {0.5f}},
        {"g_currentMaterial_specularRolloff", {0.125f}},
        {"g_currentMaterial_eccentricity", {0.3f}},
        {"g_currentMaterial_reflectivity", {0.75f}},
        {"g_currentMaterial_glow", {2}},
        {"gColourMultiplier", {0.25f, 0.5f, 0.75f, 1}},
        {"g_userDataA", {42}},
    };
    for (const auto& g : globals) {
        std::vector<float> got = valueOf(*e, g.name, static_cast<int>(g.expected.size()));
        // The tolerance leaves room for rounding in the matrix products and in the normalised
        // direction.
        for (size_t i = 0; i < g.expected.size(); ++i) EXPECT_NEAR(got[i], g.expected[i], 1e-5f) << g.name << "[" << i << "]";
        // Besides the effect's own parameter, the program of its first pass must have a value
        // under the name.
        EXPECT_TRUE(e->getPassProgram(0)->hasValue(g.name)) << g.name;
    }
    const char* const textureNames[] = {"tex0", "tex1", "tex2", "tex3", "tex4", "tex5", "envMapTex", "shadowMapTex"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(e->getTexture(textureNames[i]), &textures[i]) << textureNames[i];
    // A name the effect lacks and a value of the wrong kind are ignored.
    e->setFloat("g_noSuchGlobal", 1);
    e->setFloat("g_worldMatrix", 3);
    // Reading an unknown name fails; colour serves here only as room for a result.
    EXPECT_FALSE(e->getParameter("g_noSuchGlobal", colour, 1));
    EXPECT_EQ(valueOf(*e, "g_worldMatrix", 16), matrixValues(world));
    // The material is a local that is destroyed before the fixture, so its pointer is taken out of
    // the state first.
    st->setState(simRenderState_material, static_cast<const simMaterialBinding*>(nullptr));
}

TEST(ShaderEffect, ObjectGlobalsFollowTheLatestTransformAndAnExplicitValueSetAfterItWins) {
    sceneFixture s;
    std::unique_ptr<simShaderEffect> e(s.effectFromData("lighting_high.fx", "tech_lighting_high"));
    ASSERT_TRUE(e->hasCompiledEffect());
    const simMatrix a = simMatrixTranslation(1, 2, 3), b = simMatrixTranslation(4, 5, 6), c = simMatrixScaling(2, 2, 2);
    simRenderer* r = s.f.renderer();
    // Each step: a world transform to set (or none), an explicit g_worldMatrix to set after it (or
    // none), and the value the effect then holds.
    const struct {
        const simMatrix* transform;
        const simMatrix* explicitValue;
        const simMatrix* expected;
    } steps[] = {
        {&a, nullptr, &a},
        {&b, nullptr, &b},    // the later transform replaces the earlier one
        {&a, &c, &c},         // a value set after the transform wins over it
        {nullptr, nullptr, &c},  // and stays until the next transform
        {&b, nullptr, &b},
    };
    // The steps share one effect and build on each other: the fourth sets nothing and so must find
    // the scaling that the third one left.
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        if (steps[i].transform) r->setTransform(simTransform_world, steps[i].transform);
        if (steps[i].explicitValue) e->setMatrix("g_worldMatrix", *steps[i].explicitValue);
        EXPECT_EQ(valueOf(*e, "g_worldMatrix", 16), matrixValues(*steps[i].expected)) << "step " << i;
    }
    // An effect made after the last transform does not take it over; the next transform reaches it.
    std::unique_ptr<simShaderEffect> later(s.effectFromData("lighting_low.fx", "tech_lighting_low"));
    ASSERT_TRUE(later->hasCompiledEffect());
    // Read while b is still the latest transform, so the next check shows that a new effect starts
    // without it.
    std::vector<float> before = valueOf(*later, "g_worldMatrix", 16);
    EXPECT_NE(before, matrixValues(b));
    r->setTransform(simTransform_world, &c);
    EXPECT_EQ(valueOf(*later, "g_worldMatrix", 16), matrixValues(c));
    // One transform reaches both effects; the earlier one is still updated after another has
    // joined it.
    EXPECT_EQ(valueOf(*e, "g_worldMatrix", 16), matrixValues(c));
}

TEST(ShaderEffect, EachPassDrawsWithItsProgramAndTheEndReturnsToTheFixedPipeline) {
    sceneFixture s;
    // The text holds the same pass twice, so one leaf must be drawn twice, each time with the
    // program of its pass.
    std::unique_ptr<simShaderEffect> e(
        s.effectFromText("two.fx", std::string("@effect 1\n@technique tech_two_20_20\n") + onePass + onePass, "tech_two"));
    ASSERT_TRUE(e->hasCompiledEffect()) << s.lastBox();
    new eyeCamera({0, 0, 10});
    geoWriter::model m = sceneFixtures::modelWithRoots({{"body", 1}});
    simGeometry geometry(nullptr, "", "");
    ASSERT_TRUE(geometry.readFromMemory(geoWriter::encodeGeometry(m)));
    plainObject object;
    // The effect is handed over as a plain integer. It is cast to the binding base first, because
    // a base's address can differ from that of the whole object, and the stored number must be the
    // base's.
    geometry.createSceneLeaves(g_scene, &object, nullptr,
                               reinterpret_cast<uintptr_t>(static_cast<simShaderEffectBinding*>(e.get())), false, false);
    // Turns up in g_userDataA once the leaf has been drawn.
    object.findLeaf("body")->userValue = 3;
    // Drops the calls made while the scene was built, so that the sequence holds the redraw alone.
    s.f.calls().clear();
    s.graphics->redraw();
    std::vector<std::string> sequence;
    // Searching back from position 0 matches only the beginning of a call, and calls of other
    // kinds between the passes are left out.
    for (const auto& c : s.f.calls())
        if (c.rfind("setShaderProgram", 0) == 0 || c.rfind("drawPrimitive 4", 0) == 0) sequence.push_back(c);
    auto programName = [&](int pass) {
        char text[64];
        // Prints the pointer in the form the call log uses, so that the texts can be compared. The
        // last expected entry relies on glibc, which writes a null pointer as (nil).
        std::snprintf(text, sizeof(text), "setShaderProgram %p", static_cast<void*>(e->getPassProgram(pass)));
        return std::string(text);
    };
    // The second program replaces the first without a null in between; the null comes once, after
    // the last pass.
    const std::vector<std::string> expected = {programName(0), "drawPrimitive 4 0 12", programName(1),
                                               "drawPrimitive 4 0 12", "setShaderProgram (nil)"};
    EXPECT_EQ(sequence, expected);
    EXPECT_EQ(valueOf(*e, "g_userDataA", 1)[0], 3.0f);
    // The test gives the leaf no colour of its own, so the multiplier is white.
    EXPECT_EQ(valueOf(*e, "gColourMultiplier", 4), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(s.f.device()->getShaderProgram(), nullptr);
}

TEST(ShaderEffect, FaultyEffectsAreReportedAndDoNothing) {
    sceneFixture s;
    // The reader's own error text follows the failure line, so the box also tells which line of
    // the file is at fault.
    std::unique_ptr<simShaderEffect> bad(s.effectFromText("bad.fx", "@effect 1\n@technique t\n", "t"));
    EXPECT_EQ(s.lastBox(),
              "simShaderEffect - creation failed: bad.fx = D3DERR_INVALIDCALL\nbad.fx(2): technique \"t\" has no pass\n");
    EXPECT_FALSE(bad->hasCompiledEffect());
    EXPECT_TRUE(s.graphics->shaderEffects.empty());
    // A caller can run the usual sequence on an effect that failed to compile: it reports no
    // passes, and the device stays without a program.
    bad->applyRendererState();
    EXPECT_EQ(bad->getPassCount(), 0);
    bad->beginPass(0);
    bad->end();
    EXPECT_EQ(s.f.device()->getShaderProgram(), nullptr);

    // A file that is not there gives another error code than a file with faults. Only the first
    // line of the box is compared.
    std::unique_ptr<simShaderEffect> missing(new simShaderEffect(nullptr, s.f.folder.file("missing.fx"), "t"));
    EXPECT_EQ(s.lastBox().substr(0, s.lastBox().find('\n')),
              "simShaderEffect - creation failed: missing.fx = D3DERR_NOTAVAILABLE");
    EXPECT_FALSE(missing->hasCompiledEffect());

    // Compiled, but without a technique for this device: entered in the list, draws nothing.
    std::unique_ptr<simShaderEffect> future(
        s.effectFromText("future.fx", std::string("@effect 1\n@technique tech_f_40_40\n") + onePass, "tech_f"));
    // The one technique in the text asks for version 4.0, which the device does not offer. The box
    // shows the base name that was asked for, without a suffix.
    EXPECT_EQ(s.lastBox(), "simShaderEffect - technique not found: tech_f");
    EXPECT_TRUE(future->hasCompiledEffect());
    // The faulty effect and the missing one did not enter the list, so this is its one entry.
    EXPECT_EQ(s.graphics->shaderEffects.size(), 1u);
    future->applyRendererState();
    EXPECT_EQ(future->getPassCount(), 0);
}

TEST(ShaderEffect, DeviceResetsKeepThePrograms) {
    sceneFixture s;
    std::unique_ptr<simShaderEffect> e(s.effectFromData("lighting_low.fx", "tech_lighting_low"));
    gfxShaderProgram* before = e->getPassProgram(0);
    // After the loss, present and redraw bring the device back to a valid state, and the pass must
    // still have the program it had before.
    s.f.device()->simulateDeviceLoss();
    s.f.renderer()->present(nullptr);
    s.graphics->redraw();
    EXPECT_TRUE(s.f.state()->deviceValid);
    EXPECT_EQ(e->getPassProgram(0), before);
    e->applyRendererState();
    EXPECT_EQ(e->getPassCount(), 1);
}

TEST(ShaderEffect, ADeletedEffectLeavesTheListAndTheStateCache) {
    sceneFixture s;
    auto* e = s.effectFromData("lighting_high.fx", "tech_lighting_high");
    // With this and the beginPass below, the effect is referred to from the state cache, the list
    // and the device at once.
    s.f.state()->setState(simRenderState_shaderEffect, static_cast<const simShaderEffectBinding*>(e));
    e->setFloat("g_shadow_mapSize", 512);  // with a map: the pass's first build draws
    e->applyRendererState();
    e->beginPass(0);
    EXPECT_EQ(s.f.device()->getShaderProgram(), e->getPassProgram(0));
    // Deleted between beginPass and end, while its program is on the device. The device must be
    // left with none, or it would go on holding the address of a deleted program.
    delete e;
    EXPECT_EQ(s.f.state()->getState(simRenderState_shaderEffect), 0u);
    EXPECT_TRUE(s.graphics->shaderEffects.empty());
    EXPECT_EQ(s.f.device()->getShaderProgram(), nullptr);
}

// A pass whose source tests EFFECT_WITHOUT_SHADOW_MAP draws with a second build, with the name
// defined, while the effect's map size is 0 or less; a pass that never tests it keeps one build.
TEST(ShaderEffect, APassThatTestsForNoShadowMapDrawsWithItsOwnBuildWithoutAMap) {
    sceneFixture s;
    // Without the name defined the fragment code reads the shadow map; with it, the code uses the
    // colour alone.
    const std::string tested =
        "@pass\n@vertex\nvoid main() { gl_Position = gfxClipPosition(g_worldViewProjMatrix * vec4(inPosition, 1.0)); }\n"
        "@fragment\nout vec4 c;\nvoid main() {\n#ifdef EFFECT_WITHOUT_SHADOW_MAP\n  c = gColourMultiplier;\n#else\n"
        "  c = texture(shadowMapTex, vec2(g_shadow_mapSize));\n#endif\n}\n";
    std::unique_ptr<simShaderEffect> e(
        s.effectFromText("maps.fx", "@effect 1\n@technique tech_maps_20_20\n" + tested + onePass, "tech_maps"));
    ASSERT_TRUE(e->hasCompiledEffect()) << s.lastBox();
    // Cleared once the effect exists, so that the count at the end covers only the builds made
    // while drawing.
    s.f.calls().clear();
    // This is the first build, and getPassProgram goes on returning it while the pass draws with
    // another.
    gfxShaderProgram* first = e->getPassProgram(0);
    gfxShaderProgram* second = nullptr;
    struct sizeCase {
        float size;
        bool withoutMap;
    };
    // The map goes away twice: at 0 and -1, and again after a size of 256. The second build must
    // therefore survive a return to the first.
    const sizeCase cases[] = {{512, false}, {0, true}, {-1, true}, {256, false}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // Set before beginPass, which picks the build by it.
        e->setFloat("g_shadow_mapSize", c.size);
        e->applyRendererState();
        e->beginPass(0);
        gfxShaderProgram* used = s.f.device()->getShaderProgram();
        ASSERT_NE(used, nullptr);
        if (c.withoutMap) {
            EXPECT_NE(used, first);
            // Position 0: the definition stands before the rest of the source, so it holds for
            // each test of the name that follows.
            EXPECT_EQ(used->getFragmentSource().find("#define EFFECT_WITHOUT_SHADOW_MAP\n"), 0u);
            EXPECT_EQ(used->getVertexSource().find("#define EFFECT_WITHOUT_SHADOW_MAP\n"), 0u);
            EXPECT_TRUE(used->hasValue("shadowMapTex"));  // its samplers read their stages too
            if (second) EXPECT_EQ(used, second);          // made once
            second = used;
        } else {
            EXPECT_EQ(used, first);
        }
        EXPECT_TRUE(used->hasValue("g_shadow_mapSize"));
        e->endPass();
        // The second pass does not test the name, so it draws with its one program in each row.
        e->beginPass(1);
        EXPECT_EQ(s.f.device()->getShaderProgram(), e->getPassProgram(1));
        e->endPass();
        e->end();
    }
    // Three rows have no map, yet one program is made, at the first of them.
    EXPECT_EQ(s.f.count("createShaderProgram"), 1u);
}

// A pass whose source tests both names draws with the build that defines the names of the
// conditions that hold when it begins: the map size at 0 or less, an opaque white texture at
// stage 0. Each build is made once, when first needed.
TEST(ShaderEffect, APassDrawsWithTheBuildOfTheConditionsItTestsThatHold) {
    sceneFixture s;
    // The two names are tested independently of each other, so this source has four possible
    // builds.
    const std::string tested =
        "@pass\n@vertex\nvoid main() { gl_Position = gfxClipPosition(g_worldViewProjMatrix * vec4(inPosition, 1.0)); }\n"
        "@fragment\nout vec4 c;\nvoid main() {\n#ifdef EFFECT_WHITE_TEXTURE0\n  c = gColourMultiplier;\n#else\n"
        "  c = texture(tex0, vec2(0.5));\n#endif\n#ifdef EFFECT_WITHOUT_SHADOW_MAP\n  c *= 0.5;\n#else\n"
        "  c *= texture(shadowMapTex, vec2(g_shadow_mapSize));\n#endif\n}\n";
    std::unique_ptr<simShaderEffect> e(
        s.effectFromText("both.fx", "@effect 1\n@technique tech_both_20_20\n" + tested, "tech_both"));
    ASSERT_TRUE(e->hasCompiledEffect()) << s.lastBox();
    gfxDevice* device = s.f.device();
    gfxTexture* white = nullptr;
    gfxTexture* plain = nullptr;
    // Both textures have the same size and format and no pixels are written to either. Only the
    // mark set below tells them apart, so the pass must go by the mark.
    ASSERT_EQ(device->createTexture(4, 4, 1, 0, gfxFmt::a8r8g8b8, gfxPool::managed, &white), gfxOk);
    ASSERT_EQ(device->createTexture(4, 4, 1, 0, gfxFmt::a8r8g8b8, gfxPool::managed, &plain), gfxOk);
    white->markOpaqueWhite();
    s.f.calls().clear();
    // When both names are defined the shadow map's comes first, and the table joins them in that
    // order.
    const std::string shadowName = "#define EFFECT_WITHOUT_SHADOW_MAP\n", whiteName = "#define EFFECT_WHITE_TEXTURE0\n";
    struct drawCase {
        float size;
        gfxTexture* texture;
        std::string defines;          // what the program drawn with begins with
        uint32_t address = gfxTAddr::wrap;  // stage 0's address in v
        uint32_t border = 0;                // and its border colour
    };
    // No texture at stage 0 does not count as white. The last four rows turn on what shows outside
    // the texture: with border addressing the border colour is visible, so the white build also
    // needs a border of opaque white. With clamp the border is not shown, and its colour of 0 does
    // not matter.
    const drawCase cases[] = {{512, plain, ""},
                              {512, white, whiteName},
                              {0, plain, shadowName},
                              {0, white, shadowName + whiteName},
                              {512, nullptr, ""},
                              {-1, white, shadowName + whiteName},
                              {256, white, whiteName},
                              // Outside the texture a border reads black: the texture is not all it shows.
                              {512, white, "", gfxTAddr::border, 0},
                              {0, white, shadowName, gfxTAddr::border, 0xFF000000u},
                              {512, white, whiteName, gfxTAddr::border, 0xFFFFFFFFu},
                              {512, white, whiteName, gfxTAddr::clamp, 0}};
    // The first program seen for each set of names; a later row with the same names must draw with
    // the same one.
    std::map<std::string, gfxShaderProgram*> builds;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        SCOPED_TRACE(c.defines);
        e->setFloat("g_shadow_mapSize", c.size);
        // Texture, addressing and border go straight to the device and are in place before
        // beginPass, when the conditions are judged.
        device->setTexture(0, c.texture);
        device->setSamplerState(0, gfxSamp::addressV, c.address);
        device->setSamplerState(0, gfxSamp::borderColor, c.border);
        e->applyRendererState();
        e->beginPass(0);
        gfxShaderProgram* used = device->getShaderProgram();
        ASSERT_NE(used, nullptr);
        if (c.defines.empty()) {
            EXPECT_EQ(used, e->getPassProgram(0));
        } else {
            EXPECT_EQ(used->getFragmentSource().compare(0, c.defines.size(), c.defines), 0);
            EXPECT_EQ(used->getVertexSource().compare(0, c.defines.size(), c.defines), 0);
            // Looks for a further definition after the expected ones. The pass's own text has
            // #ifdef but no #define, so a hit would mean a name whose condition does not hold.
            EXPECT_EQ(used->getFragmentSource().find("#define", c.defines.size()), std::string::npos);
            EXPECT_TRUE(used->hasValue("tex0"));  // its samplers read their stages too
        }
        // emplace leaves an existing entry alone, so first->second is the program from the first
        // row with these names.
        auto known = builds.emplace(c.defines, used);
        EXPECT_EQ(known.first->second, used);  // made once
        e->endPass();
        e->end();
    }
    // Four sets of names occur, but the empty one is the build made with the effect, before the
    // log was cleared.
    EXPECT_EQ(s.f.count("createShaderProgram"), 3u);
    // The stage lets go of the texture before the test releases its own hold on it.
    device->setTexture(0, nullptr);
    device->setSamplerState(0, gfxSamp::addressV, gfxTAddr::wrap);
    white->release();
    plain->release();
}

// A second build that does not compile leaves the pass drawing with its first build; the fault
// is logged once, not at every draw.
TEST(ShaderEffect, ASecondBuildThatFailsLeavesTheFirstAndIsLoggedOnce) {
    // The logged text names each condition of the build that failed, so the third row, with size 0
    // and a white texture, mentions both.
    struct failCase {
        const char* name;  // the condition the broken part tests
        float size;
        bool white;
        const char* line;
    } cases[] = {
        {"EFFECT_WITHOUT_SHADOW_MAP", 0, false, "simShaderEffect - the build without a shadow map failed: "},
        {"EFFECT_WHITE_TEXTURE0", 512, true, "simShaderEffect - the build for a white texture failed: "},
        {"EFFECT_WHITE_TEXTURE0", 0, true, "simShaderEffect - the build without a shadow map for a white texture failed: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The broken branch uses an undeclared name, which is an error once GLSL is compiled, so
        // this test runs on the opengl fixture. Each row gets a fixture of its own.
        sceneFixture s(renderTest::fixture::opengl, 64, 64);
        // The empty test of the shadow map name at the end makes the pass depend on that condition
        // in each row. So in the third row, whose broken part tests only the white texture, the
        // pass asks for the build with both names.
        const std::string broken =
            "@pass\n@vertex\nvoid main() { gl_Position = gfxClipPosition(g_worldViewProjMatrix * vec4(inPosition, 1.0)); }\n"
            "@fragment\nout vec4 c;\nvoid main() {\n#ifdef " + std::string(c.name) + "\n  c = not_declared;\n#else\n"
            "  c = vec4(g_shadow_mapSize) * texture(tex0, vec2(0.5));\n#endif\n#ifdef EFFECT_WITHOUT_SHADOW_MAP\n#endif\n}\n";
        std::unique_ptr<simShaderEffect> e(
            s.effectFromText("broken.fx", "@effect 1\n@technique tech_broken_20_20\n" + broken, "tech_broken"));
        // The first build defines neither name and so leaves the broken branch out, which is why
        // the effect itself compiles.
        ASSERT_TRUE(e->hasCompiledEffect()) << s.lastBox();
        gfxTexture* white = nullptr;
        ASSERT_EQ(s.f.device()->createTexture(4, 4, 1, 0, gfxFmt::a8r8g8b8, gfxPool::managed, &white), gfxOk);
        white->markOpaqueWhite();
        // The first row leaves the stage empty, so that only the missing map calls for another
        // build.
        s.f.device()->setTexture(0, c.white ? white : nullptr);
        e->setFloat("g_shadow_mapSize", c.size);
        // Each of the three draws calls for the failing build. The pass must fall back to its
        // first program every time, and a message repeated per draw would show up in the log.
        for (int draw = 0; draw < 3; ++draw) {
            e->applyRendererState();
            e->beginPass(0);
            EXPECT_EQ(s.f.device()->getShaderProgram(), e->getPassProgram(0));
            e->endPass();
            e->end();
        }
        const std::string log = s.f.log();
        const size_t first = log.find(c.line);
        EXPECT_NE(first, std::string::npos) << log;
        // Searches on from just past the first hit, so a second copy of the message would be
        // found.
        EXPECT_EQ(log.find(c.line, first + 1), std::string::npos) << log;
        // Unlike a failed creation, this fault goes to the log and shows no message box.
        EXPECT_TRUE(s.f.boxes.shown.empty());
        s.f.device()->setTexture(0, nullptr);
        white->release();
    }
}
