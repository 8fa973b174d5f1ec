/*
 * Ties a collision geometry to a body and turns its contacts into consequences. The inner geometry
 * holds the form and its place, and the transform around it, which is attached to the body, sits
 * in the owner's collision space. For a contact, react derives an impact speed, passes it to
 * components and joints, may start a ground bump, and finally may break the whole object. A
 * started bump lives in bumpOffset, bumpPhase and bumpStrength, and bumpPulse turns these into an
 * upward force call by call until the phase runs out.
 */
#include "engine/physics/simDynamicObjectShape.h"

#include <algorithm>
#include <cmath>

#include "engine/core/simApplication.h"
#include "engine/core/utils.h"
#include "engine/physics/simDynamicMaterial.h"
#include "engine/physics/simDynamicObject.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/physics/simDynamicObjectComponent.h"
#include "engine/physics/simDynamicObjectJoint.h"
#include "engine/physics/simDynamics.h"
#include "engine/physics/simTriMeshData.h"
#include "platform/random/platformRandom.h"

using simDynamicMath::vec3;

simDynamicObjectShape::simDynamicObjectShape(simDynamicObjectBody* b, const std::string& n, const std::string& crash,
                                             kindType k, dGeomID inner, simTriMeshData* mesh)
    : simDynamicReactionObject(reinterpret_cast<intptr_t>(b->owner), 0, 0),
      name(n), crashFunction(crash), materialIndex(b->materialIndex), robustness(b->robustness),
      body(b), kind(k), innerGeometry(inner), meshData(mesh) {
    if (g_dynamics) ++g_dynamics->shapeCount;
    currentSpace = b->owner->getSpace();
    outerGeometry = dCreateGeomTransform(currentSpace);
    dGeomSetBody(outerGeometry, b->getODEBody());
    dGeomTransformSetGeom(outerGeometry, innerGeometry);
    // The transform does not own the inner geometry, so the destructor frees the two separately.
    dGeomTransformSetCleanup(outerGeometry, 0);
    // Contacts then name the transform instead of the inner geometry; both carry this shape as
    // their data, so it can be found from either.
    dGeomTransformSetInfo(outerGeometry, 1);
    dGeomSetData(innerGeometry, this);
    dGeomSetData(outerGeometry, this);
}

simDynamicObjectShape::~simDynamicObjectShape() {
    if (currentSpace) dSpaceRemove(currentSpace, outerGeometry);
    dGeomDestroy(outerGeometry);
    dGeomDestroy(innerGeometry);
    delete meshData;  // after the geometry that reads it
    // Two components may name this shape while it records only the later one: every component
    // of the object forgets it, so none keeps a pointer to a freed shape.
    if (body && body->getOwner())
        for (auto* c : body->getOwner()->components) c->forgetShape(this);
    if (component) component->forgetShape(this);
    body->removeShape(this);
    if (g_dynamics) --g_dynamics->shapeCount;
}

void simDynamicObjectShape::moveToSpace(dSpaceID space) {
    if (currentSpace) dSpaceRemove(currentSpace, outerGeometry);
    dSpaceAdd(space, outerGeometry);
    currentSpace = space;
}

simDynamicMaterial* simDynamicObjectShape::getMaterial(const vec3&, dGeomID, dGeomID) {
    const auto& list = body->owner->materials;
    if (materialIndex < 0 || materialIndex >= int(list.size())) return nullptr;
    return list[materialIndex];
}

float simDynamicObjectShape::getSpeed() { return body->getSpeed(); }

vec3 simDynamicObjectShape::getLinearVelocity() { return body->getLinearVelocity(); }

// With forwardAxis (0, 0, 1) and a directionOffset of 90 degrees, c is about 0 and s about 1, so
// the result is about (1, 0, 0).
vec3 simDynamicObjectShape::getFrictionDirection() {
    double a = directionOffset * 3.1415 / 180.0;
    float c = float(std::cos(a)), s = float(std::sin(a));
    const vec3& f = body->forwardAxis;
    // Rotation about Y in the drawing's row-vector convention.
    return vec3(f.x * c + f.z * s, f.y, -f.x * s + f.z * c);
}

vec3 simDynamicObjectShape::getWorldPosition() {
    if (body->renderMatrix) return simDynamicMath::transformPoint(offset, *body->renderMatrix);
    return simDynamicMath::transformPoint(
        offset, body->offsetMatrix * body->drawnRotation * simDynamicMath::translationMatrix(body->drawnPosition));
}

bool simDynamicObjectShape::isCollidable() { return !(body->frozen || disabled); }

void simDynamicObjectShape::setPosition(const vec3& centre) {
    vec3 p = centre - meshCentre + body->centreOffset;
    dGeomSetPosition(innerGeometry, p.x, p.y, p.z);
}

void simDynamicObjectShape::setAttribute(const std::string& n, double value) {
    if (n == "directionOffset") directionOffset = float(value);
    else if (n == "enabled") disabled = (value == 0);
    else reportSeriousError("simDynamicObjectShape::setAttribute - invalid attribute = " + n);
}

double simDynamicObjectShape::getAttribute(const std::string& n) {
    if (n == "collided") return (g_dynamics && lastCollisionStep == g_dynamics->getStepCount()) ? 1.0 : 0.0;
    reportSeriousError("simDynamicObjectShape::getAttribute - invalid attribute = " + n);
    return 0;
}

void simDynamicObjectShape::react(simDynamicReactionObject* other, const simCollisionInfo& info) {
    simDynamicObject* owner = body->owner;
    int step = g_dynamics ? g_dynamics->getStepCount() : 0;

    dVector3 pv;
    dBodyGetPointVel(body->getODEBody(), info.position.x, info.position.y, info.position.z, pv);
    vec3 v = vec3::fromODE(pv);
    // The speed along the contact normal; a body at rest has no impact (never NaN).
    float impact = v.length() * std::fabs(simDynamicMath::dot(v.normalised(), info.normal));
    // Water halves the impact for components and joints: 40 counts as 20 there, while the
    // robustness test at the end uses the full 40.
    float factor = info.isWater ? 0.5f : 1.0f;

    if (owner->breakable) {
        if (component) {
            component->checkImpact(factor * impact, false);
        } else {
            std::vector<simDynamicObjectComponent*> listeners = impactListeners;
            for (auto* c : listeners) c->checkImpact(factor * impact, true);
        }
        // A destroyed joint takes itself off body->joints, so the loop runs over a copy.
        std::vector<simDynamicObjectJoint*> attached(body->joints.begin(), body->joints.end());
        for (auto* j : attached)
            if (j->robustness > 0 && j->robustness < factor * impact) j->breakJoint();
    }

    body->lastCollisionStep = step;
    owner->onCollision(other, info, body);

    if (lastCollisionStep < step && info.roughness > 0 && !info.isWater && bumpStrength == 0) {
        // At speed 250, q becomes sqrt(0.25) * 1000 = 500, and with roughness 2 the bump starts if
        // r is below 1000. From speed 1000 upwards q stays at 1000.
        float q = float(std::sqrt(body->getSpeed() / 1000.0));
        q = std::min(1.0f, std::max(0.0f, q)) * 1000;
        int r = platformRandom::next() % 5001;
        if (info.roughness * q > r) {
            bumpOffset = getWorldPosition() - body->nodePosition;
            bumpPhase = 0;
            simDynamicObjectBody* main = owner->mainBody();
            bumpStrength = (main ? main->totalMass : 0) * q * 0.5f;
        }
    }
    lastCollisionStep = step;

    // A robustness of 0 never breaks, 1 breaks on any contact, and other positive values need a
    // larger impact: 30 holds at 30 and gives way at 31. The crash function is called even if the
    // object is already broken.
    if (robustness == 1 || (robustness > 0 && robustness < impact)) {
        if (!owner->broken) owner->breakObject(robustness == 1 ? 0 : impact);
        if (!crashFunction.empty()) owner->onShapeCrash(crashFunction, name);
    }
}

// The force follows half a sine wave while the phase runs to 100. At simulation speed 1 the phase
// grows by 10 per call, so the fifth call pushes with the full bumpStrength and the tenth ends the
// bump. A broken object gets no force, but its phase still runs out.
void simDynamicObjectShape::bumpPulse() {
    if (!(bumpStrength > 0)) return;
    double speed = g_application ? g_application->getSimulationSpeed() : 1.0;
    bumpPhase += float(speed * 10);
    simDynamicObject* owner = body->owner;
    simDynamicObjectBody* main = owner->mainBody();
    if (!owner->broken && main) {
        float up = float(std::sin(bumpPhase / 100 * 3.1415) * bumpStrength);
        vec3 p = body->nodePosition + bumpOffset;
        // The force is given in the main body's frame but the point in world coordinates, and the
        // main body is pushed even when this shape belongs to another body.
        dBodyAddRelForceAtPos(main->getODEBody(), 0, up, 0, p.x, p.y, p.z);
    }
    if (bumpPhase >= 100) {
        bumpPhase = 0;
        bumpStrength = 0;
    }
}
