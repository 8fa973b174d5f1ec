/*
 * Checks how simAnimation reads encoded keys, ties each record to a node of a cached geometry and
 * blends the keys into a matrix. The fixture writes and loads a small geometry with a "body" root
 * and a "propeller" child, and load() does the same for an animation that refers to it by name.
 * Sampling takes two steps: applyKeys() leaves the current and next key on the shared geometry
 * node, then nodeMatrix() blends them for the same time. Errors show up as message boxes, which
 * the fixture records.
 */
#include "engine/scene/simAnimation.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/simResources.h"
#include "engine/scene/simGeometry.h"
#include "tests/engine/scene/sceneFixtures.h"
#include "tests/support/testSupport.h"

using namespace sceneFixtures;

namespace {

// Element i is base + i, so a value tells both its key and its place: 206 is element 6, row 1,
// column 2, of key(200).
geoWriter::animationKey key(float base, uint32_t disabled = 0) {
    geoWriter::animationKey k;
    k.disabled = disabled;
    for (int i = 0; i < 16; ++i) k.matrix[i] = base + i;
    return k;
}

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        cache = std::make_unique<simResources>();
        geoWriter::model m = modelWithRoots({{"body", 1}});
        m.roots[0].children.push_back(boxNode(m, "propeller", 1));
        // The bounds were computed before the propeller was added, so they are computed again with
        // it.
        geoWriter::computeBounds(m);
        std::string path = folder.file("plane.geo");
        testSupport::writeFile(path, geoWriter::encodeGeometry(m));
        geometry = new simGeometry(nullptr, path, "");
    }
    void TearDown() override {
        // Animations local to a test are gone by now. They clear key pointers on this geometry's
        // nodes, so the geometry has to outlive them.
        delete geometry;
        cache.reset();
    }
    std::unique_ptr<simAnimation> load(const geoWriter::animation& a, const std::string& geometryName = "plane.geo") {
        // Each call overwrites the same file, and its path appears in the message that the
        // truncation test expects.
        std::string path = folder.file("spin.anm");
        testSupport::writeFile(path, geoWriter::encodeAnimation(a));
        return std::make_unique<simAnimation>(nullptr, path, geometryName);
    }
    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    std::unique_ptr<simResources> cache;
    simGeometry* geometry = nullptr;
};

}  // namespace

TEST_F(AnimationTest, ReadsKeysInFileOrderAndFindsTheirNode) {
    geoWriter::animation a;
    a.frameValue = 30;
    a.nodes.push_back({"propeller", 4, 5, {key(0), key(100, 1), key(200)}});
    auto anim = load(a);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(anim->getTypeName(), "simAnimation");
    EXPECT_EQ(anim->frameValue, 30u);
    ASSERT_EQ(anim->nodes.size(), 1u);
    const simAnimationNode& n = *anim->nodes[0];
    EXPECT_EQ(n.node, geometry->findNode("propeller"));
    EXPECT_EQ(n.value0, 4u);
    EXPECT_EQ(n.value1, 5u);
    EXPECT_EQ(n.keyCount, 3u);
    ASSERT_EQ(n.keys.size(), 3u);
    EXPECT_FLOAT_EQ(n.keys[0]->matrix.m[0][0], 0.0f);
    EXPECT_FLOAT_EQ(n.keys[1]->matrix.m[3][3], 115.0f);  // row by row: element 15
    EXPECT_FLOAT_EQ(n.keys[2]->matrix.m[1][2], 206.0f);
    EXPECT_EQ(n.keys[1]->disabled, 1u);
}

TEST_F(AnimationTest, InterpolatesByTheFractionOfTheTime) {
    geoWriter::animation a;
    a.nodes.push_back({"propeller", 0, 0, {key(0), key(10), key(20)}});
    auto anim = load(a);
    simHeirachyNode* prop = geometry->findNode("propeller");
    anim->applyKeys(2.25);  // key 2 to key 0 (the keys wrap round), fraction 0.25
    ASSERT_EQ(prop->currentKey, anim->nodes[0]->keys[2].get());
    ASSERT_EQ(prop->nextKey, anim->nodes[0]->keys[0].get());
    sceneMath::matrix parent = sceneMath::translation(1, 2, 3);
    sceneMath::matrix m = simAnimation::nodeMatrix(*prop, parent, 2.25);
    sceneMath::matrix expected;
    // The blend is per element, before the parent is applied: element 0 is 0.75 * 20 + 0.25 * 0 =
    // 15.
    for (int i = 0; i < 16; ++i) expected.m[i / 4][i % 4] = 0.75f * (20 + i) + 0.25f * (0 + i);
    expected = expected * parent;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.m[r][c], expected.m[r][c], 1e-4f) << r << "," << c;

    anim->applyKeys(0.5);
    EXPECT_EQ(prop->currentKey, anim->nodes[0]->keys[0].get());
    EXPECT_EQ(prop->nextKey, anim->nodes[0]->keys[1].get());
    anim.reset();  // the node lets go of the deleted keys
    EXPECT_EQ(prop->currentKey, nullptr);
    // With no current key the node adds nothing, and the parent matrix comes back unchanged.
    EXPECT_EQ(simAnimation::nodeMatrix(*prop, parent, 0.5), parent);
}

TEST_F(AnimationTest, ADisabledKeyFallsBackToTheParentMatrix) {
    geoWriter::animation a;
    a.nodes.push_back({"propeller", 0, 0, {key(0), key(10, 1)}});
    auto anim = load(a);
    simHeirachyNode* prop = geometry->findNode("propeller");
    sceneMath::matrix parent = sceneMath::translation(4, 0, 0);
    // The disabled key is the next one at 0.0 and 0.5 and the current one at 1.25. Either place is
    // enough, even at fraction 0, where it would have no weight.
    for (double t : {0.0, 0.5, 1.25}) {
        anim->applyKeys(t);
        EXPECT_EQ(simAnimation::nodeMatrix(*prop, parent, t), parent) << t;
    }
}

TEST_F(AnimationTest, InterpolateMatricesRejectsMissingMatrices) {
    sceneMath::matrix a, b, out;
    EXPECT_TRUE(simAnimation::interpolateMatrices(&out, &a, &b, 0.5f));
    EXPECT_FALSE(simAnimation::interpolateMatrices(&out, nullptr, &b, 0.5f));
    EXPECT_FALSE(simAnimation::interpolateMatrices(nullptr, &a, &b, 0.5f));
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "interpolateMatrices - invalid params");
}

TEST_F(AnimationTest, UnknownNodesAndGeometriesAreReportedAndKept) {
    geoWriter::animation a;
    // The unknown name comes first, to show that reading goes on to the propeller after the error.
    a.nodes.push_back({"rudder", 0, 0, {key(0)}});
    a.nodes.push_back({"propeller", 0, 0, {key(0)}});
    auto anim = load(a);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "error: heirachyNode not found inside animationNode (rudder)");
    ASSERT_EQ(anim->nodes.size(), 2u);
    EXPECT_EQ(anim->nodes[0]->node, nullptr);
    EXPECT_NE(anim->nodes[1]->node, nullptr);
    anim->applyKeys(0);  // a record without a node is left alone

    boxes.shown.clear();
    auto orphan = load(a, "other.geo");
    ASSERT_GE(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "simAnimation-could not locate geometry-resource (other.geo)");
    ASSERT_EQ(orphan->nodes.size(), 2u);
    // Without the geometry even the propeller, found in the first load, has no node, but its
    // record stays.
    EXPECT_EQ(orphan->nodes[1]->node, nullptr);
}

TEST_F(AnimationTest, TruncatedAndOversizedFilesFailCleanly) {
    geoWriter::animation a;
    a.nodes.push_back({"propeller", 0, 0, {key(0), key(10)}});
    a.nodes.push_back({"body", 0, 0, {key(0)}});
    const std::string bytes = geoWriter::encodeAnimation(a);
    auto anim = load(a);
    // Tries each proper prefix on one object, so the first failure must also drop the records that
    // load() read.
    for (size_t length = 0; length < bytes.size(); ++length) {
        boxes.shown.clear();
        EXPECT_FALSE(anim->readFromMemory(bytes.substr(0, length))) << length;
        EXPECT_TRUE(anim->nodes.empty()) << length;
        ASSERT_FALSE(boxes.shown.empty()) << length;
        EXPECT_EQ(boxes.shown.back().text, "simAnimation- file handle not opened (" + folder.file("spin.anm") + ")");
    }
    // The node count is at byte 4. The first record starts at 8 with a 128-byte name and two
    // 4-byte values, which puts its key count at 144. That count is really 2; with 3, the extra
    // key would eat into the "body" record and the data would end too soon.
    struct { const char* what; size_t offset; uint32_t value; } cases[] = {
        {"nodes", 4, 0xFFFFFFFFu},
        {"keys", 8 + 128 + 8, 0x7FFFFFFFu},
        {"keys by one", 8 + 128 + 8, 3},
    };
    for (const auto& c : cases) {
        std::string patched = bytes;
        patchU32(patched, c.offset, c.value);
        EXPECT_FALSE(anim->readFromMemory(patched)) << c.what;
        EXPECT_TRUE(anim->nodes.empty()) << c.what;
    }
    // Earlier failures leave the object usable: the intact bytes still load.
    EXPECT_TRUE(anim->readFromMemory(bytes));
    EXPECT_EQ(anim->nodes.size(), 2u);
}

TEST_F(AnimationTest, AnUnreadableFileGivesNoRecords) {
    // The constructor reports a missing file with the same message as damaged data and leaves an
    // empty animation.
    simAnimation anim(nullptr, folder.file("absent.anm"), "plane.geo");
    EXPECT_TRUE(anim.nodes.empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "simAnimation- file handle not opened (" + folder.file("absent.anm") + ")");
}
