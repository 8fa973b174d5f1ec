/*
 * Checks the object as a whole: an empty one, holds and rotation locks, velocity histories,
 * freezing, and moves that carry several bodies together. The usual path is to set state on the
 * object or its first body, step the world and read the bodies back; the locks act in the object's
 * preStep, which one test calls directly. Two broader tests compare the world's counters after a
 * thousand create and destroy cycles, and hash the state of a jointed scene to show that two runs
 * agree to the bit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cmath>
#include <string>

#include "tests/support/physicsTestWorld.h"

using namespace physicsTest;

TEST(Object, WithoutBodiesAnswersZeroAndIgnoresHolds) {
    world w;
    object o;
    EXPECT_EQ(o.getSpeed(), 0.0f);
    EXPECT_TRUE(o.getLinearVelocity().isZero());
    EXPECT_TRUE(o.getAngularVelocity(true).isZero());
    o.setSuspended(true, true, true);
    o.setRotationLocks(true, true, true);
    // With no bodies the requests are dropped, not stored for bodies added later.
    EXPECT_FALSE(o.holdY);
    EXPECT_FALSE(o.rotationLockX);
    o.setPosition(1, 2, 3, true);
    w.step(3);
    EXPECT_EQ(w.dynamics->objectCount, 1);
    // The object brings one default material of its own.
    EXPECT_EQ(o.materials.size(), 1u);
    EXPECT_FLOAT_EQ(o.materials[0]->softCFM, 0.01f);
    EXPECT_FLOAT_EQ(o.materials[0]->softERP, 0.1f);
}

TEST(Object, VerticalHoldKeepsItsHeight) {
    world w;
    object o;
    simDynamicObjectBody* main = addBoxBody(o, "main", vec3(0, 300, 0), vec3(20, 20, 20), 1);
    simDynamicObjectBody* second = addBoxBody(o, "second", vec3(0, 330, 0), vec3(20, 20, 20), 1);
    // Indices into the object's bodies in the order they were added: 0 is main, 1 is second.
    o.holdBodies = {0, 1};
    w.step(5);  // falls a little first
    o.setSuspended(false, true, false);
    // Gravity goes off as soon as the hold is set, before any step.
    EXPECT_EQ(dBodyGetGravityMode(main->getODEBody()), 0);
    EXPECT_EQ(dBodyGetGravityMode(second->getODEBody()), 0);
    // Brings the node positions up to the current physics state, so that the height read next is
    // the one the hold keeps.
    w.dynamics->interpolate(1);
    float height = main->nodePosition.y;
    // Over the 100 steps, one second, an unheld body would sink at least 200 cm, while x may drift
    // up to about 50.
    main->setLinearVelocity(vec3(50, -200, 0));
    w.step(100);
    EXPECT_NEAR(main->getPosition().y, height, 1e-3);
    EXPECT_GT(main->getPosition().x, 10.0f);  // the other axes stay free
    EXPECT_TRUE(o.holdApplied);
    o.setSuspended(false, false, false);
    EXPECT_EQ(dBodyGetGravityMode(main->getODEBody()), 1);
    w.step(10);
    // Ten steps of free fall cover about 980 x 0.1 x 0.1 / 2 = 4.9 cm, well over the 1 cm asked
    // for.
    EXPECT_LT(main->getPosition().y, height - 1);
}

TEST(Object, RotationLocksZeroTheirComponents) {
    world w;
    object o(false);
    simDynamicObjectBody* main = addBoxBody(o, "main", vec3(0, 300, 0), vec3(20, 20, 20), 1);
    o.holdBodies = {0, 5, -1};  // out-of-range entries are skipped
    o.setRotationLocks(true, false, true);
    main->setAngularVelocity(vec3(1, 2, 3), false);
    main->setTorque(vec3(4, 5, 6), false);
    // Called directly instead of through a step, because ODE clears a body's torque once it has
    // integrated it and there would be nothing left to check.
    o.preStep();
    vec3 w2 = main->getAngularVelocity(false);
    vec3 t = main->getTorque(false);
    EXPECT_EQ(w2.x, 0.0f);
    EXPECT_FLOAT_EQ(w2.y, 2.0f);
    EXPECT_EQ(w2.z, 0.0f);
    EXPECT_EQ(t.x, 0.0f);
    EXPECT_FLOAT_EQ(t.y, 5.0f);
}

TEST(Object, VelocityHistoriesKeepTenEntriesAndAverage) {
    world w;
    object o(false);
    simDynamicObjectBody* main = addBoxBody(o, "main", vec3(0, 300, 0), vec3(20, 20, 20), 1);
    for (int i = 1; i <= 15; ++i) {
        // Set again before every step, so each history entry is a known number. Keeping all 15
        // entries would give a mean of 8 instead of 10.5.
        main->setLinearVelocity(vec3(float(i), 0, 0));
        main->setAngularVelocity(vec3(0, float(i), 0), false);
        w.step();
        EXPECT_LE(o.linearVelocityHistory.size(), 10u);
        EXPECT_LE(o.angularVelocityHistory.size(), 10u);
    }
    EXPECT_NEAR(o.averageLinearVelocity().x, 10.5f, 1e-4);  // the mean of 6..15
    EXPECT_NEAR(o.averageAngularVelocity().y, 10.5f, 1e-4);
}

TEST(Object, DisableFreezeAndUnfreeze) {
    world w;
    auto ground = surface::plane();
    object o;
    // The bottom lies at -0.5, inside the ground, so a step with the body unfrozen must produce a
    // contact; none while frozen means that freezing held it back.
    simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 9.5f, 0), vec3(20, 20, 20), 1);
    o.freeze();
    EXPECT_TRUE(b->frozen);
    w.step();
    EXPECT_EQ(ground->reacts, 0);
    o.unfreeze();
    EXPECT_FALSE(b->frozen);
    w.step();
    EXPECT_GT(ground->reacts, 0);
    o.disable();
    EXPECT_TRUE(b->disabled);
    // Disabling reaches the ODE body too, not just the flag.
    EXPECT_FALSE(dBodyIsEnabled(b->getODEBody()));
}

TEST(Object, PositionOrientationAndVelocityOfTheWhole) {
    world w;
    object o(false);
    simDynamicObjectBody* a = addBoxBody(o, "a", vec3(0, 100, 0), vec3(20, 20, 20), 1);
    simDynamicObjectBody* b = addBoxBody(o, "b", vec3(30, 100, 0), vec3(20, 20, 20), 1);
    a->setLinearVelocity(vec3(5, 0, 0));
    // The position is that of the first body. Body a moves by (10, -50, 0) and b by the same, so b
    // keeps its 30 cm distance; a's velocity is cleared.
    o.setPosition(10, 50, 0, true);
    EXPECT_EQ(a->getPosition(), vec3(10, 50, 0));
    EXPECT_EQ(b->getPosition(), vec3(40, 50, 0));
    EXPECT_TRUE(a->getLinearVelocity().isZero());
    // Gives b a velocity, so that the check after setOrientation shows it was stopped.
    o.setLinearVelocity(vec3(0, 0, 7), false);
    EXPECT_FLOAT_EQ(b->getLinearVelocity().z, 7.0f);
    o.setOrientation(90, 0);
    // ODE stores the rotation as three rows of four, so R[2] is the x component of the body's Z
    // axis.
    const dReal* R = dBodyGetRotation(a->getODEBody());
    EXPECT_NEAR(R[2], 1.0, 1e-3);  // the body's Z axis now points along world X
    EXPECT_TRUE(b->getLinearVelocity().isZero());
    o.syncRenderTransforms();
    EXPECT_EQ(a->snapshotPosition, a->getPosition());
}

// Every shape kind, created and destroyed a thousand times, leaves nothing behind.
TEST(Object, ThousandCreateDestroyCyclesLeaveNothing) {
    world w;
    auto ground = surface::plane();
    geometryNode node;
    for (int i = 0; i < 6; ++i) node.addVertex(vec3(float(i % 3) * 5, float(i / 3) * 5, float(i)));
    node.ranges = {{0, 6}};
    for (int cycle = 0; cycle < 1000; ++cycle) {
        auto* o = new object();
        simDynamicObjectBody* a = addBoxBody(*o, "a", vec3(0, 12, 0), vec3(20, 20, 20), 1, false);
        a->addShapeSphere("sphere", "", vec3(0, 0, 5), 4);
        a->addShapeCylinder("capsule", "", vec3(0, 0, -5), 2, 10);
        ASSERT_NE(a->addShapeTrimesh("mesh", "", &node), nullptr);
        simDynamicObjectBody* b = addBoxBody(*o, "b", vec3(0, 40, 0), vec3(10, 10, 10), 1, false);
        float friction[2] = {0.2f, 0.2f};
        o->createMaterial(friction, 0, 0, 0, 0);
        o->addJointHinge("h", a, b, vec3(0, 0, 1), -1, 1);
        o->addComponent("b", &node, 0, "sphere", "", 0, 10, "", "a", 10);
        o->finaliseShapes();
        w.step(2);
        delete o;
        // Asserts inside the loop stop at the first cycle that leaves something, rather than after
        // a thousand.
        ASSERT_EQ(w.dynamics->objectCount, 0);
        ASSERT_EQ(w.dynamics->bodyCount, 0);
        ASSERT_EQ(w.dynamics->shapeCount, 0);
        ASSERT_EQ(w.dynamics->jointCount, 0);
        ASSERT_EQ(w.dynamics->materialCount, 1);  // the ground's
    }
    // Only the ground's plane remains in the collision space.
    EXPECT_EQ(dSpaceGetNumGeoms(w.dynamics->getSpace()), 1);
}

// A standard scene run twice gives the same state to the bit.
static uint64_t runStandardScene(int steps) {
    world w;
    // The generator's state is global and outlives the world; without the reset the second run
    // would start where the first one stopped.
    dRandSetSeed(0);  // QuickStep orders its constraints with ODE's own generator
    auto ground = surface::plane();
    object o;
    o.holdBodies = {0};
    simDynamicObjectBody* hull = addBoxBody(o, "hull", vec3(0, 60, 0), vec3(40, 10, 80), 3);
    simDynamicObjectBody* left = addBoxBody(o, "left", vec3(-30, 60, 0), vec3(20, 4, 30), 0.5f);
    simDynamicObjectBody* right = addBoxBody(o, "right", vec3(30, 60, 0), vec3(20, 4, 30), 0.5f);
    o.addJointHinge("l", hull, left, vec3(0, 0, 1), -0.3f, 0.3f);
    o.addJointHinge("r", hull, right, vec3(0, 0, 1), -0.3f, 0.3f);
    hull->setAngularDamping(vec3(1, 1, 1), vec3(), vec3(), false);
    hull->setParameter("linearDamping", 0.0001);
    hull->setLinearVelocity(vec3(300, 0, 100));
    hull->setAngularVelocity(vec3(0.5f, 1, 0), false);
    o.finaliseShapes();
    w.step(steps);
    // Folds each body's position, quaternion and linear velocity into one number, in creation
    // order. The exclusive or and the odd multiplier can both be undone, so a change in a single
    // word always changes the result.
    uint64_t hash = 1469598103934665603ull;
    for (auto* b : o.bodies) {
        const dReal* values[3] = {dBodyGetPosition(b->getODEBody()), dBodyGetQuaternion(b->getODEBody()),
                                  dBodyGetLinearVel(b->getODEBody())};
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 4; ++i) {
                // Positions and velocities have three components and the fourth slot is padding,
                // which need not match between runs; a quaternion uses all four.
                if (k != 1 && i == 3) continue;
                uint64_t bits;
                // Copies the bits, so even 0 and -0 count as different. It reads eight bytes per
                // value, which needs an ODE built with double precision.
                std::memcpy(&bits, &values[k][i], sizeof(bits));
                hash = (hash ^ bits) * 1099511628211ull;
            }
    }
    return hash;
}

TEST(Object, StandardSceneIsDeterministic) {
    uint64_t first = runStandardScene(300);
    uint64_t second = runStandardScene(300);
    EXPECT_EQ(first, second);
    // One step less must give another hash; otherwise a hash that ignored the state would pass the
    // check above.
    EXPECT_NE(first, runStandardScene(299));
}

// Turning the whole object turns every body about one common point: jointed bodies keep their
// places relative to the first body, whether their nodes carry their own translations or their
// boxes sit off their node's origin, and the joints then hold them there without a jolt.
TEST(Object, SetOrientationTurnsTheBodiesTogether) {
    struct layout {
        const char* name;
        bool ownNodeTranslations;  // each body's node translated to the body (wheels, surfaces)
    };
    const layout layouts[] = {{"nodes translated to the bodies", true}, {"boxes off a shared node origin", false}};
    const float angles[][2] = {{90, 0}, {-135, 0}, {30, -20}, {180, 10}};
    for (const layout& l : layouts) {
        for (const auto& a : angles) {
            SCOPED_TRACE(std::string(l.name) + ", yaw " + std::to_string(a[0]) + ", pitch " + std::to_string(a[1]));
            world w;
            object o(false);
            // Relative to main the wheel sits at (40, -20, 0) and the tail at (0, 10, -60); these
            // offsets must come back after every turn.
            const vec3 at[3] = {vec3(100, 200, -50), vec3(140, 180, -50), vec3(100, 210, -110)};
            simDynamicObjectBody* bodies[3];
            const char* names[3] = {"main", "wheel", "tail"};
            for (int i = 0; i < 3; ++i)
                bodies[i] = l.ownNodeTranslations ? addBoxBody(o, names[i], at[i], vec3(10, 10, 10), 1)
                                                  : addCentredBody(o, names[i], at[i], vec3(10, 10, 10), 1);
            ASSERT_NE(o.addJointHinge("axle", bodies[1], bodies[0], vec3(1, 0, 0), -999, 999), nullptr);
            ASSERT_NE(o.addJointFixed("tailMount", bodies[2], bodies[0]), nullptr);
            o.setOrientation(a[0], a[1]);

            // Read once, before any step, so the second pass below also shows that the joints did
            // not turn the bodies away from this orientation.
            mat4 R = simDynamicMath::fromODERotation(dBodyGetRotation(bodies[0]->getODEBody()));
            mat4 back = simDynamicMath::inverseRotation(R);
            // The first body points where it was told (its Z axis: yaw about Y after pitch about X).
            const double y = a[0] * 3.14159265358979 / 180, p = a[1] * 3.14159265358979 / 180;
            // For yaw 30 and pitch -20 the expected axis is about (0.470, 0.342, 0.814).
            vec3 z = simDynamicMath::transformNormal(vec3(0, 0, 1), R);
            EXPECT_NEAR(z.x, std::cos(p) * std::sin(y), 2e-3);
            EXPECT_NEAR(z.y, -std::sin(p), 2e-3);
            EXPECT_NEAR(z.z, std::cos(p) * std::cos(y), 2e-3);
            // The first pass looks straight after the turn, the second after 20 steps in which the
            // joints could pull the bodies apart.
            for (int step = 0; step < 2; ++step) {
                vec3 main = bodies[0]->getPosition();
                for (int i = 1; i < 3; ++i) {
                    // Turned back into main's frame, the distance must equal the original one
                    // whatever the angles.
                    vec3 local = simDynamicMath::transformNormal(bodies[i]->getPosition() - main, back);
                    vec3 expected = at[i] - at[0];
                    EXPECT_NEAR((local - expected).length(), 0, 0.05) << names[i] << " after " << step * 20 << " steps";
                    mat4 Ri = simDynamicMath::fromODERotation(dBodyGetRotation(bodies[i]->getODEBody()));
                    vec3 x = simDynamicMath::transformNormal(vec3(1, 0, 0), Ri);
                    vec3 xMain = simDynamicMath::transformNormal(vec3(1, 0, 0), R);
                    EXPECT_NEAR((x - xMain).length(), 0, 1e-3) << names[i];
                    // A joint whose anchor no longer matched its bodies would show up here as
                    // speed.
                    EXPECT_NEAR(bodies[i]->getLinearVelocity().length(), 0, 0.5) << names[i];
                }
                w.step(20);
            }
        }
    }
}
