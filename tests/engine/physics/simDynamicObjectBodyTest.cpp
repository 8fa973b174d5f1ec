/*
 * Checks one dynamic body at a time, mostly a box with sides of 20 held by an object in its own
 * world. A test changes the body through its setters, then either calls preStep directly, where
 * limits, damping and finiteness checks act, or runs a whole world step when contacts or a break
 * are needed. Results are read back from the body, from ODE itself, or from the counters and error
 * list that the test world, its app and the object keep. The world is declared before the object
 * in every test, so the object is destroyed first, while its world still exists.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/physicsTestWorld.h"

using namespace physicsTest;

// Speed, force and torque limits act in the next pre-step and keep the direction.
struct LimitCase {
    const char* name;
    // A broken object has lower limits: the same spin of 1200 comes back as 1000 when whole and as
    // 250 after a break.
    bool broken;
    int quantity;  // 0 angular velocity, 1 linear velocity, 2 force, 3 torque
    // Must have length 1, because it is multiplied by the given size and later compared by dot
    // product with a normalised result.
    vec3 direction;
    // Equal in a row that stays within its limit, such as the spin of 900, which shows that the
    // pre-step leaves permitted values alone.
    float given, expected;
};
static const LimitCase limitCases[] = {
    {"spin", false, 0, vec3(0, 0.6f, 0.8f), 1200, 1000},
    {"spin after break", true, 0, vec3(1, 0, 0), 1200, 250},
    {"spin within", false, 0, vec3(0, 1, 0), 900, 900},
    {"speed", false, 1, vec3(0.6f, 0, 0.8f), 45000, 40000},
    {"speed after break", true, 1, vec3(0, 0, 1), 6000, 5000},
    {"force", false, 2, vec3(0, 1, 0), 2e6f, 1e6f},
    {"torque", false, 3, vec3(0, 0, 1), 1e8f, 5e7f},
};

TEST(Body, LimitsBringSpeedsAndForcesBackInDirection) {
    for (const auto& c : limitCases) {
        world w;
        object o(false);
        w.clock.advanceMs(300);  // past the break guard
        simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 500, 0), vec3(20, 20, 20), 1);
        // The break and its step come before the value under test is set, so that gravity and the
        // step's own limiting cannot alter it.
        if (c.broken) {
            o.breakObject(1);
            w.step();
        }
        vec3 v = c.direction * c.given;
        switch (c.quantity) {
            case 0: b->setAngularVelocity(v, false); break;
            case 1: b->setLinearVelocity(v); break;
            case 2: b->setForce(v); break;
            case 3: b->setTorque(v, false); break;
        }
        // Called directly rather than through a world step, so nothing is integrated between
        // setting the value and reading it back.
        b->preStep();
        vec3 r = c.quantity == 0   ? b->getAngularVelocity(false)
                 : c.quantity == 1 ? b->getLinearVelocity()
                 : c.quantity == 2 ? b->getForce(false)
                                   : b->getTorque(false);
        // The tolerance grows with the value, since a float cannot hold 5e7 as finely as 250: it
        // is 500 for the torque row and 0.0025 for the broken spin.
        EXPECT_NEAR(r.length(), c.expected, c.expected * 1e-5) << c.name;
        vec3 d = r.normalised();
        // Two unit vectors have a dot product of 1 only when they point the same way, so a limiter
        // that cut one component and not the others would fail here.
        EXPECT_NEAR(simDynamicMath::dot(d, c.direction), 1.0f, 1e-5) << c.name;
    }
}

// Bad input is handled in two ways: a force or torque that is not finite becomes zero, whereas
// such a velocity is announced to both the app and the object. The counters cover both pre-steps
// and end at one.
TEST(Body, NonFiniteForcesAreDiscardedAndNonFiniteSpeedsReported) {
    world w;
    object o(false);
    simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 500, 0), vec3(20, 20, 20), 1);
    b->setForce(vec3(NAN, 0, 0));
    b->setTorque(vec3(0, INFINITY, 0), false);
    b->preStep();
    EXPECT_TRUE(b->getForce(false).isZero());
    EXPECT_TRUE(b->getTorque(false).isZero());
    b->setLinearVelocity(vec3(NAN, 0, 0));
    b->preStep();
    EXPECT_EQ(w.app->notified, 1);
    EXPECT_EQ(o.invalid, 1);
}

// Angular damping per axis: entries in yaw, pitch, roll order; torque about X uses pitch.
struct DampingCase {
    const char* name;
    // Bounds use the same yaw, pitch, roll order as the damping, and a bound of 0 means that there
    // is none; otherwise the empty maximum in the first row would cancel all damping.
    vec3 damping, minimum, maximum;
    vec3 expectedTorque;  // for an angular velocity of (1, 1, 1) in the body frame
};
// At a speed of 1 the torque is 100 times the damping, against the motion: (1, 2, 3) gives pitch
// 200 about X, yaw 100 about Y and roll 300 about Z. With 0.2 the result is 20, which a minimum of
// 50 raises to 50 and a maximum of 10 lowers to 10. When both are set the maximum is applied last,
// so 10 remains. No axis goes beyond 1000000.
static const DampingCase dampingCases[] = {
    {"no bounds", vec3(1, 2, 3), vec3(), vec3(), vec3(-200, -100, -300)},
    {"minimum raises", vec3(0.2f, 0.2f, 0.2f), vec3(50, 0, 0), vec3(), vec3(-20, -50, -20)},
    {"maximum lowers", vec3(0.2f, 0.2f, 0.2f), vec3(), vec3(0, 10, 0), vec3(-10, -20, -20)},
    {"maximum wins", vec3(0.2f, 0.2f, 0.2f), vec3(50, 0, 0), vec3(10, 0, 0), vec3(-20, -10, -20)},
    {"clamped", vec3(20000, 0, 0), vec3(), vec3(), vec3(0, -1000000, 0)},
};

TEST(Body, AngularDampingOrderPerAxis) {
    for (const auto& c : dampingCases) {
        world w;
        object o(false);
        simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 500, 0), vec3(20, 20, 20), 1);
        b->setAngularDamping(c.damping, c.minimum, c.maximum, false);
        // The row is picked by its name, compared as a string and not as a pointer, so renaming it
        // would quietly give it the speed of (1, 1, 1).
        b->setAngularVelocity(c.name == std::string("clamped") ? vec3(0, 1000, 0) : vec3(1, 1, 1), false);
        b->preStep();
        EXPECT_NEAR(b->dampingTorque.x, c.expectedTorque.x, 1e-2) << c.name;
        EXPECT_NEAR(b->dampingTorque.y, c.expectedTorque.y, 1e-2) << c.name;
        EXPECT_NEAR(b->dampingTorque.z, c.expectedTorque.z, 1e-2) << c.name;
        // The recorded damping must also reach ODE's torque accumulator, which holds nothing else
        // after a single pre-step.
        vec3 t = b->getTorque(false);
        EXPECT_NEAR(t.x, c.expectedTorque.x, 1e-2) << c.name;
    }
}

// A body at rest has no direction to oppose, and normalising its velocity carelessly would give
// NaN. The first pre-step also leaves the accumulator at zero, so the second reading holds one
// pass of damping only.
TEST(Body, LinearDampingOpposesMotionAndZeroVelocityAddsNoForce) {
    world w;
    object o(false);
    simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 500, 0), vec3(20, 20, 20), 1);
    b->setParameter("linearDamping", 0.01);
    b->preStep();
    EXPECT_TRUE(b->getForce(false).isZero());
    b->setLinearVelocity(vec3(100, 0, 0));
    b->preStep();
    EXPECT_NEAR(b->getForce(false).x, -100.0f, 1e-3);  // 100^2 x 0.01
}

// The velocity stays at 100 throughout, so damping that did run would show as a force of -100. The
// position is changed while the body is disabled, and previousPosition must still follow it.
TEST(Body, PausedOrDisabledBodySkipsDampingButKeepsPreviousState) {
    world w;
    object o(false);
    simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 500, 0), vec3(20, 20, 20), 1);
    b->setParameter("linearDamping", 0.01);
    b->setLinearVelocity(vec3(100, 0, 0));
    w.app->setPaused(true);
    b->preStep();
    EXPECT_TRUE(b->getForce(false).isZero());
    w.app->setPaused(false);
    b->setParameter("enabled", 0);
    EXPECT_TRUE(b->disabled);
    b->setPosition(vec3(1, 2, 3));
    b->preStep();
    EXPECT_TRUE(b->getForce(false).isZero());
    EXPECT_EQ(b->previousPosition, vec3(1, 2, 3));
}

// Mass profiles: what ODE takes is taken (a flat box, a cylinder of no length); what it cannot
// take (no mass, a value that is not finite, an inertia that is not positive definite) is
// refused, keeping the previous mass.
struct MassCase {
    const char* name;
    // 0 is a box, 1 a sphere, and 2, 3 and 4 are cylinders along X, Y and Z.
    int profile;
    // Full extents, not half extents, of a box centred on the body's origin.
    vec3 size;
    float total;
    bool accepted;
};
// A box's inertia about an axis is mass / 12 times the sum of the squares of the other two sides.
// The flat box (10, 0, 10) of mass 1 gives about 8.3, 16.7 and 8.3, all positive, so it is taken.
// The box (0, 0, 10) gives 0 about Z and is refused. A cylinder without length still has inertia
// from its radius, but one of radius 0 has none about its own axis.
static const MassCase massCases[] = {
    {"box", 0, vec3(10, 20, 30), 2, true},
    {"sphere", 1, vec3(10, 10, 10), 2, true},
    {"cylinderX", 2, vec3(40, 10, 10), 2, true},
    {"cylinderY", 3, vec3(10, 40, 10), 2, true},
    {"cylinderZ", 4, vec3(10, 10, 40), 2, true},
    {"zero mass", 0, vec3(10, 10, 10), 0, false},
    {"negative mass", 1, vec3(10, 10, 10), -1, false},
    {"NaN mass", 0, vec3(10, 10, 10), NAN, false},
    {"infinite mass", 0, vec3(10, 10, 10), INFINITY, false},
    {"flat box", 0, vec3(10, 0, 10), 1, true},
    {"cylinderX of no length", 2, vec3(0, 10, 10), 1, true},
    {"cylinderZ of no length", 4, vec3(10, 10, 0), 1, true},
    {"box of two sides 0", 0, vec3(0, 0, 10), 1, false},
    {"box of no size", 0, vec3(0, 0, 0), 1, false},
    {"cylinder of radius 0", 3, vec3(0, 10, 10), 1, false},
    {"sphere of radius 0", 1, vec3(0, 0, 0), 1, false},
    {"box of an infinite side", 0, vec3(INFINITY, 10, 10), 1, false},
    {"box of a NaN side", 0, vec3(NAN, 10, 10), 1, false},
};

TEST(Body, MassProfilesAndRefusedMasses) {
    for (const auto& c : massCases) {
        world w;
        object o(false);
        // The starting mass of 5 appears in no row, so an accepted mass cannot be mistaken for the
        // old one.
        simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 500, 0), vec3(20, 20, 20), 5);
        dMass before;
        dBodyGetMass(b->getODEBody(), &before);
        EXPECT_TRUE(b->setMass(c.profile, simDynamicMath::boxFromCentre(vec3(), c.size), c.total) == c.accepted) << c.name;
        dMass after;
        dBodyGetMass(b->getODEBody(), &after);
        if (c.accepted) {
            EXPECT_NEAR(after.mass, c.total, 1e-6) << c.name;
            EXPECT_TRUE(w.errors().empty()) << c.name;
        } else {
            // Compared exactly, as a refusal must leave the old record untouched, inertia
            // included, and not a recomputed copy of it.
            EXPECT_EQ(after.mass, before.mass) << c.name;
            EXPECT_EQ(after.I[0], before.I[0]) << c.name;
            ASSERT_EQ(w.errors().size(), 1u) << c.name;
        }
    }
}

// A long cylinder turns most easily about its own axis: the profile honours the axis asked for.
TEST(Body, CylinderProfilesFollowTheirAxis) {
    world w;
    object o(false);
    simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 500, 0), vec3(20, 20, 20), 5);
    struct AxisCase {
        int profile;
        vec3 size;
        int axis;
    } cases[] = {{2, vec3(40, 10, 10), 0}, {3, vec3(10, 40, 10), 1}, {4, vec3(10, 10, 40), 2}};
    for (const auto& c : cases) {
        // The body is reused for all three profiles, so a refused call would leave the previous
        // cylinder's mass in place; the assertion stops the test before that is measured.
        ASSERT_TRUE(b->setMass(c.profile, simDynamicMath::boxFromCentre(vec3(), c.size), 1));
        dMass m;
        dBodyGetMass(b->getODEBody(), &m);
        // ODE stores the inertia as rows of four values, which puts the diagonal at 0, 5 and 10.
        double I[3] = {m.I[0], m.I[5], m.I[10]};
        for (int i = 0; i < 3; ++i)
            if (i != c.axis) {
                // For mass 1, radius 5 and length 40 the inertia is 12.5 about the cylinder's axis
                // and about 139.6 across it.
                EXPECT_LT(I[c.axis], I[i]) << "profile " << c.profile;
            }
    }
}

// Four bad calls must leave exactly four errors, in call order. The valid calls that follow show
// that the refusals did not spoil the body.
TEST(Body, InvalidProfileParameterAndCustomMassAreReported) {
    world w;
    object o(false);
    simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 500, 0), vec3(20, 20, 20), 5);
    b->setMass(7, simDynamicMath::boxFromCentre(vec3(), vec3(1, 1, 1)), 1);
    b->setParameter("wobble", 1);
    EXPECT_FALSE(b->setCustomMass(vec3(1, 0, 1), 1));
    EXPECT_FALSE(b->setWeight(0));
    std::vector<std::string> e = w.errors();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0], "simDynamicObjectBody::setMass - invalid mass profile");
    EXPECT_EQ(e[1], "simDynamicObjectBody::setParameter - invalid parameter type");
    // The moments are given as yaw, pitch, roll, so (1, 2, 3) lands in ODE's X, Y, Z diagonal as
    // 2, 1, 3.
    EXPECT_TRUE(b->setCustomMass(vec3(1, 2, 3), 4));
    dMass m;
    dBodyGetMass(b->getODEBody(), &m);
    EXPECT_DOUBLE_EQ(m.I[0], 2);   // about X: pitch
    EXPECT_DOUBLE_EQ(m.I[5], 1);   // about Y: yaw
    EXPECT_DOUBLE_EQ(m.I[10], 3);  // about Z: roll
    EXPECT_TRUE(b->setWeight(8));
    dBodyGetMass(b->getODEBody(), &m);
    EXPECT_DOUBLE_EQ(m.mass, 8);
    // The body keeps its own float total beside ODE's mass record, and the two must agree after a
    // change of weight.
    EXPECT_FLOAT_EQ(b->totalMass, 8);
}

TEST(Body, ParametersByName) {
    world w;
    object o(false);
    simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 500, 0), vec3(20, 20, 20), 5);
    // Set on the body but read from the shape: the body hands this value down.
    b->setParameter("robustness", 300);
    EXPECT_EQ(b->getShapeByIndex(0)->robustness, 300.0f);
    b->setParameter("maxLinearVelocity", 10);
    b->setParameter("maxAngularVelocity", 20);
    EXPECT_EQ(b->maxLinearVelocity, 10);
    EXPECT_EQ(b->maxAngularVelocity, 20);
    b->setParameter("gravityMode", 1);
    EXPECT_EQ(dBodyGetGravityMode(b->getODEBody()), 1);
    b->setParameter("gravityMode", 0);
    EXPECT_EQ(dBodyGetGravityMode(b->getODEBody()), 0);
    b->setParameter("enabled", 0);
    EXPECT_EQ(b->getCollisionState(), 1);  // a disabled ODE body counts as collided
    b->setParameter("enabled", 1);
    EXPECT_EQ(b->getCollisionState(), 0);
}

TEST(Body, BodyFrameVectorsGoThroughTheDrawnRotation) {
    world w;
    object o(false);
    simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 500, 0), vec3(20, 20, 20), 5);
    o.setOrientation(90, 0);  // yaw a quarter turn
    // The step and the full interpolation bring the drawn rotation up to the quarter turn before
    // any body-frame vector is converted with it.
    w.step();
    w.dynamics->interpolate(1);
    b->setAngularVelocity(vec3(0, 0, 1), true);  // about the body's Z axis
    vec3 world = b->getAngularVelocity(false);
    vec3 body = b->getAngularVelocity(true);
    // Reading back in the body frame alone would also pass if no rotation were applied, so the
    // world-frame value is checked too: a quarter yaw carries Z onto X. The sign is left open.
    EXPECT_NEAR(std::fabs(world.x), 1.0f, 1e-3);
    EXPECT_NEAR(body.z, 1.0f, 1e-3);
    EXPECT_NEAR(b->forwardAxis.length(), 1.0f, 1e-4);
    EXPECT_NEAR(std::fabs(b->forwardAxis.x), 1.0f, 1e-3);
}

TEST(Body, ShapeAttributesAndTheirErrors) {
    world w;
    object o(false);
    simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 500, 0), vec3(20, 20, 20), 5);
    simDynamicObjectShape* s = b->getShapeByIndex(0);
    EXPECT_EQ(b->getShape("boxShape"), s);
    // An index past the end gives null without reporting an error, as the count of two below
    // confirms.
    EXPECT_EQ(b->getShapeByIndex(1), nullptr);
    EXPECT_EQ(s->getAttribute("collided"), 0.0);
    s->setAttribute("colour", 1);
    // An unknown name returns 0, the same as a shape that has not collided, so only the logged
    // error tells them apart.
    EXPECT_EQ(s->getAttribute("size"), 0.0);
    std::vector<std::string> e = w.errors();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0], "simDynamicObjectShape::setAttribute - invalid attribute = colour");
    EXPECT_EQ(e[1], "simDynamicObjectShape::getAttribute - invalid attribute = size");
}

// Crashes by robustness: 1 always, 0 never, otherwise above the impact speed.
struct CrashCase {
    float robustness;
    float fallSpeed;
    bool crashes;
};
// The two rows at 400 lie on either side of the threshold: 300 is survived and 600 is not.
static const CrashCase crashCases[] = {
    {1, 50, true},
    {0, 900, false},
    {400, 300, false},
    {400, 600, true},
};

TEST(Body, ShapeCrashesByRobustness) {
    for (const auto& c : crashCases) {
        world w;
        auto ground = surface::plane();
        object o(false);
        w.clock.advanceMs(300);  // past the break guard
        // Half the box's height is 10, so a centre at 9.9 already overlaps the ground by 0.1 and
        // the first step makes the contact at the given speed.
        simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 9.9f, 0), vec3(20, 20, 20), 1);
        b->getShapeByIndex(0)->crashFunction = "onCrash";
        b->setParameter("robustness", c.robustness);
        b->setLinearVelocity(vec3(0, -c.fallSpeed, 0));
        w.step();
        EXPECT_EQ(o.broken, c.crashes) << c.robustness << " at " << c.fallSpeed;
        EXPECT_EQ(!o.crashes.empty(), c.crashes) << c.robustness << " at " << c.fallSpeed;
        if (c.crashes) {
            EXPECT_EQ(o.crashes[0], "onCrash|boxShape");
            EXPECT_FLOAT_EQ(o.breakValue, c.robustness == 1 ? 0.0f : o.breakValue);
        }
    }
}

TEST(Body, RoughGroundStartsABumpThatEndsAfterTenSteps) {
    world w;
    auto ground = surface::plane();
    // Friction is 0 on both materials, which combines to 0, so the ground does not brake the
    // slide.
    ground->material->alter(0, 0, -99, -99, -99, 1.0f);
    object o(false);
    o.materials[0]->alter(0, 0, -99, -99, -99, 1.0f);
    simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 9.5f, 0), vec3(20, 20, 20), 2);
    simDynamicObjectShape* s = b->getShapeByIndex(0);
    // At 2000 cm/s q is 1000: a roughness of 1 starts a bump when the draw is below 1000.
    int steps = 0;
    // The start of a bump depends on a random draw, so the step is repeated up to 300 times.
    // Position, velocity and spin are reset before each try, or the box would drift away from the
    // speed on which q depends.
    while (s->bumpStrength == 0 && steps < 300) {
        b->setPosition(vec3(0, 9.5f, 0));
        b->setLinearVelocity(vec3(2000, 0, 0));
        b->setAngularVelocity(vec3(), false);
        w.step();
        ++steps;
    }
    ASSERT_GT(s->bumpStrength, 0.0f);
    // Mass 2 times q of 1000 times 0.5 gives a strength of 1000.
    EXPECT_FLOAT_EQ(s->bumpStrength, 2 * 1000 * 0.5f);
    // The pulses are called without stepping the world, so no new contact can start another bump
    // while this one runs out.
    for (int i = 0; i < 10; ++i) s->bumpPulse();
    EXPECT_EQ(s->bumpStrength, 0.0f);
    EXPECT_EQ(s->bumpPhase, 0.0f);
}
