/*
 * Checks how a loaded geometry is turned into the leaves of a scene object. createSceneLeaves
 * makes a leaf for each range, or for a node without layers, and stores the kind, flags, matrix
 * and a snapshot of the render states in it; leaves that cast shadows are also entered in the
 * scene. A stub renderer holds those states, so it has to be registered before leaves are made.
 * Tests then compare the leaves with the nodes they came from.
 */
#include <gtest/gtest.h>

#include <memory>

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

// Stands in as the global renderer for its lifetime. It draws nothing; the number of world
// transforms set tells how many leaves a pass has drawn.
class recordingRenderer : public simSceneRenderer {
public:
    recordingRenderer() { g_services.sceneRenderer = this; }
    ~recordingRenderer() override { g_services.sceneRenderer = nullptr; }
    uintptr_t getState(int id) const override { return (id >= 0 && id < 40) ? states[id] : 0; }
    void setState(int id, uintptr_t value) override {
        if (id >= 0 && id < 40) states[id] = value;
    }
    void setWorldTransform(const simMatrix&) override { ++worldSets; }
    void setEffectUserValue(float) override {}
    simCamera* getCurrentCamera() const override { return nullptr; }
    void setCurrentCamera(simCamera*, int) override {}
    void setFullViewport() override {}
    // Glass with transparency 0.5 turns blending on here, and the window's leaf ends up in list 1.
    // Nothing in this method turns it off again.
    void applyMaterial(simMaterialRecord* m) override {
        applied.push_back(m);
        // A transparent material switches blending on, as applying a material does.
        if (m && m->transparency > 0) states[alphaBlend] = 1;
    }
    uintptr_t states[40] = {};
    int worldSets = 0;
    std::vector<simMaterialRecord*> applied;
};

class leafObject : public simSceneObject {
public:
    void prepareForRender() override {}
};

class GeometryLeavesTest : public ::testing::Test {
protected:
    void SetUp() override {
        geoWriter::model m = modelWithRoots({{"body", 1}});
        geoWriter::material glass;
        glass.name = "glass";
        glass.transparency = 0.5f;
        glass.glow = 1.0f;
        // modelWithRoots has already put in material 0, so glass becomes index 1, the index the
        // window's layer uses.
        m.materials.push_back(glass);
        m.roots[0].layers[0].flags[0] = 1;  // the body is drawn unlit
        m.roots[0].children.push_back(boxNode(m, "gear__col", 1));
        m.roots[0].children.push_back(boxNode(m, "canopy__shad", 1));
        m.roots[0].children.push_back(boxNode(m, "pivot__helper", 1));
        geoWriter::node window = boxNode(m, "window", 1);
        window.layers[0].materialIndex = 1;
        m.roots[0].children.push_back(window);
        geoWriter::node empty;
        empty.name = "empty";
        m.roots[0].children.push_back(empty);
        geoWriter::computeBounds(m);
        geometry = std::make_unique<simGeometry>(nullptr, "", "");
        ASSERT_TRUE(geometry->readFromMemory(geoWriter::encodeGeometry(m)));
        // Drops messages shown while loading, so the first entry belongs to the test itself.
        boxes.shown.clear();
    }
    testSupport::messageBoxRecorder boxes;
    // Declared before scene and geometry so that it is registered first and destroyed after both.
    recordingRenderer renderer;
    simScene scene;
    std::unique_ptr<simGeometry> geometry;
};

}  // namespace

TEST_F(GeometryLeavesTest, EveryRangeBecomesALeafWithItsNodesKindAndFlags) {
    // Lighting starts at 1 so that the body's unlit layer makes a difference: its leaf records 0,
    // the gear's records 1, and the renderer is back at 1 afterwards.
    renderer.states[simSceneRenderer::lighting] = 1;
    leafObject object;
    geometry->createSceneLeaves(&scene, &object, nullptr, 0, true, true);
    ASSERT_EQ(object.nodeRecords.size(), 6u);
    ASSERT_EQ(object.leaves.size(), 6u);
    struct { const char* name; int kind; bool shadow; bool glow; int list; } expected[] = {
        {"body", 0, true, false, 0},
        {"gear__col", 3, false, false, 0},
        {"canopy__shad", 4, true, false, 0},  // shadow only: keeps the flag, drawn by no pass
        {"pivot__helper", 5, false, false, 0},
        {"window", 0, true, true, 1},         // transparent material: blended, glowing
        {"empty", 0, false, false, 1},        // a node without layers is a leaf itself
    };
    for (const auto& e : expected) {
        simSceneLeaf* leaf = object.findLeaf(e.name);
        ASSERT_NE(leaf, nullptr) << e.name;
        EXPECT_EQ(leaf->kind, e.kind) << e.name;
        EXPECT_EQ(leaf->castsShadow, e.shadow) << e.name;
        EXPECT_EQ(leaf->glowSource, e.glow) << e.name;
        EXPECT_EQ(leaf->renderList, e.list) << e.name;
        EXPECT_EQ(leaf->nodeIndex, geometry->findNode(e.name)->index) << e.name;
    }
    EXPECT_EQ(object.findLeaf("empty")->renderable, geometry->findNode("empty"));
    // The unlit layer recorded lighting off; the state was restored afterwards.
    EXPECT_EQ(object.findLeaf("body")->states[simSceneRenderer::lighting], 0u);
    EXPECT_EQ(object.findLeaf("gear__col")->states[simSceneRenderer::lighting], 1u);
    EXPECT_EQ(renderer.states[simSceneRenderer::lighting], 1u);
    EXPECT_EQ(object.findLeaf("body")->states[simSceneRenderer::vertexBuffer],
              renderer.getVertexBufferState(*geometry));
    // Ordinary and shadow-only leaves cast shadows; collision and helper ones do not.
    ASSERT_EQ(scene.shadowCasters.size(), 3u);
    EXPECT_EQ(scene.shadowCasters[0]->name, "body");
    EXPECT_EQ(scene.shadowCasters[1]->name, "canopy__shad");
    EXPECT_EQ(scene.shadowCasters[2]->name, "window");

    // The node pass draws every opaque leaf except the shadow-only one.
    renderer.states[simSceneRenderer::alphaBlend] = 0;
    scene.renderNodes(nullptr);
    // Four leaves are in list 0: body, gear, canopy and helper. The canopy is shadow only and
    // skipped, which leaves 3; window and empty are in list 1 and not drawn here.
    EXPECT_EQ(renderer.worldSets, 3);
}

TEST_F(GeometryLeavesTest, LeafMatricesFollowTheBaseMatrixAndTheCurrentKey) {
    geometry->baseMatrix = simMatrixScaling(2, 2, 2);
    simAnimationKey key;
    key.matrix = simMatrixTranslation(0, 5, 0);
    geometry->findNode("gear__col")->currentKey = &key;
    leafObject object;
    simMatrix placed = simMatrixTranslation(10, 0, 0);
    geometry->createSceneLeaves(&scene, &object, &placed, 0, false, false);
    // The left factor applies first: a point at x = 1 is scaled to 2 and then moved to 12. The
    // gear's key comes before both, so its y = 5 is scaled to 10.
    simMatrix root = geometry->baseMatrix * placed;
    EXPECT_EQ(object.findLeaf("body")->world, root);
    EXPECT_EQ(object.findLeaf("gear__col")->world, key.matrix * root);
    EXPECT_EQ(object.nodeMatrices[geometry->findNode("gear__col")->index], key.matrix * root);
    key.disabled = 1;
    // A fresh object, so findLeaf cannot return the leaf made while the key was enabled. With the
    // key disabled the gear falls back to the root matrix.
    leafObject second;
    geometry->createSceneLeaves(&scene, &second, &placed, 0, false, false);
    EXPECT_EQ(second.findLeaf("gear__col")->world, root);
    // The key is a local and the geometry outlives it, so the node must let go of its address.
    geometry->findNode("gear__col")->currentKey = nullptr;
}

TEST_F(GeometryLeavesTest, WithoutASceneOrVerticesNoLeavesAreMade) {
    leafObject object;
    // A null scene is reported in a message box and no leaves are made; the geometry without
    // vertices below makes none either, even with a scene.
    geometry->createSceneLeaves(nullptr, &object, nullptr, 0, true, false);
    EXPECT_TRUE(object.leaves.empty());
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown[0].text, "simHeirachyNode::createSceneLeaves - no scene supplied");

    simGeometry empty(nullptr, "", "");
    leafObject other;
    empty.createSceneLeaves(&scene, &other, nullptr, 0, true, false);
    EXPECT_TRUE(other.leaves.empty());
}
