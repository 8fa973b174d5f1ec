/*
 * Checks how a scene files its leaves and draws them, using a renderer that only records. The
 * fixture's addLeaf makes a leaf from the renderer's current states and hands it to the scene,
 * which puts it in the tree of state nodes or in the list of blended leaves. The passes then draw,
 * and each drawn item adds its name to the fixture's list through a global pointer. The tests
 * compare those names with node counts, lists and recorded states. The renderer registers itself
 * before the scene is made, and the objects with their leaves go before the scene does.
 */
#include "engine/scene/simScene.h"
#include "engine/core/simEngineServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/simCamera.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simSceneLeafRenderable.h"
#include "engine/scene/simSceneNode.h"
#include "engine/scene/simSceneObject.h"
#include "engine/scene/simSceneRenderer.h"
#include "tests/support/testSupport.h"

namespace {

// Records what the scene draws and sets; states start at 0.
class fakeRenderer : public simSceneRenderer {
public:
    // Registered for as long as it lives; the destructor takes the pointer out again so that it
    // does not outlive the object.
    fakeRenderer() { g_services.sceneRenderer = this; }
    ~fakeRenderer() override { g_services.sceneRenderer = nullptr; }
    uintptr_t getState(int id) const override { return (id >= 0 && id < 40) ? states[id] : 0; }
    void setState(int id, uintptr_t value) override {
        // An id outside 0 to 39 stores nothing and reads back as 0, but the call is still logged.
        if (id >= 0 && id < 40) states[id] = value;
        sets.push_back({id, value});
    }
    void setWorldTransform(const simMatrix& m) override { world = m; }
    void setEffectUserValue(float v) override { userValues.push_back(v); }
    simCamera* getCurrentCamera() const override { return camera; }
    void setCurrentCamera(simCamera* c, int) override { camera = c; }
    void setFullViewport() override {}
    void onCameraPassEnd() override { ++cameraPasses; }

    uintptr_t states[40] = {};
    // Calls to setState in their order. Tests write the states array directly, which leaves no
    // entry here, so this shows what the scene itself set.
    std::vector<std::pair<int, uintptr_t>> sets;
    std::vector<float> userValues;
    simMatrix world;
    simCamera* camera = nullptr;
    int cameraPasses = 0;
};

// Points at the fixture's list while a test runs and is null otherwise, when items draw without
// logging.
std::vector<std::string>* drawLog = nullptr;

// A unit box at a place, logging its name when drawn.
class fakeItem : public simSceneLeafRenderable {
public:
    fakeItem(const std::string& n, simVector3 at) : name(n) {
        // Half a unit to each side: an item at z -10 spans -10.5 to -9.5.
        bounds.set(at.x - 0.5f, at.y - 0.5f, at.z - 0.5f, at.x + 0.5f, at.y + 0.5f, at.z + 0.5f);
    }
    void render(const simColour*) override {
        if (drawLog) drawLog->push_back(name);
    }
    void renderRange() override {}
    std::string name;
};

class testObject : public simSceneObject {
public:
    void prepareForRender() override { ++prepared; }
    int prepared = 0;
};

// Looks down -z from the origin.
class sceneEyeCamera : public simCamera {
public:
    sceneEyeCamera() : simCamera("eye", {0, 0, 0}, 0.0, 1.0, 1000.0) {}
    // Composes the view first, so that the base class's update runs with it already in place.
    void updateMatrices() override {
        composeViewFromEye();
        simCamera::updateMatrices();
    }
};

class SceneTest : public ::testing::Test {
protected:
    SceneTest() {
        drawLog = &drawn;
        // The renderer member has registered itself by now, since members are built before this
        // body runs.
        scene = std::make_unique<simScene>();
        camera = new sceneEyeCamera();
        camera->updateMatrices();
        renderer.camera = camera;
    }
    ~SceneTest() override {
        // Destroying the objects deletes their leaves, which take themselves out of the scene, so
        // this comes while the scene still exists. The items go later and so outlive the leaves
        // that point to them.
        objects.clear();
        // Null, and so without effect, when a test has given the camera to the scene.
        delete camera;
        scene.reset();
        drawLog = nullptr;
    }
    // A leaf of a new item, created with the renderer's current states, filed as the
    // geometry files its leaves.
    simSceneLeaf* addLeaf(testObject& owner, const std::string& name, simVector3 at, int kind = 0) {
        // The index follows the order of the addLeaf calls, so items[0] belongs to a test's first
        // leaf.
        items.push_back(std::make_unique<fakeItem>(name, at));
        // The state at this moment decides, so a test sets alphaBlend before the call and puts it
        // back for the next opaque leaf.
        bool blended = renderer.states[simSceneRenderer::alphaBlend] != 0;
        auto* leaf = new simSceneLeaf(&owner, items.back().get(), nullptr, name, kind, blended, true, false, 0);
        scene->addLeafToNodeTree(leaf);
        return leaf;
    }
    // The reference stays valid when more objects are added, because the vector holds pointers.
    testObject& newObject() {
        objects.push_back(std::make_unique<testObject>());
        return *objects.back();
    }

    testSupport::messageBoxRecorder boxes;
    fakeRenderer renderer;
    std::vector<std::string> drawn;
    std::unique_ptr<simScene> scene;
    sceneEyeCamera* camera = nullptr;
    std::vector<std::unique_ptr<fakeItem>> items;
    std::vector<std::unique_ptr<testObject>> objects;
};

// Follows first children down to a node that has none; in a tree with a single branch that is the
// node with the leaves.
simSceneNode* deepest(simSceneNode* node) {
    while (!node->children.empty()) node = node->children.front();
    return node;
}

}  // namespace

TEST_F(SceneTest, OpaqueLeavesGoToTheNodePassAndBlendedOnesToTheSortedPass) {
    testObject& o = newObject();
    simSceneLeaf* opaque = addLeaf(o, "opaque", {0, 0, -10});
    renderer.states[simSceneRenderer::alphaBlend] = 1;
    simSceneLeaf* glass = addLeaf(o, "glass", {0, 0, -10});
    renderer.states[simSceneRenderer::alphaBlend] = 0;

    // List 0 is for the node pass, and its leaves have an owner node; list 1 is for the sorted
    // pass, whose leaves stay outside the tree.
    EXPECT_EQ(opaque->renderList, 0);
    EXPECT_EQ(glass->renderList, 1);
    EXPECT_NE(opaque->ownerNode, nullptr);
    EXPECT_EQ(glass->ownerNode, nullptr);
    EXPECT_EQ(scene->leafCount, 2);

    scene->renderNodes(nullptr);
    EXPECT_EQ(drawn, (std::vector<std::string>{"opaque"}));
    drawn.clear();
    scene->renderSorted(nullptr);
    EXPECT_EQ(drawn, (std::vector<std::string>{"glass"}));
    EXPECT_EQ(o.findLeaf("glass"), glass);
    EXPECT_EQ(o.findLeafByRenderable(items[0].get()), opaque);
}

TEST_F(SceneTest, EqualStatesShareOnePathAndADifferentStateBranches) {
    testObject& o = newObject();
    renderer.states[3] = 7;
    simSceneLeaf* a = addLeaf(o, "a", {0, 0, -10});
    simSceneLeaf* b = addLeaf(o, "b", {0, 0, -10});
    // Leaves with equal states end at the same node of the last level, 20.
    EXPECT_EQ(a->ownerNode, b->ownerNode);
    EXPECT_EQ(a->ownerNode->stateId, 20);
    EXPECT_EQ(scene->nodeCount, 21);  // the root and one node per state level
    ASSERT_EQ(scene->rootNodes.size(), 1u);
    EXPECT_EQ(scene->rootNodes[0]->leavesBelow, 2);

    // State 3 still holds 7, so the new leaf follows the old path through level 4 and only then
    // parts from it.
    renderer.states[5] = 9;
    simSceneLeaf* c = addLeaf(o, "c", {0, 0, -10});
    EXPECT_NE(c->ownerNode, a->ownerNode);
    EXPECT_EQ(scene->nodeCount, 21 + 16);  // a new branch from level 5 down to 20
    simSceneNode* level3 = scene->rootNodes[0]->children[0]->children[0]->children[0];
    EXPECT_EQ(level3->stateId, 3);
    EXPECT_EQ(level3->stateValue, 7u);
    EXPECT_EQ(level3->children[0]->children.size(), 2u);  // level 4 holds the split at level 5

    // The node pass sets the nodes' states; the override list replaces one id's values.
    renderer.states[5] = 0;
    scene->stateOverrides.push_back({5, 42});
    scene->renderNodes(nullptr);
    scene->stateOverrides.clear();
    // Two nodes sit at level 5, with the values 0 and 9. Both are set as 42, so the override
    // applies whatever value the node holds.
    std::vector<uintptr_t> fives;
    for (auto& s : renderer.sets)
        if (s.first == 5) fives.push_back(s.second);
    EXPECT_EQ(fives, (std::vector<uintptr_t>{42, 42}));
    EXPECT_EQ(drawn, (std::vector<std::string>{"a", "b", "c"}));

    // Takes the id, the old value and the new one: the level 3 node held 7 and now holds 8.
    scene->replaceNodeStateValue(3, 7, 8);
    EXPECT_EQ(level3->stateValue, 8u);
}

TEST_F(SceneTest, DeletingTheLastLeafOfABranchPrunesItButKeepsTheRoot) {
    testObject& o = newObject();
    simSceneLeaf* a = addLeaf(o, "a", {0, 0, -10});
    renderer.states[12] = 1;
    simSceneLeaf* b = addLeaf(o, "b", {0, 0, -10});
    // Levels 12 to 20 branch off, which makes 9 nodes; the levels above are shared.
    EXPECT_EQ(scene->nodeCount, 21 + 9);
    // The leaf leaves its owner's list too, and its empty nodes go up to level 11, where the
    // branch joined the path that is still in use.
    delete b;
    EXPECT_EQ(scene->nodeCount, 21);
    EXPECT_EQ(o.leaves, (std::vector<simSceneLeaf*>{a}));
    EXPECT_EQ(deepest(scene->rootNodes[0]), a->ownerNode);
    delete a;
    EXPECT_EQ(scene->nodeCount, 1);
    ASSERT_EQ(scene->rootNodes.size(), 1u);
    EXPECT_EQ(scene->rootNodes[0]->leavesBelow, 0);
    EXPECT_EQ(scene->leafCount, 0);
    EXPECT_TRUE(scene->renderLists[0].empty());
}

TEST_F(SceneTest, BlendedLeavesDrawFromFarthestToNearestInAStableOrder) {
    testObject& o = newObject();
    renderer.states[simSceneRenderer::alphaBlend] = 1;
    // Nearer and farther leaves; the first and third lie equally far.
    addLeaf(o, "first", {0, 0, -5.5f});
    addLeaf(o, "second", {0, 0, -1.5f});
    addLeaf(o, "third", {0, 0, -5.5f});
    addLeaf(o, "helper", {0, 0, -3}, 5);  // not ordinary: never sorted
    scene->renderSorted(nullptr);
    // The distance is taken to the nearest corner of the box: 0.25 + 0.25 + 25 = 25.5 for the
    // first and third, 1.5 for the second. The list is kept nearest first and drawn from its end,
    // so of two equal leaves the one added later is drawn first.
    EXPECT_EQ(drawn, (std::vector<std::string>{"third", "first", "second"}));
    EXPECT_FLOAT_EQ(scene->sortedLeaves[0]->squaredDistance, 1.5f);  // corner (0.5, 0.5, -1)
}

TEST_F(SceneTest, InvisibleTransparentOrCulledLeavesAreNotDrawn) {
    testObject& shown = newObject();
    testObject& hidden = newObject();
    addLeaf(shown, "visible", {0, 0, -10});
    simSceneLeaf* faded = addLeaf(shown, "faded", {0, 0, -10});
    // The last argument is alpha; at 0 the leaf stays in the scene but is skipped.
    faded->setColour(255, 255, 255, 0);
    // Its box lies from z 9.5 to 10.5, behind a camera that looks down -z.
    addLeaf(shown, "behind", {0, 0, 10});
    addLeaf(hidden, "hidden", {0, 0, -10});
    hidden.visible = false;
    addLeaf(shown, "shadowOnly", {0, 0, -10}, 4);
    scene->renderNodes(nullptr);
    EXPECT_EQ(drawn, (std::vector<std::string>{"visible"}));

    // Moved in front of the camera by its transform, the leaf behind is drawn.
    drawn.clear();
    simSceneLeaf* behind = shown.findLeaf("behind");
    simMatrix toFront = simMatrixTranslation(0, 0, -20);
    behind->setTransform(toFront);
    EXPECT_FLOAT_EQ(behind->worldVolume.centre.z, -10.0f);
    scene->renderNodes(nullptr);
    EXPECT_EQ(drawn, (std::vector<std::string>{"visible", "behind"}));
    // The moved leaf is drawn last, so its matrix is the one the renderer still holds.
    EXPECT_EQ(renderer.world, toFront);
}

TEST_F(SceneTest, OrdinaryAndShadowOnlyLeavesCastShadowsAndOnlyOrdinaryOnesGlow) {
    testObject& o = newObject();
    addLeaf(o, "ordinary", {0, 0, -10});
    addLeaf(o, "collision", {0, 0, -10}, 3);
    addLeaf(o, "shadowOnly", {0, 0, -10}, 4);
    addLeaf(o, "helper", {0, 0, -10}, 5);
    // Kinds 0 and 4 cast shadows, 3 and 5 do not; one of the four leaves enters a glow list, and
    // not as a source.
    ASSERT_EQ(scene->shadowCasters.size(), 2u);
    EXPECT_EQ(scene->shadowCasters[0]->name, "ordinary");
    EXPECT_EQ(scene->shadowCasters[1]->name, "shadowOnly");
    EXPECT_EQ(scene->glowOthers.size(), 1u);
    EXPECT_TRUE(scene->glowSources.empty());
    // The owner deletes its leaves, and each one leaves the shadow list and the count as it goes.
    objects.clear();
    EXPECT_TRUE(scene->shadowCasters.empty());
    EXPECT_EQ(scene->leafCount, 0);
}

TEST_F(SceneTest, LeafMatricesComposeAndReachTheObjectRecords) {
    testObject& o = newObject();
    o.setNodeCount(2);
    EXPECT_EQ(o.nodeRecords[1].colour.alpha, 255);
    EXPECT_EQ(o.nodeRecords[1].colour.red, 0);
    simSceneLeaf* leaf = addLeaf(o, "part", {0, 0, -10});
    leaf->nodeIndex = 1;
    simMatrix world = simMatrixTranslation(1, 0, 0), pre = simMatrixScaling(2, 2, 2), post = simMatrixTranslation(0, 3, 0);
    simMatrix local = simMatrixRotationY(0.5f);
    // The setters run in another order than the product, so the final matrix has to be composed
    // from the stored parts. Scaling by 2 and moving by 1 do not commute: with world before pre,
    // the move along x would come out as 2 instead of 1.
    leaf->setLocalTransform(&local);
    leaf->setTransform(world);
    leaf->setPreTransform(&pre);
    leaf->setPostTransform(&post);
    EXPECT_EQ(leaf->finalMatrix, local * pre * world * post);
    // Red, green, blue, alpha: blue is 30, and the alpha of 40 becomes about 0.157 as a float.
    leaf->setColour(10, 20, 30, 40);
    leaf->copyNodeTransformToObject();
    leaf->copyNodeMatricesToObject();
    EXPECT_EQ(o.nodeRecords[1].finalMatrix, leaf->finalMatrix);
    EXPECT_EQ(o.nodeRecords[1].colour.blue, 30);
    EXPECT_FLOAT_EQ(o.nodeRecords[1].colourFloats[3], 40 / 255.0f);
    EXPECT_EQ(o.nodeRecords[1].preTransform, pre);
    // Null puts the default matrix back.
    leaf->setPreTransform(nullptr);
    EXPECT_EQ(leaf->preTransform, simMatrix());
}

// The ids before the call, the id passed to markChanged, and the ids expected after it.
struct ChangeCase {
    int startCurrent, startPrevious, id, current, previous;
};
// In the second row the current 5 moves to previous as 7 comes in; in the third 7 is already
// current, so previous keeps 5 and does not become 7.
static const ChangeCase changeCases[] = {
    {0, 0, 5, 5, 5},   // first id: previous takes the id itself
    {5, 5, 7, 7, 5},
    {7, 5, 7, 7, 5},   // the same id again changes nothing
    {7, 5, 0, 7, 5},   // id 0 only marks the change
};

TEST_F(SceneTest, MarkChangedKeepsTheCurrentAndPreviousIds) {
    testObject& o = newObject();
    for (const auto& c : changeCases) {
        o.currentId = c.startCurrent;
        o.previousId = c.startPrevious;
        // Cleared for each row, so that the flag must come from this call even when the ids stay
        // as they were.
        o.changed = false;
        o.markChanged(c.id);
        EXPECT_TRUE(o.changed);
        EXPECT_EQ(o.currentId, c.current) << c.id;
        EXPECT_EQ(o.previousId, c.previous) << c.id;
    }
}

TEST_F(SceneTest, RenderPreparesObjectsAndDrawsOncePerCamera) {
    testObject& o = newObject();
    addLeaf(o, "part", {0, 0, -10});
    scene->render(false, false);  // no camera in the scene: nothing at all
    EXPECT_EQ(o.prepared, 0);
    scene->cameras.cameras.push_back(camera);
    // Belongs to the scene once it is in the camera list, so the test does not delete it.
    auto* second = new sceneEyeCamera();
    scene->cameras.cameras.push_back(second);
    o.changed = true;
    scene->render(false, false);
    // Objects are prepared once per render and not once per camera. The change mark is cleared by
    // render itself, since this object's prepareForRender only counts.
    EXPECT_EQ(o.prepared, 1);
    EXPECT_FALSE(o.changed);
    EXPECT_EQ(renderer.cameraPasses, 2);
    EXPECT_EQ(drawn, (std::vector<std::string>{"part", "part"}));
    // Both states start at 0 and the test does not touch them, so these values are what render
    // leaves behind.
    EXPECT_EQ(renderer.states[simSceneRenderer::alphaBlend], 1u);
    EXPECT_EQ(renderer.states[simSceneRenderer::depthFunction], 4u);
    camera = nullptr;  // the scene deletes its cameras
}
