/*
 * Checks how site objects collide and what triangles they give, on small sites written by the
 * tests themselves. The usual path is to add objects to a bare site, load it into a physics world,
 * drop a box and compare the height of its centre, or the friction of its last contact, with the
 * value worked out by hand. Loaded objects keep the order in which they were added, and the
 * indices and static casts rely on that. Two tests build height grids directly, without a site
 * file, to look at single triangles.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/site/vxCollisionObject_area.h"
#include "app/site/vxCollisionObject_heightMap.h"
#include "app/site/vxCollisionObject_primitive.h"
#include "app/site/vxCollisionObject_skyline.h"
#include "tests/app/site/siteTestSupport.h"

using namespace siteTest;
using physicsTest::addBoxBody;

namespace {

// A test object that keeps the last collision it was told about.
class probe : public physicsTest::object {
public:
    void onCollision(simDynamicReactionObject* other, const simCollisionInfo& info, simDynamicObjectBody* b) override {
        // Overwritten at each contact, so after a drop this is the contact the box rests on. The
        // base class must still be called, since the tests also read its collided flag.
        last = info;
        lastOther = other;
        physicsTest::object::onCollision(other, info, b);
    }
    // Means something only once collided is true; until then it holds its initial values.
    simCollisionInfo last;
    simDynamicReactionObject* lastOther = nullptr;
};

vxfWriter::site bareSite() {
    vxfWriter::site s;
    s.title = "bare";
    return s;
}

// Drops a 100-unit box from the height and returns its height after three seconds.
float dropBox(world& w, probe& o, float x, float height, float z) {
    o.materials[0]->alter(0, 0, -99, -99, -99, -99);  // the ground's values alone
    simDynamicObjectBody* b = addBoxBody(o, "box", simDynamicMath::vec3(x, height, z), simDynamicMath::vec3(100, 100, 100), 1);
    w.step(300);
    // This is the centre, so a box at rest reads 50 above its surface; one that meets nothing ends
    // far below zero.
    return b->getPosition().y;
}

}  // namespace

TEST(SiteCollision, BoxSettlesOnAHeightMapAtTheGridHeight) {
    struct gridCase {
        float height, originX, x, z;
    };
    // Level ground, raised ground, and sunken ground whose middle lies at x = 5000, where the box
    // would miss the map if its origin were ignored.
    for (const gridCase& c : {gridCase{0, 0, 0, 0}, gridCase{250, 0, 300, -400}, gridCase{-120, 5000, 5200, 100}}) {
        world w;
        vxfWriter::site s = bareSite();
        s.objects.push_back(vxfWriter::makeHeightMap("ground", 2, {c.originX, 0, 0}, {4000, 0, 4000}, 11,
                                                     std::vector<float>(121, c.height)));
        ASSERT_EQ(w.load(s), 0);
        probe o;
        float y = dropBox(w, o, c.x, c.height + 300, c.z);
        EXPECT_NEAR(y, c.height + 50, 2.0f) << "height " << c.height;
        EXPECT_TRUE(o.collided);
    }
}

TEST(SiteCollision, HeightMapGridFollowsItsCells) {
    world w;
    vxCollisionSet set;
    vxCollisionObject_heightMap map(&set);
    map.size = simVector3(300, 0, 300);
    map.position = simVector3(1000, 0, 0);
    // Nine heights make 2 x 2 cells of two triangles each, the 8 expected.
    map.buildGrid(3, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_EQ(map.triangles.size(), 8u);
    // Cell (i, j) at size * i / n - size / 2 on x, the same on z; the first triangle is
    // (P[1][1], P[1][0], P[0][0]).
    const vxTriangle& t = map.triangles[0];
    // The step is the size divided by the number of points, not of cells: 300 * 1 / 3 - 150 = -50
    // from the middle, so x = 950. The last column therefore lies at +50, not at the +150 edge.
    EXPECT_FLOAT_EQ(t.position[0].x, 1000 + 100 - 150);
    // P[1][1] is entry 1 * 3 + 1 of the list, whose value is 4.
    EXPECT_FLOAT_EQ(t.position[0].y, 4);
    EXPECT_FLOAT_EQ(t.position[0].z, 100 - 150);
    EXPECT_FLOAT_EQ(t.position[2].y, 0);
    EXPECT_FLOAT_EQ(t.normal[1].y, 1);
    // A second build has to replace the first. Left-over triangles would make the count 10, and
    // left-over bounds would keep the old top of 8.
    map.buildGrid(2, {0, 0, 0, 0});
    EXPECT_EQ(map.triangles.size(), 2u);
    EXPECT_FLOAT_EQ(map.bounds.max.y, 0);
}

// From above the surface (over a square and higher than its corners) an eye sees the grid's
// upper side only; the side tells which way the triangles' winding points it. The triangle
// under the eye is the witness: its winding normal points to the eye exactly when the answer is
// +1, whatever the size's signs or a turning or mirroring matrix. Elsewhere both sides may show.
TEST(SiteCollision, AHeightGridSeenFromAboveShowsOnlyItsUpperSide) {
    vxCollisionSet set;
    simMatrix mirrorX;
    mirrorX.m[0][0] = -1;
    simMatrix turnedOver = simMatrixRotationX(3.14159265f);  // upside down: its upper side faces down
    simMatrix projective;
    // A non-zero entry in the fourth column makes the matrix more than a turn and a shift, and the
    // answer must then fall back to 0.
    projective.m[2][3] = 0.001f;
    struct sideCase {
        const char* what;
        simVector3 size;
        simMatrix matrix;
        simVector3 eye;
        int side;  // 0: both; else the sign the witness gives
    } cases[] = {
        {"above the middle", {300, 0, 300}, simMatrix(), {1010, 500, 20}, 1},
        {"x size negative", {-300, 0, 300}, simMatrix(), {1010, 500, 20}, -1},
        {"mirrored", {300, 0, 300}, mirrorX, {1010, 500, 20}, -1},
        {"turned over, eye below", {300, 0, 300}, turnedOver, {1010, -500, -20}, 1},
        {"between the corners' heights", {300, 0, 300}, simMatrix(), {1010, 5, 20}, 0},
        {"below", {300, 0, 300}, simMatrix(), {1010, -500, 20}, 0},
        {"beside the grid", {300, 0, 300}, simMatrix(), {1500, 500, 20}, 0},
        {"turned over, eye above", {300, 0, 300}, turnedOver, {1010, 500, 20}, 0},
        {"projective matrix", {300, 0, 300}, projective, {1010, 500, 20}, 0},
        {"eye not a number", {300, 0, 300}, simMatrix(), {std::nanf(""), 500, 20}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vxCollisionObject_heightMap map(&set);
        map.size = c.size;
        map.position = simVector3(1000, 0, 0);
        map.rotationMatrix = c.matrix;
        // The middle point is the peak at 8, so the eye at height 5 in one case is above some
        // corners but not above them all.
        ASSERT_TRUE(map.buildGrid(3, {0, 1, 2, 3, 8, 5, 6, 7, 8}));
        const int side = map.visibleSide(c.eye);
        EXPECT_EQ(side, c.side);
        // With 0 both sides may show, so no single triangle could confirm the answer.
        if (c.side == 0) continue;
        // The witness: the triangle whose x-z shadow holds the eye.
        int witnessed = 0;
        for (const vxTriangle& t : map.triangles) {
            const simVector3 &a = t.position[0], &b = t.position[1], &d = t.position[2];
            auto edge = [&](const simVector3& p, const simVector3& q) {
                // The cross product in the x-z plane; its sign tells on which side of the edge p-q
                // the eye lies.
                return (q.x - p.x) * (c.eye.z - p.z) - (q.z - p.z) * (c.eye.x - p.x);
            };
            const float e0 = edge(a, b), e1 = edge(b, d), e2 = edge(d, a);
            // Inside means on the same side of all three edges. Both signs are accepted because
            // mirrored grids wind the other way, and zero counts as inside so that an eye exactly
            // over an edge still finds a triangle.
            if (!((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))) continue;
            const simVector3 normal = simVec3Cross(b - a, d - a);
            // The normal is taken from the order of the corners, not from the stored normals,
            // because the winding is what is being tested.
            witnessed = simVec3Dot(normal, c.eye - a) > 0 ? 1 : -1;
            break;
        }
        // If no triangle held the eye, witnessed would still be 0 and this would fail, since side
        // is 1 or -1 here.
        EXPECT_EQ(witnessed, side);
    }
}

TEST(SiteCollision, SurfaceAreaOverridesTheGroundMaterial) {
    world w;
    vxfWriter::site s = bareSite();
    s.objects.push_back(vxfWriter::makeHeightMap("ground", 1, {0, 0, 0}, {8000, 0, 8000}, 9, std::vector<float>(81, 0)));
    s.objects.push_back(vxfWriter::makeRectangleArea("runway", 0, 8, 0, 0, 1000, 2000, 1000, 0));
    // Covers the runway completely, so a point on the runway lies in both areas and the order of
    // loading decides.
    s.objects.push_back(vxfWriter::makeRectangleArea("later", 0, 5, 0, 0, 1000, 4000, 4000, 0));
    ASSERT_EQ(w.load(s), 0);
    vxCollisionObject& ground = *w.site->collision.objects[0];
    auto* runway = static_cast<vxCollisionObject_area*>(w.site->collision.objects[1].get());
    // Inside both areas the one loaded first wins; outside, the ground's own.
    EXPECT_EQ(ground.getMaterial(simDynamicMath::vec3(100, 0, 1200), ground.geom, nullptr), runway->material.get());
    // (3000, 3000) is on the ground but outside both areas, which end at x = 1000 and x = 2000.
    EXPECT_EQ(ground.getMaterial(simDynamicMath::vec3(3000, 0, 3000), ground.geom, nullptr), ground.material.get());
    EXPECT_FLOAT_EQ(runway->material->mu, 0.05f);
    EXPECT_FLOAT_EQ(ground.material->depthOffset, 3.0f);
    // A box sliding to rest on the runway feels the runway's friction.
    probe onRunway;
    // The runway spans z from 500 to 1500, so a 100-unit box dropped at 1300 lies wholly on it.
    dropBox(w, onRunway, 300, 200, 1300);
    EXPECT_FLOAT_EQ(onRunway.last.mu, 0.05f);
    probe onGrass;
    dropBox(w, onGrass, -3000, 200, -3000);
    EXPECT_FLOAT_EQ(onGrass.last.mu, 0.4f);
}

TEST(SiteCollision, SolidAreaMakesNoContactOutsideItsTriangles) {
    world w;
    vxfWriter::site s = bareSite();
    s.objects.push_back(vxfWriter::makeRectangleArea("deck", 1, 2, 0, 150, 0, 1000, 1000, 0));
    ASSERT_EQ(w.load(s), 0);
    probe inside;
    // The deck is at 150 and half the box is 50, hence 200.
    EXPECT_NEAR(dropBox(w, inside, 200, 400, -100), 200, 2.0f);
    probe outside;
    EXPECT_LT(dropBox(w, outside, 2000, 400, 0), 0.0f);  // fell through the infinite plane
    EXPECT_FALSE(outside.collided);
    auto* deck = static_cast<vxCollisionObject_area*>(w.site->collision.objects[0].get());
    // A flat solid area collides as an endless plane, and the null material is what cancels a
    // contact beyond its triangles. Returning the deck's material here would make it solid
    // everywhere at that height.
    EXPECT_EQ(deck->getMaterial(simDynamicMath::vec3(2000, 150, 0), deck->planeGeom, nullptr), nullptr);
    EXPECT_EQ(deck->getMaterial(simDynamicMath::vec3(200, 150, -100), deck->planeGeom, nullptr), deck->material.get());
}

TEST(SiteCollision, SlopedSolidAreaIsAMesh) {
    world w;
    vxfWriter::site s = bareSite();
    vxfWriter::object ramp = vxfWriter::makeRectangleArea("ramp", 1, 0, 0, 0, 0, 2000, 2000, 0);
    ramp.triangles[0].position[2].y = 400;  // the shared corner raised: neither triangle is flat
    ramp.triangles[1].position[1].y = 400;
    s.objects.push_back(ramp);
    ASSERT_EQ(w.load(s), 0);
    auto* area = static_cast<vxCollisionObject_area*>(w.site->collision.objects[0].get());
    EXPECT_EQ(area->slopedTriangles.size(), 2u);
    // A single plane cannot follow two tilted triangles, so the area has a mesh in geom instead.
    EXPECT_EQ(area->planeGeom, nullptr);
    ASSERT_NE(area->geom, nullptr);
    probe o;
    // The box may slide along the slope, so only a lower bound can be given: it did not fall
    // through.
    EXPECT_GT(dropBox(w, o, 200, 1000, -300), 0.0f);
    EXPECT_TRUE(o.collided);
}

TEST(SiteCollision, PlanePrimitiveUsesTheFilesSign) {
    world w;
    vxfWriter::site s = bareSite();
    vxfWriter::object plane = vxfWriter::makePrimitive("floor", 0, 4, {}, {});
    plane.plane[0] = 0;
    plane.plane[1] = 1;
    plane.plane[2] = 0;
    // The file's form is ax + by + cz + d = 0, so y - 100 = 0 puts the floor at 100 and the box at
    // 150. ODE writes ax + by + cz = d, so d must change sign on the way; passed on as it is, the
    // floor would lie at -100.
    plane.plane[3] = -100;
    s.objects.push_back(plane);
    ASSERT_EQ(w.load(s), 0);
    probe o;
    EXPECT_NEAR(dropBox(w, o, 0, 400, 0), 150, 2.0f);
}

TEST(SiteCollision, PrimitivesTurnInODEAsTheyAreDrawn) {
    // No turn, one axis, then two turns about all three axes, where the order in which the angles
    // are applied matters.
    const vxfWriter::vec3 rotations[] = {{0, 0, 0}, {0, 0.7f, 0}, {0.3f, -0.4f, 0.9f}, {1.2f, 2.5f, -0.6f}};
    for (const auto& r : rotations) {
        world w;
        vxfWriter::site s = bareSite();
        s.objects.push_back(vxfWriter::makePrimitive("box", 2, 0, {0, 500, 0}, {300, 100, 200}, r));
        s.objects.push_back(vxfWriter::makePrimitive("pole", 3, 0, {2000, 500, 0}, {50, 400, 50}, r));
        ASSERT_EQ(w.load(s), 0);
        auto* box = static_cast<vxCollisionObject_primitive*>(w.site->collision.objects[0].get());
        auto* pole = static_cast<vxCollisionObject_primitive*>(w.site->collision.objects[1].get());
        // The writer's matrix (what is drawn) and the loader's angles agree.
        simMatrix angles = vxCollisionObject_primitive::rotationFromAngles(box->rotation);
        // Asserted first, so that a failure against ODE below cannot come from angles that
        // disagree with the matrix.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) ASSERT_NEAR(angles.m[i][j], box->rotationMatrix.m[i][j], 1e-5);
        // ODE's box has the drawn orientation: each drawn axis is the ODE body axis.
        simMatrix ode = simDynamicMath::fromODERotation(dGeomGetRotation(box->geom));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(ode.m[i][j], box->rotationMatrix.m[i][j], 1e-5);
        // ODE's capsule axis (its local z) lies along the drawn cylinder's axis (its local y).
        const dReal* R = dGeomGetRotation(pole->geom);
        // ODE stores a rotation as three rows of four values, so entries 2, 6 and 10 are the third
        // column, the body's z axis in the world.
        simVector3 odeAxis{float(R[2]), float(R[6]), float(R[10])};
        // The drawing matrix works on row vectors, so its second row is where the local y axis
        // ends up.
        simVector3 drawnAxis(pole->rotationMatrix.m[1][0], pole->rotationMatrix.m[1][1], pole->rotationMatrix.m[1][2]);
        EXPECT_NEAR(odeAxis.x, drawnAxis.x, 1e-5);
        EXPECT_NEAR(odeAxis.y, drawnAxis.y, 1e-5);
        EXPECT_NEAR(odeAxis.z, drawnAxis.z, 1e-5);
    }
}

TEST(SiteCollision, UnknownSurfaceKindReportsMaterialNotFound) {
    world w;
    vxfWriter::site s = bareSite();
    s.objects.push_back(vxfWriter::makeHeightMap("ground", 3, {}, {1000, 0, 1000}, 3, std::vector<float>(9, 0)));
    ASSERT_EQ(w.load(s), 0);
    bool reported = false;
    for (const auto& text : w.errors()) reported |= text.find("material not found") != std::string::npos;
    EXPECT_TRUE(reported);
    // An unknown surface is an error in the log, not a failed load: the object stays, with a
    // material that has no friction.
    EXPECT_EQ(w.site->collision.objects[0]->material->mu, 0.0f);
    EXPECT_EQ(w.site->collision.objects.size(), 1u);
}

TEST(SiteCollision, DegenerateShapesMakeNoGeometry) {
    world w;
    vxfWriter::site s = bareSite();
    s.objects.push_back(vxfWriter::makePrimitive("flat box", 2, 0, {}, {100, 0, 100}));
    s.objects.push_back(vxfWriter::makePrimitive("no sphere", 1, 0, {}, {-5, 0, 0}));
    s.objects.push_back(vxfWriter::makePrimitive("odd", 9, 0, {}, {10, 10, 10}));
    vxfWriter::object zeroPlane = vxfWriter::makePrimitive("zero plane", 0, 0, {}, {});
    // Without its y part the normal has no length and describes no plane.
    zeroPlane.plane[1] = 0;
    s.objects.push_back(zeroPlane);
    ASSERT_EQ(w.load(s), 0);
    // The objects stay in the list without a shape, so code that walks the list must expect a null
    // geom.
    for (const auto& o : w.site->collision.objects) EXPECT_EQ(o->geom, nullptr) << o->name;
}

TEST(SiteCollision, RenderGeometryTakesVisibleSolidsOnly) {
    world w;
    vxfWriter::site s = bareSite();
    s.objects.push_back(vxfWriter::makeHeightMap("ground", 0, {}, {1000, 0, 1000}, 2, std::vector<float>(4, 0)));
    s.objects.push_back(vxfWriter::makeRectangleArea("surface", 0, 0, 0, 0, 0, 100, 100, 0));
    vxfWriter::object wind = vxfWriter::makeRectangleArea("wind", 2, 0, 0, 0, 0, 100, 100, 0);
    s.objects.push_back(wind);
    s.objects.push_back(vxfWriter::makeRectangleArea("deck", 1, 0, 0, 0, 0, 100, 100, 0));
    vxfWriter::object hidden = vxfWriter::makeRectangleArea("hidden deck", 1, 0, 0, 0, 0, 100, 100, 0);
    hidden.visible = 0;
    s.objects.push_back(hidden);
    vxfWriter::object wall;
    wall.kind = vxfWriter::object::skyline;
    wall.name = "one pair";
    // One pair is a single upright line; a wall section needs a second pair beside it.
    wall.points.push_back({{0, 0, 0}, {0, 100, 0}});
    s.objects.push_back(wall);
    // The copy brings the first pair along, so with two more there are three pairs: two sections,
    // four triangles.
    vxfWriter::object trees = wall;
    trees.name = "tree line";
    trees.points.push_back({{100, 0, 0}, {100, 100, 0}});
    trees.points.push_back({{200, 0, 50}, {200, 120, 50}});
    s.objects.push_back(trees);
    ASSERT_EQ(w.load(s), 0);
    const vxCollisionSet& set = w.site->collision;
    // Height map 2 + deck 2; the surface, wind and hidden areas give none.
    EXPECT_EQ(set.groundVertices.size(), 4u * 3 * vxCollisionSet::vertexSize);
    EXPECT_EQ(set.skylineVertices.size(), 4u * 3 * vxCollisionSet::vertexSize);
    // Hidden and empty objects keep their place in the list, so the sixth object added is still at
    // index 5.
    auto* onePair = static_cast<vxCollisionObject_skyline*>(set.objects[5].get());
    EXPECT_TRUE(onePair->triangles.empty());
    EXPECT_EQ(onePair->geom, nullptr);
    EXPECT_NE(set.objects[6]->geom, nullptr);
    // A vertex: position, normal, colour -1, then the corner's u.
    float first[6];
    // Copied because the list is plain bytes, not floats. The six floats are the position and the
    // normal, so first[4] is the normal's y, and the colour follows at byte 6 * 4 = 24.
    std::memcpy(first, set.groundVertices.data(), sizeof(first));
    int32_t colour;
    std::memcpy(&colour, set.groundVertices.data() + 24, 4);
    EXPECT_EQ(colour, -1);
    EXPECT_FLOAT_EQ(first[4], 1.0f);
}

TEST(SiteCollision, PrimitivesAreDrawnWithTheirUnitShapes) {
    world w;
    vxfWriter::site s = bareSite();
    // Centred at (100, 50, 0) with size 200 x 100 x 200, the crate spans x from 0 to 200 and y
    // from 0 to 100, the limits checked below.
    s.objects.push_back(vxfWriter::makePrimitive("crate", 2, 0, {100, 50, 0}, {200, 100, 200}));
    ASSERT_EQ(w.load(s), 0);
    const auto& v = w.site->collision.groundVertices;
    ASSERT_EQ(v.size(), 36u * vxCollisionSet::vertexSize);  // twelve triangles
    float lowest = 1e9f, highest = -1e9f;
    for (size_t i = 0; i < 36; ++i) {
        float p[3];
        std::memcpy(p, v.data() + i * vxCollisionSet::vertexSize, sizeof(p));
        lowest = std::min(lowest, p[1]);
        highest = std::max(highest, p[1]);
        EXPECT_GE(p[0], 0.0f - 1e-3f);
        EXPECT_LE(p[0], 200.0f + 1e-3f);
    }
    // The extremes must be reached and not merely kept within, so a crate drawn too small fails as
    // well.
    EXPECT_NEAR(lowest, 0, 1e-3);
    EXPECT_NEAR(highest, 100, 1e-3);
}
