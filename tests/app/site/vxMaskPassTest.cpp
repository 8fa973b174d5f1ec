/*
 * Checks how a site's ground and skyline are drawn by reading the calls a graphics device has
 * recorded as text. A test writes a small site to a file, loads it with a renderer present,
 * creates the effects the passes look up, sets the camera on the renderer, clears the recorded
 * calls and renders; draws, shader programs and render states are then taken from the list. The
 * tile and cull decisions are also tested directly on known boxes and cameras. The remaining tests
 * cover thermal markers, the roughness texture and the environment map.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "app/site/vxFlyingSite.h"
#include "app/site/vxSiteHost.h"
#include "app/site/vxWeather.h"
#include "app/site/vxWeather_thermal.h"
#include "engine/render/simIndexBuffer.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simVertexBuffer.h"
#include "engine/scene/simMaterial.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxTypes.h"
#include "tests/app/site/siteTestSupport.h"
#include "tests/engine/scene/effectTestFixture.h"
#include "tools/siteWriter/vxfSiteWriter.h"

namespace {

// Hands the site its lighting effect. While the pointer is null the lit pass is left out, so a
// test gets two draws without it and three with it.
class lightingHost : public vxSiteHost {
public:
    simShaderEffect* getLightingEffect() override { return lighting; }
    simShaderEffect* lighting = nullptr;
};

// A site with an n x n height map (2 (n - 1)^2 triangles) and a skyline of two pairs (two triangles).
std::string maskSite(int points = 2) {
    vxfWriter::site s;
    s.title = "mask";
    // The map needs points * points heights, all 0 here. With 50 points that is 2500 heights and 2
    // * 49 * 49 = 4802 triangles.
    s.objects.push_back(vxfWriter::makeHeightMap("ground", 0, {}, {1000, 0, 1000}, points,
                                                 std::vector<float>(size_t(points * points), 0)));
    vxfWriter::object wall;
    wall.kind = vxfWriter::object::skyline;
    wall.name = "tree line";
    // Each pair is a foot and a top at the same x and z. Two pairs span one quad, standing at z =
    // 5000, well beyond the ground.
    wall.points = {{{0, 0, 5000}, {0, 800, 5000}}, {{1000, 0, 5000}, {1000, 900, 5000}}};
    s.objects.push_back(wall);
    return vxfWriter::encode(s);
}

// The bounds of all the ground's tiles.
struct groundBounds {
    explicit groundBounds(const vxCollisionSet& set) {
        for (const auto& tile : set.groundTiles)
            for (int a = 0; a < 3; ++a) {
                low[a] = std::min(low[a], tile.low[a]);
                high[a] = std::max(high[a], tile.high[a]);
            }
    }
    // The limits start inside out, so the first tile replaces them whatever its position. Without
    // tiles they stay that way, which is why the tests check the tile count before using them.
    float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
};

// The ground's triangle list a load without a renderer keeps for the same site.
std::vector<unsigned char> headlessGround(int points) {
    siteTest::world w;
    // An empty list stands for a failed load; the size checks in the callers then stop the test.
    if (w.loadBytes(maskSite(points)) != 0) return {};
    return w.site->collision.groundVertices;
}

// Member order matters: the scene with its renderer exists before the site loads, and the site is
// destroyed first, while the host it points to and the renderer are still there. The load's result
// is kept for the test to check, since ASSERT macros cannot be used in a constructor.
struct maskFixture {
    explicit maskFixture(int points = 2) {
        testSupport::writeFile(scene.f.folder.file("mask.vxf"), maskSite(points));
        site = std::make_unique<vxFlyingSite>(&siteHost);
        result = site->load(scene.f.folder.file("mask.vxf"));
    }
    // The space at the end of each name keeps out longer call names that begin the same way, and
    // neither name contains the other, so no draw counts twice.
    size_t draws() const { return scene.f.count("drawPrimitive ") + scene.f.count("drawIndexedPrimitive "); }
    effectTest::sceneFixture scene;
    lightingHost siteHost;
    std::unique_ptr<vxFlyingSite> site;
    int result = -1;
};

}  // namespace

TEST(MaskPass, BuildsOneBufferForTheGroundAndOneForTheSkyline) {
    const std::vector<unsigned char> listed = headlessGround(2);
    maskFixture f;
    ASSERT_EQ(f.result, 0);
    const vxCollisionSet& set = f.site->collision;
    // The load leaves the buffers to the first draw, which builds them even before its effects
    // are there.
    EXPECT_FALSE(set.renderGeometryPrepared());
    EXPECT_EQ(set.groundBuffer, nullptr);
    EXPECT_EQ(set.skylineBuffer, nullptr);
    f.site->render();
    EXPECT_TRUE(set.renderGeometryPrepared());
    ASSERT_NE(set.groundBuffer, nullptr);
    ASSERT_NE(set.groundIndices, nullptr);
    ASSERT_NE(set.skylineBuffer, nullptr);
    // The two ground triangles share the corner both reach with the same corner values; the
    // other corners differ in position or in the u; each index leads to its corner's bytes.
    ASSERT_EQ(set.groundBuffer->getVertexCount(), 5);
    ASSERT_EQ(set.groundIndices->getIndexCount(), 6);
    EXPECT_EQ(set.groundIndices->getIndexSize(), 2);
    // The skyline's vertices are not shared: two triangles of three corners make 6, against 5
    // vertices and 6 indices for the ground.
    EXPECT_EQ(set.skylineBuffer->getVertexCount(), 6);
    EXPECT_EQ(set.groundBuffer->getStride(), 52);
    auto* indices = static_cast<const uint16_t*>(set.groundIndices->lock(0, -1));
    ASSERT_NE(indices, nullptr);
    for (int corner = 0; corner < 6; ++corner) EXPECT_LT(indices[corner], 5) << corner;
    set.groundIndices->unlock();
    // Drawn through its indices, the buffer gives the triangles a headless load lists; the
    // list itself is freed once the buffer holds it.
    ASSERT_EQ(listed.size(), 6u * 52);
    // Triangles are compared as a collection, because sorting them into tiles may change their
    // order. Wrapping the comparison in EXPECT_TRUE keeps raw vertex bytes out of a failure
    // message.
    EXPECT_TRUE(siteTest::indexedGroundTriangles(set) == siteTest::trianglesOf(listed));
    EXPECT_TRUE(set.groundVertices.empty());
}

// A large ground is drawn by tiles: every triangle once over all tiles, and of a tile only
// what the camera's view can reach.
TEST(MaskPass, ALargeGroundDrawsOnlyTheTilesInView) {
    const std::vector<unsigned char> listed = headlessGround(50);
    maskFixture f(50);  // 4802 triangles
    ASSERT_EQ(f.result, 0);
    // Called directly because the load leaves the buffers and tiles unbuilt, and the checks below
    // need them before the first render.
    f.site->collision.prepareRenderGeometry();
    const vxCollisionSet& set = f.site->collision;
    ASSERT_NE(set.groundIndices, nullptr);
    ASSERT_GT(set.groundTiles.size(), 1u);
    const int total = set.groundIndices->getIndexCount();
    // 4802 triangles give 14406 indices, and at 52 bytes for each corner the headless list must
    // hold 749112 bytes.
    ASSERT_EQ(size_t(total) * vxCollisionSet::vertexSize, listed.size());

    // The tiles hold the ground's triangles, each once, corner for corner.
    {
        constexpr size_t size = vxCollisionSet::vertexSize;
        auto* vertices = static_cast<const unsigned char*>(set.groundBuffer->lock(0, 0, -1));
        ASSERT_NE(vertices, nullptr);
        // A copy, so that the vertex buffer can be unlocked before the index buffer is locked.
        std::vector<unsigned char> shared(vertices, vertices + size_t(set.groundBuffer->getVertexCount()) * size);
        set.groundBuffer->unlock();
        auto* indices = static_cast<const uint16_t*>(set.groundIndices->lock(0, -1));
        ASSERT_NE(indices, nullptr);
        // A multiset keeps duplicates, so a triangle that appears in two tiles makes the
        // comparison with the headless list fail.
        std::multiset<std::string> drawn;
        int next = 0;
        for (const auto& tile : set.groundTiles) {
            // Each tile must start where the one before it ended. Together with the check that the
            // last one ends at the total, this rules out gaps and overlaps in the index buffer.
            EXPECT_EQ(tile.firstIndex, next);
            next += tile.indexCount;
            for (int t = tile.firstIndex; t < tile.firstIndex + tile.indexCount; t += 3) {
                std::string triangle;
                for (int k = 0; k < 3; ++k) {
                    const unsigned char* v = shared.data() + size_t(indices[t + k]) * size;
                    triangle.append(reinterpret_cast<const char*>(v), size);
                    // A vertex begins with its position. It must lie inside its tile's box,
                    // because a box that is too small would let a visible tile be skipped.
                    float p[3];
                    std::memcpy(p, v, sizeof(p));
                    for (int a = 0; a < 3; ++a) {
                        EXPECT_GE(p[a], tile.low[a]);
                        EXPECT_LE(p[a], tile.high[a]);
                    }
                }
                drawn.insert(triangle);
            }
        }
        set.groundIndices->unlock();
        EXPECT_EQ(next, total);
        EXPECT_TRUE(drawn == siteTest::trianglesOf(listed));
    }

    // The buffers above were built without any effect; drawing needs these two, which the site
    // finds without being handed them.
    f.scene.effectFromData("mask_area.fx", "tech_mask_area");
    f.scene.effectFromData("blank_area.fx", "tech_blank_area");
    const groundBounds bounds(set);
    const float *low = bounds.low, *high = bounds.high;
    const float midX = (low[0] + high[0]) / 2, midZ = (low[2] + high[2]) / 2, width = high[0] - low[0];
    struct viewCase {
        const char* name;
        simVector3 eye, at, up;
        int draws;     // ground draws; -1: any
        int indices;   // indices drawn; -1: more than none and fewer than all
    };
    // Looking straight down, the up vector has to be z, since y would be parallel to the view and
    // leave no sideways axis. From four widths up the whole ground is in view and must go out as
    // one draw, so neighbouring tiles have to be joined into a single index range.
    const viewCase cases[] = {
        {"from high above the centre", {midX, width * 4, midZ}, {midX, 0, midZ}, {0, 0, 1}, 1, total},
        {"from beyond the edge, looking away", {low[0] - 1, 1, midZ}, {low[0] - 100, 1, midZ}, {0, 1, 0}, 0, 0},
        {"from the centre along the ground", {midX, 1, midZ}, {high[0], 1, midZ}, {0, 1, 0}, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const simMatrix view = simMatrixLookAtLH(c.eye, c.at, c.up);
        const simMatrix projection = simMatrixPerspectiveFovLH(1.0f, 4.0f / 3.0f, 0.5f, width * 10);
        simRenderer* r = f.scene.f.renderer();
        // Rendering takes no camera argument; the tile selection works from the view and
        // projection set here.
        r->setTransform(simTransform_view, &view);
        r->setTransform(simTransform_projection, &projection);
        f.scene.f.calls().clear();
        f.site->render();
        int draws = 0, indices = 0;
        for (const auto& call : f.scene.f.calls()) {
            unsigned type, minIndex, vertexCount, startIndex, count;
            int base;
            // Six numbers must be read, which passes over every other kind of call, the walls'
            // plain drawPrimitive included. The last one counts triangles, hence the factor 3. No
            // lighting effect is set, so each visible tile is counted once.
            if (std::sscanf(call.c_str(), "drawIndexedPrimitive %u %d %u %u %u %u", &type, &base, &minIndex,
                            &vertexCount, &startIndex, &count) == 6) {
                ++draws;
                indices += int(count) * 3;
            }
        }
        if (c.draws >= 0) EXPECT_EQ(draws, c.draws);
        if (c.indices >= 0) {
            EXPECT_EQ(indices, c.indices);
        } else {
            // Some of the half ahead of the eye; none of the tiles wholly behind it.
            EXPECT_GT(indices, 0);
            // Three quarters rather than half, because a tile that reaches across the eye's
            // position is drawn whole.
            EXPECT_LT(indices, total * 3 / 4);
        }
    }
}

// This site has a skyline, and without the effect for its walls the ground is left out as well,
// although the ground's own effect is there. A site without a skyline does draw its ground with
// the blank effect alone, as the height grid test further down relies on.
TEST(MaskPass, WithoutTheMaskEffectNothingIsDrawn) {
    maskFixture f;
    ASSERT_EQ(f.result, 0);
    f.scene.effectFromData("blank_area.fx", "tech_blank_area");
    f.scene.f.calls().clear();
    f.site->render();
    EXPECT_EQ(f.draws(), 0u);
}

// Two draws are expected first, one for the walls and one for the ground, as the host has no
// lighting effect yet.
TEST(MaskPass, DrawsTheWallsThenTheGroundThenItsLighting) {
    maskFixture f;
    ASSERT_EQ(f.result, 0);
    simShaderEffect* mask = f.scene.effectFromData("mask_area.fx", "tech_mask_area");
    f.scene.effectFromData("blank_area.fx", "tech_blank_area");
    ASSERT_TRUE(mask->hasCompiledEffect());
    // A turn of 0.5 and a shift of 10 along x are combined, so the two can be checked separately
    // in the effect's parameters.
    f.site->panoramaMatrix = simMatrixRotationY(0.5f);
    f.site->panoramaMatrix.m[3][0] = 10;
    f.scene.f.calls().clear();
    f.site->render();
    EXPECT_EQ(f.draws(), 2u);
    // The walls see the panorama's turn undone.
    float m[16];
    ASSERT_TRUE(mask->getParameter("g_maskPanoMat", m, 16));
    simMatrix inverse = simMatrixRotationY(-0.5f);
    // The cosine is the same for a turn and its inverse, so this entry cannot tell them apart. The
    // next one can: it is the sine, about 0.479, whose sign changes with the direction.
    EXPECT_NEAR(m[0], inverse.m[0][0], 1e-5);
    EXPECT_NEAR(m[2], inverse.m[0][2], 1e-5);
    float shift[4];
    // The shift arrives as it stands in the panorama's matrix, neither negated nor turned.
    ASSERT_TRUE(mask->getParameter("g_maskPanoShift", shift, 4));
    EXPECT_EQ(shift[0], 10.0f);
    // The ground's colour is blended away and the blend mode restored.
    simRendererState* state = f.scene.f.state();
    EXPECT_NE(state->getState(simRenderState_blendMode), 2u);
    // With the scene's lighting effect the ground is drawn a third time.
    f.siteHost.lighting = f.scene.effectFromData("lighting_low.fx", "tech_lighting_low");
    // The lit pass finds this texture by itself, presumably not at all if it did not exist, so it
    // has to be created before the render.
    simTexture white(nullptr, "white.bmp", 4, 4, gfxFmt::a8r8g8b8, false, false, true);
    f.scene.f.calls().clear();
    f.site->render();
    EXPECT_EQ(f.draws(), 3u);
    EXPECT_EQ(state->getState(simRenderState_texture2), 0u);
    EXPECT_EQ(state->getState(simRenderState_depthFunction), 4u);
}

// The lit pass colours the ground by nothing a previous draw left bound: white on stage 0, a
// white material (a new material's colours are almost black), and the panorama multiplied by
// the light; texture, material and blending are given back afterwards.
TEST(MaskPass, LightsThePanoramaOfTheGroundInWhiteAndRestoresTheState) {
    maskFixture f;
    ASSERT_EQ(f.result, 0);
    f.scene.effectFromData("mask_area.fx", "tech_mask_area");
    f.scene.effectFromData("blank_area.fx", "tech_blank_area");
    simShaderEffect* lighting = f.scene.effectFromData("lighting_low.fx", "tech_lighting_low");
    ASSERT_TRUE(lighting->hasCompiledEffect());
    f.siteHost.lighting = lighting;
    simTexture white(nullptr, "white.bmp", 4, 4, gfxFmt::a8r8g8b8, false, false, true);
    // This texture and the dark material below play the part of what an earlier draw left bound.
    // Neither may colour the lit ground, and both must be bound again when the render returns.
    simTexture leftover(nullptr, "leftover.bmp", 4, 4, gfxFmt::a8r8g8b8, false, false, true);
    simMaterial dark;  // the default colours: diffuse (1, 1, 1) of 255, ambient black
    simRendererState* state = f.scene.f.state();
    state->setState(simRenderState_texture0, static_cast<const simTextureBinding*>(&leftover));
    state->setState(simRenderState_material, static_cast<const simMaterialBinding*>(&dark));
    state->setState(simRenderState_blendMode, 0u);
    f.scene.f.calls().clear();
    f.site->render();
    ASSERT_EQ(f.draws(), 3u);
    EXPECT_EQ(lighting->getTexture("tex0"), static_cast<const simTextureBinding*>(&white));
    // The arrays start with the opposite of what is expected, 0 where 1 should arrive and 1 where
    // 0 should, so a parameter that was not written cannot pass.
    float diffuse[4] = {}, ambient[4] = {}, specular[4] = {1, 1, 1, 1};
    ASSERT_TRUE(lighting->getParameter("g_currentMaterial_diffuse", diffuse, 4));
    ASSERT_TRUE(lighting->getParameter("g_currentMaterial_ambient", ambient, 4));
    ASSERT_TRUE(lighting->getParameter("g_currentMaterial_specular", specular, 4));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(diffuse[i], 1.0f) << i;
        EXPECT_FLOAT_EQ(ambient[i], 1.0f) << i;
        EXPECT_FLOAT_EQ(specular[i], 0.0f) << i;
    }
    // The blending in force at the last draw (the lit ground) and after it.
    const auto& calls = f.scene.f.calls();
    // The lit ground is drawn last, after the walls and the depth pass, so the last draw call in
    // the list marks it.
    size_t lastDraw = 0;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].rfind("drawPrimitive ", 0) == 0 || calls[i].rfind("drawIndexedPrimitive ", 0) == 0) lastDraw = i;
    // Gives the last value set for a render state within from .. to, the end excluded. If the
    // state was not set there the result is empty, which matches no expected number.
    auto blendAt = [&](size_t from, size_t to, int which) {
        std::string found;
        const std::string prefix = "setRenderState " + std::to_string(which) + " ";
        for (size_t i = from; i < to; ++i)
            if (calls[i].rfind(prefix, 0) == 0) found = calls[i].substr(prefix.size());
        return found;
    };
    // Source times destination colour, plus destination times zero, is a product: a panorama value
    // of 0.8 under a light of 0.5 ends up as 0.4.
    EXPECT_EQ(blendAt(0, lastDraw, gfxRS::srcBlend), std::to_string(gfxBlend::destColor));
    EXPECT_EQ(blendAt(0, lastDraw, gfxRS::destBlend), std::to_string(gfxBlend::zero));
    // Looked for after the last draw, so the device itself must have received the ordinary alpha
    // blending again, not just the state object checked below.
    EXPECT_EQ(blendAt(lastDraw, calls.size(), gfxRS::srcBlend), std::to_string(gfxBlend::srcAlpha));
    EXPECT_EQ(blendAt(lastDraw, calls.size(), gfxRS::destBlend), std::to_string(gfxBlend::invSrcAlpha));
    EXPECT_EQ(state->getState(simRenderState_blendMode), 0u);
    // The state stores the address of the binding base class, which can differ from that of the
    // texture object, so the pointer is converted to the base before it is turned into a number.
    EXPECT_EQ(state->getState(simRenderState_texture0),
              reinterpret_cast<uintptr_t>(static_cast<const simTextureBinding*>(&leftover)));
    EXPECT_EQ(state->getState(simRenderState_material),
              reinterpret_cast<uintptr_t>(static_cast<const simMaterialBinding*>(&dark)));
    // The texture is a local of this test, so its binding is removed while it still exists.
    state->setState(simRenderState_texture0, static_cast<const simTextureBinding*>(nullptr));
}

TEST(ThermalMarkers, DrawnOnlyWhenShown) {
    effectTest::sceneFixture scene;
    // The options are fetched from the host by value, so the flag changed below takes effect at
    // the next render without telling the weather.
    class optionsHost : public vxSiteHost {
    public:
        vxSiteOptions getOptions() override { return options; }
        vxSiteOptions options;
    } siteHost;
    vxWeather weather(&siteHost, false);
    // Constructing the thermal with its weather is enough to have it listed and drawn; no pointer
    // is kept here.
    new vxWeather_thermal(&weather, simVector3(25000, 0, 0));
    scene.f.calls().clear();
    weather.renderThermals();
    // The bare prefix matches draw calls of whatever kind, a stricter test for nothing than the
    // named call below.
    EXPECT_EQ(scene.f.count("draw"), 0u);
    siteHost.options.showThermals = true;
    weather.renderThermals();
    EXPECT_GT(scene.f.count("drawPrimitive "), 0u);
    EXPECT_EQ(scene.f.state()->getState(simRenderState_depthFunction), 4u);
}

TEST(RoughnessTexture, DecidedByTheTexturesOwnResult) {
    const std::string png = testSupport::readFile(std::string(CORVANE_PROGRAM_DIR) +
                                                  "/resources/environments/flyingField/flyingField_roughness.png");
    ASSERT_FALSE(png.empty());
    struct imageCase {
        std::string bytes;
        bool statusBefore;
        bool created;
    };
    // The last case cuts a real PNG after 40 bytes. Its 8-byte signature and 25-byte header chunk
    // are complete but the pixels are missing, so recognising the format is not enough to create a
    // texture.
    const imageCase cases[] = {
        {png, true, true},
        {png, false, true},  // an earlier failure elsewhere does not hide this success
        {"not an image", true, false},
        {png.substr(0, 40), true, false},
    };
    for (const auto& c : cases) {
        // A new scene for each case keeps the status and the textures of one from reaching the
        // next.
        effectTest::sceneFixture scene;
        vxfWriter::site s;
        s.title = "rough";
        s.roughnessImage = c.bytes;
        testSupport::writeFile(scene.f.folder.file("rough.vxf"), vxfWriter::encode(s));
        // The status is set before the load to stand for the outcome of some earlier work, which
        // must not decide whether the texture counts as created.
        scene.f.app->setStatus(c.statusBefore, "test");
        vxSiteHost siteHost;
        vxFlyingSite site(&siteHost);
        ASSERT_EQ(site.load(scene.f.folder.file("rough.vxf")), 0);
        EXPECT_EQ(site.collision.roughnessTexture != nullptr, c.created) << c.bytes.size();
        if (site.collision.roughnessTexture) {
            EXPECT_EQ(site.collision.roughnessTexture->getName(), "vxFlyingSite_collision_surfaceRoughnessTexture");
        }
        // A loaded site leaves the application's status at success.
        EXPECT_TRUE(scene.f.app->getStatus());
    }
}

TEST(FlyingFieldGraphics, CubeMapBecomesTheEnvironmentMapUntilTheSiteGoes) {
    effectTest::sceneFixture scene;
    const std::string path = std::string(CORVANE_PROGRAM_DIR) + "/resources/environments/flyingField/flyingField.vxf";
    vxSiteHost siteHost;
    // Held by pointer so that the site can be destroyed in the middle of the test and the state
    // read afterwards.
    auto site = std::make_unique<vxFlyingSite>(&siteHost);
    ASSERT_EQ(site->load(path), 0);
    ASSERT_NE(site->cubeMap, nullptr);
    EXPECT_TRUE(site->cubeMap->isCubemap);
    simRendererState* state = scene.f.state();
    const uintptr_t cube = reinterpret_cast<uintptr_t>(static_cast<const simTextureBinding*>(site->cubeMap));
    EXPECT_EQ(state->getState(simRenderState_environmentMap), cube);
    ASSERT_NE(site->collision.roughnessTexture, nullptr);
    site->collision.prepareRenderGeometry();
    EXPECT_NE(site->collision.groundBuffer, nullptr);
    site.reset();
    EXPECT_EQ(state->getState(simRenderState_environmentMap), 0u);
    // A site whose cube map is not the current one leaves the state alone.
    auto other = std::make_unique<vxFlyingSite>(&siteHost);
    ASSERT_EQ(other->load(path), 0);
    simTexture stand(nullptr, "standIn", 4, 4, 21, false, false, true);
    // Another texture takes the slot after the load. The site's destructor may clear the slot only
    // while its own cube map is in it, or it would remove a map that belongs to someone else.
    state->setState(simRenderState_environmentMap, static_cast<const simTextureBinding*>(&stand));
    other.reset();
    EXPECT_EQ(state->getState(simRenderState_environmentMap),
              reinterpret_cast<uintptr_t>(static_cast<const simTextureBinding*>(&stand)));
    state->setState(simRenderState_environmentMap, static_cast<const simTextureBinding*>(nullptr));
}

namespace {

// A lookup that takes world x and z in origin .. origin + side to the map's 0..1 (orthographic,
// w 1, depth the height).
simMatrix mapOverHundredMetres(float originX = 0, float originZ = 0, float side = 100) {
    // A new matrix is the identity, whose diagonal would mix y into the second map coordinate and
    // z into the depth, so all entries are cleared first.
    simMatrix m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] = 0;
    // Points are row vectors, so the map's first coordinate is (x - originX) / side and its second
    // (z - originZ) / side. With the defaults x = 150 gives 1.5, outside 0..1; with originX =
    // -500, x = -200 gives 3.
    m.m[0][0] = 1 / side;
    m.m[2][1] = 1 / side;
    m.m[1][2] = 1;
    m.m[3][0] = -originX / side;
    m.m[3][1] = -originZ / side;
    m.m[3][3] = 1;
    return m;
}

}  // namespace

TEST(MaskPass, ABoxIsBeyondTheShadowMapOnlyWhenNoPointOfItCanReachTheMap) {
    simMatrix behind = mapOverHundredMetres();
    behind.m[1][3] = -0.1f;  // w = 1 - y / 10: the box's top lies behind the lookup's eye
    struct boxCase {
        const char* name;
        simMatrix lookup;
        float low[3], high[3];
        bool beyond;
    };
    // At x = 100.05 the map coordinate is 1.0005, which the margin still counts as reached. In the
    // tilted lookup a height of 20 gives w = -1, where dividing would swap the sides, so that box
    // must count as reachable; at height 5, w is 0.5, the box is wholly in front and its position
    // to the right is conclusive.
    const boxCase cases[] = {
        {"inside", mapOverHundredMetres(), {10, 0, 10}, {20, 5, 20}, false},
        {"across the right edge", mapOverHundredMetres(), {50, 0, 10}, {150, 5, 20}, false},
        {"right of it", mapOverHundredMetres(), {200, 0, 10}, {300, 5, 20}, true},
        {"left of it", mapOverHundredMetres(), {-50, 0, 10}, {-1, 5, 20}, true},
        {"beyond the far edge", mapOverHundredMetres(), {10, 0, 150}, {20, 5, 200}, true},
        {"before the near edge", mapOverHundredMetres(), {10, 0, -30}, {20, 5, -20}, true},
        {"touching the edge within the margin", mapOverHundredMetres(), {100.05f, 0, 10}, {120, 5, 20}, false},
        {"right of it, the map moved away", mapOverHundredMetres(-500, 0), {-300, 0, 10}, {-200, 5, 20}, true},
        {"right of it, a corner behind the eye", behind, {200, 0, 10}, {300, 20, 20}, false},
        {"right of it, all in front of the eye", behind, {200, 0, 10}, {300, 5, 20}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vxCollisionSet::beyondShadowMap(c.lookup, c.low, c.high), c.beyond);
    }
}

// The lit pass draws the tiles the shadow map cannot reach with the lighting effect's build
// without the map, the others with its first build; each visible tile once, and the map's size
// is the effect's own again afterwards.
TEST(MaskPass, TilesTheShadowMapCannotReachAreLitWithoutItsLookup) {
    maskFixture f(50);  // 4802 triangles over 1000 x 1000
    ASSERT_EQ(f.result, 0);
    f.site->collision.prepareRenderGeometry();
    const vxCollisionSet& set = f.site->collision;
    ASSERT_GT(set.groundTiles.size(), 1u);
    f.scene.effectFromData("mask_area.fx", "tech_mask_area");
    simShaderEffect* blank = f.scene.effectFromData("blank_area.fx", "tech_blank_area");
    simShaderEffect* lighting = f.scene.effectFromData("lighting_low.fx", "tech_lighting_low");
    ASSERT_TRUE(lighting->hasCompiledEffect());
    f.siteHost.lighting = lighting;
    simTexture white(nullptr, "white.bmp", 4, 4, gfxFmt::a8r8g8b8, false, false, true);
    const int total = set.groundIndices->getIndexCount();
    const groundBounds bounds(set);
    const float *low = bounds.low, *high = bounds.high;
    const float midX = (low[0] + high[0]) / 2, midZ = (low[2] + high[2]) / 2, width = high[0] - low[0];
    // From this height the whole ground is in view, so the camera leaves out no tile and the
    // counts below depend on the shadow map alone.
    const simMatrix view = simMatrixLookAtLH({midX, width * 4, midZ}, {midX, 0, midZ}, {0, 0, 1});
    const simMatrix projection = simMatrixPerspectiveFovLH(1.0f, 4.0f / 3.0f, 0.5f, width * 10);
    struct mapCase {
        const char* name;
        float size;
        simMatrix lookup;
        bool someReached;
        bool someBeyond;
    };
    // The cases cover a split ground, one entirely out of reach and one entirely covered. A map
    // size of 0 means there is no map, so every tile goes without the lookup although the matrix
    // would reach some.
    const mapCase cases[] = {
        {"a map in the middle", 512, mapOverHundredMetres(midX - 50, midZ - 50), true, true},
        {"a map away from the ground", 512, mapOverHundredMetres(high[0] + 100, midZ), false, true},
        {"a map over all of it", 512, mapOverHundredMetres(low[0] - 10, low[2] - 10, width * 1.1f), true, false},
        {"no map", 0, mapOverHundredMetres(midX - 50, midZ - 50), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lookup and the size are set on the effect itself, where the ground pass has to find
        // them to sort the tiles.
        lighting->setMatrix("g_mShadowMap", c.lookup);
        lighting->setFloat("g_shadow_mapSize", c.size);
        simRenderer* r = f.scene.f.renderer();
        r->setTransform(simTransform_view, &view);
        r->setTransform(simTransform_projection, &projection);
        f.scene.f.calls().clear();
        f.site->render();
        // The device records a program by its address, so the same text is built here to recognise
        // the depth pass and the lighting effect's first build.
        char firstName[64], blankName[64];
        std::snprintf(firstName, sizeof(firstName), "setShaderProgram %p", static_cast<void*>(lighting->getPassProgram(0)));
        std::snprintf(blankName, sizeof(blankName), "setShaderProgram %p", static_cast<void*>(blank->getPassProgram(0)));
        std::string program;
        int depthIndices = 0, reached = 0, beyond = 0;
        for (const auto& call : f.scene.f.calls()) {
            // A draw belongs to the program set last before it, so that program is carried along
            // through the list.
            if (call.rfind("setShaderProgram", 0) == 0) program = call;
            unsigned type, minIndex, vertexCount, startIndex, count;
            int base;
            if (std::sscanf(call.c_str(), "drawIndexedPrimitive %u %d %u %u %u %u", &type, &base, &minIndex,
                            &vertexCount, &startIndex, &count) != 6)
                continue;
            // Blank program means the depth pass and the first build means lighting with the map.
            // Whatever remains is counted as lighting without it.
            if (program == blankName) depthIndices += int(count) * 3;
            else if (program == firstName) reached += int(count) * 3;
            else beyond += int(count) * 3;
        }
        // The expected share comes from the same box test that the previous test checks on known
        // boxes, so what is examined here is that each tile goes to the build chosen for it.
        int expectReached = 0;
        if (c.size > 0)
            for (const auto& tile : set.groundTiles)
                if (!vxCollisionSet::beyondShadowMap(c.lookup, tile.low, tile.high)) expectReached += tile.indexCount;
        // The depth pass draws every index once, and the two lit parts together do too, so no tile
        // is lit twice or left dark.
        EXPECT_EQ(depthIndices, total);
        EXPECT_EQ(reached, expectReached);
        EXPECT_EQ(reached + beyond, total);
        EXPECT_EQ(reached > 0, c.someReached);
        EXPECT_EQ(beyond > 0, c.someBeyond);
        // Starts at -1, a size no case uses, so the comparison cannot pass on a value that was not
        // read.
        float size = -1;
        ASSERT_TRUE(lighting->getParameter("g_shadow_mapSize", &size, 1));
        EXPECT_EQ(size, c.size);
    }
}

// The cull mode for triangles wound away from the eye: seen through the camera, such a
// triangle is clockwise on the screen (rows downwards: a positive area) exactly when the mode
// is 1, for eyes looking every way, through a mirroring projection too.
TEST(MaskPass, TheCullModeHidesTrianglesWoundAwayFromTheEye) {
    // Negating x swaps left and right on the screen and so reverses the winding of every triangle.
    // A mode picked from the eye's position alone would be wrong here.
    simMatrix mirror;
    mirror.m[0][0] = -1;
    struct eyeCase {
        const char* what;
        simVector3 eye, at, up;
        bool mirrored;
    } cases[] = {
        {"down from above", {0, 500, 0}, {0, 0, 0}, {0, 0, 1}, false},
        {"along the ground", {0, 2, 0}, {100, 2, 30}, {0, 1, 0}, false},
        {"up from below", {0, -500, 0}, {10, 0, 0}, {0, 0, 1}, false},
        {"sideways, mirrored", {40, 7, -3}, {-100, 50, 60}, {0, 1, 0}, true},
    };
    const simViewport viewport{0, 0, 640, 480, 0, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const simMatrix view = simMatrixLookAtLH(c.eye, c.at, c.up);
        simMatrix projection = simMatrixPerspectiveFovLH(1.0f, 4.0f / 3.0f, 0.5f, 5000);
        // With row vectors the left factor applies first, so x is mirrored in view space before
        // the projection.
        if (c.mirrored) projection = mirror * projection;
        const int mode = vxCollisionSet::cullModeFacingAway(view * projection);
        ASSERT_NE(mode, 0);
        // A triangle ahead of the eye whose (b - a) x (c - a) points away from it.
        const simVector3 forward = simVec3Normalize(c.at - c.eye);
        // The up vectors in the table are not parallel to the viewing direction; otherwise this
        // cross product would have no length to normalise.
        const simVector3 side = simVec3Normalize(simVec3Cross(c.up, forward));
        const simVector3 upward = simVec3Cross(forward, side);
        const simVector3 a = c.eye + forward * 50;
        simVector3 b = a + side * 5, d = a + upward * 5;
        // Swapping two corners reverses the normal, so the triangle faces away from the eye in
        // every case, whichever way the side and up axes came out.
        if (simVec3Dot(simVec3Cross(b - a, d - a), forward) < 0) std::swap(b, d);
        const simMatrix identity;
        const simVector3 pa = simVec3Project(a, viewport, projection, view, identity);
        const simVector3 pb = simVec3Project(b, viewport, projection, view, identity);
        const simVector3 pd = simVec3Project(d, viewport, projection, view, identity);
        // Twice the signed area on the screen. Corners (0, 0), (10, 0) and (0, 10) give +100, and
        // with rows counted downwards, going right and then down is clockwise.
        const float area = (pb.x - pa.x) * (pd.y - pa.y) - (pb.y - pa.y) * (pd.x - pa.x);
        EXPECT_EQ(mode, area > 0 ? 1 : 2);
    }
    // A parallel projection has no eye.
    simMatrix parallel;
    // The matrix is otherwise the identity, so w stays 1 for every point and there is no eye
    // position to judge a side from. The answer 0 means that nothing is culled.
    parallel.m[2][2] = 0.001f;
    EXPECT_EQ(vxCollisionSet::cullModeFacingAway(parallel), 0);
}

// A height grid seen from above is drawn with the cull mode that hides its lower side, in
// draws of its own; the rest of the ground, and the grid seen from below, both sides.
TEST(MaskPass, AHeightGridSeenFromAboveIsDrawnWithItsLowerSideCulled) {
    vxfWriter::site s;
    s.title = "grid and box";
    // The box comes before the grid in the file, and the two are drawn in that order, which the
    // modes checked below depend on.
    s.objects.push_back(vxfWriter::makePrimitive("shed", 2, 0, {100, 50, 100}, {100, 100, 100}));
    s.objects.push_back(vxfWriter::makeHeightMap("ground", 0, {}, {1000, 0, 1000}, 4, std::vector<float>(16, 0)));
    effectTest::sceneFixture scene;
    lightingHost host;
    testSupport::writeFile(scene.f.folder.file("grid.vxf"), vxfWriter::encode(s));
    vxFlyingSite site(&host);
    ASSERT_EQ(site.load(scene.f.folder.file("grid.vxf")), 0);
    site.collision.prepareRenderGeometry();
    ASSERT_EQ(site.collision.groundGrids.size(), 1u);
    // With no skyline in this site the blank effect is enough, and with no lighting effect each
    // ground group is drawn once.
    scene.effectFromData("blank_area.fx", "tech_blank_area");
    const simMatrix projection = simMatrixPerspectiveFovLH(1.0f, 4.0f / 3.0f, 1.0f, 20000);
    struct viewCase {
        const char* what;
        simVector3 eye, at;
        bool culled;
    } cases[] = {
        {"from above", {-300, 800, -300}, {100, 0, 100}, true},
        {"from below", {-300, -800, -300}, {100, 0, 100}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const simMatrix view = simMatrixLookAtLH(c.eye, c.at, {0, 1, 0});
        simRenderer* r = scene.f.renderer();
        r->setTransform(simTransform_view, &view);
        r->setTransform(simTransform_projection, &projection);
        // The mode is taken from the function the previous test checks against projected
        // triangles; here it matters that the grid's draw uses it when seen from above, and 0 from
        // below.
        const int expected = c.culled ? vxCollisionSet::cullModeFacingAway(view * projection) : 0;
        // Translates the modes 0, 1 and 2 into the device's values: none, clockwise,
        // counter-clockwise.
        const uint32_t deviceModes[3] = {gfxCull::none, gfxCull::cw, gfxCull::ccw};
        scene.f.calls().clear();
        // Read before the render, because a mode that is already in force may not be set again and
        // would then leave no call to follow.
        uint32_t mode = scene.f.device()->getRenderState(gfxRS::cullMode);
        site.render();
        // The cull mode in force at each ground draw: the box's group first, then the grid's.
        std::vector<uint32_t> modes;
        for (const auto& call : scene.f.calls()) {
            unsigned state, value;
            if (std::sscanf(call.c_str(), "setRenderState %u %u", &state, &value) == 2 && state == gfxRS::cullMode)
                mode = value;
            if (call.rfind("drawIndexedPrimitive ", 0) == 0) modes.push_back(mode);
        }
        // Two draws even from below, where both use the same mode: the grid keeps an index range
        // of its own.
        ASSERT_EQ(modes.size(), 2u);
        EXPECT_EQ(modes[0], gfxCull::none);
        EXPECT_EQ(modes[1], deviceModes[expected]);
        EXPECT_EQ(scene.f.state()->getState(simRenderState_backfaceCullMode), 0u);  // given back
    }
}

// Tiles are looked for block by block: whichever way the eye turns, on the ground or beyond its
// edge, every triangle with a corner in the view is among those drawn, and the tiles behind the
// eye are left out.
TEST(MaskPass, EveryTriangleInViewIsDrawnWhicheverWayTheEyeTurns) {
    maskFixture f(50);  // 4802 triangles
    ASSERT_EQ(f.result, 0);
    f.site->collision.prepareRenderGeometry();
    const vxCollisionSet& set = f.site->collision;
    ASSERT_NE(set.groundIndices, nullptr);
    ASSERT_GT(set.groundTiles.size(), 16u);
    f.scene.effectFromData("mask_area.fx", "tech_mask_area");
    f.scene.effectFromData("blank_area.fx", "tech_blank_area");
    constexpr size_t size = vxCollisionSet::vertexSize;
    // Holds one position for each index, in buffer order, so entries 3t to 3t + 2 form a triangle
    // and the drawn flags below can use the same numbering.
    std::vector<simVector3> corners;  // per index
    {
        auto* vertices = static_cast<const unsigned char*>(set.groundBuffer->lock(0, 0, -1));
        auto* indices = static_cast<const uint16_t*>(set.groundIndices->lock(0, -1));
        ASSERT_NE(vertices, nullptr);
        ASSERT_NE(indices, nullptr);
        for (int i = 0; i < set.groundIndices->getIndexCount(); ++i) {
            float p[3];
            std::memcpy(p, vertices + size_t(indices[i]) * size, sizeof(p));
            corners.emplace_back(p[0], p[1], p[2]);
        }
        set.groundIndices->unlock();
        set.groundBuffer->unlock();
    }
    const groundBounds bounds(set);
    const float *low = bounds.low, *high = bounds.high;
    const float midX = (low[0] + high[0]) / 2, midZ = (low[2] + high[2]) / 2, width = high[0] - low[0];
    const simMatrix projection = simMatrixPerspectiveFovLH(1.0f, 4.0f / 3.0f, 0.5f, width * 10);
    int views = 0, partViews = 0;
    // The eyes stand low over the middle, nearer a corner, and a third of a width outside the
    // ground, where some directions show none of it.
    for (const simVector3& eye : {simVector3(midX, 1, midZ), simVector3(low[0] + width / 7, 30, high[2] - width / 5),
                                  simVector3(low[0] - width / 3, 50, midZ)})
        for (int turn = 0; turn < 24; ++turn)
            for (float pitch : {-0.4f, 0.0f}) {
                // 24 steps of 0.2618, or 15 degrees, make a full circle.
                const float yaw = float(turn) * 0.2618f;
                const simVector3 at = eye + simVector3(std::cos(yaw), pitch, std::sin(yaw));
                const simMatrix view = simMatrixLookAtLH(eye, at, simVector3(0, 1, 0));
                simRenderer* r = f.scene.f.renderer();
                r->setTransform(simTransform_view, &view);
                r->setTransform(simTransform_projection, &projection);
                f.scene.f.calls().clear();
                f.site->render();
                // Starts empty for each view; a draw then marks the indices from its start up to
                // three times its triangle count.
                std::vector<bool> drawn(corners.size(), false);
                for (const auto& call : f.scene.f.calls()) {
                    unsigned type, minIndex, vertexCount, startIndex, count;
                    int base;
                    if (std::sscanf(call.c_str(), "drawIndexedPrimitive %u %d %u %u %u %u", &type, &base, &minIndex,
                                    &vertexCount, &startIndex, &count) == 6)
                        for (unsigned i = startIndex; i < startIndex + count * 3 && i < drawn.size(); ++i) drawn[i] = true;
                }
                const simMatrix m = view * projection;
                size_t missing = 0, drawnCount = 0;
                for (size_t t = 0; t + 2 < corners.size(); t += 3) {
                    bool inView = false;
                    for (size_t k = t; k < t + 3; ++k) {
                        const simVector4 c = simVec3Transform(corners[k], m);
                        // A corner is in view when w is positive and x and y lie within -w .. w.
                        // Depth is not compared, so a corner closer than the near plane counts as
                        // well. A triangle that crosses the view without a corner in it is not
                        // asked for.
                        inView |= c.w > 0 && std::fabs(c.x) <= c.w && std::fabs(c.y) <= c.w;
                    }
                    if (inView && !drawn[t]) ++missing;
                    drawnCount += drawn[t];
                }
                EXPECT_EQ(missing, 0u) << "eye " << eye.x << " " << eye.y << " " << eye.z << " turn " << turn;
                ++views;
                // Counts the views that draw part of the ground; those that draw nothing or all of
                // it are left out.
                if (drawnCount > 0 && drawnCount < corners.size() / 3) ++partViews;
            }
    // Three eyes, 24 turns and two pitches make 3 * 24 * 2 = 144.
    EXPECT_EQ(views, 144);
    // Drawing everything would also leave no triangle missing, so this bound makes sure that tiles
    // really are skipped.
    EXPECT_GT(partViews, 100) << "most views leave tiles out";
}
