// Step cost of the physics world against a plain ODE loop doing the same work: 1, 4 and 8
// model-like objects, each of 5 bodies with 2 hinges, resting on the ground on 8 contacts.
// Prints microseconds per step for both and the ratio (ours / plain).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>
#include <vector>

#include "engine/physics/simDynamicObject.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/physics/simDynamicObjectShape.h"
#include "engine/physics/simDynamicReactionObject.h"
#include "engine/physics/simDynamics.h"

using simDynamicMath::mat4;
using simDynamicMath::vec3;

namespace {

const int warmupSteps = 300;
const int rounds = 15;
const int stepsPerRound = 400;

// The layout of one model: two skids on the ground (4 contacts each), a fuselage above them
// joined to the skids by two hinges, two free parts held up without gravity.
struct part {
    vec3 centre, size;
    float mass;
    bool gravity;
};
const part parts[5] = {
    {vec3(0, 30, 0), vec3(60, 10, 20), 2, true},      // fuselage
    {vec3(0, 9.5f, -15), vec3(60, 20, 8), 1, true},   // left skid
    {vec3(0, 9.5f, 15), vec3(60, 20, 8), 1, true},    // right skid
    {vec3(0, 60, 0), vec3(10, 10, 10), 0.2f, false},  // rotor head
    {vec3(40, 60, 0), vec3(10, 4, 4), 0.1f, false},   // tail part
};

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class benchObject : public simDynamicObject {
public:
    benchObject() : simDynamicObject(true) {}
    std::string getTypeName() const override { return "benchObject"; }
    void onBreak() override {}
};

class ground : public simDynamicReactionObject {
public:
    ground() : simDynamicReactionObject(1, 0, 0) {
        float friction[2] = {0.5f, 0.5f};
        material.reset(g_dynamics->createMaterial(friction, 0, 0, 0, 0));
        geom = dCreatePlane(g_dynamics->getSpace(), 0, 1, 0, 0);
        dGeomSetData(geom, this);
    }
    ~ground() override { dGeomDestroy(geom); }
    simDynamicMaterial* getMaterial(const vec3&, dGeomID, dGeomID) override { return material.get(); }
    std::unique_ptr<simDynamicMaterial> material;
    dGeomID geom;
};

// Our world with N models on the ground.
class ourScene {
public:
    explicit ourScene(int models) {
        world = new simDynamics(1e-7f, 0.15f, 1e-7f, 0.15f);
        world->setGravity(vec3(0, -980, 0));
        floor = std::make_unique<ground>();
        for (int m = 0; m < models; ++m) {
            auto o = std::make_unique<benchObject>();
            // Built at the origin as a model is, then moved to its place.
            simDynamicObjectBody* bodies[5];
            for (int i = 0; i < 5; ++i) {
                mat4 matrix;
                simBoundingBox b = simDynamicMath::boxFromCentre(parts[i].centre, parts[i].size);
                bodies[i] = o->addBody("b" + std::to_string(i), parts[i].mass, vec3(), &matrix, &b, 0, 0, false);
                bodies[i]->addShapeBox("s", "", parts[i].centre, parts[i].size);
                bodies[i]->setGravityMode(parts[i].gravity);
            }
            o->addJointHinge("l", bodies[0], bodies[1], vec3(1, 0, 0), -0.1f, 0.1f);
            o->addJointHinge("r", bodies[0], bodies[2], vec3(1, 0, 0), -0.1f, 0.1f);
            o->finaliseShapes();
            vec3 main = bodies[0]->getPosition();
            o->setPosition(main.x + float(m) * 200, main.y, main.z, true);
            objects.push_back(std::move(o));
        }
    }
    ~ourScene() {
        objects.clear();
        floor.reset();
        delete world;
    }
    void step() { world->update(); }
    int contacts() const {
        int n = 0;
        for (auto& o : objects)
            for (int i = 1; i <= 2; ++i)
                for (int j = 0; j < dBodyGetNumJoints(o->bodies[i]->getODEBody()); ++j)
                    if (dJointGetType(dBodyGetJoint(o->bodies[i]->getODEBody(), j)) == dJointTypeContact) ++n;
        return n;
    }

private:
    simDynamics* world = nullptr;
    std::unique_ptr<ground> floor;
    std::vector<std::unique_ptr<benchObject>> objects;
};

// The plain loop: the same bodies, masses, boxes, hinges and contact parameters, one simple
// space, a near callback that makes the contacts straight away.
struct plainWorld {
    dWorldID world;
    dSpaceID space;
    dJointGroupID contacts;
};

void plainNear(void* data, dGeomID a, dGeomID b) {
    auto* w = static_cast<plainWorld*>(data);
    dBodyID ba = dGeomGetBody(a), bb = dGeomGetBody(b);
    if (ba && bb) return;  // parts of the models do not touch each other here
    dContact contact[8];
    int n = dCollide(a, b, 8, &contact[0].geom, sizeof(dContact));
    for (int i = 0; i < n; ++i) {
        contact[i].surface = dSurfaceParameters();
        contact[i].surface.mode = dContactApprox1 | dContactSoftCFM | dContactSoftERP | dContactMu2;
        contact[i].surface.mu = contact[i].surface.mu2 = 25;
        contact[i].surface.soft_cfm = 0.01;
        contact[i].surface.soft_erp = 0.1;
        dJointID j = dJointCreateContact(w->world, w->contacts, &contact[i]);
        dJointAttach(j, ba, bb);
    }
}

class plainScene {
public:
    explicit plainScene(int models) {
        dInitODE2(0);
        dAllocateODEDataForThread(dAllocateMaskAll);
        w.world = dWorldCreate();
        dWorldSetGravity(w.world, 0, -980, 0);
        dWorldSetERP(w.world, 0.15);
        dWorldSetCFM(w.world, 1e-7);
        dWorldSetContactSurfaceLayer(w.world, 1.0);
        w.space = dSimpleSpaceCreate(nullptr);
        w.contacts = dJointGroupCreate(0);
        dCreatePlane(w.space, 0, 1, 0, 0);
        for (int m = 0; m < models; ++m) {
            dBodyID bodies[5];
            for (int i = 0; i < 5; ++i) {
                const part& p = parts[i];
                bodies[i] = dBodyCreate(w.world);
                dMass mass;
                dMassSetBoxTotal(&mass, p.mass, p.size.x, p.size.y, p.size.z);
                dBodySetMass(bodies[i], &mass);
                dBodySetPosition(bodies[i], p.centre.x + m * 200, p.centre.y, p.centre.z);
                dBodySetGravityMode(bodies[i], p.gravity);
                dGeomID g = dCreateBox(w.space, p.size.x, p.size.y, p.size.z);
                dGeomSetBody(g, bodies[i]);
            }
            for (int s = 1; s <= 2; ++s) {
                dJointID h = dJointCreateHinge(w.world, nullptr);
                dJointAttach(h, bodies[0], bodies[s]);
                dJointSetHingeAxis(h, 1, 0, 0);
                dJointSetHingeAnchor(h, m * 200, 30, 0);
                dJointSetHingeParam(h, dParamLoStop, -0.1);
                dJointSetHingeParam(h, dParamHiStop, 0.1);
                skids.push_back(bodies[s]);
            }
        }
    }
    ~plainScene() {
        dJointGroupDestroy(w.contacts);
        dSpaceDestroy(w.space);  // destroys the geometries with it
        dWorldDestroy(w.world);
        dCloseODE();
    }
    void step() {
        dJointGroupEmpty(w.contacts);
        dSpaceCollide(w.space, &w, plainNear);
        dWorldQuickStep(w.world, 0.01);
    }
    int contacts() const {
        int n = 0;
        for (dBodyID b : skids)
            for (int j = 0; j < dBodyGetNumJoints(b); ++j)
                if (dJointGetType(dBodyGetJoint(b, j)) == dJointTypeContact) ++n;
        return n;
    }

private:
    plainWorld w;
    std::vector<dBodyID> skids;
};

// Microseconds per step of the fastest of several rounds: the machine is shared, and the
// fastest round is the one least disturbed.
template <class scene>
double bestRound(scene& s) {
    double start = secondsNow();
    for (int i = 0; i < stepsPerRound; ++i) s.step();
    return (secondsNow() - start) / stepsPerRound * 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    // "ours N" runs our world alone with N models (for a profiler).
    if (argc == 3 && std::string(argv[1]) == "ours") {
        ourScene ours(std::atoi(argv[2]));
        for (int i = 0; i < 5000; ++i) ours.step();
        return 0;
    }
    std::printf("physics step: best of %d interleaved rounds of %d steps, after %d warm-up steps\n", rounds,
                stepsPerRound, warmupSteps);
    std::printf("%8s %12s %12s %8s %14s\n", "models", "ours us", "plain us", "ratio", "contacts o/p");
    for (int models : {1, 4, 8}) {
        double ours = 1e30, plain = 1e30;
        int ourContacts = 0, plainContacts = 0;
        {
            plainScene p(models);
            ourScene o(models);
            dRandSetSeed(0);
            for (int i = 0; i < warmupSteps; ++i) {
                o.step();
                p.step();
            }
            for (int r = 0; r < rounds; ++r) {
                ours = std::min(ours, bestRound(o));
                plain = std::min(plain, bestRound(p));
            }
            ourContacts = o.contacts();
            plainContacts = p.contacts();
        }
        std::printf("%8d %12.2f %12.2f %8.2f %7d/%d\n", models, ours, plain, ours / plain, ourContacts, plainContacts);
    }
    return 0;
}
