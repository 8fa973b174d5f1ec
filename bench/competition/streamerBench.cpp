// The cost of streamers: the fixed step of 8 flying models with 3 streamers each (2000 units,
// 8 elements) against the same step without streamers, and the ribbons' mesh rebuild of one
// frame against that plain step. Prints microseconds for both and the ratios.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/competition/vxStreamer.h"
#include "engine/physics/simDynamicObject.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/physics/simDynamics.h"

using simDynamicMath::vec3;

namespace {

const int warmupSteps = 300;
const int rounds = 9;
const int stepsPerRound = 300;

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class benchObject : public simDynamicObject {
public:
    benchObject() : simDynamicObject(false) {}
    std::string getTypeName() const override { return "benchObject"; }
    void onBreak() override {}
};

// One model flown in a circle, as its streamers see it: a fuselage and four parts on hinges
// (wings, tail, propeller), as a model is built.
class flyingModel : public vxStreamerOwner {
public:
    explicit flyingModel(int index) : object(std::make_unique<benchObject>()) {
        simDynamicMath::mat4 m = simDynamicMath::translationMatrix(vec3(float(index) * 3000, 5000, 0));
        simBoundingBox b = simDynamicMath::boxFromCentre(vec3(), vec3(100, 30, 150));
        body = object->addBody("fuselage", 2.0f, vec3(), &m, &b, 0, 0, false);
        body->addShapeBox("fuselageShape", "", vec3(), vec3(100, 30, 150));
        body->rebuildShapeSpace();
        for (int k = 0; k < 4; ++k) {
            const vec3 at(float(index) * 3000 + (k - 1.5f) * 40, 5000 + 10, 0);
            simDynamicMath::mat4 pm = simDynamicMath::translationMatrix(at);
            simBoundingBox pb = simDynamicMath::boxFromCentre(vec3(), vec3(30, 6, 30));
            simDynamicObjectBody* part =
                object->addBody("part" + std::to_string(k), 0.3f, vec3(), &pm, &pb, 0, 0, false);
            part->addShapeBox("partShape" + std::to_string(k), "", vec3(), vec3(30, 6, 30));
            part->rebuildShapeSpace();
            dJointID hinge = dJointCreateHinge(g_dynamics->getWorld(), nullptr);
            dJointAttach(hinge, body->getODEBody(), part->getODEBody());
            dJointSetHingeAnchor(hinge, at.x, at.y, at.z);
            dJointSetHingeAxis(hinge, 1, 0, 0);
            hinges.push_back(hinge);
        }
    }
    ~flyingModel() override {
        for (dJointID j : hinges) dJointDestroy(j);
    }
    std::vector<dJointID> hinges;
    void fly(double t) {
        const double a = t * 0.5;
        dBodySetLinearVel(body->getODEBody(), 1500 * std::cos(a), 0, 1500 * std::sin(a));
    }
    vec3 ownerPosition() const override {
        const dReal* p = dBodyGetPosition(body->getODEBody());
        return vec3(float(p[0]), float(p[1]), float(p[2]));
    }
    simDynamicMath::mat4 ownerWorld() const override { return simDynamicMath::translationMatrix(ownerPosition()); }
    vec3 ownerUp() const override { return vec3(0, 1, 0); }
    float ownerSpeed() const override { return 1500; }
    dBodyID ownerBody() const override { return body->getODEBody(); }
    intptr_t ownerGroup() const override { return reinterpret_cast<intptr_t>(static_cast<simDynamicObject*>(object.get())); }
    std::unique_ptr<benchObject> object;
    simDynamicObjectBody* body = nullptr;
};

// Eight models, with or without their three streamers.
class scene {
public:
    explicit scene(bool streamers) {
        world = new simDynamics(1e-7f, 0.15f, 1e-7f, 0.15f);
        world->setGravity(vec3(0, -980, 0));
        manager.stepFraction = [] { return 0.5; };
        manager.pausedOrHeld = [] { return false; };
        vxStreamerAttachment a;
        a.box = simDynamicMath::boxFromCentre(vec3(), vec3(100, 30, 150));
        for (int i = 0; i < 8; ++i) {
            models.push_back(std::make_unique<flyingModel>(i));
            if (streamers)
                for (int slot = 0; slot < 3; ++slot) new vxStreamer(models.back().get(), a, simColour(), slot, 10, 2000);
        }
    }
    ~scene() {
        for (vxStreamer* s : std::vector<vxStreamer*>(manager.streamers)) delete s;
        models.clear();
        delete world;
    }
    void step() {
        t += 0.01;
        for (auto& m : models) m->fly(t);
        manager.storePositions();
        world->update();
        manager.storePreviousPositions();
        manager.simulate();
    }
    void rebuildMeshes() {
        for (vxStreamer* s : manager.streamers) s->buildMesh();
    }
    simDynamics* world = nullptr;
    vxStreamerManager manager;
    std::vector<std::unique_ptr<flyingModel>> models;
    double t = 0;
};

template <class F>
double microsecondsPer(int n, F&& f) {
    const double start = secondsNow();
    for (int i = 0; i < n; ++i) f();
    return (secondsNow() - start) / n * 1e6;
}

}  // namespace

int main() {
    dInitODE2(0);
    double with = 1e30, without = 1e30, mesh = 1e30;
    for (int r = 0; r < rounds; ++r) {
        {
            scene s(true);
            for (int i = 0; i < warmupSteps; ++i) s.step();
            with = std::min(with, microsecondsPer(stepsPerRound, [&] { s.step(); }));
            mesh = std::min(mesh, microsecondsPer(stepsPerRound, [&] { s.rebuildMeshes(); }));
        }
        {
            scene s(false);
            for (int i = 0; i < warmupSteps; ++i) s.step();
            without = std::min(without, microsecondsPer(stepsPerRound, [&] { s.step(); }));
        }
    }
    std::printf("streamers: best of %d rounds of %d steps, 8 models, 3 streamers of 8 elements each\n", rounds,
                stepsPerRound);
    std::printf("%-34s %10.2f us\n", "fixed step with streamers", with);
    std::printf("%-34s %10.2f us\n", "fixed step without streamers", without);
    std::printf("%-34s %10.2f   (target <= 1.5)\n", "ratio", with / without);
    std::printf("%-34s %10.2f us   (%.2f of a plain step)\n", "mesh rebuild of 24 streamers", mesh, mesh / without);
    dCloseODE();
    return 0;
}
