/*
 * Checks which triangles a loaded geometry draws, in what order and with what state. A recording
 * renderer takes the place of the global scene renderer and copies the world matrix, texture
 * factor and blend state at each draw call. The fixture encodes a small node tree to bytes and
 * reads it back, so drawing starts from what the reader builds. Tests that render a single range
 * have to put a vertex buffer into the state first, while drawing the whole geometry needs no such
 * step.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/simAnimation.h"
#include "engine/core/simEngineServices.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simSceneObject.h"
#include "engine/scene/simSceneRenderer.h"
#include "tests/engine/scene/sceneFixtures.h"
#include "tests/support/testSupport.h"

using namespace sceneFixtures;

namespace {

// One draw call with the state it saw. The states are copied because drawing changes them again:
// the mode of a half transparent colour is back at 0 once render returns.
struct draw {
    uint32_t first, count;
    simMatrix world;
    uintptr_t mode, alpha, blend;
    bool effect;
    float colour[4];
};

// Registers itself as the global scene renderer for its lifetime, so two must not overlap. The
// fixture declares it before the geometry, which keeps it registered while the geometry is torn
// down.
class drawRecorder : public simSceneRenderer {
public:
    drawRecorder() { g_services.sceneRenderer = this; }
    ~drawRecorder() override { g_services.sceneRenderer = nullptr; }
    uintptr_t getState(int id) const override { return (id >= 0 && id < 40) ? states[id] : 0; }
    void setState(int id, uintptr_t value) override {
        if (id >= 0 && id < 40) states[id] = value;
    }
    void setWorldTransform(const simMatrix& m) override { world = m; }
    void setEffectUserValue(float) override {}
    simCamera* getCurrentCamera() const override { return nullptr; }
    void setCurrentCamera(simCamera*, int) override {}
    void setFullViewport() override {}
    void drawTriangles(uint32_t first, uint32_t count) override {
        draws.push_back({first, count, world, states[textureFactorMode], states[textureFactorAlpha], states[alphaBlend],
                         false, {0, 0, 0, 0}});
    }
    void drawTrianglesWithEffect(uint32_t first, uint32_t count, const float c[4]) override {
        draws.push_back({first, count, world, states[textureFactorMode], states[textureFactorAlpha], states[alphaBlend],
                         true, {c[0], c[1], c[2], c[3]}});
    }
    void print(const char* text) override { printed.push_back(text); }

    uintptr_t states[40] = {};
    simMatrix world;
    std::vector<draw> draws;
    std::vector<std::string> printed;
};

class drawnObject : public simSceneObject {
public:
    void prepareForRender() override {}
};

// Green 51 becomes 51 / 255 = 0.2 in the effect test; only alpha varies between callers.
simColour colourOf(int a) {
    simColour c;
    c.red = 255;
    c.green = 51;
    c.blue = 0;
    c.alpha = a;
    return c;
}

class GeometryDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // body (36 vertices), its children gear__col (with a child wheel), canopy__shad, pivot__helper.
        geoWriter::model m = modelWithRoots({{"body", 1}});
        geoWriter::node gear = boxNode(m, "gear__col", 1);
        gear.children.push_back(boxNode(m, "wheel", 1));
        // The gear is copied into the tree here, so its wheel has to be attached before. Vertices
        // are numbered in the order the boxes are made, 36 each: body 0, gear 36, wheel 72.
        m.roots[0].children.push_back(gear);
        m.roots[0].children.push_back(boxNode(m, "canopy__shad", 1));
        m.roots[0].children.push_back(boxNode(m, "pivot__helper", 1));
        geoWriter::computeBounds(m);
        geometry = std::make_unique<simGeometry>(nullptr, "", "");
        ASSERT_TRUE(geometry->readFromMemory(geoWriter::encodeGeometry(m)));
    }
    std::vector<uint32_t> firsts() const {
        std::vector<uint32_t> out;
        for (auto& d : renderer.draws) out.push_back(d.first);
        return out;
    }
    testSupport::messageBoxRecorder boxes;
    drawRecorder renderer;
    std::unique_ptr<simGeometry> geometry;
};

}  // namespace

TEST_F(GeometryDrawingTest, UndrawnKindsDrawNothingButTheirChildrenDo) {
    geometry->render(nullptr, nullptr, 0);
    // The wheel (vertices 72..107), a child of the collision node, then the body; children first.
    EXPECT_EQ(firsts(), (std::vector<uint32_t>{72, 0}));
    // The count is in triangles: 36 vertices / 3 = 12.
    EXPECT_EQ(renderer.draws[0].count, 12u);
    renderer.draws.clear();
    geometry->renderAnimated(nullptr, 0.0, false, 0, nullptr, 0);
    EXPECT_EQ(firsts(), (std::vector<uint32_t>{72, 0}));
}

TEST_F(GeometryDrawingTest, AColourWithPartAlphaDrawsThroughTheTextureFactor) {
    simOptreeNode* body = geometry->findNode("body")->getLayer(0)->ranges[0].get();
    renderer.states[simSceneRenderer::vertexBuffer] = 1;
    // Both ends of the alpha range draw directly, with mode and factor left at 0. The values
    // between them, here 128 and 1, draw with mode 2 and the alpha itself as the factor.
    struct { int alpha; uintptr_t mode, factor; } cases[] = {{255, 0, 0}, {0, 0, 0}, {128, 2, 128}, {1, 2, 1}};
    for (const auto& c : cases) {
        renderer.draws.clear();
        renderer.states[simSceneRenderer::textureFactorMode] = 0;
        renderer.states[simSceneRenderer::textureFactorAlpha] = 0;
        simColour colour = colourOf(c.alpha);
        body->render(&colour);
        ASSERT_EQ(renderer.draws.size(), 1u) << c.alpha;
        EXPECT_EQ(renderer.draws[0].mode, c.mode) << c.alpha;
        EXPECT_EQ(renderer.draws[0].alpha, c.factor) << c.alpha;
        EXPECT_EQ(renderer.states[simSceneRenderer::textureFactorMode], 0u) << c.alpha;  // set back
    }
}

TEST_F(GeometryDrawingTest, AnEffectGetsTheColourAsFloats) {
    simOptreeNode* body = geometry->findNode("body")->getLayer(0)->ranges[0].get();
    renderer.states[simSceneRenderer::vertexBuffer] = 1;
    // A nonzero effect sends the range through drawTrianglesWithEffect, which takes the colour as
    // floats from 0 to 1.
    renderer.states[simSceneRenderer::shaderEffect] = 99;
    simColour colour = colourOf(255);
    body->render(&colour);
    body->render(nullptr);
    // Without a colour the factor alpha already in the state decides: at 30 the third draw gets
    // mode 1, where the second had mode 0.
    renderer.states[simSceneRenderer::textureFactorAlpha] = 30;
    body->render(nullptr);
    ASSERT_EQ(renderer.draws.size(), 3u);
    EXPECT_TRUE(renderer.draws[0].effect);
    EXPECT_FLOAT_EQ(renderer.draws[0].colour[1], 0.2f);
    EXPECT_FLOAT_EQ(renderer.draws[1].colour[0], 1.0f);  // white without a colour
    EXPECT_EQ(renderer.draws[1].mode, 0u);
    EXPECT_EQ(renderer.draws[2].mode, 1u);
}

TEST_F(GeometryDrawingTest, ARangeNeedsACurrentBufferAndDrawableKind) {
    simOptreeNode* body = geometry->findNode("body")->getLayer(0)->ranges[0].get();
    // The buffer state is still 0 here, so the range reports it through print and draws nothing.
    body->render(nullptr);
    EXPECT_EQ(renderer.printed, (std::vector<std::string>{"no buffer"}));
    EXPECT_TRUE(renderer.draws.empty());
    renderer.states[simSceneRenderer::vertexBuffer] = 1;
    geometry->findNode("gear__col")->getLayer(0)->ranges[0]->render(nullptr);
    geometry->findNode("pivot__helper")->getLayer(0)->ranges[0]->render(nullptr);
    EXPECT_TRUE(renderer.draws.empty());
    geometry->findNode("canopy__shad")->getLayer(0)->ranges[0]->render(nullptr);  // drawn via its leaf
    EXPECT_EQ(renderer.draws.size(), 1u);
    renderer.states[simSceneRenderer::vertexBuffer] = 0;
    // Unlike render, renderRange binds the buffer of its own geometry, so it draws although the
    // state was 0. The total of 2 is the canopy and this body.
    body->renderRange();
    EXPECT_EQ(renderer.states[simSceneRenderer::vertexBuffer], renderer.getVertexBufferState(*geometry));
    EXPECT_EQ(renderer.draws.size(), 2u);
}

TEST_F(GeometryDrawingTest, AnimatedDrawingInterpolatesTheKeys) {
    simAnimationKey current, next;
    current.matrix = simMatrixTranslation(0, 0, 0);
    next.matrix = simMatrixTranslation(0, 8, 0);
    simHeirachyNode* body = geometry->findNode("body");
    body->currentKey = &current;
    body->nextKey = &next;
    simMatrix parent = simMatrixTranslation(1, 0, 0);
    simColour half = colourOf(128);
    // The fraction of 3.25 weighs the two keys: y = 0 + 0.25 * 8 = 2, and the parent then adds x =
    // 1.
    geometry->renderAnimated(&parent, 3.25, true, 0, &half, 0);
    ASSERT_EQ(renderer.draws.size(), 2u);
    const draw& bodyDraw = renderer.draws[1];
    EXPECT_FLOAT_EQ(bodyDraw.world.m[3][1], 2.0f);  // a quarter of the way from 0 to 8
    EXPECT_FLOAT_EQ(bodyDraw.world.m[3][0], 1.0f);
    EXPECT_EQ(renderer.draws[0].world, bodyDraw.world);  // the wheel inherits the body's matrix
    EXPECT_EQ(bodyDraw.blend, 1u);                       // alpha below 255 switches blending on
    renderer.draws.clear();
    // A disabled next key takes its 8 units out; the current key is a zero translation, so the
    // body ends up on the parent matrix itself.
    next.disabled = 1;
    geometry->renderAnimated(&parent, 3.25, true, 0, nullptr, 0);
    EXPECT_EQ(renderer.draws[1].world, parent);
    // The keys are locals and the geometry outlives them, so their addresses must not stay in the
    // node.
    body->currentKey = body->nextKey = nullptr;
}

TEST_F(GeometryDrawingTest, ForASceneObjectEachRangeUsesItsLeaf) {
    simScene scene;
    drawnObject object;
    geometry->createSceneLeaves(&scene, &object, nullptr, 0, false, false);
    simSceneLeaf* leaf = object.findLeaf("body");
    leaf->setTransform(simMatrixTranslation(0, 0, 5));
    leaf->setColour(255, 255, 255, 100);
    renderer.draws.clear();
    simMatrix parent = simMatrixTranslation(2, 0, 0);
    geometry->render(&parent, &object, 0);
    ASSERT_EQ(renderer.draws.size(), 2u);
    EXPECT_EQ(renderer.draws[1].world, leaf->finalMatrix * parent);
    EXPECT_EQ(renderer.draws[1].alpha, 100u);
}

TEST_F(GeometryDrawingTest, AGeometryWithoutVerticesDrawsNothing) {
    simGeometry empty(nullptr, "", "");
    empty.render(nullptr, nullptr, 0);
    empty.renderAnimated(nullptr, 0, true, 0, nullptr, 0);
    EXPECT_TRUE(renderer.draws.empty());
    // Not even a buffer is bound for an empty geometry; the state stays 0.
    EXPECT_EQ(renderer.states[simSceneRenderer::vertexBuffer], 0u);
}
