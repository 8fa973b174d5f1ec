#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/simApplication.h"
#include "engine/physics/simDynamicGeometryNode.h"
#include "engine/physics/simDynamicMaterial.h"
#include "engine/physics/simDynamicObject.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/physics/simDynamicObjectJoint.h"
#include "engine/physics/simDynamicObjectShape.h"
#include "engine/physics/simDynamicReactionObject.h"
#include "engine/physics/simDynamicVisual.h"
#include "engine/physics/simDynamics.h"
#include "platform/random/platformRandom.h"
#include "tests/support/testSupport.h"

// Shared scaffolding of the physics scenarios: an application with a manual clock and a
// fresh settings folder, the world with the simulator's parameters and gravity, a test
// object that records what it is told, and static surfaces with a material.
namespace physicsTest {

using simDynamicMath::mat4;
using simDynamicMath::vec3;

class application : public simApplication {
public:
    explicit application() : simApplication(simVersion(2, 0, 'a'), "PhysicsTest", nullptr, true, 100) {}
    void prePhysicsStep() override { ++preSteps; }
    void postPhysicsStep() override { ++postSteps; }
    void notifyObject(simDynamicObject* object) override {
        ++notified;
        object->onInvalidState();
    }
    double getSimulationSpeed() override { return speed; }
    void setPaused(bool p) { paused = p; }
    int preSteps = 0, postSteps = 0, notified = 0;
    double speed = 1.0;
};

class object : public simDynamicObject {
public:
    explicit object(bool gravity = true) : simDynamicObject(gravity) {}
    std::string getTypeName() const override { return "testObject"; }
    void onComponentImpact(const std::string& name, const std::string& function) override {
        impacts.push_back(name + "|" + function);
    }
    void onShapeCrash(const std::string& function, const std::string& shape) override {
        crashes.push_back(function + "|" + shape);
    }
    void onBreak() override { ++breaks; }
    void onInvalidState() override { ++invalid; }
    void preStep() override {
        ++preStepCount;
        simDynamicObject::preStep();
    }
    void onCollision(simDynamicReactionObject* other, const simCollisionInfo& info, simDynamicObjectBody* b) override {
        ++collisions;
        simDynamicObject::onCollision(other, info, b);
    }
    std::vector<std::string> impacts, crashes;
    int breaks = 0, invalid = 0, preStepCount = 0, collisions = 0;
};

// A static geometry of the site with one material (a plane by default).
class surface : public simDynamicReactionObject {
public:
    surface(dGeomID g, float mu = 0.5f, float bounce = 0, float softCFM = 0, float softERP = 0)
        : simDynamicReactionObject(1, 0, 0), geom(g) {
        float friction[2] = {mu, mu};
        material.reset(g_dynamics->createMaterial(friction, bounce, softCFM, softERP, 0));
        dGeomSetData(geom, this);
    }
    ~surface() override { dGeomDestroy(geom); }
    simDynamicMaterial* getMaterial(const vec3&, dGeomID, dGeomID) override { return material.get(); }
    void react(simDynamicReactionObject*, const simCollisionInfo& info) override {
        ++reacts;
        last = info;
    }
    static std::unique_ptr<surface> plane(float height = 0) {
        return std::make_unique<surface>(dCreatePlane(g_dynamics->getSpace(), 0, 1, 0, height));
    }
    dGeomID geom;
    std::unique_ptr<simDynamicMaterial> material;
    int reacts = 0;
    simCollisionInfo last;
};

// A geometry node over an owned vertex buffer of 52-byte vertices.
class geometryNode : public simDynamicGeometryNode {
public:
    std::string getNodeName() const override { return name; }
    int getNodeIndex() const override { return index; }
    simBoundingBox getNodeBounds() const override { return bounds; }
    void getVertexRanges(std::vector<std::pair<int, int>>& out) const override { out = ranges; }
    const unsigned char* lockVertices(int& count) override {
        ++locks;
        count = int(buffer.size() / vertexStride);
        return buffer.empty() ? nullptr : buffer.data();
    }
    void unlockVertices() override { ++unlocks; }
    void addVertex(const vec3& p) {
        unsigned char v[vertexStride] = {};
        float f[6] = {p.x, p.y, p.z, 0, 1, 0};
        std::memcpy(v, f, sizeof(f));
        buffer.insert(buffer.end(), v, v + vertexStride);
    }
    std::string name = "node";
    int index = 0;
    simBoundingBox bounds = simDynamicMath::boxFromCorners(vec3(-5, -5, -5), vec3(5, 5, 5));
    std::vector<std::pair<int, int>> ranges;
    std::vector<unsigned char> buffer;
    int locks = 0, unlocks = 0;
};

// A scene object that draws one leaf per node name given.
class visual : public simDynamicVisual {
public:
    // The physics only hands the leaves back: the test's records stand in for the scene's leaves.
    void findLeaves(const std::string& nodeName, std::vector<simSceneLeaf*>& leaves) override {
        for (auto& l : leafList)
            if (l.node == nodeName) leaves.push_back(reinterpret_cast<simSceneLeaf*>(&l));
    }
    vec3 getLeafWorldPosition(simSceneLeaf* leaf) override { return reinterpret_cast<leafRecord*>(leaf)->position; }
    mat4 getNodeMatrix(int) override { return nodeMatrix; }
    void attachLeafToBody(simSceneLeaf* leaf, simDynamicObjectBody* b) override { reinterpret_cast<leafRecord*>(leaf)->body = b; }
    struct leafRecord {
        std::string node;
        vec3 position;
        simDynamicObjectBody* body = nullptr;
    };
    std::vector<leafRecord> leafList;
    mat4 nodeMatrix;
};

// The application, a manual clock, a message-box sink and the simulator's world.
class world {
public:
    world() {
        simApplication::setProcessCommandLine("prog -SETTINGSPATH " + folder.path());
        app = std::make_unique<application>();
        platformRandom::seed(1);
        dynamics = new simDynamics(1e-7f, 0.15f, 1e-7f, 0.15f);
        dynamics->setGravity(vec3(0, -980, 0));
    }
    ~world() {
        delete dynamics;
        app.reset();
        simApplication::setProcessCommandLine("");
    }
    // One world step with the clock moved by the step length.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            clock.advanceMs(10);
            dynamics->update();
        }
    }
    // One frame of the application: the fixed steps due, the interpolation, pending deletions.
    void frame(double ms) {
        clock.advanceMs(ms);
        app->update();
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> texts;
        for (const auto& r : boxes.shown) texts.push_back(r.text);
        return texts;
    }

    testSupport::tempFolder folder;
    testSupport::manualClock clock;
    testSupport::messageBoxRecorder boxes;
    std::unique_ptr<application> app;
    simDynamics* dynamics = nullptr;
};

// A box body of the given size and mass, centred at the position, with one box shape.
inline simDynamicObjectBody* addBoxBody(simDynamicObject& o, const std::string& name, const vec3& position,
                                        const vec3& size, float mass, bool finalise = true) {
    mat4 m = simDynamicMath::translationMatrix(position);
    simBoundingBox b = simDynamicMath::boxFromCentre(vec3(), size);
    simDynamicObjectBody* body = o.addBody(name, mass, vec3(), &m, &b, 0, 0, false);
    body->addShapeBox(name + "Shape", "", vec3(), size);
    if (finalise) body->rebuildShapeSpace();
    return body;
}

// A box body whose model-space box is centred at the position (drawn with an identity matrix).
inline simDynamicObjectBody* addCentredBody(simDynamicObject& o, const std::string& name, const vec3& centre,
                                            const vec3& size, float mass) {
    mat4 m;
    simBoundingBox b = simDynamicMath::boxFromCentre(centre, size);
    simDynamicObjectBody* body = o.addBody(name, mass, vec3(), &m, &b, 0, 0, false);
    body->addShapeBox(name + "Shape", "", centre, size);
    body->rebuildShapeSpace();
    return body;
}

}  // namespace physicsTest
