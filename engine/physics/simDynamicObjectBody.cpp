/*
 * Wraps one ODE rigid body: its mass, its collision shapes, the forces and velocities put on it,
 * and the matrix it is drawn with. ODE places the body at the centre of its bounds, so a fixed
 * offset converts between that centre and the origin of the drawn node. In a step, preStep adds
 * damping, applies the limits and saves the old pose; after ODE has moved the body, refresh reads
 * the new pose, and updateDrawingState blends the two for drawing. Adding shapes does not change
 * the mass, which is set only through the mass methods.
 */
#include "engine/physics/simDynamicObjectBody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/simApplication.h"
#include "engine/core/utils.h"
#include "engine/physics/simDynamicGeometryNode.h"
#include "engine/physics/simDynamicObject.h"
#include "engine/physics/simDynamicObjectJoint.h"
#include "engine/physics/simDynamicObjectShape.h"
#include "engine/physics/simDynamics.h"
#include "engine/physics/simTriMeshData.h"

using simDynamicMath::mat4;
using simDynamicMath::vec3;

// With no application object the simulation counts as running, so damping still works without one.
static bool applicationRunning() { return !(g_application && g_application->isPausedOrHeld()); }
// NaN fails the first comparison and infinity fails the second test.
static bool positiveFinite(double v) { return v > 0 && std::isfinite(v); }

// Whether ODE takes the mass record: a positive total and an inertia that is positive definite
// (its own check, which ends the program when a body is given a record that fails it). ODE does
// not look at values that are not finite; they are refused here.
static bool usableMass(const dMass& m) {
    if (!positiveFinite(m.mass)) return false;
    // ODE stores the inertia as three rows of four values, the fourth being padding, hence the
    // stride of 4: row 1, column 2 is entry 6. The padding is not tested.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (!std::isfinite(m.I[row * 4 + column])) return false;
    for (double c : {m.c[0], m.c[1], m.c[2]})
        if (!std::isfinite(c)) return false;
    return dMassCheck(&m) != 0;
}

// The order matters: the ODE body needs its mass and position before the three pose steps at the
// end read it back. Only the translation of the given matrix is used, and the body starts
// unrotated.
simDynamicObjectBody::simDynamicObjectBody(simDynamicObject* o, int i, const std::string& n, float total,
                                           const vec3& offset, mat4* matrix, const simBoundingBox* givenBounds,
                                           int material, int raises, bool shareMatrix)
    : name(n), index(i), owner(o), materialIndex(material), raisesBreak(raises) {
    // The limits are copied so that setParameter can later change them for this body alone.
    if (g_dynamics) {
        maxLinearVelocity = g_dynamics->maxLinearVelocity;
        maxAngularVelocity = g_dynamics->maxAngularVelocity;
        maxTorque = g_dynamics->maxTorque;
        maxForce = g_dynamics->maxForce;
    }
    // A shared matrix is written in place on each drawing update, so it must outlive the body.
    // Otherwise the body works on its own copy and the caller's matrix is left untouched. Without
    // a matrix the body is simulated but writes no drawing transform.
    if (matrix && shareMatrix) {
        renderMatrix = matrix;
    } else if (matrix) {
        privateRenderMatrix = *matrix;
        renderMatrix = &privateRenderMatrix;
    }
    // Without bounds the body is taken as a cube of side 2 around the origin, then moved by the
    // offset.
    bounds = givenBounds ? *givenBounds : simDynamicMath::boxFromCorners(vec3(-1, -1, -1), vec3(1, 1, 1));
    bounds.translate(offset);

    body = dBodyCreate(g_dynamics->getWorld());
    // Copies the record ODE gives a new body, so mass holds usable values even if setMass below
    // refuses the given total.
    dBodyGetMass(body, &mass);
    gravityFlag = true;
    dBodySetGravityMode(body, 1);
    // Stored here because setMass does not touch totalMass.
    totalMass = total;
    setMass(0, bounds, total);
    gravityFlag = owner->gravityMode;
    dBodySetGravityMode(body, owner->gravityMode ? 1 : 0);
    // Lets code that holds only the ODE handle find this object again.
    dBodySetData(body, this);

    // With bounds centred at (0, 1, 0) and a matrix translation of (5, 0, 0), the body goes to (5,
    // 1, 0). The offset matrix then takes (0, 1, 0) off again, so the node is drawn at (5, 0, 0).
    vec3 c = bounds.centre;
    vec3 t = renderMatrix ? simDynamicMath::getTranslation(*renderMatrix) : vec3();
    dBodySetPosition(body, c.x + t.x, c.y + t.y, c.z + t.z);
    centreOffset = -c;
    offsetMatrix = simDynamicMath::translationMatrix(-c);
    inverseOffsetMatrix = simDynamicMath::translationMatrix(c);

    // The entry is kept because the destructor needs it to unregister the body.
    interpolationEntry = g_dynamics->addInterpolatedBody(this);
    interpolationRegistered = true;

    // Fills the previous pose, then the current one, then the drawn one, so that drawing before
    // the first step does not blend from unset values.
    preStep();
    refresh();
    updateDrawingState(false, 0);
    // Puts back the node's own origin, since updateDrawingState has just stored the body's centre
    // here when there is a matrix.
    nodePosition = t;
    takeSnapshot();
    ++g_dynamics->bodyCount;
}

simDynamicObjectBody::~simDynamicObjectBody() {
    // Walks a copy, because a joint that leaves through removeJoint while detaching would alter
    // the list under the loop.
    std::list<simDynamicObjectJoint*> attached = joints;
    for (auto* j : attached) j->detachBodies();
    joints.clear();
    destroyShapes();
    // Comes after the shapes are gone: the space does not clean up geometries itself, as
    // rebuildShapeSpace turned that off.
    if (shapeSpace) dSpaceDestroy(shapeSpace);
    shapeSpace = nullptr;
    dBodyDestroy(body);
    if (g_dynamics) {
        if (interpolationRegistered) g_dynamics->removeInterpolatedBody(interpolationEntry);
        --g_dynamics->bodyCount;
    }
    // The slot is cleared only if it still holds this body, so a body that was never listed, or
    // was replaced, does not wipe another's entry.
    if (owner && index >= 0 && index < int(owner->bodies.size()) && owner->bodies[index] == this)
        owner->bodies[index] = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Forces, velocities and state

void simDynamicObjectBody::addForce(bool forceInBodyFrame, bool pointInBodyFrame, const vec3& f, const vec3& p) {
    // The two flags choose the frame of the force and of the point independently. ODE adds the
    // result to its accumulators, which it clears after the step, so a lasting force must be added
    // again for every step.
    if (forceInBodyFrame && pointInBodyFrame) dBodyAddRelForceAtRelPos(body, f.x, f.y, f.z, p.x, p.y, p.z);
    else if (forceInBodyFrame) dBodyAddRelForceAtPos(body, f.x, f.y, f.z, p.x, p.y, p.z);
    else if (pointInBodyFrame) dBodyAddForceAtRelPos(body, f.x, f.y, f.z, p.x, p.y, p.z);
    else dBodyAddForceAtPos(body, f.x, f.y, f.z, p.x, p.y, p.z);
}

void simDynamicObjectBody::addTorque(bool inBodyFrame, const vec3& t) {
    if (inBodyFrame) dBodyAddRelTorque(body, t.x, t.y, t.z);
    else dBodyAddTorque(body, t.x, t.y, t.z);
}

// The body frame here is the drawn rotation from the last updateDrawingState, which may lie
// between two steps. With addTorque and addForce, ODE uses the body's actual rotation instead.
vec3 simDynamicObjectBody::getForce(bool inBodyFrame) const {
    vec3 f = vec3::fromODE(dBodyGetForce(body));
    return inBodyFrame ? simDynamicMath::transformNormal(f, inverseDrawnRotation) : f;
}

vec3 simDynamicObjectBody::getTorque(bool inBodyFrame) const {
    vec3 t = vec3::fromODE(dBodyGetTorque(body));
    return inBodyFrame ? simDynamicMath::transformNormal(t, inverseDrawnRotation) : t;
}

// Replaces whatever has been accumulated so far, unlike addForce.
void simDynamicObjectBody::setForce(const vec3& f) { dBodySetForce(body, f.x, f.y, f.z); }

void simDynamicObjectBody::setTorque(const vec3& torque, bool inBodyFrame) {
    vec3 t = inBodyFrame ? simDynamicMath::transformNormal(torque, drawnRotation) : torque;
    dBodySetTorque(body, t.x, t.y, t.z);
}

void simDynamicObjectBody::setLinearVelocity(const vec3& v) { dBodySetLinearVel(body, v.x, v.y, v.z); }

void simDynamicObjectBody::setAngularVelocity(const vec3& velocity, bool inBodyFrame) {
    vec3 v = inBodyFrame ? simDynamicMath::transformNormal(velocity, drawnRotation) : velocity;
    dBodySetAngularVel(body, v.x, v.y, v.z);
}

// The position is that of the body's centre, not of the node's origin. The stored and drawn poses
// follow only after refresh and updateDrawingState.
void simDynamicObjectBody::setPosition(const vec3& p) { dBodySetPosition(body, p.x, p.y, p.z); }

vec3 simDynamicObjectBody::getPosition() const { return vec3::fromODE(dBodyGetPosition(body)); }

// The order is ODE's, with the scalar part first: no rotation is (1, 0, 0, 0). ODE normalises the
// value it is given.
void simDynamicObjectBody::setQuaternion(const float q[4]) {
    dQuaternion d = {q[0], q[1], q[2], q[3]};
    dBodySetQuaternion(body, d);
}

void simDynamicObjectBody::getQuaternion(float q[4]) const {
    const dReal* d = dBodyGetQuaternion(body);
    for (int i = 0; i < 4; ++i) q[i] = float(d[i]);
}

vec3 simDynamicObjectBody::getLinearVelocity() const { return vec3::fromODE(dBodyGetLinearVel(body)); }

float simDynamicObjectBody::getSpeed() const { return getLinearVelocity().length(); }

// The flag applies to the point only: the velocity comes back in world axes either way.
vec3 simDynamicObjectBody::getPointVelocity(const vec3& p, bool inBodyFrame) const {
    dVector3 r;
    if (inBodyFrame) dBodyGetRelPointVel(body, p.x, p.y, p.z, r);
    else dBodyGetPointVel(body, p.x, p.y, p.z, r);
    return vec3::fromODE(r);
}

vec3 simDynamicObjectBody::getAngularVelocity(bool inBodyFrame) const {
    vec3 w = vec3::fromODE(dBodyGetAngularVel(body));
    return inBodyFrame ? simDynamicMath::transformNormal(w, inverseDrawnRotation) : w;
}

// Clears the accumulators too, since a force already added for this step would set the body moving
// again.
void simDynamicObjectBody::stop() {
    dBodySetAngularVel(body, 0, 0, 0);
    dBodySetLinearVel(body, 0, 0, 0);
    dBodySetForce(body, 0, 0, 0);
    dBodySetTorque(body, 0, 0, 0);
}

// Gives 1 if a collision was recorded for the current step count, and also while ODE has the body
// disabled; otherwise 0.
int simDynamicObjectBody::getCollisionState() const {
    if (g_dynamics && lastCollisionStep == g_dynamics->getStepCount()) return 1;
    return dBodyIsEnabled(body) ? 0 : 1;
}

void simDynamicObjectBody::setGravityMode(bool on) {
    gravityFlag = on;
    dBodySetGravityMode(body, on ? 1 : 0);
}

// The own flag and ODE's state are changed together. They can still differ, because ODE may put an
// idle body to sleep by itself if that is switched on, and preStep looks only at the own flag.
void simDynamicObjectBody::enable() {
    disabled = false;
    dBodyEnable(body);
}

void simDynamicObjectBody::disable() {
    disabled = true;
    dBodyDisable(body);
}

// The three vectors are in yaw, pitch, roll order, so x is about Y, y about X and z about Z. A
// zero minimum or maximum means no limit on that axis. Each call also resets the multiplier to 1.
void simDynamicObjectBody::setAngularDamping(const vec3& d, const vec3& mn, const vec3& mx, bool off) {
    angularDamping = d;
    angularDampingMin = mn;
    angularDampingMax = mx;
    angularDampingOff = off;
    angularDampingMultiplier = 1.0;
}

// ---------------------------------------------------------------------------------------------
// Mass

bool simDynamicObjectBody::setMass(int profile, const simBoundingBox& b, float total) {
    // Profile 0 is a box, 1 a sphere, and 2 to 4 are cylinders along X, Y and Z.
    if (profile < 0 || profile > 4) {
        reportSeriousError("simDynamicObjectBody::setMass - invalid mass profile");
        return false;
    }
    vec3 s = simDynamicMath::boxSize(b);
    dMass m;
    dMassSetZero(&m);
    // The cylinder radius is half of one cross side only. A size of (4, 2, 2) with profile 2 gives
    // a cylinder along X of length 4 and radius 1.
    switch (profile) {
        case 0: dMassSetBoxTotal(&m, total, s.x, s.y, s.z); break;
        case 1: dMassSetSphereTotal(&m, total, b.radius); break;
        case 2: dMassSetCylinderTotal(&m, total, 1, s.y / 2, s.x); break;
        case 3: dMassSetCylinderTotal(&m, total, 2, s.x / 2, s.y); break;
        case 4: dMassSetCylinderTotal(&m, total, 3, s.y / 2, s.z); break;
    }
    // A box with one side of zero (a flat plate) or a cylinder of no length (a disc) still
    // turns about every axis: ODE takes it. One it cannot take is refused.
    if (!usableMass(m)) {
        reportSeriousError("simDynamicObjectBody::setMass - invalid mass or size");
        return false;
    }
    // Reached only with a usable record, so a refused call leaves the earlier mass in force. The
    // vector holds the box size here, but the inertia after setCustomMass.
    inertiaVector = s;
    mass = m;
    dBodySetMass(body, &mass);
    return true;
}

bool simDynamicObjectBody::setWeight(float total) {
    // The present mass is tested as well because dMassAdjust divides by it. Going from 2 to 6
    // multiplies the inertia by 3, so the mass distribution keeps its form.
    if (!positiveFinite(total) || !positiveFinite(mass.mass)) {
        reportSeriousError("simDynamicObjectBody::setWeight - invalid mass");
        return false;
    }
    totalMass = total;
    dMassAdjust(&mass, total);
    dBodySetMass(body, &mass);
    return true;
}

// The centre of mass is given as zero because ODE requires it at the body's origin. An inertia of
// (3, 2, 5) becomes 2 about X, 3 about Y and 5 about Z. Nothing is stored if the record is
// refused.
bool simDynamicObjectBody::setCustomMass(const vec3& inertia, float total) {
    dMass m;
    dMassSetZero(&m);
    // The inertia comes in yaw, pitch, roll order: about Y, X and Z.
    dMassSetParameters(&m, total, 0, 0, 0, inertia.y, inertia.x, inertia.z, 0, 0, 0);
    if (!usableMass(m)) {
        reportSeriousError("simDynamicObjectBody::setCustomMass - invalid mass or inertia");
        return false;
    }
    totalMass = total;
    inertiaVector = inertia;
    mass = m;
    dBodySetMass(body, &mass);
    return true;
}

// Names must match exactly; an unknown one is reported and changes nothing. New velocity limits
// take effect at the next preStep, while robustness is also handed at once to the shapes present
// now.
void simDynamicObjectBody::setParameter(const std::string& n, double value) {
    if (n == "linearDamping") {
        linearDamping = float(value);
    } else if (n == "robustness") {
        robustness = float(value);
        for (auto* s : shapes) s->robustness = float(value);
    } else if (n == "maxLinearVelocity") {
        maxLinearVelocity = value;
    } else if (n == "maxAngularVelocity") {
        maxAngularVelocity = value;
    } else if (n == "gravityMode") {
        setGravityMode(value != 0);
    } else if (n == "enabled") {
        if (value == 0) disable();
        else enable();
    } else {
        reportSeriousError("simDynamicObjectBody::setParameter - invalid parameter type");
    }
}

// ---------------------------------------------------------------------------------------------
// Shapes

simDynamicObjectShape* simDynamicObjectBody::getShape(const std::string& n) const {
    // Names are not checked for duplicates when shapes are added, so the first one added wins.
    for (auto* s : shapes)
        if (s->name == n) return s;
    return nullptr;
}

simDynamicObjectShape* simDynamicObjectBody::getShapeByIndex(int i) const {
    if (i < 0 || i >= int(shapes.size())) return nullptr;
    return shapes[i];
}

void simDynamicObjectBody::setMaterialIndex(int i) {
    materialIndex = i;
    for (auto* s : shapes) s->materialIndex = i;
}

// Reaches only the shapes present now and is not remembered by the body, so it has to be called
// again after adding more.
void simDynamicObjectBody::setShapesOwnId(int id) {
    for (auto* s : shapes) s->ownId = id;
}

void simDynamicObjectBody::setShapesIgnoredId(int id) {
    for (auto* s : shapes) s->ignoredId = id;
}

// The loop relies on a shape leaving the list when it is deleted, which is what removeShape is
// for. Without that, the same pointer would be deleted again and again.
void simDynamicObjectBody::destroyShapes() {
    while (!shapes.empty()) delete shapes.back();
}

// Only takes the pointer off the list and does not delete the shape. A shape that is not listed is
// ignored.
void simDynamicObjectBody::removeShape(simDynamicObjectShape* shape) {
    shapes.erase(std::remove(shapes.begin(), shapes.end(), shape), shapes.end());
}

// A body's shapes share a simple space: its box is the union of theirs, so the world's space
// pairs the body only with what comes near it. ODE's quadtree spaces keep an infinite box, with
// which every body met every geometry of the world (and, through the object's space, every other
// model and every streamer element) in each step's collision pass.
void simDynamicObjectBody::rebuildShapeSpace() {
    dSpaceID old = shapeSpace;
    shapeSpace = dSimpleSpaceCreate(owner->getSpace());
    // Turned off because ODE would otherwise destroy the geometries along with the space, while
    // here the shapes outlive it, as in the next rebuild.
    dSpaceSetCleanup(shapeSpace, 0);
    // The shapes move before the old space is destroyed, so they pass straight from one to the
    // other.
    for (auto* s : shapes) s->moveToSpace(shapeSpace);
    if (old) dSpaceDestroy(old);  // empty by now
}

// Shared last step of the addShape methods. The centre and the growth box are in the node's
// coordinates, whereas the geometry is placed relative to the body's centre.
simDynamicObjectShape* simDynamicObjectBody::_finishShape(simDynamicObjectShape* shape, const vec3& centre,
                                                          const simBoundingBox& growth) {
    shapes.push_back(shape);
    // With the bounds centred at (0, 1, 0), a shape at (0, 3, 0) gets the offset (0, 2, 0).
    shape->offset = centre + centreOffset;
    // For a mesh centred at m the offset is m plus centreOffset, and taking m off again leaves the
    // geometry at centreOffset, because its vertices already contain m.
    const vec3 at = shape->offset - shape->meshCentre;
    dGeomSetPosition(shape->getInnerGeometry(), at.x, at.y, at.z);
    shapeBounds.addBox(growth);
    return shape;
}

simDynamicObjectShape* simDynamicObjectBody::addShapeBox(const std::string& n, const std::string& crash,
                                                         const vec3& centre, const vec3& size) {
    // Written as a negated comparison so that NaN is refused too; zero sides are allowed. A
    // refused shape returns null, so callers must test the result.
    if (!(size.x >= 0 && size.y >= 0 && size.z >= 0) || !simDynamicMath::isValidVector(size)) {
        reportSeriousError("simDynamicObjectBody::addShapeBox - invalid size");
        return nullptr;
    }
    // Created in no space: rebuildShapeSpace is what puts the body's shapes into their common
    // space.
    dGeomID inner = dCreateBox(nullptr, size.x, size.y, size.z);
    auto* s = new simDynamicObjectShape(this, n, crash, simDynamicObjectShape::box, inner, nullptr);
    return _finishShape(s, centre, simDynamicMath::boxFromCentre(centre, size));
}

simDynamicObjectShape* simDynamicObjectBody::addShapeSphere(const std::string& n, const std::string& crash,
                                                            const vec3& centre, float radius) {
    if (!(radius >= 0) || !std::isfinite(radius)) {
        reportSeriousError("simDynamicObjectBody::addShapeSphere - invalid radius");
        return nullptr;
    }
    dGeomID inner = dCreateSphere(nullptr, radius);
    auto* s = new simDynamicObjectShape(this, n, crash, simDynamicObjectShape::sphere, inner, nullptr);
    return _finishShape(s, centre, simDynamicMath::boxFromCentre(centre, vec3(radius, radius, radius)));
}

simDynamicObjectShape* simDynamicObjectBody::addShapeCylinder(const std::string& n, const std::string& crash,
                                                              const vec3& centre, float radius, float length,
                                                              int axis) {
    // The shape made is a capsule, and ODE's length leaves out the round caps: radius 1 and length
    // 4 reach 6 from end to end.
    if (!(radius >= 0) || !(length >= 0) || !std::isfinite(radius) || !std::isfinite(length)) {
        reportSeriousError("simDynamicObjectBody::addShapeCylinder - invalid size");
        return nullptr;
    }
    if (axis < 0 || axis > 2) {
        reportSeriousError("simDynamicObjectBody::addShapeCylinder - invalid axis");
        return nullptr;
    }
    // ODE's capsule lies along Z: a quarter turn about Y lays it along X, about X along Y.
    dGeomID inner = dCreateCapsule(nullptr, radius, length);
    // The capsule is turned within the body's frame, so the turn is set once here and does not
    // depend on how the body is rotated.
    if (axis != 2) {
        dMatrix3 R;
        if (axis == 0) dRFromAxisAndAngle(R, 0, 1, 0, 1.57075);
        else dRFromAxisAndAngle(R, 1, 0, 0, 1.57075);
        dGeomSetRotation(inner, R);
    }
    auto* s = new simDynamicObjectShape(this, n, crash, simDynamicObjectShape::capsule, inner, nullptr);
    return _finishShape(s, centre, simDynamicMath::boxFromCentre(centre, vec3(radius, radius, radius)));
}

simDynamicObjectShape* simDynamicObjectBody::addShapeTrimesh(const std::string& n, const std::string& crash,
                                                             simDynamicGeometryNode* node) {
    if (!node || !g_dynamics) return nullptr;
    simTriMeshData* data = g_dynamics->createTriMeshDataFromNode(node);
    if (!data) return nullptr;
    // ODE reads the vertices from this data for as long as the geometry is in use, so the shape is
    // given the data along with the geometry. The three null arguments mean no collision
    // callbacks.
    dGeomID inner = dCreateTriMesh(nullptr, data->getData(), nullptr, nullptr, nullptr);
    auto* s = new simDynamicObjectShape(this, n, crash, simDynamicObjectShape::trimesh, inner, data);
    simBoundingBox nodeBounds = node->getNodeBounds();
    // The vertices are where the node is drawn: the mesh sits at the body's centre offset, as the
    // node's leaves do, and its offset is its centre.
    s->meshCentre = nodeBounds.centre;
    return _finishShape(s, nodeBounds.centre, nodeBounds);
}

// ---------------------------------------------------------------------------------------------
// The step

void simDynamicObjectBody::preStep() {
    // Damping stops while the application is paused or held, but the limits and the pose copy
    // below still run.
    if (applicationRunning() && !disabled) {
        for (auto* s : shapes) s->bumpPulse();

        if (linearDamping != 0) {
            // Drag grows with the square of the speed: at speed 10 and damping 0.5 it is 50
            // against the motion. It acts at the body's centre, so it causes no turning.
            vec3 v = getLinearVelocity();
            float s = v.length();
            vec3 f = v.normalised() * (-s * s * linearDamping);
            dBodyAddForceAtRelPos(body, f.x, f.y, f.z, 0, 0, 0);
        }

        if (!angularDamping.isZero() && !angularDampingOff) {
            vec3 w = getAngularVelocity(true);
            float k[3];
            const float d[3] = {angularDamping.x, angularDamping.y, angularDamping.z};
            const float mn[3] = {angularDampingMin.x, angularDampingMin.y, angularDampingMin.z};
            const float mx[3] = {angularDampingMax.x, angularDampingMax.y, angularDampingMax.z};
            for (int i = 0; i < 3; ++i) {
                // A damping of 0.02 with multiplier 1 gives 2; a minimum of 3 raises it to 3, and
                // a maximum of 2.5 then brings it to 2.5. The maximum is applied last, so it wins
                // if the two conflict.
                k[i] = float(d[i] * 100 * angularDampingMultiplier);
                if (mn[i] != 0 && mn[i] > k[i]) k[i] = mn[i];
                if (mx[i] != 0 && mx[i] < k[i]) k[i] = mx[i];
            }
            // k is in yaw, pitch, roll order: about Y, X and Z.
            dampingTorque = vec3(-w.x * k[1], -w.y * k[0], -w.z * k[2]);
            // Bounds each axis separately, so a very fast spin cannot produce an enormous torque.
            dampingTorque.x = std::min(1000000.0f, std::max(-1000000.0f, dampingTorque.x));
            dampingTorque.y = std::min(1000000.0f, std::max(-1000000.0f, dampingTorque.y));
            dampingTorque.z = std::min(1000000.0f, std::max(-1000000.0f, dampingTorque.z));
            dBodyAddRelTorque(body, dampingTorque.x, dampingTorque.y, dampingTorque.z);
        }
    }

    if (!disabled) {
        vec3 w = vec3::fromODE(dBodyGetAngularVel(body));
        vec3 v = getLinearVelocity();
        float a = w.length(), l = v.length();
        // An invalid velocity is passed on to the application with the owning object and is not
        // replaced here.
        if (!simDynamicMath::isValidNumber(a) || !simDynamicMath::isValidNumber(l)) {
            if (g_application) g_application->notifyObject(owner);
        }
        // Scales the whole vector, so the direction is kept: (0, 30, 0) with a limit of 10 becomes
        // (0, 10, 0).
        if (a > maxAngularVelocity) {
            vec3 n = w.normalised() * float(maxAngularVelocity);
            dBodySetAngularVel(body, n.x, n.y, n.z);
        }
        if (l > maxLinearVelocity) {
            vec3 n = v.normalised() * float(maxLinearVelocity);
            dBodySetLinearVel(body, n.x, n.y, n.z);
        }
        vec3 torque = vec3::fromODE(dBodyGetTorque(body));
        vec3 force = vec3::fromODE(dBodyGetForce(body));
        float t = torque.length(), f = force.length();
        // If either is invalid both are cleared, since a single bad value would spread through the
        // step into velocity and pose.
        if (!simDynamicMath::isValidNumber(t) || !simDynamicMath::isValidNumber(f)) {
            dBodySetTorque(body, 0, 0, 0);
            dBodySetForce(body, 0, 0, 0);
        } else {
            // The caps apply to the sums gathered so far; anything added between this call and the
            // step is not limited.
            if (t > maxTorque) {
                vec3 n = torque.normalised() * float(maxTorque);
                dBodySetTorque(body, n.x, n.y, n.z);
            }
            if (f > maxForce) {
                vec3 n = force.normalised() * float(maxForce);
                dBodySetForce(body, n.x, n.y, n.z);
            }
        }
    }

    // Done for disabled bodies as well, so that blending starts from where the body really is and
    // not from an old pose.
    previousPosition = vec3::fromODE(dBodyGetPosition(body));
    previousRotation = simDynamicMath::fromODERotation(dBodyGetRotation(body));
    const dReal* q = dBodyGetQuaternion(body);
    for (int i = 0; i < 4; ++i) previousQuaternion[i] = q[i];
}

// To be called after the step, when ODE holds the new pose. The offset comes first in the product,
// so a point of the node is moved relative to the body's centre, then rotated, then placed in the
// world.
void simDynamicObjectBody::refresh() {
    currentPosition = vec3::fromODE(dBodyGetPosition(body));
    currentRotation = simDynamicMath::fromODERotation(dBodyGetRotation(body));
    const dReal* q = dBodyGetQuaternion(body);
    for (int i = 0; i < 4; ++i) currentQuaternion[i] = q[i];
    worldTransform = offsetMatrix * currentRotation * simDynamicMath::translationMatrix(currentPosition);
}

// Fraction 0 is the pose before the step and 1 the pose after it: from x = 2 to x = 4, a fraction
// of 0.25 draws the body at 2.5. Only the drawn state changes; the ODE body does not move.
void simDynamicObjectBody::updateDrawingState(bool interpolating, double fraction) {
    if (interpolating) {
        float f = float(fraction);
        drawnPosition = previousPosition + (currentPosition - previousPosition) * f;
        if (!simDynamicMath::isValidVector(drawnPosition)) drawnPosition = vec3();
        dQuaternion q;
        // Rotations are blended as quaternions, because mixing matrix entries would not give a
        // pure rotation in between.
        simDynamicMath::slerp(previousQuaternion, currentQuaternion, fraction, q);
        dMatrix3 R;
        dRfromQ(R, q);
        drawnRotation = simDynamicMath::fromODERotation(R);
    } else {
        drawnPosition = currentPosition;
        drawnRotation = currentRotation;
    }
    // Must follow the drawn rotation, because the getters that answer in the body frame use it.
    inverseDrawnRotation = simDynamicMath::inverseRotation(drawnRotation);
    if (renderMatrix) {
        *renderMatrix = offsetMatrix * drawnRotation * simDynamicMath::translationMatrix(drawnPosition);
        nodePosition = drawnPosition;
    }
    // The third row is the body's Z axis in world directions, as matrices here act on row vectors.
    forwardAxis = simDynamicMath::matrixRow(drawnRotation, 2);
    // Checked last, so an invalid result never stays in a matrix that the caller may share.
    if (renderMatrix && !simDynamicMath::isValidMatrix(*renderMatrix)) *renderMatrix = mat4();
}

// Reads ODE directly, so it does not depend on refresh having run, and it leaves the previous and
// current poses alone.
void simDynamicObjectBody::takeSnapshot() {
    snapshotPosition = vec3::fromODE(dBodyGetPosition(body));
    snapshotRotation = simDynamicMath::fromODERotation(dBodyGetRotation(body));
}

// Takes the joint off this body's list without destroying it; a joint that is not listed is
// ignored.
void simDynamicObjectBody::removeJoint(simDynamicObjectJoint* joint) {
    joints.remove(joint);
}
