#include <gtest/gtest.h>

#include <cstring>

#include "engine/physics/simTriMeshData.h"
#include "tests/support/physicsTestWorld.h"

using namespace physicsTest;

struct NodeCase {
    const char* name;
    int vertices;
    std::vector<std::pair<int, int>> ranges;
    int triangles;  // -1: no mesh
};
static const NodeCase nodeCases[] = {
    {"six vertices", 6, {{0, 6}}, 2},
    {"two ranges", 9, {{0, 3}, {6, 9}}, 2},
    {"no layers", 6, {}, -1},
    {"empty range", 6, {{2, 2}}, -1},
    {"range past the buffer", 6, {{3, 600}}, 1},
};

TEST(TriMesh, NodeBuilderReadsTheDrawnVertices) {
    for (const auto& c : nodeCases) {
        world w;
        geometryNode node;
        for (int i = 0; i < c.vertices; ++i) node.addVertex(vec3(float(i), float(i % 2), float(i % 3)));
        node.ranges = c.ranges;
        std::unique_ptr<simTriMeshData> mesh(w.dynamics->createTriMeshDataFromNode(&node));
        EXPECT_EQ(node.locks, node.unlocks) << c.name;
        if (c.triangles < 0) {
            EXPECT_EQ(mesh, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(mesh, nullptr) << c.name;
        EXPECT_EQ(mesh->getTriangleCount(), c.triangles) << c.name;
        for (size_t i = 0; i < mesh->getIndices().size(); ++i) EXPECT_EQ(mesh->getIndices()[i], dTriIndex(i));
    }
}

TEST(TriMesh, SixVerticesMakeTwoTrianglesWithTheirPositions) {
    world w;
    geometryNode node;
    for (int i = 0; i < 6; ++i) node.addVertex(vec3(float(i), 2.0f * i, 3.0f * i));
    node.ranges = {{0, 6}};
    std::unique_ptr<simTriMeshData> mesh(w.dynamics->createTriMeshDataFromNode(&node));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getTriangleCount(), 2);
    EXPECT_FLOAT_EQ(mesh->getVertices()[15], 5.0f);
    EXPECT_FLOAT_EQ(mesh->getVertices()[17], 15.0f);
}

// Triangle records of 108 bytes: the three corners first, the rest belongs to the producer.
TEST(TriMesh, RecordBuilderMakesACollidableFloor) {
    world w;
    std::vector<unsigned char> records(2 * 108, 0xAB);
    const float corners[2][9] = {{-100, 0, -100, -100, 0, 100, 100, 0, 100}, {-100, 0, -100, 100, 0, 100, 100, 0, -100}};
    for (int t = 0; t < 2; ++t) std::memcpy(&records[t * 108], corners[t], sizeof(corners[t]));
    std::unique_ptr<simTriMeshData> mesh(w.dynamics->createTriMeshData(records));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getTriangleCount(), 2);
    EXPECT_EQ(w.dynamics->createTriMeshData({}), nullptr);

    auto floor = std::make_unique<surface>(dCreateTriMesh(w.dynamics->getSpace(), mesh->getData(), nullptr, nullptr, nullptr));
    object o;
    simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 30, 0), vec3(20, 20, 20), 1);
    w.step(200);
    EXPECT_GT(floor->reacts, 0);
    EXPECT_NEAR(b->getPosition().y, 10 - 1 - 0.245f, 0.3);
    floor.reset();  // the geometry goes before the mesh data it reads
}

TEST(TriMesh, MeshShapeCollidesAndNodeWithoutVerticesGivesNoShape) {
    world w;
    auto ground = surface::plane();
    object o;
    geometryNode empty;
    simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 50, 0), vec3(20, 20, 20), 1);
    EXPECT_EQ(b->addShapeTrimesh("none", "", &empty), nullptr);
    EXPECT_EQ(b->shapes.size(), 1u);
    geometryNode node;
    node.bounds = simDynamicMath::boxFromCorners(vec3(-10, -10, -10), vec3(10, 10, 10));
    // Two triangles under the box.
    for (const vec3& p : {vec3(-10, -12, -10), vec3(-10, -12, 10), vec3(10, -12, 10), vec3(-10, -12, -10),
                          vec3(10, -12, 10), vec3(10, -12, -10)})
        node.addVertex(p);
    node.ranges = {{0, 6}};
    simDynamicObjectShape* mesh = b->addShapeTrimesh("mesh", "", &node);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getKind(), simDynamicObjectShape::trimesh);
    EXPECT_EQ(w.dynamics->shapeCount, 2);
}
