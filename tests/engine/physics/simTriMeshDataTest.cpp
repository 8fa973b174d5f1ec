/*
 * Builds collision meshes from a drawn node's vertices or from raw triangle records and checks the
 * result. A test sets up a world, passes the source data to the world's dynamics object or to a
 * body, and looks at the triangle counts, indices, coordinates and shapes that come back. Where
 * contact matters, the world is stepped 200 times and the height at which a box or mesh body
 * settles is compared with the expected one. Mesh data must outlive the geometry created from it.
 */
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
// A range holds its first vertex and the one past its last. {0, 3} and {6, 9} pick six of nine
// vertices, which makes two triangles; {3, 600} is cut at the buffer's end and leaves vertices 3
// to 5, one triangle; {2, 2} holds nothing, so no mesh comes back.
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
        // Compared ahead of the early continue, so the locks must balance on the paths that return
        // no mesh as well.
        EXPECT_EQ(node.locks, node.unlocks) << c.name;
        if (c.triangles < 0) {
            EXPECT_EQ(mesh, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(mesh, nullptr) << c.name;
        EXPECT_EQ(mesh->getTriangleCount(), c.triangles) << c.name;
        // The indices number the mesh's own vertices, not the node's: with two ranges, index 3
        // stands for node vertex 6.
        for (size_t i = 0; i < mesh->getIndices().size(); ++i) EXPECT_EQ(mesh->getIndices()[i], dTriIndex(i));
    }
}

TEST(TriMesh, SixVerticesMakeTwoTrianglesWithTheirPositions) {
    world w;
    geometryNode node;
    // These six points lie on one straight line, so both triangles have no area; they still have
    // to be counted.
    for (int i = 0; i < 6; ++i) node.addVertex(vec3(float(i), 2.0f * i, 3.0f * i));
    node.ranges = {{0, 6}};
    std::unique_ptr<simTriMeshData> mesh(w.dynamics->createTriMeshDataFromNode(&node));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getTriangleCount(), 2);
    // Three floats make a vertex, so 15 is the x of vertex 5 and 17 is its z, 3 * 5 = 15.
    EXPECT_FLOAT_EQ(mesh->getVertices()[15], 5.0f);
    EXPECT_FLOAT_EQ(mesh->getVertices()[17], 15.0f);
}

// Triangle records of 108 bytes: the three corners first, the rest belongs to the producer.
TEST(TriMesh, RecordBuilderMakesACollidableFloor) {
    world w;
    // The filler leaves the 72 bytes after the corners nonzero, so corners read from a wrong
    // offset would not pass for a flat floor.
    std::vector<unsigned char> records(2 * 108, 0xAB);
    // The two triangles share a diagonal of a 200 by 200 square at height 0, and both are wound so
    // that their normals point up.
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
    // The expected height is 8.755, and the tolerance accepts 8.455 to 9.055; a box that fell
    // through the floor would be far below that.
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
    // The refused mesh must leave no entry behind: the one shape is the box from addBoxBody.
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
    // The box and the accepted mesh; the refused shape is not counted.
    EXPECT_EQ(w.dynamics->shapeCount, 2);
}

// A mesh shape lies where its node is drawn, wherever the node sits in the model: a body carrying
// the mesh of a box node comes to rest on the ground exactly as the same body carrying a box shape
// of that node does (the node's vertices hold its place already).
TEST(TriMesh, MeshShapeRestsWhereItsNodeIsDrawn) {
    // At the origin, applying the node's place twice would go unnoticed; the other centres would
    // shift the mesh body.
    const vec3 centres[] = {vec3(0, 0, 0), vec3(0, 100, 0), vec3(25, 60, -40)};
    for (const vec3& centre : centres) {
        world w;
        auto ground = surface::plane();
        const vec3 size(20, 20, 20);
        geometryNode node;
        node.bounds = simDynamicMath::boxFromCentre(centre, size);
        const vec3 lo = node.bounds.min, hi = node.bounds.max;
        const vec3 corner[8] = {vec3(lo.x, lo.y, lo.z), vec3(hi.x, lo.y, lo.z), vec3(hi.x, lo.y, hi.z), vec3(lo.x, lo.y, hi.z),
                                vec3(lo.x, hi.y, lo.z), vec3(hi.x, hi.y, lo.z), vec3(hi.x, hi.y, hi.z), vec3(lo.x, hi.y, hi.z)};
        // A row lists a face's corners around its edge, and the loop splits it into corners 0, 1,
        // 2 and 0, 2, 3. Six faces of six vertices give the 36 in the range, with the normals
        // pointing outward.
        const int faces[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 5, 6, 2}};
        for (const auto& f : faces)
            for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) node.addVertex(corner[k]);
        node.ranges = {{0, 36}};

        // Both bodies are drawn where the model is (100 cm up, the mesh body 200 cm aside).
        object meshObject, boxObject;
        mat4 meshPlace = simDynamicMath::translationMatrix(vec3(200, 100, 0));
        mat4 boxPlace = simDynamicMath::translationMatrix(vec3(0, 100, 0));
        simDynamicObjectBody* meshBody = meshObject.addBody("mesh", 1, vec3(), &meshPlace, &node.bounds, 0, 0, false);
        simDynamicObjectBody* boxBody = boxObject.addBody("box", 1, vec3(), &boxPlace, &node.bounds, 0, 0, false);
        ASSERT_NE(meshBody->addShapeTrimesh("mesh", "", &node), nullptr);
        ASSERT_NE(boxBody->addShapeBox("box", "", centre, size), nullptr);
        meshBody->rebuildShapeSpace();
        boxBody->rebuildShapeSpace();
        w.step(200);

        const vec3 meshAt = meshBody->getPosition(), boxAt = boxBody->getPosition();
        EXPECT_NEAR(boxAt.y, 10 - 1 - 0.245f, 0.3) << centre.y;  // half the box above the ground
        EXPECT_NEAR(meshAt.y, boxAt.y, 0.3) << centre.x << " " << centre.y << " " << centre.z;
        // The bodies start 200 apart so that boxes 20 wide cannot touch; that offset is taken off
        // before comparing.
        EXPECT_NEAR(meshAt.x - 200, boxAt.x, 0.3) << centre.x;
        EXPECT_NEAR(meshAt.z, boxAt.z, 0.3) << centre.z;
    }
}
