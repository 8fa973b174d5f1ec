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
    a.nodes.push_back({"rotor", 0, 0, {geoWriter::animationKey(), geoWriter::animationKey()}});
    testSupport::writeFile(folder.file("spin.anm"), geoWriter::encodeAnimation(a));

    registerSceneLoaders();
    simResources cache;
    EXPECT_TRUE(cache.loadResource(nullptr, "", folder.file("heli.geo"), "", true, true, 3));
    EXPECT_TRUE(cache.loadResource(nullptr, "", folder.file("spin.anm"), "heli.geo", true, true, 3));
    auto* geometry = dynamic_cast<simGeometry*>(cache.getResource("heli.geo", false));
    auto* animation = dynamic_cast<simAnimation*>(cache.getResource("spin.anm", false));
    ASSERT_NE(geometry, nullptr);
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->nodes.size(), 1u);
    EXPECT_EQ(animation->nodes[0]->node, geometry->findNode("rotor"));
    EXPECT_TRUE(boxes.shown.empty());
    // The animation must go before the geometry whose nodes it points into.
    delete animation;
    delete geometry;
}
