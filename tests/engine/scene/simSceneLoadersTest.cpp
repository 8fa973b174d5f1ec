/*
 * Loads a small model and an animation of its "rotor" node from files in a temporary folder and
 * checks the links between the two. The tests register the scene loaders, load the geometry, then
 * load the animation with the geometry's name, and look both up in the cache. The first test
 * compares node pointers; the others let the geometry go while its animation still exists. Where a
 * test ends on the message-box recorder, no load or release may have raised a message.
 */
#include "engine/scene/simSceneLoaders.h"

#include <gtest/gtest.h>

#include "engine/core/simResources.h"
#include "engine/scene/simAnimation.h"
#include "engine/scene/simGeometry.h"
#include "tests/engine/scene/sceneFixtures.h"
#include "tests/support/testSupport.h"

TEST(SceneLoaders, TheCacheLoadsGeometryAndAnimationFilesByExtension) {
    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    geoWriter::model m = sceneFixtures::modelWithRoots({{"rotor", 1}});
    testSupport::writeFile(folder.file("heli.geo"), geoWriter::encodeGeometry(m));
    geoWriter::animation a;
    // The entry is tied to the model by name: "rotor" is also the root node of the geometry
    // written above.
    a.nodes.push_back({"rotor", 0, 0, {geoWriter::animationKey(), geoWriter::animationKey()}});
    testSupport::writeFile(folder.file("spin.anm"), geoWriter::encodeAnimation(a));

    registerSceneLoaders();
    simResources cache;
    EXPECT_TRUE(cache.loadResource(nullptr, "", folder.file("heli.geo"), "", true, true, 3));
    // The fourth argument names the geometry that the animation moves, so heli.geo has to be in
    // the cache before this load.
    EXPECT_TRUE(cache.loadResource(nullptr, "", folder.file("spin.anm"), "heli.geo", true, true, 3));
    auto* geometry = dynamic_cast<simGeometry*>(cache.getResource("heli.geo", false));
    auto* animation = dynamic_cast<simAnimation*>(cache.getResource("spin.anm", false));
    ASSERT_NE(geometry, nullptr);
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->nodes.size(), 1u);
    // Comparing pointers rather than names shows that the animation refers to the cached
    // geometry's own node and not to a copy.
    EXPECT_EQ(animation->nodes[0]->node, geometry->findNode("rotor"));
    EXPECT_TRUE(boxes.shown.empty());
    // Here the animation goes first, while the nodes it points to still exist. The tests below
    // take the opposite order.
    delete animation;
    delete geometry;
}

namespace {

// A helicopter geometry "heli.geo" with the node "rotor" and its animation "spin.anm", written
// to the folder. The names sort the geometry before the animation, as the cache releases them.
void writeHeliAndSpin(const testSupport::tempFolder& folder) {
    geoWriter::model m = sceneFixtures::modelWithRoots({{"rotor", 1}});
    testSupport::writeFile(folder.file("heli.geo"), geoWriter::encodeGeometry(m));
    geoWriter::animation a;
    a.nodes.push_back({"rotor", 0, 0, {geoWriter::animationKey(), geoWriter::animationKey()}});
    testSupport::writeFile(folder.file("spin.anm"), geoWriter::encodeAnimation(a));
}

}  // namespace

// The cache deletes a collection's resources in the order they joined it and, at shut-down, in
// name order: in both cases the geometry goes before the animation that points into its nodes.
// AddressSanitizer reports any read of the deleted nodes.
enum class releaseWay { destroyCollection, cacheShutDown };
class GeometryAnimationRelease : public ::testing::TestWithParam<releaseWay> {};

TEST_P(GeometryAnimationRelease, TheCacheReleasesAGeometryBeforeItsAnimationSafely) {
    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    writeHeliAndSpin(folder);
    registerSceneLoaders();
    // Held by pointer so that the shut-down can happen inside the test, before the message boxes
    // are checked.
    auto cache = std::make_unique<simResources>();
    // Set before the loads, so that both resources join "model" and destroying that collection
    // reaches them.
    cache->setCurrentCollection("model");
    ASSERT_TRUE(cache->loadResource(nullptr, "", folder.file("heli.geo"), "", true, true, 3));
    ASSERT_TRUE(cache->loadResource(nullptr, "", folder.file("spin.anm"), "heli.geo", true, true, 3));
    auto* animation = dynamic_cast<simAnimation*>(cache->getResource("spin.anm", false));
    ASSERT_NE(animation, nullptr);
    animation->applyKeys(0.5);
    if (GetParam() == releaseWay::destroyCollection) {
        cache->destroyCollection("model");
        cache->collectGarbage(true);
        EXPECT_EQ(cache->getResource("heli.geo", false), nullptr);
        EXPECT_EQ(cache->getResource("spin.anm", false), nullptr);
    }
    // With cacheShutDown both resources are still loaded here and the destructor has to release
    // them. After destroyCollection it runs on a cache in which neither can be found.
    cache.reset();
    EXPECT_TRUE(boxes.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(SceneLoaders, GeometryAnimationRelease,
                         ::testing::Values(releaseWay::destroyCollection, releaseWay::cacheShutDown),
                         [](const ::testing::TestParamInfo<releaseWay>& info) {
                             // GoogleTest makes this part of the test's name, where spaces are not
                             // allowed.
                             return info.param == releaseWay::destroyCollection ? "DestroyingTheCollection"
                                                                                : "ShuttingTheCacheDown";
                         });

TEST(SceneLoaders, AnAnimationOutlivingItsGeometryLetsGoOfTheNodes) {
    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    writeHeliAndSpin(folder);
    registerSceneLoaders();
    simResources cache;
    ASSERT_TRUE(cache.loadResource(nullptr, "", folder.file("heli.geo"), "", true, true, 3));
    ASSERT_TRUE(cache.loadResource(nullptr, "", folder.file("spin.anm"), "heli.geo", true, true, 3));
    auto* geometry = dynamic_cast<simGeometry*>(cache.getResource("heli.geo", false));
    auto* animation = dynamic_cast<simAnimation*>(cache.getResource("spin.anm", false));
    ASSERT_NE(geometry, nullptr);
    ASSERT_NE(animation, nullptr);
    delete geometry;
    EXPECT_EQ(animation->geometry, nullptr);
    // The entry for "rotor" stays in the list with its node pointer set to null, so code that
    // walks the entries has to expect null nodes.
    ASSERT_EQ(animation->nodes.size(), 1u);
    EXPECT_EQ(animation->nodes[0]->node, nullptr);
    animation->applyKeys(1.0);  // touches no node
    delete animation;
}
