#pragma once
// The world of the model fuzz targets: an application with a program folder holding the model
// "rig" (a script and a three-part geometry), the physics world with a ground plane, the scene
// and the model script functions.
#include <lua.hpp>

#include <cstdlib>
#include <string>

#include "app/model/zarnModelFactory.h"
#include "app/model/zarnModelHost.h"
#include "app/model/zarnModelScriptFunctions.h"
#include "app/model/zarnObject.h"
#include "engine/core/simApplication.h"
#include "engine/core/simScriptManager.h"
#include "engine/physics/simDynamics.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneLoaders.h"
#include "platform/files/platformFiles.h"
#include "platform/window/platformMessageBox.h"
#include "tools/geoWriter/geoFileWriter.h"
#include "tools/geoWriter/geoShapes.h"

namespace modelFuzz {

// The rig's script: a fuselage and a wing on a hinge.
inline std::string rigScript() {
    return "objectType = objectType or {}\n"
           "objectType.rig = {geometry = 'rig.geo', version = '2.00.a', scale = 1}\n"
           "function objectType.rig.create(index)\n"
           "  object_initialise(index, 1)\n"
           "  object_addBody(index, 'fuselage', 25, 0, 0, 0, 'fuselage', 0)\n"
           "  object_addBody(index, 'wing', 5, 0, 0, 0, 'wing', 0)\n"
           "  object_addBodyShape(index, 'fuselage', 'fuselage', 'box')\n"
           "  object_addJoint_hinge(index, 'hinge', 'wing', 'fuselage', 1, 0, 0, -1, 1, 0)\n"
           "  objectList[index] = {type = objectType.rig}\n"
           "end\n"
           "function objectType.rig.update(index) end\n"
           "newObjectType = objectType.rig\n";
}

// Lua literals a hostile model or variant file might give a field: numbers out of every range,
// texts that name paths or nothing, tables of the wrong shape, functions that raise.
inline const char* hostileValue(unsigned pick) {
    static const char* const values[] = {
        "0/0", "1/0", "-1/0", "1e300", "-1e300", "2^31", "-2^31", "-1", "0", "1", "7", "0.5",
        "'../x'", "''", "'rig.geo'", "'fixedWing'", "'helicopter'", "'2.00.a'", "'9.99.z'", "'1.00.a'",
        "string.rep('a', 5000)", "'fuselage'", "{}", "{1, 2}", "{0/0, 1/0, 3, 4}", "{255, 0, 0, 0}",
        "{'fuselage', 'wing'}", "{{}, 'x', {1}}", "{-1e300, 1e300, 0/0, 2, 5}", "true", "false", "nil",
        "function() end", "function() error('raised') end", "{1, 2, 3, 4, 5, 6, 7}",
        "{'fuselage_HEADER', 0, 1, 0.5, 'Label', 'Text', 'none'}"};
    return values[pick % (sizeof values / sizeof values[0])];
}

// The fields of a model's table that the program reads.
inline const char* typeField(unsigned pick) {
    static const char* const fields[] = {
        "geometry", "version", "Pilot", "pilotPosition", "scale", "handLaunched", "zoomAddition", "Training_Gear",
        "allowsTrainingGear", "modelSubClass", "Smoke_colour", "rotors", "tailRotors", "ImpactSound_crash",
        "ImpactSound_softCrash", "ImpactSound_component", "LeftWingStreamer_Length", "LeftWingStreamer_colour",
        "RightWingStreamer_Length", "RightWingStreamer_colour", "TailStreamer_Length", "TailStreamer_colour",
        "applyDefaults", "update", "editableAttributeList", "performSlowerUpdates"};
    return fields[pick % (sizeof fields / sizeof fields[0])];
}

class application : public simApplication {
public:
    explicit application(const std::string& program)
        : simApplication(simVersion(2, 0, 'n'), "ModelFuzz", nullptr, true, 100) {
        programFolder = program;
    }
    void notifyObject(simDynamicObject* object) override { object->onInvalidState(); }
};

struct world {
    world() {
        platformMessageBox::installSink([](const platformMessageBox::request&) { return 1; });
        char pattern[] = "/tmp/modelFuzzXXXXXX";
        std::string folder = mkdtemp(pattern);
        std::string aircraft = folder + "/resources/objects/aircraft/rig";
        platformFiles::createFolder(folder + "/resources");
        platformFiles::createFolder(folder + "/resources/objects");
        platformFiles::createFolder(folder + "/resources/objects/aircraft");
        platformFiles::createFolder(aircraft);
        aircraftFolder = aircraft;
        programFolder = folder;
        writeScript(rigScript());
        geoWriter::model m;
        geoWriter::material paint;
        paint.textures = {"none"};
        m.materials.push_back(paint);
        const float boxes[3][6] = {{40, 10, 200, 0, 0, 0}, {80, 2, 15, 0, 6, 5}, {20, 1, 5, 30, 6, -5}};
        const char* names[3] = {"fuselage", "wing", "flap"};
        for (int i = 0; i < 3; ++i) {
            auto tris = geoWriter::boxTriangles(boxes[i][0], boxes[i][1], boxes[i][2]);
            for (auto& v : tris)
                for (int k = 0; k < 3; ++k) v.position[k] += boxes[i][3 + k];
            m.roots.push_back(geoWriter::makeMeshNode(m, names[i], tris, 0));
        }
        geoWriter::computeBounds(m);
        geoWriter::writeFile(aircraft + "/rig.geo", geoWriter::encodeGeometry(m));
        simApplication::setProcessCommandLine("prog -SETTINGSPATH " + folder);
        app = new application(folder);
        dynamics = new simDynamics(1e-7f, 0.15f, 1e-7f, 0.15f);
        dynamics->setGravity(simDynamicMath::vec3(0, -980, 0));
        ground = dCreatePlane(dynamics->getSpace(), 0, 1, 0, 0);
        scene = new simScene();
        registerSceneLoaders();
        registerModelScriptFunctions();
    }
    // Replaces the rig's script ("rig.vxm").
    void writeScript(const std::string& source) { platformFiles::writeFileAtomically(aircraftFolder + "/rig.vxm", source); }
    // Writes a file beside the rig's script (a variant "rig_<name>.vxv").
    void writeFile(const std::string& name, const std::string& source) {
        platformFiles::writeFileAtomically(aircraftFolder + "/" + name, source);
    }
    // The model in slot 0, loaded (with the variant) when the slot is empty.
    zarnObject* model(const std::string& variant = "Default") {
        zarnObject* m = zarnModelHost::current().getModel(0);
        if (m) return m;
        zarnModelInfo info;
        info.selection.modelName = "rig";
        info.selection.variantName = variant;
        info.startPosition.position = simDynamicMath::vec3(0, 500, 0);
        factory.forgetFailure(0);
        return factory.createModel(info);
    }
    // Deletes the model in slot 0 and forgets the rig's tables, so that the next load starts
    // from its script again.
    void forgetModel() {
        delete zarnModelHost::current().getModel(0);
        app->deletePendingObjects();
        g_scriptManager->runString("objectType = {} objectList = {} applyVariant = nil newObjectType = nil");
    }
    std::string programFolder;
    std::string aircraftFolder;
    // A few steps of the loaded model (update, drawing preparation, world) and a puff of smoke
    // in the colour its table names.
    void exercise(zarnObject* m) {
        for (int i = 0; i < 3 && zarnModelHost::current().getModel(0) == m; ++i) {
            m->update();
            if (zarnModelHost::current().getModel(0) != m) break;
            m->prepareForRender();
            g_scriptManager->runString("object_emitParticle(0, 'fuselage', 0, 0, 0, 1, 1, 0)");
            dynamics->update();
        }
        app->deletePendingObjects();
    }
    application* app;
    simDynamics* dynamics;
    dGeomID ground;
    simScene* scene;
    zarnModelFactory factory;
};

}  // namespace modelFuzz
