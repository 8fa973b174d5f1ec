/*
 * Builds a small but working simulator around each test and takes it down again. The fixture
 * creates its folders, then the application, console, physics world, scene and script functions,
 * and last installs the host through which models ask about their surroundings. A test writes or
 * picks a model, loads it through the factory, advances time with step(), and reads the outcome
 * from Lua, the log, the recorded message boxes or the host's public fields. The parts reach each
 * other through globals, so both creation and destruction must keep their order. The scripted box
 * bundles all this for tests that need just one simple body.
 */
#pragma once
#include <gtest/gtest.h>
#include <lua.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/model/zarnModelFactory.h"
#include "app/model/zarnModelHost.h"
#include "app/model/zarnModelScriptFunctions.h"
#include "app/model/zarnObject.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simScriptManager.h"
#include "engine/physics/simDynamicMaterial.h"
#include "engine/physics/simDynamicObjectJoint.h"
#include "engine/physics/simDynamicObjectShape.h"
#include "engine/physics/simDynamicReactionObject.h"
#include "engine/physics/simDynamics.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneLoaders.h"
#include "platform/files/platformFiles.h"
#include "platform/random/platformRandom.h"
#include "tests/support/testSupport.h"
#include "tools/geoWriter/geoFileWriter.h"
#include "tools/geoWriter/geoShapes.h"

// Scaffolding of the model tests: an application whose program folder is chosen by the test,
// a log, the simulator's physics world with a ground plane, a scene for the models' leaves, the
// scene's file loaders and the model script functions; a host that the test controls; helpers
// that write fixture models (".vxm" and ".geo") and run Lua.
namespace modelTest {

using simDynamicMath::vec3;

class application : public simApplication {
public:
    explicit application(const std::string& program)
        : simApplication(simVersion(2, 0, 'n'), "ModelTest", nullptr, true, 100) {
        // Set after the base constructor has run, so that constructor cannot depend on this
        // folder.
        programFolder = program;
    }
    void notifyObject(simDynamicObject* object) override { object->onInvalidState(); }
};

// The application, the flying site and the options as the tests set them.
class testHost : public zarnModelHost {
public:
    zarnModelSpot getModelStartPosition(int, int) override { return start; }
    // With startFree false no spot is accepted; with true the base host still has the final say.
    bool isStartPositionFree(const vec3& p, float r) override {
        return startFree && zarnModelHost::isStartPositionFree(p, r);
    }
    simDynamicMath::vec3 getWindAt(const vec3&) override { return wind; }
    // The slot is not recorded, only the kind and the value, in call order: "variant Default",
    // "scheme Default".
    void storeVariant(int slot, const std::string& v) override { stored.push_back("variant " + v); }
    void storeScheme(int slot, const std::string& s) override { stored.push_back("scheme " + s); }
    void showErrorBox(const std::string& collection, const std::string& text) override {
        errorBoxes.push_back(collection + ": " + text);
    }
    // Pilot controls, the options and modes, and what the model asked of the application.
    bool getControlValue(int pilot, const std::string& name, bool smoothed, float& value) override {
        // Controls exist for pilot 0 alone. For another pilot or a name the test has not set,
        // value is left untouched and false is returned, so an unset control differs from one set
        // to 0.
        auto it = controls.find(name);
        if (pilot != 0 || it == controls.end()) return false;
        value = it->second;
        return true;
    }
    void destroyModel(zarnObject* model) override {
        // The index is read before the base class gets the model, which may not outlive that call.
        // A null model is recorded as -1.
        removed.push_back(model ? model->index : -1);
        zarnModelHost::destroyModel(model);
    }
    void destroyModelInSlot(int index) override {
        rebuilt.push_back(index);
        zarnModelHost::destroyModelInSlot(index);
    }
    bool hasFlyingSite() const override { return flyingSite; }
    int getCrashBehaviour() const override { return crashBehaviour; }
    int getTrainingMode() const override { return trainingMode; }
    int getCompetitionMode() const override { return competitionMode; }
    int getTrainingSetup(int mode) const override { return mode == 1 ? hoverSetup : 0; }
    int getHoverInverted() const override { return hoverInverted; }
    // The slot indexes both arrays directly, so it must lie in 0 to 24.
    void getFailureSetting(int slot, int& mode, float& value) const override {
        mode = failureModes[slot];
        value = failureValues[slot];
    }
    // Encodes the position in the result, so a test can tell which point was sampled: (1, 2, 3)
    // gives 1 + 20 + 300 = 321.
    float getTurbulence(const vec3& p) override { return float(p.x + 10 * p.y + 100 * p.z); }
    bool waterDrawsItsOwnEffects() const override { return waterReflects; }
    void addWaterRipple(zarnObject*, const vec3& point, float size, float growth) override {
        ripples.push_back(point);
    }
    bool hasFlightInformationWidget() const override { return true; }
    void setFlightInformation(const vxFlightInformationData& data) override { flightInformation = data; }

    // One spot serves each slot and pilot. A test that loads several models changes it between
    // loads, or they start in the same place.
    zarnModelSpot start;
    bool startFree = true;
    vec3 wind;
    std::vector<std::string> stored, errorBoxes;
    std::map<std::string, float> controls;
    std::vector<int> removed, rebuilt;
    bool flyingSite = false, waterReflects = false;
    std::vector<vec3> ripples;
    int crashBehaviour = 2, trainingMode = 0, competitionMode = 0, hoverSetup = 0, hoverInverted = 0;
    int failureModes[25] = {};
    float failureValues[25] = {};
    vxFlightInformationData flightInformation;
};

// A static surface (the ground plane) with one material.
class ground : public simDynamicReactionObject {
public:
    // Needs g_dynamics, so the physics world must exist first. The plane's normal is (0, 1, 0) and
    // its offset is the height, which makes the surface y = height. The geom's data pointer leads
    // back from the geom to this object.
    explicit ground(float height) : simDynamicReactionObject(1, 0, 0) {
        float friction[2] = {0.8f, 0.8f};
        material.reset(g_dynamics->createMaterial(friction, 0.1f, 0.001f, 0.3f, 0));
        geom = dCreatePlane(g_dynamics->getSpace(), 0, 1, 0, height);
        dGeomSetData(geom, this);
    }
    // The geom lives in the world's space, so this has to run before the world is deleted.
    ~ground() override { dGeomDestroy(geom); }
    simDynamicMaterial* getMaterial(const vec3&, dGeomID, dGeomID) override { return material.get(); }
    dGeomID geom;
    std::unique_ptr<simDynamicMaterial> material;
};

class fixture {
public:
    // programFolder empty: a fresh folder of the test for fixture models.
    explicit fixture(const std::string& programFolder = std::string()) {
        program = programFolder.empty() ? folder.file("program") : programFolder;
        platformFiles::createFolder(folder.file("program"));
        platformFiles::createFolder(folder.file("program/resources"));
        platformFiles::createFolder(folder.file("settings"));
        // The command line is global and is set before the application is constructed, so that the
        // settings go to the test's own folder; the destructor empties it again.
        simApplication::setProcessCommandLine("prog -SETTINGSPATH " + folder.file("settings"));
        app = std::make_unique<application>(program);
        console = new simConsole(false, "test.log");
        // Fixed seeds for both generators make a test's random choices repeat from run to run.
        platformRandom::seed(1);
        dRandSetSeed(1);  // the world's constraint order
        dynamics = new simDynamics(1e-7f, 0.15f, 1e-7f, 0.15f);
        // Lengths are in centimetres, so 980 is 9.8 m/s² downwards.
        dynamics->setGravity(vec3(0, -980, 0));
        scene = new simScene();
        registerSceneLoaders();
        registerModelScriptFunctions();
        zarnModelHost::install(&host);
    }
    ~fixture() {
        // Taken down from the users to the used: pending objects and models go while the host,
        // scene and world still exist, the ground goes before the world that holds its geom, and
        // the application goes last. Deleting the null pointer of an empty slot does nothing.
        app->deletePendingObjects();
        for (int i = 0; i < 8; ++i) delete host.getModel(i);
        zarnModelHost::install(nullptr);
        floor.reset();
        delete scene;
        delete dynamics;
        delete console;
        // Cleared by hand so that the application's own teardown does not find a pointer to the
        // deleted console.
        g_console = nullptr;
        app.reset();
        simApplication::setProcessCommandLine("");
    }

    std::string aircraftFolder() const { return program + "/resources/objects/aircraft"; }

    // Writes a model folder: "<name>.vxm" with the source and, when given, "<geometry>" from m.
    void writeModel(const std::string& name, const std::string& source) {
        platformFiles::createFolder(aircraftFolder());
        platformFiles::createFolder(aircraftFolder() + "/" + name);
        testSupport::writeFile(aircraftFolder() + "/" + name + "/" + name + ".vxm", source);
    }
    // The model is taken by value, so computing its bounds leaves the caller's copy unchanged.
    void writeGeometry(const std::string& model, const std::string& file, geoWriter::model m) {
        geoWriter::computeBounds(m);
        platformFiles::createFolder(aircraftFolder() + "/" + model);
        testSupport::writeFile(aircraftFolder() + "/" + model + "/" + file, geoWriter::encodeGeometry(m));
    }

    // A second call replaces the ground: the new plane is created before the old one is destroyed.
    void addGround(float height = 0) { floor = std::make_unique<ground>(height); }

    // The fixture's destructor deletes models in slots 0 to 7. A test that deletes its model
    // earlier must do so while the fixture is alive.
    zarnObject* load(const std::string& name, int slot = 0, int* result = nullptr, const std::string& variant = "Default",
                     const std::string& scheme = "Default") {
        zarnModelInfo info;
        info.selection.modelName = name;
        info.selection.variantName = variant;
        info.selection.schemeName = scheme;
        info.index = slot;
        return factory.createModel(info, result);
    }

    // One fixed step of the application: the models' updates, then the world.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // The clock moves first, so each update sees 10 ms gone by; step(20) is a fifth of a
            // second.
            clock.advanceMs(10);
            app->update();
        }
    }

    // A failed ASSERT returns from this helper only; the test itself carries on.
    void run(const std::string& source) { ASSERT_EQ(g_scriptManager->runString(source), 0) << source; }
    // Gives -99999 when the expression does not compile, raises an error or yields no number. Lua
    // counts a numeric string as a number, but not a boolean. The stack is put back to its old
    // height on each path.
    double number(const std::string& expression) {
        lua_State* L = g_scriptManager->getState();
        int top = lua_gettop(L);
        if (luaL_loadstring(L, ("return " + expression).c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            lua_settop(L, top);
            return -99999;
        }
        double v = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -99999;
        lua_settop(L, top);
        return v;
    }
    // Results of a call as numbers (nil for values that are not numbers).
    std::vector<double> call(const std::string& source) {
        lua_State* L = g_scriptManager->getState();
        int top = lua_gettop(L);
        std::vector<double> out;
        // A failure gives the single entry -99999, whereas a call that returns nothing gives an
        // empty vector.
        if (luaL_loadstring(L, ("return " + source).c_str()) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
            lua_settop(L, top);
            out.push_back(-99999);
            return out;
        }
        // Results lie above the old top in order. lua_tonumber yields 0 for a value it cannot
        // convert, so "1, nil, 3" arrives as 1, 0, 3.
        for (int i = top + 1; i <= lua_gettop(L); ++i) out.push_back(lua_tonumber(L, i));
        lua_settop(L, top);
        return out;
    }

    // Read afresh on each call, so a test can note the size and later look only at what was added.
    // The file name must match the one given to the console.
    std::string log() const { return testSupport::readFile(folder.file("settings/test.log")); }
    std::vector<std::string> errors() const {
        std::vector<std::string> texts;
        for (const auto& r : boxes.shown) texts.push_back(r.text);
        return texts;
    }
    void clearErrors() { boxes.shown.clear(); }

    // Declared first, so it is ready before the constructor body asks for paths and is destroyed
    // after the other members.
    testSupport::tempFolder folder;
    testSupport::manualClock clock;
    testSupport::messageBoxRecorder boxes;
    std::string program;
    std::unique_ptr<application> app;
    simConsole* console = nullptr;
    simDynamics* dynamics = nullptr;
    simScene* scene = nullptr;
    std::unique_ptr<ground> floor;
    testHost host;
    zarnModelFactory factory;
};

// A geometry of boxes: each (name, size, centre) a root node drawn with material 0.
struct boxSpec {
    std::string name;
    vec3 size, centre;
};
inline geoWriter::model boxModel(const std::vector<boxSpec>& boxes) {
    geoWriter::model m;
    geoWriter::material paint;
    paint.textures = {"none"};
    // Added before any node, since the nodes refer to it by index 0.
    m.materials.push_back(paint);
    for (const auto& b : boxes) {
        std::vector<geoWriter::vertex> tris = geoWriter::boxTriangles(b.size.x, b.size.y, b.size.z);
        for (auto& v : tris) {
            // Moves the box to its centre: a height of 2 centred at y = 30 spans 29 to 31.
            v.position[0] += b.centre.x;
            v.position[1] += b.centre.y;
            v.position[2] += b.centre.z;
        }
        m.roots.push_back(geoWriter::makeMeshNode(m, b.name, tris, 0));
    }
    geoWriter::computeBounds(m);
    return m;
}

// A model script defining objectType[name] with the given table entries and create body.
inline std::string modelScript(const std::string& name, const std::string& entries, const std::string& create) {
    // The entries run at file level where t is already registered, so they can add both values and
    // functions to it. Keeping an existing objectType lets several scripts share the table.
    return "objectType = objectType or {}\nlocal t = {}\nobjectType[\"" + name + "\"] = t\n" + entries +
           "\nfunction t.create(index, role)\n" + create + "\nend\n";
}

// A one-body model "box" (the body "hull", a 40 x 20 x 100 box shape, and a second node "rotor"
// above it) whose update is the given Lua body, with extra type-table entries, extra lines at
// the end of create, the category and the start height.
struct scriptedBox {
    explicit scriptedBox(const std::string& update, const std::string& entries = "", int category = 1,
                         float height = 5000, const std::string& createExtra = "") {
        // The start and both files must be in place before createModel, which reads them. The
        // extra create lines follow the objectList entry, so they can use it.
        f.host.start.position = vec3(0, height, 0);
        f.writeModel("box", modelScript("box", "t.geometry = 'box.geo'\nt.version = '2.00.a'\n" + entries +
                                                   "\nfunction t.update(index, dt)\n" + update + "\nend\n",
                                        "object_initialise(index, 1)\n"
                                        "object_addBody(index, 'hull', 10, 0, 0, 0, 'hull', 0)\n"
                                        "object_addBodyShape(index, 'hull', 'hull', 'box')\n"
                                        "object_finaliseShapes(index, 0, 0, 0)\n"
                                        "objectList[index] = {type = t}\n" +
                                            createExtra));
        f.writeGeometry("box", "box.geo",
                        boxModel({{"hull", vec3(40, 20, 100), vec3(0, 0, 0)}, {"rotor", vec3(200, 2, 10), vec3(0, 30, 0)}}));
        zarnModelInfo info;
        info.selection.modelName = "box";
        info.category = category;
        model = f.factory.createModel(info);
        // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used
        // in a constructor. Tests should check model themselves before using it.
        EXPECT_NE(model, nullptr);
        // Drops messages from loading, so that errors() reports only what the test causes.
        f.clearErrors();
    }
    fixture f;
    zarnObject* model = nullptr;
};

}  // namespace modelTest
