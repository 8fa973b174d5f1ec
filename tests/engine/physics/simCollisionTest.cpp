#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/simTriMeshData.h"
#include "tests/support/physicsTestWorld.h"

using namespace physicsTest;

struct CombineCase {
    float a, b, expected;
};
static const CombineCase combineCases[] = {
    {0.0f, 0.3f, 0.3f},  // a zero value takes the other side's
    {0.3f, 0.0f, 0.3f},
    {0.5f, 0.4f, 0.2f},  // otherwise the product
    {0.0f, 0.0f, 0.0f},
    {1.0f, 0.25f, 0.25f},
};

TEST(Collision, CombinesMaterialValues) {
    for (const auto& c : combineCases)
        EXPECT_FLOAT_EQ(simDynamics::combineMaterialValue(c.a, c.b), c.expected) << c.a << " " << c.b;
}

// The combined values reach both participants through the collision record.
struct ContactMaterialCase {
    float objectMu, groundMu, objectBounce, groundBounce, expectedMu, expectedBounce;
};
static const ContactMaterialCase contactMaterialCases[] = {
    {0.0f, 0.3f, 0.0f, 0.0f, 0.3f, 0.0f},
    {0.5f, 0.4f, 0.5f, 0.2f, 0.2f, 0.1f},
    {0.0f, 0.0f, 0.0f, 0.6f, 0.0f, 0.6f},
};

TEST(Collision, ContactRecordCarriesCombinedMaterial) {
    for (const auto& c : contactMaterialCases) {
        world w;
        auto ground = surface::plane();
        ground->material->alter(c.groundMu, c.groundMu, c.groundBounce, -99, -99, -99);
        object o;
        o.materials[0]->alter(c.objectMu, c.objectMu, c.objectBounce, -99, -99, -99);
        addBoxBody(o, "box", vec3(0, 9.5f, 0), vec3(20, 20, 20), 1);
        w.step();
        ASSERT_GT(ground->reacts, 0);
        EXPECT_FLOAT_EQ(ground->last.mu, c.expectedMu);
        EXPECT_FLOAT_EQ(ground->last.mu2, c.expectedMu);
        EXPECT_FLOAT_EQ(ground->last.bounce, c.expectedBounce);
        EXPECT_NEAR(ground->last.normal.length(), 1.0f, 1e-5);
        EXPECT_TRUE(o.collided);
    }
}

static int rayCallbacks = 0;
static void countRay(intptr_t, simDynamicReactionObject*, const simCollisionInfo&) { ++rayCallbacks; }

TEST(Collision, RaysReportToCallbacksAndMakeNoJoints) {
    world w;
    object o(false);
    simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 100, 0), vec3(20, 20, 20), 1);
    simDynamicObjectShape* shape = b->getShapeByIndex(0);
    shape->callback = countRay;
    simDynamicReactionObject rayOwner(0, 0, 0);
    rayOwner.callback = countRay;
    dGeomID ray = dCreateRay(w.dynamics->getSpace(), 500);
    dGeomRaySet(ray, 0, 300, 0, 0, -1, 0);
    dGeomSetData(ray, &rayOwner);
    rayCallbacks = 0;
    w.step();
    EXPECT_EQ(rayCallbacks, 2);  // the shape's and the ray's
    EXPECT_EQ(dBodyGetNumJoints(b->getODEBody()), 0);
    EXPECT_EQ(o.collisions, 0);  // no react
    EXPECT_EQ(shape->lastCollisionTime, 0.0f);
    dGeomDestroy(ray);
}

TEST(Collision, ShapesOfOneObjectCollideOnlyWhenOneMayWithinItsGroup) {
    // With a far ground or alone in the world: an object's own shapes meet in every pass, whether
    // or not its space met another geometry.
    for (bool ground : {true, false})
        for (bool within : {false, true}) {
            world w;
            std::unique_ptr<surface> farGround;
            if (ground) farGround = surface::plane(-1000);
            object o(false);
            simDynamicObjectBody* a = addBoxBody(o, "a", vec3(0, 100, 0), vec3(20, 20, 20), 1);
            simDynamicObjectBody* b = addBoxBody(o, "b", vec3(5, 100, 0), vec3(20, 20, 20), 1);
            b->getShapeByIndex(0)->collidesWithinGroup = within;
            w.step();
            EXPECT_EQ(dBodyGetNumJoints(a->getODEBody()) > 0, within) << ground;
            EXPECT_EQ(a->getCollisionState(), within ? 1 : 0) << ground;
        }
}

// A body's shapes sit in a space whose box is theirs, so that the world pairs the body only with
// what comes near it (a space with an endless box meets every geometry in every pass).
TEST(Collision, ABodysShapeSpaceIsBoundedByItsShapes) {
    world w;
    object o(false);
    simDynamicObjectBody* a = addBoxBody(o, "a", vec3(300, 100, -50), vec3(20, 40, 60), 1);
    w.step();
    dReal box[6];
    dGeomGetAABB(reinterpret_cast<dGeomID>(a->getShapeSpace()), box);
    const dReal expected[6] = {290, 310, 80, 120, -80, -20};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], expected[i], 1.0) << i;
    dGeomGetAABB(reinterpret_cast<dGeomID>(o.getSpace()), box);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], expected[i], 1.0) << i;
}

// Which pairs make contacts at all.
struct FilterCase {
    const char* name;
    int shapeMaterial;  // index into the object's materials (1 is out of range)
    bool frozen;
    bool shapeDisabled;
    int ownId, groundIgnoredId;
    bool contacts;
};
static const FilterCase filterCases[] = {
    {"plain", 0, false, false, 0, 0, true},
    {"no material", 1, false, false, 0, 0, false},
    {"frozen", 0, true, false, 0, 0, false},
    {"shape disabled", 0, false, true, 0, 0, false},
    {"ignored by id", 0, false, false, 7, 7, false},
    {"other id", 0, false, false, 7, 8, true},
};

TEST(Collision, PairsAreFilteredByMaterialStateAndIds) {
    for (const auto& c : filterCases) {
        world w;
        auto ground = surface::plane();
        ground->ignoredId = c.groundIgnoredId;
        object o;
        simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 9.5f, 0), vec3(20, 20, 20), 1);
        b->setMaterialIndex(c.shapeMaterial);
        if (c.frozen) o.freeze();
        b->getShapeByIndex(0)->setAttribute("enabled", c.shapeDisabled ? 0 : 1);
        o.setCollisionId(c.ownId);
        w.step();
        EXPECT_EQ(dBodyGetNumJoints(b->getODEBody()) > 0, c.contacts) << c.name;
        EXPECT_EQ(ground->reacts > 0, c.contacts) << c.name;
    }
}

// Water surfaces replace the friction and softness of the contact.
struct WaterCase {
    const char* name;
    bool bouyant;
    vec3 velocity;
    float expectedMu, expectedMu2, expectedCFM, expectedDepthOffset;
};
static const WaterCase waterCases[] = {
    {"plain water, slow", false, vec3(500, 0, 0), 0.01f, 0.01f, 0.4f, 5.0f},
    {"plain water, fast", false, vec3(1500, 0, 0), 0.05f, 0.05f, 0.4f, 5.0f},
    {"buoyant, slow", true, vec3(100, 0, 0), 0.2f * 0.05f, 0.4f * 0.05f, 0.4f, 2.5f},
    {"buoyant, moving", true, vec3(500, 0, 0), 0.2f, 0.4f, 0.4f, 2.5f},
    {"buoyant, rising fast", true, vec3(0, 1200, 0), 1.0f, 2.0f, 0.4f, 2.5f},
};

TEST(Collision, WaterRulesSetFrictionAndSoftness) {
    for (const auto& c : waterCases) {
        world w;
        auto water = surface::plane();
        water->material->isWater = true;
        water->material->isBouyant = c.bouyant;
        water->material->waterResistancex = 0.2f;
        water->material->waterResistancey = 0.4f;
        object o(false);
        // The object's own values are 0 so that the combination keeps the water's.
        o.materials[0]->alter(0, 0, 0, 0, 0, 0);
        simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 9.5f, 0), vec3(20, 20, 20), 1);
        b->setLinearVelocity(c.velocity);
        w.dynamics->collide(water->geom, b->getShapeByIndex(0)->getOuterGeometry());
        const simCollisionInfo& info = b->getShapeByIndex(0)->lastCollision;
        EXPECT_TRUE(info.isWater) << c.name;
        // The first participant is the water: its speed is 0, as the rule reads it.
        (void)info;
        const simCollisionInfo& seen = water->lastCollision;
        EXPECT_NEAR(seen.softCFM, c.expectedCFM, 1e-6) << c.name;
        EXPECT_NEAR(seen.depthOffset, c.expectedDepthOffset, 1e-6) << c.name;
        // Ask again with the object first, as the rules use the first participant's motion.
        w.dynamics->collide(b->getShapeByIndex(0)->getOuterGeometry(), water->geom);
        const simCollisionInfo& first = b->getShapeByIndex(0)->lastCollision;
        EXPECT_NEAR(first.mu, c.expectedMu, 1e-6) << c.name;
        EXPECT_NEAR(first.mu2, c.expectedMu2, 1e-6) << c.name;
        if (c.bouyant) {
            EXPECT_GE(first.softERP, 0.175f * 0.3f - 1e-5f) << c.name;
            EXPECT_LE(first.softERP, 0.175f + 1e-5f) << c.name;
        } else {
            EXPECT_FLOAT_EQ(first.softERP, 0.05f) << c.name;
        }
    }
}

TEST(Collision, BuoyantWaterWithoutBuoyancyHasNoSoftERP) {
    world w;
    auto water = surface::plane();
    water->material->isWater = water->material->isBouyant = true;
    water->material->bouyancy = 0;
    object o(false);
    o.materials[0]->bouyancy = 0;
    simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 9.5f, 0), vec3(20, 20, 20), 1);
    w.dynamics->collide(b->getShapeByIndex(0)->getOuterGeometry(), water->geom);
    EXPECT_EQ(b->getShapeByIndex(0)->lastCollision.softERP, 0.0f);
}

// A buoyant body stays at the water plane for a simulated minute, with the waves driven by
// the injected clock.
TEST(Collision, BuoyantBodyFloatsAtWaterPlaneForAMinute) {
    world w;
    auto water = surface::plane();
    water->material->isWater = water->material->isBouyant = true;
    water->material->waterResistancex = 0.002f;
    water->material->waterResistancey = 0.025f;
    object o;
    simDynamicObjectBody* b = addBoxBody(o, "hull", vec3(0, 30, 0), vec3(40, 20, 40), 0.5f);
    w.step(500);  // settle
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 5500; ++i) {
        w.step();
        float y = b->getPosition().y;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    // The hull's bottom (centre - 10) stays within a few centimetres of the water plane.
    EXPECT_GT(lowest - 10, -15.0f);
    EXPECT_LT(highest - 10, 2.0f);
    EXPECT_LT(b->getSpeed(), 50.0f);
}

TEST(Collision, DepthOffsetBeyondPenetrationStillMakesContacts) {
    world w;
    auto ground = surface::plane();
    ground->material->depthOffset = 50;
    object o(false);
    simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 9.5f, 0), vec3(20, 20, 20), 1);
    w.step();
    EXPECT_GT(dBodyGetNumJoints(b->getODEBody()), 0);
    EXPECT_LT(ground->last.depth - ground->last.depthOffset, 0.0f);
}

TEST(Collision, FrictionDirectionParallelToNormalGivesNone) {
    // The box's forward axis turned to point up: both cross products vanish.
    world w;
    auto ground = surface::plane();
    object o(false);
    simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 9.5f, 0), vec3(20, 20, 20), 1);
    b->forwardAxis = vec3(0, 1, 0);
    simDynamicMath::vec3 n(0, 1, 0);
    vec3 f = simDynamicMath::cross(simDynamicMath::cross(b->getShapeByIndex(0)->getFrictionDirection(), n), n);
    EXPECT_TRUE(f.isZero());
    b->getShapeByIndex(0)->setAttribute("directionOffset", 90);
    b->forwardAxis = vec3(0, 0, 1);
    vec3 d = b->getShapeByIndex(0)->getFrictionDirection();
    EXPECT_NEAR(d.x, 1.0f, 1e-3);
    EXPECT_NEAR(d.z, 0.0f, 1e-3);
}

// A box pushed sideways with less force than its friction holds stays put whichever way its
// forward axis (the first friction direction) points: along the ground, turned up steeply (as a
// wheel's axes turn with it), or straight up along the contact normal.
TEST(Collision, FrictionHoldsWhicheverWayTheForwardAxisPoints) {
    const vec3 forwardAxes[] = {vec3(0, 0, 1), vec3(0, 0.98f, 0.2f).normalised(), vec3(0, 1, 0)};
    for (const vec3& forward : forwardAxes) {
        for (int pushAlongX = 0; pushAlongX < 2; ++pushAlongX) {
            SCOPED_TRACE(std::to_string(forward.y) + (pushAlongX ? ", pushed across" : ", pushed along"));
            world w;
            auto ground = surface::plane();
            ground->material->alter(0.5f, 0.5f, -99, -99, -99, -99);
            object o;
            // Combined 0.005 on both directions: a coefficient of 0.5 at the solver.
            o.materials[0]->alter(0.01f, 0.01f, -99, -99, -99, -99);
            simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 9.9f, 0), vec3(20, 20, 20), 1);
            w.step(20);  // settle
            const vec3 start = b->getPosition();
            // Three tenths of the weight: friction (half the weight) holds it.
            const float push = 0.3f * float(b->getMassRecord().mass) * 980;
            for (int i = 0; i < 50; ++i) {
                b->forwardAxis = forward;
                dBodyAddForce(b->getODEBody(), pushAlongX ? push : 0, 0, pushAlongX ? 0 : push);
                w.step();
            }
            vec3 moved = b->getPosition() - start;
            EXPECT_LT(std::hypot(moved.x, moved.z), 1.0f) << "cm slid";
        }
    }
}

// A ball rolling across the edge between two triangles of a flat ground rolls on level: both
// triangles report it, but it meets the ground at one point.
TEST(Collision, ABallRollingAcrossATriangleEdgeOfFlatGroundIsNotThrownUp) {
    struct edgeCase {
        const char* name;
        std::vector<float> corners;  // flat triangles at height 0
    };
    const edgeCase cases[] = {
        {"edge across the path",
         {-500, 0, -500, -500, 0, 500, 0, 0, 500, -500, 0, -500, 0, 0, 500, 0, 0, -500,
          0, 0, -500, 0, 0, 500, 500, 0, 500, 0, 0, -500, 500, 0, 500, 500, 0, -500}},
        {"diagonal edge", {-500, 0, -500, -500, 0, 500, 500, 0, 500, -500, 0, -500, 500, 0, 500, 500, 0, -500}},
    };
    for (const edgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        world w;
        auto data = std::make_unique<simTriMeshData>(c.corners);
        surface ground(dCreateTriMesh(w.dynamics->getSpace(), data->getData(), nullptr, nullptr, nullptr), 0.3f);
        object o;
        o.materials[0]->alter(0.5f, 0.5f, -99, -99, -99, -99);
        const float radius = 4.5f, speed = 400;
        mat4 m = simDynamicMath::translationMatrix(vec3(-150, radius - 0.05f, 7));
        simBoundingBox box = simDynamicMath::boxFromCentre(vec3(), vec3(2 * radius, 2 * radius, 2 * radius));
        simDynamicObjectBody* b = o.addBody("wheel", 1, vec3(), &m, &box, 0, 0, false);
        b->addShapeSphere("wheelShape", "", vec3(), radius);
        b->rebuildShapeSpace();
        w.step(5);
        dBodySetLinearVel(b->getODEBody(), speed, 0, 0);
        dBodySetAngularVel(b->getODEBody(), 0, 0, -speed / radius);
        float fastestUp = 0;
        for (int i = 0; i < 80; ++i) {  // 3.2 m: over the edge at x = 0 (and the diagonal near it)
            w.step();
            fastestUp = std::max(fastestUp, b->getLinearVelocity().y);
        }
        EXPECT_GT(b->getPosition().x, 50) << "rolled over the edge";
        EXPECT_LT(fastestUp, 5.0f) << "cm/s upwards";
    }
}

// Shapes of one object that may collide with each other (a detached part's boxes) make their
// contacts once per step, however many other geometries the object's space meets.
TEST(Collision, InnerPairsOfAnObjectMakeTheirContactsOnce) {
    int jointsWithOneNeighbour = 0;
    for (int neighbours : {1, 3}) {
        world w;
        std::vector<std::unique_ptr<surface>> planes;
        for (int i = 0; i < neighbours; ++i) planes.push_back(surface::plane(-1000.0f - i));
        object o(false);
        simDynamicObjectBody* a = addBoxBody(o, "a", vec3(0, 100, 0), vec3(20, 20, 20), 1);
        simDynamicObjectBody* b = addBoxBody(o, "b", vec3(0, 115, 0), vec3(20, 20, 20), 1);
        b->getShapeByIndex(0)->collidesWithinGroup = true;
        w.step();
        int joints = dBodyGetNumJoints(a->getODEBody());
        EXPECT_GT(joints, 0);
        if (neighbours == 1) jointsWithOneNeighbour = joints;
        else EXPECT_EQ(joints, jointsWithOneNeighbour);
        EXPECT_EQ(o.collisions, 2);  // one react for each of the two shapes
    }
}

// A cylinder shape lies along the axis it is given, as its node is drawn. Dropped over two posts
// that stand 20 cm apart along Z (their tops 30 cm up), a capsule of radius 5 and length 40 that
// lies along Z bridges them, and one along X falls between them onto the ground. (One standing on
// its end would topple.)
struct CylinderAxisCase {
    int axis;
    float turn[4];     // the body's rotation (ODE quaternion w, x, y, z)
    float restHeight;  // of the capsule's centre, before the surface layer and the soft contact
};
static const float halfTurn = 0.70710678f;
static const CylinderAxisCase cylinderAxisCases[] = {
    {0, {1, 0, 0, 0}, 5},                // along X
    {2, {1, 0, 0, 0}, 35},               // along Z
    {1, {halfTurn, halfTurn, 0, 0}, 35},  // along the body's Y, turned about X to lie along Z
    {0, {halfTurn, 0, halfTurn, 0}, 35},  // along the body's X, turned about Y to lie along Z
};

TEST(Collision, CylinderShapeLiesAlongItsAxis) {
    for (const auto& c : cylinderAxisCases) {
        world w;
        auto ground = surface::plane();
        auto nearPost = std::make_unique<surface>(dCreateBox(w.dynamics->getSpace(), 10, 30, 10));
        auto farPost = std::make_unique<surface>(dCreateBox(w.dynamics->getSpace(), 10, 30, 10));
        dGeomSetPosition(nearPost->geom, 0, 15, -15);
        dGeomSetPosition(farPost->geom, 0, 15, 15);
        object o;
        mat4 m = simDynamicMath::translationMatrix(vec3(0, 80, 0));
        simBoundingBox bounds = simDynamicMath::boxFromCentre(vec3(), vec3(10, 10, 10));
        simDynamicObjectBody* b = o.addBody("rod", 1, vec3(), &m, &bounds, 0, 0, false);
        b->setQuaternion(c.turn);
        ASSERT_NE(b->addShapeCylinder("rod", "", vec3(), 5, 40, c.axis), nullptr);
        b->rebuildShapeSpace();
        w.step(150);
        EXPECT_NEAR(b->getPosition().y, c.restHeight - 1.5f, 0.3) << "axis " << c.axis;
        EXPECT_LT(b->getSpeed(), 1.0f) << "axis " << c.axis;
    }
}
