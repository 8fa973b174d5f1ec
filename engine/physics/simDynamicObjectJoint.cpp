/*
 * Wraps one ODE joint so that callers can treat its kinds alike. The constructor creates the ODE
 * joint, attach ties it to two bodies and enters it in both bodies' joint lists, and the
 * parameter, angle, torque and anchor calls then pick the ODE function that matches the kind.
 * Since the bodies and the owner hold plain pointers to the joint, the destructor withdraws it
 * from all of them.
 */
#include "engine/physics/simDynamicObjectJoint.h"

#include "engine/core/utils.h"
#include "engine/physics/simDynamicObject.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/physics/simDynamics.h"
#include "platform/time/platformClock.h"

using simDynamicMath::vec3;

simDynamicObjectJoint::simDynamicObjectJoint(simDynamicObject* o, int i, int k, const std::string& n)
    : name(n), index(i), owner(o), kind(k) {
    creationTime = float(platformClock::milliseconds());
    if (g_dynamics) ++g_dynamics->jointCount;
    dWorldID world = g_dynamics->getWorld();
    switch (kind) {
        case fixed: joint = dJointCreateFixed(world, nullptr); break;
        case slider: joint = dJointCreateSlider(world, nullptr); break;
        case hinge: joint = dJointCreateHinge(world, nullptr); break;
        case doubleHinge: joint = dJointCreateHinge2(world, nullptr); break;
        case universal: joint = dJointCreateUniversal(world, nullptr); break;
        case spherical: joint = dJointCreateBall(world, nullptr); break;
        // A number outside the cases above becomes a motor, and kind is overwritten so that later
        // switches call the ODE functions for the joint that was really created. A kind of 9, for
        // example, is stored as 6.
        default: joint = dJointCreateAMotor(world, nullptr); kind = motor; break;
    }
}

simDynamicObjectJoint::~simDynamicObjectJoint() {
    // Must come before dJointDestroy, because detachBodies still passes the ODE joint to
    // dJointAttach.
    detachBodies();
    dJointDestroy(joint);
    if (owner && index >= 0 && index < int(owner->joints.size()) && owner->joints[index] == this)
        owner->joints[index] = nullptr;
    if (g_dynamics) --g_dynamics->jointCount;
}

// Both bodies must be non-null, as they are used without a test. Attach before calling setAnchor,
// which does nothing while body1 is null.
void simDynamicObjectJoint::attach(simDynamicObjectBody* b1, simDynamicObjectBody* b2) {
    body1 = b1;
    body2 = b2;
    dJointAttach(joint, b1->getODEBody(), b2->getODEBody());
    b1->addJoint(this);
    b2->addJoint(this);
}

// The stored pointers are needed to reach both joint lists, so they are reset last. A second call,
// as when the destructor follows an earlier detach, then finds no bodies to visit.
void simDynamicObjectJoint::detachBodies() {
    if (body1) body1->removeJoint(this);
    if (body2) body2->removeJoint(this);
    dJointAttach(joint, nullptr, nullptr);
    body1 = body2 = nullptr;
}

void simDynamicObjectJoint::setParameter(int parameter, double value) {
    switch (kind) {
        case fixed: dJointSetFixedParam(joint, parameter, value); break;
        case slider: dJointSetSliderParam(joint, parameter, value); break;
        case hinge: dJointSetHingeParam(joint, parameter, value); break;
        case doubleHinge: dJointSetHinge2Param(joint, parameter, value); break;
        case universal: dJointSetUniversalParam(joint, parameter, value); break;
        case motor: dJointSetAMotorParam(joint, parameter, value); break;
        default: break;
    }
}

// A spherical joint has no parameters here: reads give 0 and setParameter ignores writes.
double simDynamicObjectJoint::getParameter(int parameter) const {
    switch (kind) {
        case fixed: return dJointGetFixedParam(joint, parameter);
        case slider: return dJointGetSliderParam(joint, parameter);
        case hinge: return dJointGetHingeParam(joint, parameter);
        case doubleHinge: return dJointGetHinge2Param(joint, parameter);
        case universal: return dJointGetUniversalParam(joint, parameter);
        case motor: return dJointGetAMotorParam(joint, parameter);
        default: return 0;
    }
}

double simDynamicObjectJoint::getAngle(int which) const {
    if (kind == hinge && which == 3) return dJointGetHingeAngle(joint);
    if (kind == doubleHinge && which == 3) return dJointGetHinge2Angle1(joint);
    // ODE answers a motor's angle rate with an internal error that ends the program; the
    // rate of a motor axis is not known here, so it is 0.
    return 0;
}

void simDynamicObjectJoint::setAttributeValue(int attribute, double value) {
    if (attribute == 6) breakable = value != 0;
    else if (attribute == 7) robustness = float(value);
}

void simDynamicObjectJoint::setStringAttribute(int attribute, const std::string& text) {
    if (attribute == 8) breakageParam = text;
}

void simDynamicObjectJoint::addTorque(const vec3& t) {
    if (t.isZero()) return;
    if (!body1 && !body2 && (kind == motor || kind == hinge)) return;  // let go of its bodies: nothing to turn
    // A motor takes one torque for each of its three axes, while a hinge turns about one axis and
    // uses only t.x: with t = (5, 2, 0) a hinge gets 5.
    if (kind == motor) dJointAddAMotorTorques(joint, t.x, t.y, t.z);
    else if (kind == hinge) dJointAddHingeTorque(joint, t.x);
    else reportSeriousError("simDynamicObjectJoint::addTorque - joint type not implemented");
}

void simDynamicObjectJoint::setAnchor(const vec3& p, bool relative) {
    if (!body1) return;
    switch (kind) {
        case hinge: dJointSetHingeAnchor(joint, p.x, p.y, p.z); break;
        case doubleHinge: dJointSetHinge2Anchor(joint, p.x, p.y, p.z); break;
        case universal: dJointSetUniversalAnchor(joint, p.x, p.y, p.z); break;
        case spherical: dJointSetBallAnchor(joint, p.x, p.y, p.z); break;
        default: reportSeriousError("simDynamicObjectJoint::setAnchor - invalid joint type"); break;
    }
}

void simDynamicObjectJoint::breakJoint() {
    // The owner is told first, with an empty component name, while breakageParam can surely still
    // be read; the joint may be gone after safeDelete.
    if (owner) owner->onComponentImpact("", breakageParam);
    safeDelete();
}
