/*
 * Checks the joints between two bodies: how each kind is set up in ODE, what is refused, and how
 * joints break or lose a body. A table or loop passes a kind number to makeJoint, so the same
 * checks run over all the kinds, reading results back through ODE's getters as well as the joint's
 * own. The landing tests drive a body into the ground; its contacts report the impact to the
 * joint, and a joint that is too weak is deleted after the frame's fixed steps. A deleted joint or
 * body leaves a null in the object's list, so the other indices stay valid.
 */
#include <gtest/gtest.h>

#include "tests/support/physicsTestWorld.h"

using namespace physicsTest;

namespace {

// Two bodies side by side: A's box centred at (10, 0, 0), B's at (30, 0, 0), both drawn with
// an identity matrix (so their node positions are the origin when they are made).
struct pair {
    // For bodies that a test has placed itself, as in the landing test, where they stand one above
    // the other.
    pair(simDynamicObjectBody* first, simDynamicObjectBody* second) : a(first), b(second) {}
    explicit pair(object& o) {
        a = addCentredBody(o, "A", vec3(10, 0, 0), vec3(20, 20, 20), 1);
        b = addCentredBody(o, "B", vec3(30, 0, 0), vec3(20, 20, 20), 1);
    }
    simDynamicObjectBody* a;
    simDynamicObjectBody* b;
};

// The first axis gets stops of -1..1 (-5..5 for the slider) and a second axis -0.5..0.5, so a test
// can tell which axis a value came from. The two axes of a kind are at right angles, since
// parallel ones are refused. Any number without a case of its own makes a motor.
simDynamicObjectJoint* makeJoint(object& o, pair& p, int kind) {
    vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    switch (kind) {
        case simDynamicObjectJoint::fixed: return o.addJointFixed("j", p.a, p.b);
        case simDynamicObjectJoint::slider: return o.addJointSlider("j", p.a, p.b, x, -5, 5);
        case simDynamicObjectJoint::hinge: return o.addJointHinge("j", p.a, p.b, z, -1, 1);
        case simDynamicObjectJoint::doubleHinge: return o.addJointDoubleHinge("j", p.a, p.b, y, -1, 1, x, -0.5f, 0.5f);
        case simDynamicObjectJoint::universal: return o.addJointUniversal("j", p.a, p.b, z, -1, 1, y, -0.5f, 0.5f);
        case simDynamicObjectJoint::spherical: return o.addJointSpherical("j", p.a, p.b);
        default: return o.addJointMotor("j", p.a, p.b, x, vec3(), vec3(), 10, 20, 30);
    }
}

}  // namespace

struct JointCase {
    int kind;
    int odeType;
    bool hasAnchor;
    vec3 anchor;  // A's box centre (hinges) or A's node position (universal, ball: the origin)
    // False for the ball joint, whose parameters read as 0 even after a write.
    bool hasParameters;
    // The infinite values of the fixed joint and the motor only fill the row; the test does not
    // compare them.
    double lo, hi;
    vec3 axis;
};
static const JointCase jointCases[] = {
    {simDynamicObjectJoint::fixed, dJointTypeFixed, false, vec3(), true, -dInfinity, dInfinity, vec3()},
    {simDynamicObjectJoint::slider, dJointTypeSlider, false, vec3(), true, -5, 5, vec3(1, 0, 0)},
    {simDynamicObjectJoint::hinge, dJointTypeHinge, true, vec3(10, 0, 0), true, -1, 1, vec3(0, 0, 1)},
    {simDynamicObjectJoint::doubleHinge, dJointTypeHinge2, true, vec3(10, 0, 0), true, -1, 1, vec3(0, 1, 0)},
    {simDynamicObjectJoint::universal, dJointTypeUniversal, true, vec3(0, 0, 0), true, -1, 1, vec3(0, 0, 1)},
    {simDynamicObjectJoint::spherical, dJointTypeBall, true, vec3(0, 0, 0), false, 0, 0, vec3()},
    {simDynamicObjectJoint::motor, dJointTypeAMotor, false, vec3(), true, -dInfinity, dInfinity, vec3(1, 0, 0)},
};

TEST(Joint, EachKindHasItsAnchorAxesAndParameters) {
    for (const auto& c : jointCases) {
        world w;
        object o(false);
        pair p(o);
        simDynamicObjectJoint* j = makeJoint(o, p, c.kind);
        ASSERT_NE(j, nullptr) << c.kind;
        dJointID id = j->getODEJoint();
        EXPECT_EQ(dJointGetType(id), c.odeType) << c.kind;
        EXPECT_EQ(dJointGetBody(id, 0), p.a->getODEBody());
        EXPECT_EQ(dJointGetBody(id, 1), p.b->getODEBody());
        EXPECT_EQ(o.getJoint("j"), j);
        EXPECT_EQ(p.a->joints.size(), 1u);
        // Start at zero because the switch reads no axis for the fixed and ball joints; their rows
        // expect a zero axis and pass on these initial values.
        dVector3 anchor = {0, 0, 0, 0}, axis = {0, 0, 0, 0};
        switch (c.kind) {
            case simDynamicObjectJoint::hinge:
                dJointGetHingeAnchor(id, anchor);
                dJointGetHingeAxis(id, axis);
                break;
            case simDynamicObjectJoint::doubleHinge:
                dJointGetHinge2Anchor(id, anchor);
                dJointGetHinge2Axis1(id, axis);
                break;
            case simDynamicObjectJoint::universal:
                dJointGetUniversalAnchor(id, anchor);
                dJointGetUniversalAxis1(id, axis);
                break;
            case simDynamicObjectJoint::spherical: dJointGetBallAnchor(id, anchor); break;
            case simDynamicObjectJoint::slider: dJointGetSliderAxis(id, axis); break;
            case simDynamicObjectJoint::motor: dJointGetAMotorAxis(id, 0, axis); break;
            default: break;
        }
        if (c.hasAnchor) {
            EXPECT_NEAR(anchor[0], c.anchor.x, 1e-4) << c.kind;
            EXPECT_NEAR(anchor[1], c.anchor.y, 1e-4) << c.kind;
        }
        EXPECT_NEAR(axis[0], c.axis.x, 1e-5) << c.kind;
        EXPECT_NEAR(axis[1], c.axis.y, 1e-5) << c.kind;
        EXPECT_NEAR(axis[2], c.axis.z, 1e-5) << c.kind;
        if (c.hasParameters) {
            if (c.kind != simDynamicObjectJoint::fixed && c.kind != simDynamicObjectJoint::motor) {
                EXPECT_NEAR(j->getParameter(dParamLoStop), c.lo, 1e-6) << c.kind;
                EXPECT_NEAR(j->getParameter(dParamHiStop), c.hi, 1e-6) << c.kind;
                EXPECT_NEAR(j->getParameter(dParamStopERP), 0.15, 1e-6) << c.kind;
                // The tolerance must be far smaller than the value: with the 1e-6 used above, a
                // CFM of 0 would pass too.
                EXPECT_NEAR(j->getParameter(dParamStopCFM), 1e-7, 1e-12) << c.kind;
            }
            j->setParameter(dParamVel, 2.5);
            // For the fixed joint the write only has to be harmless; nothing is read back.
            if (c.kind != simDynamicObjectJoint::fixed) {
                EXPECT_NEAR(j->getParameter(dParamVel), 2.5, 1e-9) << c.kind;
            }
        } else {
            j->setParameter(dParamVel, 2.5);
            EXPECT_EQ(j->getParameter(dParamVel), 0.0) << c.kind;
        }
        w.step(3);  // the joint works in a real step
        EXPECT_TRUE(w.errors().empty()) << c.kind;
    }
}

// The second axis has its own parameter group. Its stops of 0.5 differ from the first axis's 1, so
// limits written to the wrong group would show.
TEST(Joint, SecondAxisStopsOfDoubleHingeAndUniversal) {
    for (int kind : {int(simDynamicObjectJoint::doubleHinge), int(simDynamicObjectJoint::universal)}) {
        world w;
        object o(false);
        pair p(o);
        simDynamicObjectJoint* j = makeJoint(o, p, kind);
        EXPECT_NEAR(j->getParameter(dParamLoStop2), -0.5, 1e-6);
        EXPECT_NEAR(j->getParameter(dParamHiStop2), 0.5, 1e-6);
        EXPECT_NEAR(j->getParameter(dParamStopERP2), 0.15, 1e-6);
    }
}

// The count follows the last axis that is not zero, not how many are given: with axis2 zero and
// axis3 (0, 0, 1) the motor still has 3 axes.
struct MotorCase {
    vec3 axis2, axis3;
    int axes;
};
static const MotorCase motorCases[] = {
    {vec3(), vec3(), 1},
    {vec3(0, 1, 0), vec3(), 2},
    {vec3(), vec3(0, 0, 1), 3},
};

TEST(Joint, MotorAxisCountAndForces) {
    for (const auto& c : motorCases) {
        world w;
        object o(false);
        pair p(o);
        simDynamicObjectJoint* j = o.addJointMotor("m", p.a, p.b, vec3(1, 0, 0), c.axis2, c.axis3, 10, 20, 30);
        EXPECT_EQ(dJointGetAMotorNumAxes(j->getODEJoint()), c.axes);
        // All three forces are stored, even when the motor has only one axis.
        EXPECT_EQ(j->getParameter(dParamFMax), 10);
        EXPECT_EQ(j->getParameter(dParamFMax2), 20);
        EXPECT_EQ(j->getParameter(dParamFMax3), 30);
        EXPECT_EQ(j->getAngle(0), 0.0);  // angle rates are not known: 0, no stop
        // Drives every group, also one whose axis is zero or beyond the count; the steps must
        // still leave valid numbers in the bodies.
        j->setParameter(dParamVel, 1);
        j->setParameter(dParamVel2, 1);
        j->setParameter(dParamVel3, 1);
        w.step(5);
        EXPECT_TRUE(simDynamicMath::isValidVector(p.a->getAngularVelocity(false)));
        EXPECT_TRUE(simDynamicMath::isValidVector(p.b->getPosition()));
    }
}

// Each refused call returns null and logs one error, so seven calls give seven errors, and neither
// the object nor the world may keep a trace of a joint.
TEST(Joint, RefusesABodyJoinedToItselfOrAMissingBody) {
    world w;
    object o(false);
    pair p(o);
    EXPECT_EQ(o.addJointHinge("self", p.a, p.a, vec3(0, 0, 1), -1, 1), nullptr);
    EXPECT_EQ(o.addJointMotor("m", p.a, nullptr, vec3(1, 0, 0), vec3(), vec3(), 1, 1, 1), nullptr);
    EXPECT_EQ(o.addJointFixed("f", nullptr, p.b), nullptr);
    // Zero and parallel axes: ODE would stop the program on them.
    EXPECT_EQ(o.addJointHinge("h", p.a, p.b, vec3(), -1, 1), nullptr);
    // The same direction with a different length: the test for parallel axes cannot be a plain
    // comparison of vectors.
    EXPECT_EQ(o.addJointDoubleHinge("d", p.a, p.b, vec3(0, 1, 0), -1, 1, vec3(0, 2, 0), -1, 1), nullptr);
    // Opposite directions count as parallel too.
    EXPECT_EQ(o.addJointUniversal("u", p.a, p.b, vec3(1, 0, 0), -1, 1, vec3(-1, 0, 0), -1, 1), nullptr);
    // A motor's first axis is required even when the second is given; only the later ones may be
    // zero.
    EXPECT_EQ(o.addJointMotor("m2", p.a, p.b, vec3(), vec3(0, 1, 0), vec3(), 1, 1, 1), nullptr);
    EXPECT_EQ(w.errors().size(), 7u);
    EXPECT_TRUE(o.joints.empty());
    EXPECT_EQ(w.dynamics->jointCount, 0);
}

TEST(Joint, TorqueAnchorAndAttributes) {
    world w;
    object o(false);
    pair p(o);
    simDynamicObjectJoint* slider = makeJoint(o, p, simDynamicObjectJoint::slider);
    slider->addTorque(vec3());  // nothing for a zero torque
    EXPECT_TRUE(w.errors().empty());
    // A slider supports neither call, so each logs one error and changes nothing else that is
    // checked here.
    slider->addTorque(vec3(1, 0, 0));
    slider->setAnchor(vec3(1, 2, 3), true);
    std::vector<std::string> e = w.errors();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0], "simDynamicObjectJoint::addTorque - joint type not implemented");
    EXPECT_EQ(e[1], "simDynamicObjectJoint::setAnchor - invalid joint type");

    object o2(false);
    pair p2(o2);
    simDynamicObjectJoint* h = makeJoint(o2, p2, simDynamicObjectJoint::hinge);
    // Moves the anchor away from A's box centre at (10, 0, 0), where the joint put it.
    h->setAnchor(vec3(20, 1, 0), true);
    dVector3 a;
    dJointGetHingeAnchor(h->getODEJoint(), a);
    EXPECT_NEAR(a[0], 20, 1e-4);
    EXPECT_NEAR(a[1], 1, 1e-4);
    h->addTorque(vec3(5, 0, 0));
    // The x component of the torque is the amount about the hinge axis. That axis is z, so the 5
    // arrives in A's z torque.
    EXPECT_NEAR(dBodyGetTorque(p2.a->getODEBody())[2], 5, 1e-6);
    // Attributes go by number: 6 sets breakable, 7 the robustness and 8 the text reported on
    // breaking.
    h->setAttributeValue(6, 1);
    h->setAttributeValue(7, 123.4);
    h->setStringAttribute(8, "wingOff");
    EXPECT_TRUE(h->breakable);
    EXPECT_FLOAT_EQ(float(h->robustness), 123.4f);
    EXPECT_EQ(h->breakageParam, "wingOff");
    // A hinge has a single angle, so the index makes no difference, even at 3.
    EXPECT_EQ(h->getAngle(3), dJointGetHingeAngle(h->getODEJoint()));
}

// A hard landing breaks a joint whose robustness it exceeds: every contact reports the impact,
// the joint is deleted once, after the frame's fixed steps.
TEST(Joint, BreaksOnImpactAndIsDeletedOnceAfterTheFrame) {
    for (int kind = 0; kind <= 6; ++kind) {
        world w;
        auto ground = surface::plane();
        object o;
        // The bottom starts 1 cm above the ground. At 500 cm/s a 10 ms step covers 5 cm, so the
        // first step ends about 4 cm deep and the second finds the contact.
        simDynamicObjectBody* a = addBoxBody(o, "A", vec3(0, 11, 0), vec3(20, 20, 20), 1);
        simDynamicObjectBody* b = addBoxBody(o, "B", vec3(0, 40, 0), vec3(20, 20, 20), 1);
        pair p{a, b};
        simDynamicObjectJoint* j = makeJoint(o, p, kind);
        ASSERT_NE(j, nullptr);
        // Well below the landing speed of 500, so the impact exceeds it whatever the kind.
        j->setAttributeValue(7, 100);
        j->setStringAttribute(8, "gearOff");
        a->setLinearVelocity(vec3(0, -500, 0));
        b->setLinearVelocity(vec3(0, -500, 0));
        w.frame(20);  // two fixed steps: the second meets the ground at 500 cm/s
        // The slot is kept and set to null rather than erased.
        EXPECT_EQ(o.joints[0], nullptr) << kind;
        EXPECT_EQ(w.dynamics->jointCount, 0) << kind;
        EXPECT_TRUE(a->joints.empty()) << kind;
        EXPECT_TRUE(b->joints.empty()) << kind;
        ASSERT_GE(o.impacts.size(), 1u) << kind;
        // A joint's report has nothing before the bar, unlike a component's, which starts with its
        // name.
        EXPECT_EQ(o.impacts[0], "|gearOff") << kind;
        w.frame(10);  // nothing left to delete twice
    }
}

// Only the robustness differs in effect: 1000 is above the impact of about 500.
TEST(Joint, ARobustJointSurvivesTheSameLanding) {
    world w;
    auto ground = surface::plane();
    object o;
    simDynamicObjectBody* a = addBoxBody(o, "A", vec3(0, 11, 0), vec3(20, 20, 20), 1);
    simDynamicObjectBody* b = addBoxBody(o, "B", vec3(0, 40, 0), vec3(20, 20, 20), 1);
    simDynamicObjectJoint* j = o.addJointFixed("j", a, b);
    j->setAttributeValue(7, 1000);
    a->setLinearVelocity(vec3(0, -500, 0));
    b->setLinearVelocity(vec3(0, -500, 0));
    w.frame(20);
    // Proves that the landing did happen; without it the joint might survive simply because
    // nothing touched.
    EXPECT_GT(ground->reacts, 0);
    EXPECT_EQ(o.joints[0], j);
    EXPECT_TRUE(o.impacts.empty());
}

TEST(Joint, ABodyDestroyedFirstLetsGoOfItsJoints) {
    world w;
    object o(false);
    pair p(o);
    simDynamicObjectJoint* j = makeJoint(o, p, simDynamicObjectJoint::hinge);
    // From here p.b dangles, so the checks use only the joint, the object and p.a. Losing one body
    // clears both ends of the joint and takes it off A's list as well.
    delete p.b;
    EXPECT_EQ(o.bodies[1], nullptr);
    EXPECT_EQ(j->getBody1(), nullptr);
    EXPECT_EQ(j->getBody2(), nullptr);
    EXPECT_TRUE(p.a->joints.empty());
    EXPECT_EQ(o.getBody("B"), nullptr);
    EXPECT_EQ(o.getBody("A"), p.a);
    // A keeps its index because B's slot was nulled, not removed.
    EXPECT_EQ(p.a->index, 0);
    // The joint still exists without bodies, and the world must be able to step with it.
    w.step(2);
}
