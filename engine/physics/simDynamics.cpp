#include "engine/physics/simDynamics.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <algorithm>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simProfiler.h"
#include "engine/physics/simDynamicGeometryNode.h"
#include "engine/physics/simDynamicObject.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/physics/simDynamicReactionObject.h"
#include "engine/physics/simTriMeshData.h"
#include "platform/time/platformClock.h"

using simDynamicMath::vec3;

simDynamics* g_dynamics = nullptr;

namespace {

// ODE's messages go to the log instead of its own standard-error output. Its errors still end
// the program after the handler; the world keeps every argument inside what ODE accepts.
void logODEMessage(const char* kind, int number, const char* text, va_list args) {
    char buffer[512];
    std::vsnprintf(buffer, sizeof(buffer), text, args);
    simLog(std::string("ODE ") + kind + " " + std::to_string(number) + ": " + buffer + "\n");
}
void odeError(int number, const char* text, va_list args) { logODEMessage("error", number, text, args); }
void odeDebug(int number, const char* text, va_list args) { logODEMessage("internal error", number, text, args); }
void odeMessage(int number, const char* text, va_list args) { logODEMessage("message", number, text, args); }

// Whether a geometry is a sphere, directly or inside a geometry transform.
bool isSphere(dGeomID g) {
    if (g && dGeomGetClass(g) == dGeomTransformClass) g = dGeomTransformGetGeom(g);
    return g && dGeomGetClass(g) == dSphereClass;
}

// Contacts of one pair with the same normal that are one touch reported more than once: a
// triangle mesh reports a shape lying across the edge between two of its triangles once for
// each, and for the second it gives the nearest point of the edge, not the shape's own. A
// sphere meets a flat surface at one point only, so of its contacts with one normal the deepest
// is kept: a second one ahead of a rolling wheel's lowest point would see the tyre there moving
// into the ground and throw the wheel up. Of other shapes' contacts only those at the same
// point are merged (a box keeps its corners).
int mergeCoincidentContacts(dContactGeom* c, int n, bool sphere) {
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        bool merged = false;
        for (int k = 0; k < kept && !merged; ++k) {
            dReal dx = c[i].pos[0] - c[k].pos[0], dy = c[i].pos[1] - c[k].pos[1], dz = c[i].pos[2] - c[k].pos[2];
            dReal dot = c[i].normal[0] * c[k].normal[0] + c[i].normal[1] * c[k].normal[1] +
                        c[i].normal[2] * c[k].normal[2];
            if (dot > 0.999 && (sphere || dx * dx + dy * dy + dz * dz < 1e-4)) {
                if (c[i].depth > c[k].depth) c[k] = c[i];
                merged = true;
            }
        }
        if (!merged) c[kept++] = c[i];
    }
    return kept;
}

// A direction of travel d laid into the plane of the contact normal n, of unit length; zero
// when d lies (within a thousandth of a radian) along the normal.
vec3 frictionDirection(const vec3& d, const vec3& n) {
    vec3 f = simDynamicMath::cross(simDynamicMath::cross(d, n), n);
    float length = f.length();
    if (!(length > 1e-3f * d.length())) return vec3();
    return f * (1.0f / length);
}

}  // namespace

simDynamicMaterial simDynamics::makeDefaultMaterial() {
    float friction[2] = {0.5f, 0.5f};
    return simDynamicMaterial(friction, 0.1f, 0, 0, 0);
}

simDynamics::simDynamics(float wCFM, float wERP, float jCFM, float jStopERP)
    : simUpdateObject(false, false), defaultMaterial(makeDefaultMaterial()) {
    simLog("[simDynamics-");
    g_dynamics = this;
    g_services.physics = this;
    skipStep = forceStep = false;

    dInitODE2(0);
    dAllocateODEDataForThread(dAllocateMaskAll);
    dSetErrorHandler(odeError);
    dSetDebugHandler(odeDebug);
    dSetMessageHandler(odeMessage);
    world = dWorldCreate();

    space = dSimpleSpaceCreate(nullptr);
    createSpace(vec3(0, 0, 0), vec3(80000, 40000, 80000), 4);
    contactGroup = dJointGroupCreate(0);

    worldCFM = wCFM;
    worldERP = wERP;
    jointCFM = jCFM;
    jointStopERP = jStopERP;
    stepCount = 0;
    jointCount = bodyCount = objectCount = shapeCount = materialCount = 0;
    maxLinearVelocity = 40000;
    maxAngularVelocity = 1000;
    maxTorque = 5e7;
    maxForce = 1e6;

    dWorldSetERP(world, worldERP);
    dWorldSetCFM(world, worldCFM);
    dWorldSetContactSurfaceLayer(world, 1.0);
    simLog("-simDynamics]");
}

simDynamics::~simDynamics() {
    while (!materials.empty()) delete materials.front();
    dJointGroupDestroy(contactGroup);
    dSpaceDestroy(space);
    dWorldDestroy(world);
    dCloseODE();
    if (g_dynamics == this) g_dynamics = nullptr;
    if (g_services.physics == this) g_services.physics = nullptr;
    objects.clear();
    interpolatedBodies.clear();
    pendingBreaks.clear();
}

void simDynamics::setGravity(const vec3& g) { dWorldSetGravity(world, g.x, g.y, g.z); }

void simDynamics::createSpace(const vec3& centre, const vec3& extents, int depth) {
    spaceCentre = centre;
    spaceExtents = extents;
    if (space) dSpaceDestroy(space);
    dVector3 c = {centre.x, centre.y, centre.z, 0};
    dVector3 e = {extents.x, extents.y, extents.z, 0};
    space = dQuadTreeSpaceCreate(nullptr, c, e, depth);
    // The geometries in the space belong to their objects: destroying the space leaves them be.
    dSpaceSetCleanup(space, 0);
}

simDynamicMaterial* simDynamics::createMaterial(float friction[2], float bounce, float softCFM, float softERP,
                                                float roughness) {
    return new simDynamicMaterial(friction, bounce, softCFM, softERP, roughness);
}

void simDynamics::registerMaterial(simDynamicMaterial* m) {
    materials.push_back(m);
    ++materialCount;
}

void simDynamics::unregisterMaterial(simDynamicMaterial* m) {
    for (auto it = materials.begin(); it != materials.end(); ++it)
        if (*it == m) {
            materials.erase(it);
            --materialCount;
            return;
        }
}

void simDynamics::addObject(simDynamicObject* o) {
    objects.push_back(o);
    ++objectCount;
}

void simDynamics::removeObject(simDynamicObject* o) {
    for (auto it = objects.begin(); it != objects.end(); ++it)
        if (*it == o) {
            objects.erase(it);
            --objectCount;
            break;
        }
    // A break requested for an object that is going away is dropped with it.
    for (auto& p : pendingBreaks)
        if (p == o) p = nullptr;
}

std::list<simDynamicObjectBody*>::iterator simDynamics::addInterpolatedBody(simDynamicObjectBody* body) {
    return interpolatedBodies.insert(interpolatedBodies.end(), body);
}

void simDynamics::removeInterpolatedBody(std::list<simDynamicObjectBody*>::iterator position) {
    interpolatedBodies.erase(position);
}

void simDynamics::update() {
    if (g_profiler) g_profiler->begin("Physics");
    updateDeltaTime();
    ++stepCount;

    // Objects may not leave the list during their hooks (deletion is deferred to the frame's
    // end), but walk a copy so that one created by a hook waits for the next step.
    std::vector<simDynamicObject*> list(objects.begin(), objects.end());
    for (auto* o : list) o->preStep();
    if (g_application) g_application->prePhysicsStep();

    bool paused = g_application && g_application->isPausedOrHeld();
    if (forceStep || (!paused && !skipStep)) {
        double rate = g_application ? g_application->getFixedStepRate() : 100.0;
        double speed = g_application ? g_application->getSimulationSpeed() : 1.0;
        float dt = float((1.0 / rate) * speed);
        // A zero or negative step (speed 0, a bad rate) is not integrated: ODE refuses it.
        if (dt > 0 && std::isfinite(dt)) {
            dJointGroupEmpty(contactGroup);
            ++collisionPass;
            dSpaceCollide(space, nullptr, &simDynamics::nearCallback);
            collideInnerSpaces();
            dWorldQuickStep(world, dt);
        }
    }

    list.assign(objects.begin(), objects.end());
    for (auto* o : list) o->postStep();
    if (g_application) g_application->postPhysicsStep();

    for (size_t i = 0; i < pendingBreaks.size(); ++i)
        if (pendingBreaks[i]) pendingBreaks[i]->applyBreak();
    pendingBreaks.clear();

    skipStep = false;
    forceStep = false;
    if (g_profiler) g_profiler->end("Physics");
}

void simDynamics::interpolate(double fraction) {
    for (auto* b : interpolatedBodies) b->updateDrawingState(true, fraction);
}

// ---------------------------------------------------------------------------------------------
// Collision

// The shapes of one object meet each other in every pass (those its group lets collide), also when
// the object met nothing else: the spaces the world's pass left out are collided on their own.
void simDynamics::collideInnerSpaces() {
    for (dSpaceID inner : innerSpaces)
        if (_firstInnerPass(reinterpret_cast<dGeomID>(inner))) dSpaceCollide(inner, nullptr, &simDynamics::nearCallback);
    for (simDynamicObject* o : objects) {
        dGeomID objectSpace = reinterpret_cast<dGeomID>(o->getSpace());
        if (_firstInnerPass(objectSpace)) dSpaceCollide(o->getSpace(), nullptr, &simDynamics::nearCallback);
        for (simDynamicObjectBody* b : o->bodies) {
            // A body destroyed before its object leaves an empty entry.
            dSpaceID shapes = b ? b->getShapeSpace() : nullptr;
            if (shapes && _firstInnerPass(reinterpret_cast<dGeomID>(shapes)))
                dSpaceCollide(shapes, nullptr, &simDynamics::nearCallback);
        }
    }
}

// A space's user data (unused otherwise: only geometries carry reaction objects) holds the
// number of the collision pass that last collided its contents.
bool simDynamics::_firstInnerPass(dGeomID space) {
    void* mark = reinterpret_cast<void*>(collisionPass);
    if (dGeomGetData(space) == mark) return false;
    dGeomSetData(space, mark);
    return true;
}

float simDynamics::combineMaterialValue(float a, float b) {
    if (a == 0) return b;
    if (b == 0) return a;
    return float(a * b);
}

void simDynamics::nearCallback(void* data, dGeomID o1, dGeomID o2) {
    bool space1 = dGeomIsSpace(o1), space2 = dGeomIsSpace(o2);
    if (space1 || space2) {
        dSpaceCollide2(o1, o2, data, &simDynamics::nearCallback);
        // A space's own contents are collided when it first takes part in a pair, once per
        // pass: colliding them again for every further pair would repeat their contacts.
        if (space1 && g_dynamics && g_dynamics->_firstInnerPass(o1))
            dSpaceCollide(reinterpret_cast<dSpaceID>(o1), nullptr, &simDynamics::nearCallback);
        if (space2 && g_dynamics && g_dynamics->_firstInnerPass(o2))
            dSpaceCollide(reinterpret_cast<dSpaceID>(o2), nullptr, &simDynamics::nearCallback);
        return;
    }
    if (o1 == o2) return;
    auto* r1 = static_cast<simDynamicReactionObject*>(dGeomGetData(o1));
    auto* r2 = static_cast<simDynamicReactionObject*>(dGeomGetData(o2));
    if (!r1 && !r2) return;
    if (r1 == r2) return;
    if (r1 && r2 && r1->group != 0 && r1->group == r2->group && !r1->collidesWithinGroup && !r2->collidesWithinGroup)
        return;
    if (g_dynamics) g_dynamics->collide(o1, o2);
}

static void copyMaterial(simCollisionInfo& info, const simDynamicMaterial* m) {
    info.mu = m->mu;
    info.mu2 = m->mu2;
    info.bounce = m->bounce;
    info.roughness = m->roughness;
    info.softCFM = m->softCFM;
    info.softERP = m->softERP;
    info.depthOffset = m->depthOffset;
    info.bouyancy = m->bouyancy;
    info.waterResistancex = m->waterResistancex;
    info.waterResistancey = m->waterResistancey;
    info.isWater = m->isWater;
    info.isBouyant = m->isBouyant;
}

void simDynamics::collide(dGeomID o1, dGeomID o2) {
    int n = dCollide(o1, o2, 8, contactGeoms, sizeof(dContactGeom));
    if (n <= 0) return;
    n = mergeCoincidentContacts(contactGeoms, n, isSphere(o1) || isSphere(o2));
    auto* r1 = static_cast<simDynamicReactionObject*>(dGeomGetData(o1));
    auto* r2 = static_cast<simDynamicReactionObject*>(dGeomGetData(o2));
    vec3 P = vec3::fromODE(contactGeoms[0].pos);

    simDynamicMaterial* m1 = r1 ? r1->getMaterial(P, o1, o2) : nullptr;
    simDynamicMaterial* m2 = r2 ? r2->getMaterial(P, o2, o1) : nullptr;
    bool ray1 = dGeomGetClass(o1) == dRayClass;
    bool ray2 = dGeomGetClass(o2) == dRayClass;
    if (!ray1 && !m1) return;
    if (!ray2 && !m2) return;

    simCollisionInfo info;
    info.position = P;
    info.normal = vec3::fromODE(contactGeoms[0].normal).normalised();
    info.depth = float(contactGeoms[0].depth);
    if (m1 && m2) {
        info.mu = combineMaterialValue(m1->mu, m2->mu);
        info.mu2 = combineMaterialValue(m1->mu2, m2->mu2);
        info.bounce = combineMaterialValue(m1->bounce, m2->bounce);
        info.roughness = combineMaterialValue(m1->roughness, m2->roughness);
        info.softCFM = combineMaterialValue(m1->softCFM, m2->softCFM);
        info.softERP = combineMaterialValue(m1->softERP, m2->softERP);
        info.depthOffset = combineMaterialValue(m1->depthOffset, m2->depthOffset);
        info.bouyancy = combineMaterialValue(m1->bouyancy, m2->bouyancy);
        info.waterResistancex = combineMaterialValue(m1->waterResistancex, m2->waterResistancex);
        info.waterResistancey = combineMaterialValue(m1->waterResistancey, m2->waterResistancey);
        info.isWater = m1->isWater || m2->isWater;
        info.isBouyant = m1->isBouyant || m2->isBouyant;
    } else if (m1) {
        copyMaterial(info, m1);
    } else if (m2) {
        copyMaterial(info, m2);
    }

    if (r1 && !r1->isCollidable()) return;
    if (r2 && !r2->isCollidable()) return;
    if (r1 && r2) {
        if (r1->ignoredId != 0 && r1->ignoredId == r2->ownId) return;
        if (r2->ignoredId != 0 && r2->ignoredId == r1->ownId) return;
    }

    if (r1 && r1->callback) r1->callback(r1->callbackValue, r2, info);
    if (r2 && r2->callback) r2->callback(r2->callbackValue, r1, info);
    if (ray1 || ray2) return;

    // The first friction direction: a participant's direction of travel laid into the contact
    // plane, as a unit vector. The solver scales the friction rows by its length, so an unscaled
    // direction would take the grip away from a wheel whose axes turn with it, twice a turn, as
    // its forward axis swings through the normal. A direction along the normal gives none; the
    // other participant's is tried, and with neither the solver chooses the pair of directions.
    vec3 F;
    const vec3 N = info.normal;
    if (r1) {
        F = frictionDirection(r1->getFrictionDirection(), N);
        r1->react(r2, info);
    }
    if (r2) {
        if (F.isZero()) F = frictionDirection(r2->getFrictionDirection(), N);
        r2->react(r1, info);
    }

    if (info.isWater) {
        float speed = r1 ? r1->getSpeed() : 0;
        vec3 velocity = r1 ? r1->getLinearVelocity() : vec3();
        if (!info.isBouyant) {
            info.mu = info.mu2 = speed > 1000 ? 0.05f : 0.01f;
            info.softCFM = 0.4f;
            info.softERP = 0.05f;
            info.depthOffset = 5;
        } else {
            info.mu = info.waterResistancex;
            info.mu2 = info.waterResistancey;
            if (speed < 250) {
                info.mu *= 0.05f;
                info.mu2 *= 0.05f;
            }
            if (velocity.y > 1000) {
                info.mu *= 5;
                info.mu2 *= 5;
            }
            double t = platformClock::milliseconds();
            vec3 o = r1 ? r1->getOffset() : vec3();
            double s1 = double(o.x) + o.z;
            double s2 = double(info.position.x) + info.position.z;
            float w1 = float(0.25 * (1 + std::sin(t / 500 + s1 / 50)));
            float w2 = float(0.1 * (1 + std::sin(s2 / 100)));
            info.softERP = float(info.bouyancy * 0.175 * (1 - w1 - w2));
            info.softCFM = 0.4f;
            info.depthOffset = 2.5f;
        }
    }

    float now = float(platformClock::milliseconds());
    if (r1) {
        r1->lastCollision = info;
        r1->lastCollisionTime = now;
    }
    if (r2) {
        r2->lastCollision = info;
        r2->lastCollisionTime = now;
    }

    dBodyID b1 = dGeomGetBody(o1);
    dBodyID b2 = dGeomGetBody(o2);
    float mu = info.mu, mu2 = info.mu2;
    for (int i = 0; i < n; ++i) {
        dContact& c = contacts[i];
        c = dContact();
        c.geom = contactGeoms[i];
        c.fdir1[0] = F.x;
        c.fdir1[1] = F.y;
        c.fdir1[2] = F.z;
        c.fdir1[3] = 0;
        c.surface.mode = dContactApprox1 | dContactSoftCFM | dContactSoftERP | dContactMu2;
        if (!F.isZero()) c.surface.mode |= dContactFDir1;
        if (info.bounce != 0) c.surface.mode |= dContactBounce;
        c.geom.depth -= info.depthOffset;
        if (!(mu > 0)) mu = 1e-12f;
        if (!(mu2 > 0)) mu2 = 1e-12f;
        c.surface.mu = double(mu) * 100;
        c.surface.mu2 = double(mu2) * 100;
        c.surface.soft_erp = info.softERP;
        c.surface.soft_cfm = info.softCFM;
        c.surface.bounce = info.bounce;
        c.surface.bounce_vel = 25;
        dJointID j = dJointCreateContact(world, contactGroup, &c);
        dJointAttach(j, b1, b2);
    }
}

// ---------------------------------------------------------------------------------------------
// Triangle meshes

simTriMeshData* simDynamics::createTriMeshData(const std::vector<unsigned char>& records) {
    const size_t recordSize = 108;
    size_t n = records.size() / recordSize;
    if (n == 0) return nullptr;
    std::vector<float> vertices(9 * n);
    for (size_t i = 0; i < n; ++i) std::memcpy(&vertices[9 * i], &records[i * recordSize], 9 * sizeof(float));
    return new simTriMeshData(std::move(vertices));
}

simTriMeshData* simDynamics::createTriMeshDataFromNode(simDynamicGeometryNode* node) {
    if (!node) return nullptr;
    std::vector<std::pair<int, int>> ranges;
    node->getVertexRanges(ranges);
    std::vector<float> positions;
    int vertexCount = 0;
    const unsigned char* data = node->lockVertices(vertexCount);
    if (data) {
        for (const auto& r : ranges) {
            int first = std::max(0, r.first);
            int end = std::min(vertexCount, r.second);
            for (int v = first; v < end; ++v) {
                float p[3];
                std::memcpy(p, data + size_t(v) * simDynamicGeometryNode::vertexStride, sizeof(p));
                positions.insert(positions.end(), p, p + 3);
            }
        }
    }
    node->unlockVertices();
    if (positions.size() < 9) return nullptr;
    return new simTriMeshData(std::move(positions));
}
