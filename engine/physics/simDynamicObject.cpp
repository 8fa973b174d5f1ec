/*
 * Builds and drives one physical object made of rigid bodies held together by ODE joints. Bodies
 * come first, since joints attach to them and components listen to their shapes; the object owns
 * these parts and its materials and deletes them. Around each world step, preStep clears the
 * collision flags, detaches waiting components and applies the holds, and postStep refreshes the
 * bodies and records the main body's velocities for the averages. Moves and turns are worked out
 * from the main body and applied to every body, so the parts keep their arrangement. Breaking has
 * two stages: breakObject marks and requests it, applyBreak carries it out.
 */
#include "engine/physics/simDynamicObject.h"

#include <algorithm>
#include <cmath>

#include "engine/core/simConsole.h"
#include "engine/core/utils.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/physics/simDynamicObjectComponent.h"
#include "engine/physics/simDynamicObjectJoint.h"
#include "engine/physics/simDynamicObjectShape.h"
#include "engine/physics/simDynamics.h"
#include "platform/time/platformClock.h"

using simDynamicMath::mat4;
using simDynamicMath::vec3;

// The physics world must exist before an object is made: its space becomes the parent of the
// object's own, and it supplies the default material, which takes index 0 (friction 0.5 both ways,
// no bounce).
simDynamicObject::simDynamicObject(bool gravity) : gravityMode(gravity) {
    breakable = true;
    creationTime = float(platformClock::milliseconds());
    space = dSimpleSpaceCreate(g_dynamics->getSpace());
    // With cleanup off, destroying the space does not destroy the geoms in it, so whoever made a
    // geom must also destroy it.
    dSpaceSetCleanup(space, 0);
    g_dynamics->addObject(this);
    float friction[2] = {0.5f, 0.5f};
    materials.push_back(g_dynamics->createMaterial(friction, 0, 0.01f, 0.1f, 0));
}

// The parts go first, while the object is still listed with the world and its space still exists.
// The world may already be gone by now, hence the test before removeObject.
simDynamicObject::~simDynamicObject() {
    for (size_t i = 0; i < bodies.size(); ++i) delete bodies[i];
    bodies.clear();
    for (size_t i = 0; i < joints.size(); ++i) delete joints[i];
    joints.clear();
    for (auto* c : components) delete c;
    components.clear();
    // These pointers are not deleted here; deletion goes through the components list alone.
    pendingComponents.clear();
    for (auto* m : materials) delete m;
    materials.clear();
    if (g_dynamics) g_dynamics->removeObject(this);
    dSpaceDestroy(space);
}

// The flags describe the latest contact reported since preStep cleared them: a water contact
// followed by a ground contact leaves collidedWithWater false.
void simDynamicObject::onCollision(simDynamicReactionObject*, const simCollisionInfo& info, simDynamicObjectBody*) {
    collided = true;
    collidedWithWater = info.isWater;
}

// ---------------------------------------------------------------------------------------------
// Bodies, joints, materials

simDynamicObjectBody* simDynamicObject::addBody(const std::string& name, float totalMass, const vec3& offset,
                                                mat4* renderMatrix, const simBoundingBox* bounds,
                                                int materialIndex, int raisesBreak, bool shareMatrix) {
    // The size before the push is the index the body is about to get, so the number it is given
    // matches its place in the list.
    auto* b = new simDynamicObjectBody(this, int(bodies.size()), name, totalMass, offset, renderMatrix, bounds,
                                       materialIndex, raisesBreak, shareMatrix);
    bodies.push_back(b);
    // Refreshed only once it is in the list, so that it is already part of the object by then.
    b->refresh();
    return b;
}

// A linear search that skips empty slots; when two bodies share a name, the one added first is
// found. An unknown name gives nullptr, which the joint functions report as a missing body.
simDynamicObjectBody* simDynamicObject::getBody(const std::string& name) const {
    for (auto* b : bodies)
        if (b && b->name == name) return b;
    return nullptr;
}

simDynamicObjectJoint* simDynamicObject::getJoint(const std::string& name) const {
    for (auto* j : joints)
        if (j && j->name == name) return j;
    return nullptr;
}

int simDynamicObject::createMaterial(float friction[2], float bounce, float softCFM, float softERP, float roughness) {
    materials.push_back(g_dynamics->createMaterial(friction, bounce, softCFM, softERP, roughness));
    // The index stays valid because materials are only appended and are removed together in the
    // destructor.
    return int(materials.size()) - 1;
}

// ODE stops the program on a zero axis and on two parallel axes of a two-axis joint.
static bool usableAxis(const vec3& a) { return simDynamicMath::isValidVector(a) && a.length() > 1e-6f; }
// The cross product of two unit vectors is as long as the sine of the angle between them, so axes
// within about 0.006 degrees of parallel are turned down. Opposite directions count as parallel
// too.
static bool independentAxes(const vec3& a, const vec3& b) {
    return simDynamicMath::cross(a.normalised(), b.normalised()).length() > 1e-4f;
}
// One-axis joints pass null for b. The callers check before they create anything, so a bad axis
// costs an error report and a nullptr, and leaves no half-made joint behind.
static bool checkAxes(const std::string& function, const std::string& name, const vec3& a, const vec3* b) {
    bool ok = usableAxis(a) && (!b || (usableAxis(*b) && independentAxes(a, *b)));
    if (!ok) reportSeriousError("simDynamicObject::" + function + " - invalid joint axis: " + name);
    return ok;
}

// Makes and attaches the joint but does not list it: the caller must push it to joints once it is
// set up. The index handed over is the size of the list at this moment, so it fits only if no
// other joint is pushed in between.
simDynamicObjectJoint* simDynamicObject::_newJoint(const std::string& name, int kind, simDynamicObjectBody* b1,
                                                   simDynamicObjectBody* b2) {
    // ODE stops the program on a joint between a body and itself; a joint needs two bodies.
    if (!b1 || !b2) {
        reportSeriousError("simDynamicObject::addJoint - body not found: " + name);
        return nullptr;
    }
    if (b1 == b2) {
        reportSeriousError("simDynamicObject::addJoint - a joint cannot join a body to itself: " + name);
        return nullptr;
    }
    auto* j = new simDynamicObjectJoint(this, int(joints.size()), kind, name);
    // Attached before the caller sets axes or anchors, because ODE stores those relative to the
    // attached bodies.
    j->attach(b1, b2);
    return j;
}

simDynamicObjectJoint* simDynamicObject::addJointFixed(const std::string& name, simDynamicObjectBody* b1,
                                                       simDynamicObjectBody* b2) {
    auto* j = _newJoint(name, simDynamicObjectJoint::fixed, b1, b2);
    if (!j) return nullptr;
    // Records how the two bodies stand to each other now as the pose to keep, so it has to follow
    // the attach.
    dJointSetFixed(j->getODEJoint());
    joints.push_back(j);
    return j;
}

simDynamicObjectJoint* simDynamicObject::addJointSlider(const std::string& name, simDynamicObjectBody* b1,
                                                        simDynamicObjectBody* b2, const vec3& axis, float lo, float hi) {
    if (!checkAxes("addJointSlider", name, axis, nullptr)) return nullptr;
    auto* j = _newJoint(name, simDynamicObjectJoint::slider, b1, b2);
    if (!j) return nullptr;
    dJointID id = j->getODEJoint();
    // The slider's zero is where the bodies stand when the axis is set, and lo and hi are
    // distances from there along the axis.
    dJointSetSliderAxis(id, axis.x, axis.y, axis.z);
    dJointSetSliderParam(id, dParamCFM, g_dynamics->jointCFM);
    dJointSetSliderParam(id, dParamStopCFM, g_dynamics->jointCFM);
    dJointSetSliderParam(id, dParamStopERP, g_dynamics->jointStopERP);
    dJointSetSliderParam(id, dParamLoStop, lo);
    dJointSetSliderParam(id, dParamHiStop, hi);
    joints.push_back(j);
    return j;
}

simDynamicObjectJoint* simDynamicObject::addJointHinge(const std::string& name, simDynamicObjectBody* b1,
                                                       simDynamicObjectBody* b2, const vec3& axis, float lo, float hi) {
    if (!checkAxes("addJointHinge", name, axis, nullptr)) return nullptr;
    auto* j = _newJoint(name, simDynamicObjectJoint::hinge, b1, b2);
    if (!j) return nullptr;
    dJointID id = j->getODEJoint();
    // Setting the axis makes the present pose angle zero. The stops are radians from it: lo -0.5
    // and hi 0.5 allow half a radian either way.
    dJointSetHingeAxis(id, axis.x, axis.y, axis.z);
    dJointSetHingeParam(id, dParamLoStop, lo);
    dJointSetHingeParam(id, dParamHiStop, hi);
    vec3 a = b1->bounds.centre;
    dJointSetHingeAnchor(id, a.x, a.y, a.z);
    dJointSetHingeParam(id, dParamCFM, g_dynamics->jointCFM);
    dJointSetHingeParam(id, dParamStopCFM, g_dynamics->jointCFM);
    dJointSetHingeParam(id, dParamStopERP, g_dynamics->jointStopERP);
    joints.push_back(j);
    return j;
}

simDynamicObjectJoint* simDynamicObject::addJointDoubleHinge(const std::string& name, simDynamicObjectBody* b1,
                                                             simDynamicObjectBody* b2, const vec3& axis1, float lo1,
                                                             float hi1, const vec3& axis2, float lo2, float hi2) {
    if (!checkAxes("addJointDoubleHinge", name, axis1, &axis2)) return nullptr;
    auto* j = _newJoint(name, simDynamicObjectJoint::doubleHinge, b1, b2);
    if (!j) return nullptr;
    dJointID id = j->getODEJoint();
    // Both axes at once: set one by one, the first could meet the other's default in parallel.
    dVector3 a1 = {axis1.x, axis1.y, axis1.z, 0}, a2 = {axis2.x, axis2.y, axis2.z, 0};
    dJointSetHinge2Axes(id, a1, a2);
    // The second axis's stops, in words a pilot reads: a stop beyond any angle (a script's
    // "no stop", which arrives as the largest float) is written as none rather than as a
    // forty-digit number.
    auto stop = [](float v) { return std::fabs(v) < 1e30f ? utils::format("%0.4f", v) : std::string("none"); };
    // It is logged as free only when both stops are out of range. With lo2 -0.5 and hi2 the
    // largest float, the line ends in "-0.5000 -> none".
    simLog(std::fabs(lo2) >= 1e30f && std::fabs(hi2) >= 1e30f
               ? "Double hinge \"" + name + "\": its second axis turns freely\n"
               : "Double hinge \"" + name + "\": its second axis stops at " + stop(lo2) + " -> " + stop(hi2) + "\n");
    vec3 a = b1->bounds.centre;
    dJointSetHinge2Anchor(id, a.x, a.y, a.z);
    dJointSetHinge2Param(id, dParamLoStop, lo1);
    dJointSetHinge2Param(id, dParamHiStop, hi1);
    dJointSetHinge2Param(id, dParamLoStop2, lo2);
    dJointSetHinge2Param(id, dParamHiStop2, hi2);
    // Adding a group to a parameter selects the axis it applies to: dParamGroup2 + dParamCFM is
    // dParamCFM2. One loop thus gives both axes the same softness.
    for (int group : {dParamGroup1, dParamGroup2}) {
        dJointSetHinge2Param(id, group + dParamCFM, g_dynamics->jointCFM);
        dJointSetHinge2Param(id, group + dParamStopCFM, g_dynamics->jointCFM);
        dJointSetHinge2Param(id, group + dParamStopERP, g_dynamics->jointStopERP);
    }
    joints.push_back(j);
    return j;
}

simDynamicObjectJoint* simDynamicObject::addJointUniversal(const std::string& name, simDynamicObjectBody* b1,
                                                           simDynamicObjectBody* b2, const vec3& axis1, float lo1,
                                                           float hi1, const vec3& axis2, float lo2, float hi2) {
    // Both axes are checked together, since each may be usable alone and still be parallel to the
    // other.
    if (!checkAxes("addJointUniversal", name, axis1, &axis2)) return nullptr;
    auto* j = _newJoint(name, simDynamicObjectJoint::universal, b1, b2);
    if (!j) return nullptr;
    dJointID id = j->getODEJoint();
    dJointSetUniversalAxis1(id, axis1.x, axis1.y, axis1.z);
    dJointSetUniversalAxis2(id, axis2.x, axis2.y, axis2.z);
    dJointSetUniversalParam(id, dParamLoStop, lo1);
    dJointSetUniversalParam(id, dParamHiStop, hi1);
    dJointSetUniversalParam(id, dParamLoStop2, lo2);
    dJointSetUniversalParam(id, dParamHiStop2, hi2);
    vec3 a = b1->nodePosition;
    dJointSetUniversalAnchor(id, a.x, a.y, a.z);
    // As with the double hinge, the group offset repeats the world's joint softness for each of
    // the two axes.
    for (int group : {dParamGroup1, dParamGroup2}) {
        dJointSetUniversalParam(id, group + dParamCFM, g_dynamics->jointCFM);
        dJointSetUniversalParam(id, group + dParamStopCFM, g_dynamics->jointCFM);
        dJointSetUniversalParam(id, group + dParamStopERP, g_dynamics->jointStopERP);
    }
    joints.push_back(j);
    return j;
}

// A ball joint has no axis and no stops, so there is nothing to check beyond the two bodies; it
// only needs the point they share.
simDynamicObjectJoint* simDynamicObject::addJointSpherical(const std::string& name, simDynamicObjectBody* b1,
                                                           simDynamicObjectBody* b2) {
    auto* j = _newJoint(name, simDynamicObjectJoint::spherical, b1, b2);
    if (!j) return nullptr;
    vec3 a = b1->nodePosition;
    dJointSetBallAnchor(j->getODEJoint(), a.x, a.y, a.z);
    joints.push_back(j);
    return j;
}

simDynamicObjectJoint* simDynamicObject::addJointMotor(const std::string& name, simDynamicObjectBody* b1,
                                                       simDynamicObjectBody* b2, const vec3& axis1, const vec3& axis2,
                                                       const vec3& axis3, float f1, float f2, float f3) {
    // The axes are relative to the second body, which must therefore exist (checked here).
    if (!checkAxes("addJointMotor", name, axis1, nullptr)) return nullptr;
    auto* j = _newJoint(name, simDynamicObjectJoint::motor, b1, b2);
    if (!j) return nullptr;
    dJointID id = j->getODEJoint();
    // The last axis that is not zero decides the count: axes 1 and 3 with a zero axis 2 still make
    // 3, because ODE numbers axes by position and the third would otherwise be out of reach.
    int axes = !axis3.isZero() ? 3 : (!axis2.isZero() ? 2 : 1);
    dJointSetAMotorNumAxes(id, axes);
    // A zero axis in the middle (axes 1 and 3 given) is left unset: ODE cannot normalise it.
    const vec3* given[3] = {&axis1, &axis2, &axis3};
    for (int i = 0; i < axes; ++i)
        if (usableAxis(*given[i])) dJointSetAMotorAxis(id, i, 2, given[i]->x, given[i]->y, given[i]->z);
    // The three values are the largest torque the motor may use about each axis; at 0 it does
    // nothing there.
    dJointSetAMotorParam(id, dParamFMax, f1);
    dJointSetAMotorParam(id, dParamFMax2, f2);
    dJointSetAMotorParam(id, dParamFMax3, f3);
    joints.push_back(j);
    return j;
}

// ---------------------------------------------------------------------------------------------
// Whole-object motion

void simDynamicObject::setPosition(float x, float y, float z, bool stopAfter) {
    simDynamicObjectBody* main = mainBody();
    if (!main) return;
    // The shift is taken once, before the loop, as moving the main body changes what it is
    // measured from. With the main body at (10, 0, 0) and a target of (12, 0, 0), a part at (11,
    // 0, 1) goes to (13, 0, 1).
    vec3 d = vec3(x, y, z) - main->getPosition();
    for (auto* b : bodies)
        if (b) b->setPosition(b->getPosition() + d);
    if (stopAfter) stop();
}

// The first body is turned to the yaw and pitch; every body turns with it as one rigid whole
// about the first body's node origin, so that jointed parts (wheels, surfaces) keep their places
// on it and the joints hold without a jolt on the next step.
void simDynamicObject::setOrientation(float yaw, float pitch) {
    simDynamicObjectBody* main = mainBody();
    if (!main) return;
    const double pi = 3.14159265358979323846;
    double p = pitch * pi / 180.0, y = yaw * pi / 180.0;
    dQuaternion qx, qy, q;
    dQFromAxisAndAngle(qx, 1, 0, 0, p);
    dQFromAxisAndAngle(qy, 0, 1, 0, y);
    dQMultiply0(q, qy, qx);  // first about X by the pitch, then about Y by the yaw
    dMatrix3 R;
    dRfromQ(R, q);

    // The turn from the first body's present rotation to the wanted one, and its pivot: the
    // point its node's origin is at now (a body's centre sits at its bounds' centre in the node).
    const dReal* M = dBodyGetRotation(main->getODEBody());
    dMatrix3 turn;
    // A rotation's transpose is its inverse, so this undoes the present rotation and then applies
    // the wanted one. When the body already stands as asked, the turn is the identity and nothing
    // moves.
    dMultiply2_333(turn, R, M);  // R times M transposed
    const vec3 c = main->bounds.centre;
    dVector3 local = {c.x, c.y, c.z, 0}, offset;
    dMultiply0_331(offset, M, local);
    const dReal* P = dBodyGetPosition(main->getODEBody());
    // M and P point into the body's own state, which the loop below overwrites, so the turn and
    // the pivot are both finished before any body is changed.
    const dReal pivot[3] = {P[0] - offset[0], P[1] - offset[1], P[2] - offset[2]};

    for (auto* b : bodies) {
        if (!b) continue;
        dBodyID id = b->getODEBody();
        const dReal* at = dBodyGetPosition(id);
        // The arm from the pivot is copied out before the body moves. For a pure yaw turn of 90
        // degrees, a part 2 units along Z from the pivot ends up 2 units along X.
        dVector3 fromPivot = {at[0] - pivot[0], at[1] - pivot[1], at[2] - pivot[2], 0}, turned;
        dMultiply0_331(turned, turn, fromPivot);
        dMatrix3 rotation;
        // The turn goes on the left because it is made about world axes. For the first body the
        // product is R times M transposed times M, which is the wanted R.
        dMultiply0_333(rotation, turn, dBodyGetRotation(id));
        dBodySetRotation(id, rotation);
        dBodySetPosition(id, pivot[0] + turned[0], pivot[1] + turned[1], pivot[2] + turned[2]);
    }
    // The old velocities belong to the old heading, so the bodies are stopped rather than left to
    // drift sideways.
    stop();
}

void simDynamicObject::stop() {
    for (auto* b : bodies)
        if (b) b->stop();
}

// The velocity is rotated into the world once and given to each body alike, so the parts do not
// pull on their joints by moving at different speeds.
void simDynamicObject::setLinearVelocity(const vec3& velocity, bool inMainBodyFrame) {
    vec3 v = velocity;
    if (inMainBodyFrame && mainBody()) v = simDynamicMath::transformNormal(velocity, mainBody()->drawnRotation);
    for (auto* b : bodies)
        if (b) b->setLinearVelocity(v);
}

// This and the two getters below speak for the main body alone, and give zero when the object has
// no body yet.
float simDynamicObject::getSpeed() const { return mainBody() ? mainBody()->getSpeed() : 0; }

vec3 simDynamicObject::getLinearVelocity() const { return mainBody() ? mainBody()->getLinearVelocity() : vec3(); }

vec3 simDynamicObject::getAngularVelocity(bool inBodyFrame) const {
    return mainBody() ? mainBody()->getAngularVelocity(inBodyFrame) : vec3();
}

// An empty list returns zero here, before the division by its size. Two entries (0, 0, 2) and (0,
// 0, 4) average to (0, 0, 3).
static vec3 averageOf(const std::list<vec3>& list) {
    if (list.empty()) return vec3();
    vec3 sum;
    for (const auto& v : list) sum = sum + v;
    float factor = float(1.0 / double(list.size()));
    return sum * factor;
}

// Both averages cover what postStep has recorded, which is at most the last ten steps.
vec3 simDynamicObject::averageLinearVelocity() const { return averageOf(linearVelocityHistory); }
vec3 simDynamicObject::averageAngularVelocity() const { return averageOf(angularVelocityHistory); }

void simDynamicObject::syncRenderTransforms() {
    for (auto* b : bodies)
        if (b) b->takeSnapshot();
}

// ---------------------------------------------------------------------------------------------
// Holds, locks, freezing

void simDynamicObject::setSuspended(bool x, bool y, bool z) {
    if (!mainBody()) return;
    for (int i : holdBodies) {
        if (i < 0 || i >= int(bodies.size()) || !bodies[i]) continue;
        // Only a hold on Y concerns gravity: a body held in height must not have gravity pulling
        // at it on every step.
        bodies[i]->setGravityMode(!y);
    }
    holdX = x;
    holdY = y;
    holdZ = z;
    // Forgets the old held position, so the next applyHolds captures where the main body is then
    // and not where an earlier hold began.
    holdCaptured = false;
}

void simDynamicObject::setRotationLocks(bool x, bool y, bool z) {
    if (!mainBody()) return;
    rotationLockX = x;
    rotationLockY = y;
    rotationLockZ = z;
}

void simDynamicObject::disable() {
    if (disabled) return;
    disabled = true;
    for (auto* b : bodies)
        if (b) b->disable();
}

// The flag makes a repeated call return at once, so a body added while the object is frozen is not
// reached by calling freeze again.
void simDynamicObject::freeze() {
    if (frozen) return;
    frozen = true;
    for (auto* b : bodies)
        if (b) b->frozen = true;
}

void simDynamicObject::unfreeze() {
    if (!frozen) return;
    frozen = false;
    for (auto* b : bodies)
        if (b) b->frozen = false;
}

void simDynamicObject::setCollisionId(int id) {
    for (auto* b : bodies)
        if (b) b->setShapesOwnId(id);
}

void simDynamicObject::finaliseShapes() {
    for (auto* b : bodies)
        if (b) b->rebuildShapeSpace();
}

// Enforces the locks and holds on each body in holdBodies. Rotation locks remove spin and gathered
// torque about the locked axes; position holds remove velocity along the held axes and put the
// object back on the captured coordinates.
void simDynamicObject::applyHolds() {
    simDynamicObjectBody* main = mainBody();
    for (int i : holdBodies) {
        // Indices without a body are skipped, so the list may name bodies that do not exist.
        if (i < 0 || i >= int(bodies.size()) || !bodies[i]) continue;
        simDynamicObjectBody* B = bodies[i];
        holdApplied = true;
        if (rotationLockX || rotationLockY || rotationLockZ) {
            // Velocity and torque are both read in world axes, as the ODE setters below expect.
            // The torque has to be cleared as well, or the coming step would turn it into new
            // spin.
            vec3 w = B->getAngularVelocity(false);
            vec3 t = B->getTorque(false);
            if (rotationLockX) w.x = t.x = 0;
            if (rotationLockY) w.y = t.y = 0;
            if (rotationLockZ) w.z = t.z = 0;
            dBodySetAngularVel(B->getODEBody(), w.x, w.y, w.z);
            dBodySetTorque(B->getODEBody(), t.x, t.y, t.z);
        }
        if (!holdX && !holdY && !holdZ) continue;
        if (!main) continue;
        // Taken on the first pass after setSuspended, and only for the held axes. Later passes
        // must keep this value, since capturing again would let the object creep.
        if (!holdCaptured) {
            if (holdX) heldPosition.x = main->nodePosition.x;
            if (holdY) heldPosition.y = main->nodePosition.y;
            if (holdZ) heldPosition.z = main->nodePosition.z;
            holdCaptured = true;
        }
        vec3 v = B->getLinearVelocity();
        if (holdX) v.x = 0;
        if (holdY) v.y = 0;
        if (holdZ) v.z = 0;
        B->setLinearVelocity(v);
        // Free axes keep their present value. With Y held at 5 and the main body at (3, 4.9, 7),
        // the call is setPosition(3, 5, 7), which lifts every body by 0.1.
        vec3 p = main->getPosition();
        if (holdX) p.x = heldPosition.x;
        if (holdY) p.y = heldPosition.y;
        if (holdZ) p.z = heldPosition.z;
        // Passing false leaves the velocities along the free axes alone; stopping here would halt
        // the object on every step.
        setPosition(p.x, p.y, p.z, false);
    }
}

// ---------------------------------------------------------------------------------------------
// The step

void simDynamicObject::preStep() {
    collided = false;
    collidedWithWater = false;
    // The size is read again on each pass, so a component that joins the list during a detach is
    // still handled before the list is cleared.
    for (size_t i = 0; i < pendingComponents.size(); ++i) pendingComponents[i]->detach();
    pendingComponents.clear();
    for (size_t i = 0; i < bodies.size(); ++i)
        if (bodies[i]) bodies[i]->preStep();
    // Runs last, so the locks also act on any torque or velocity the bodies' own preStep has just
    // set.
    applyHolds();
}

void simDynamicObject::postStep() {
    // Refreshed before the main body is read, so the history gets the values this step produced.
    for (auto* b : bodies)
        if (b) b->refresh();
    simDynamicObjectBody* main = mainBody();
    if (!main) return;
    linearVelocityHistory.push_back(main->getLinearVelocity());
    // Dropping the oldest above 10 keeps ten entries; the test for 11 below comes to the same
    // length.
    if (linearVelocityHistory.size() > 10) linearVelocityHistory.pop_front();
    angularVelocityHistory.push_back(main->getAngularVelocity(false));
    if (angularVelocityHistory.size() >= 11) angularVelocityHistory.pop_front();
}

// ---------------------------------------------------------------------------------------------
// Components and breaking

simDynamicObjectComponent* simDynamicObject::addComponent(const std::string& name, simDynamicGeometryNode* node,
                                                          float, const std::string& shapeName1,
                                                          const std::string& shapeName2, float storedValue,
                                                          float ownImpactThreshold, const std::string& functionName,
                                                          const std::string& watchedBodyName,
                                                          float watchedImpactThreshold) {
    // The unnamed float parameter is ignored. An unknown watched body is no error: the component
    // is made without a listener.
    auto* c = new simDynamicObjectComponent(this, name, node, shapeName1, shapeName2, storedValue, ownImpactThreshold,
                                            functionName, watchedImpactThreshold);
    // The component is hooked to the shapes the watched body has now, so that body and its shapes
    // must be added first.
    if (simDynamicObjectBody* watched = getBody(watchedBodyName))
        for (auto* s : watched->shapes) s->impactListeners.push_back(c);
    components.push_back(c);
    return c;
}

void simDynamicObject::breakObject(float value) {
    float now = float(platformClock::milliseconds());
    // A call in the first 250 ms is dropped without a trace, so the object can still break later:
    // created at 1000, it ignores a call at 1200 and accepts one at 1250.
    if (now - creationTime < 250) return;
    if (broken) return;
    // Set before the request, so further impacts neither request a second break nor change
    // breakValue.
    broken = true;
    breakValue = value;
    if (g_dynamics) g_dynamics->requestBreak(this);
}

void simDynamicObject::applyBreak() {
    // The limits are raised in a pass of their own, so every body has its new ones before onBreak
    // first runs.
    for (auto* b : bodies) {
        if (!b) continue;
        b->maxLinearVelocity = 5000;
        b->maxAngularVelocity = 250;
    }
    // onBreak runs once for each body whose raisesBreak is not zero, and not at all while visual
    // is unset.
    for (auto* b : bodies)
        if (b && b->raisesBreak && visual) onBreak();
}
