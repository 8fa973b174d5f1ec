#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/physics/simDynamicObjectComponent.h"
#include "engine/physics/simTriMeshData.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneDynamicVisual.h"
#include "engine/scene/simSceneGeometryNode.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simSceneObject.h"
#include "tests/support/physicsTestWorld.h"
#include "tests/engine/scene/sceneFixtures.h"

using namespace physicsTest;

namespace {

class dynamicObject : public simSceneObject {
public:
    void prepareForRender() override {}
};

// A node holding a box of the given size whose vertices are centred on the point.
geoWriter::node boxAt(geoWriter::model& m, const std::string& name, const vec3& size, const vec3& centre) {
    std::vector<geoWriter::vertex> tris = geoWriter::boxTriangles(size.x, size.y, size.z);
    for (auto& v : tris) {
        v.position[0] += centre.x;
        v.position[1] += centre.y;
        v.position[2] += centre.z;
    }
    return geoWriter::makeMeshNode(m, name, tris, 0);
}

// A geometry read from the encoded model (no renderer: the vertices stay in memory only).
std::unique_ptr<simGeometry> readGeometry(geoWriter::model& m) {
    geoWriter::computeBounds(m);
    auto geometry = std::make_unique<simGeometry>(nullptr, "", "");
    EXPECT_TRUE(geometry->readFromMemory(geoWriter::encodeGeometry(m)));
    return geometry;
}

geoWriter::model emptyModel() {
    geoWriter::model m;
    geoWriter::material paint;
    paint.textures = {"none"};
    m.materials.push_back(paint);
    return m;
}

}  // namespace

TEST(SceneDynamics, GeometryNodeHandsItsLayersRangesAndBoundsToThePhysics) {
    world w;
    geoWriter::model m = emptyModel();
    m.roots.push_back(boxAt(m, "ground", vec3(200, 20, 200), vec3(0, 30, 0)));
    m.roots[0].children.push_back(boxAt(m, "post", vec3(2, 2, 2), vec3(50, 30, 50)));  // inside the ground
    std::unique_ptr<simGeometry> geometry = readGeometry(m);
    simSceneGeometryNode ground(geometry->findNode("ground"));
    simSceneGeometryNode post(geometry->findNode("post"));

    EXPECT_EQ(ground.getNodeName(), "ground");
    EXPECT_EQ(post.getNodeIndex(), geometry->findNode("post")->index);
    EXPECT_EQ(ground.getNodeBounds().min, simVector3(-100, 20, -100));
    EXPECT_EQ(ground.getNodeBounds().max, simVector3(100, 40, 100));
    std::vector<std::pair<int, int>> ranges{{7, 7}};
    ground.getVertexRanges(ranges);
    EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{0, 36}}));
    post.getVertexRanges(ranges);
    EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{36, 72}}));

    int count = 0;
    const unsigned char* data = post.lockVertices(count);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(post.isLocked());
    EXPECT_EQ(count, 72);
    float p[3];
    std::memcpy(p, data + 36 * simDynamicGeometryNode::vertexStride, sizeof p);
    EXPECT_NEAR(p[0], 50, 1.0001f);  // a corner of the post
    EXPECT_NEAR(p[1], 30, 1.0001f);
    post.unlockVertices();
    EXPECT_FALSE(post.isLocked());

    // A node without vertices and no node at all give nothing to build from.
    simSceneGeometryNode none(nullptr);
    EXPECT_EQ(none.lockVertices(count), nullptr);
    EXPECT_EQ(count, 0);
    none.getVertexRanges(ranges);
    EXPECT_TRUE(ranges.empty());
    EXPECT_EQ(w.dynamics->createTriMeshDataFromNode(&none), nullptr);
}

TEST(SceneDynamics, MeshOfABoxNodeHasTwelveTrianglesAndABodyRestsOnItsTopFace) {
    world w;
    geoWriter::model m = emptyModel();
    m.roots.push_back(boxAt(m, "ground", vec3(200, 20, 200), vec3(0, 30, 0)));  // top face at y = 40
    std::unique_ptr<simGeometry> geometry = readGeometry(m);
    simSceneGeometryNode node(geometry->findNode("ground"));

    std::unique_ptr<simTriMeshData> mesh(w.dynamics->createTriMeshDataFromNode(&node));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getTriangleCount(), 12);
    EXPECT_FALSE(node.isLocked());

    // The same node as a mesh shape of a body: centred on the node's box.
    object holder(false);
    simDynamicObjectBody* carrier = addBoxBody(holder, "carrier", vec3(0, -500, 0), vec3(1, 1, 1), 1);
    simDynamicObjectShape* shape = carrier->addShapeTrimesh("groundMesh", "", &node);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->getKind(), simDynamicObjectShape::trimesh);
    EXPECT_EQ(shape->getOffset(), vec3(0, 30, 0));

    auto floor = std::make_unique<surface>(dCreateTriMesh(w.dynamics->getSpace(), mesh->getData(), nullptr, nullptr, nullptr));
    object o;
    simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 70, 0), vec3(20, 20, 20), 1);
    w.step(600);
    EXPECT_GT(floor->reacts, 0);
    // Resting on the top face: half the box above it, less the surface layer and the soft contact.
    EXPECT_NEAR(b->getPosition().y, 40 + 10 - 1 - 0.245f, 0.3);
    EXPECT_LT(b->getSpeed(), 1.0f);
    floor.reset();  // the geometry goes before the mesh data it reads
}

// A model drawn at (5, 300, 7): a fuselage and a wing node whose box is centred at (30, 0, 0);
// the physics has a main body with a wing panel and a spare "wing" body waiting elsewhere.
TEST(SceneDynamics, DetachedPartTakesTheDrawnNodesPlaceAndItsLeafFollowsTheBody) {
    world w;
    geoWriter::model m = emptyModel();
    m.roots.push_back(boxAt(m, "fuselage", vec3(40, 20, 40), vec3(0, 0, 0)));
    m.roots[0].children.push_back(boxAt(m, "wing", vec3(20, 2, 10), vec3(30, 0, 0)));
    std::unique_ptr<simGeometry> geometry = readGeometry(m);
    simScene scene;
    dynamicObject drawn;
    mat4 placed = simDynamicMath::translationMatrix(vec3(5, 300, 7));
    geometry->createSceneLeaves(&scene, &drawn, &placed, 0, false, false);
    simSceneLeaf* wingLeaf = drawn.findLeaf("wing");
    ASSERT_NE(wingLeaf, nullptr);

    simSceneDynamicVisual visual(&drawn);
    simSceneGeometryNode wingNode(geometry->findNode("wing"));
    std::vector<simSceneLeaf*> leaves;
    visual.findLeaves("wing", leaves);
    ASSERT_EQ(leaves, std::vector<simSceneLeaf*>{wingLeaf});
    visual.findLeaves("nothing", leaves);
    EXPECT_EQ(leaves.size(), 1u);
    vec3 drawnAt = visual.getLeafWorldPosition(wingLeaf);
    EXPECT_NEAR(drawnAt.x, 35, 1e-4);
    EXPECT_NEAR(drawnAt.y, 300, 1e-4);
    EXPECT_NEAR(drawnAt.z, 7, 1e-4);
    EXPECT_EQ(visual.getNodeMatrix(wingNode.getNodeIndex()), placed);
    EXPECT_EQ(visual.getNodeMatrix(99), mat4());

    object o(false);
    simDynamicObjectBody* main = addBoxBody(o, "main", vec3(5, 300, 7), vec3(40, 20, 40), 2);
    main->addShapeBox("wingPanel", "", vec3(30, 0, 0), vec3(20, 2, 10));
    mat4 waiting;
    simBoundingBox wingBounds = wingNode.getNodeBounds();
    simDynamicObjectBody* spare = o.addBody("wing", 0.2f, vec3(), &waiting, &wingBounds, 0, 0, false);
    spare->disable();
    o.visual = &visual;
    o.holdBodies = {0};
    simDynamicObjectComponent* part = o.addComponent("wing", &wingNode, 0, "wingPanel", "", 1, 100, "onWingOff", "", 0);

    w.clock.advanceMs(300);  // past the break guard
    part->checkImpact(150, false);
    w.app->setPaused(true);  // the detach runs in the pre-step; nothing moves in this step
    w.step();
    EXPECT_TRUE(wingLeaf->attachedToBody);
    EXPECT_EQ(wingLeaf->followedBody, spare);
    vec3 at = spare->getPosition();
    EXPECT_NEAR(at.x, 35, 1e-3);
    EXPECT_NEAR(at.y, 300, 1e-3);
    EXPECT_NEAR(at.z, 7, 1e-3);
    ASSERT_EQ(spare->shapes.size(), 1u);

    // Drawn with the body, the leaf stays where it was drawn...
    w.dynamics->interpolate(1.0);
    visual.updateFollowingLeaves();
    EXPECT_EQ(wingLeaf->world, *spare->renderMatrix);
    vec3 still = visual.getLeafWorldPosition(wingLeaf);
    EXPECT_NEAR(still.x, 35, 1e-3);
    EXPECT_NEAR(still.y, 300, 1e-3);
    EXPECT_NEAR(still.z, 7, 1e-3);

    // ...and moves with it.
    w.app->setPaused(false);
    spare->setLinearVelocity(vec3(0, 0, 100));
    w.step(10);
    w.dynamics->interpolate(1.0);
    visual.updateFollowingLeaves();
    EXPECT_EQ(wingLeaf->world, *spare->renderMatrix);
    vec3 moved = visual.getLeafWorldPosition(wingLeaf);
    vec3 body = spare->getPosition();
    EXPECT_GT(moved.z, 7 + 5);
    EXPECT_NEAR(moved.x, body.x, 1e-3);
    EXPECT_NEAR(moved.y, body.y, 1e-3);
    EXPECT_NEAR(moved.z, body.z, 1e-3);
    // The fuselage's leaf follows nothing and keeps its matrix.
    EXPECT_EQ(drawn.findLeaf("fuselage")->followedBody, nullptr);
    EXPECT_EQ(drawn.findLeaf("fuselage")->world, placed);
}
