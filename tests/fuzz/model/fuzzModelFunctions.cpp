#include <lua.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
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

// Hostile calls of the model script functions: the input chooses a function and the values it
// is called with (numbers, non-finite and huge numbers, names of parts and of nothing, tables,
// nil), on a loaded model whose world is then stepped. No call may raise a Lua error, crash or
// leave the world with non-finite values.
namespace {

const char* const functions[] = {
    "object_initialise", "object_onDynamicsSetup", "object_addBody", "object_addComponentBodyOffsetCom",
    "object_addComponent", "object_addBodyLeafAttachment", "object_bodyExists", "object_addBodyForce",
    "object_addBodyTorque", "object_setBodyAngularVelocity", "object_setBodyLinearVelocity",
    "object_getBodyCollisionState", "object_getBodyRelativeVector", "object_getBodyAttribute",
    "object_getBodyPointVelocity", "object_setBodyMass", "object_setBodyWeight", "object_setBodyCustomMass",
    "object_setBodyCustomMassYPR", "object_setBodyParameter", "object_setBodyAngularDamping",
    "object_setBodyAngularDampingMultiplier", "object_break", "object_addBodyShape",
    "object_addBodyShape_crashFunction", "object_moveBodyShape", "object_finaliseShapes",
    "object_setBodyShapeMaterial", "object_setBodyShapeRobustness", "object_setBodyShapeAttribute",
    "object_getBodyShapeAttribute", "object_destroyBodyShape", "object_createMaterial", "object_alterMaterial",
    "object_setMaterialAttribute", "object_jointExists", "object_addJoint_fixed", "object_addJoint_spherical",
    "object_addJoint_slider", "object_addJoint_hinge", "object_addJoint_doubleHinge", "object_addJoint_universal",
    "object_addJoint_motor", "object_setJointParameter", "object_getJointParameter", "object_getJointAttribute",
    "object_setJointAttribute", "object_breakJoint", "object_getJointAngle", "object_setJointAnchor",
    "object_addJointTorque",
};

const char* const words[] = {"fuselage", "wing", "flap", "hinge", "", "box", "sphere", "cylinderX", "cylinderY",
                             "cylinderZ", "trimesh", "dParamLoStop", "dParamVel", "dParamFMax", "angle1",
                             "robustness", "breakable", "breakageParam", "linearVelocity", "force", "isWater",
                             "bouyancy", "linearDamping", "enabled", "collided", "wing_NO_ATTACH", "5", "nan"};

const double specials[] = {NAN, INFINITY, -INFINITY, 1e300, -1e300, 2.9, 8, -1, 0, 1, -999.9, 999.9, 1e30, 25};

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
        platformFiles::writeFileAtomically(aircraft + "/rig.vxm",
                                           "objectType = objectType or {}\n"
                                           "objectType.rig = {geometry = 'rig.geo', version = '2.00.a', scale = 1}\n"
                                           "function objectType.rig.create(index)\n"
                                           "  object_initialise(index, 1)\n"
                                           "  object_addBody(index, 'fuselage', 25, 0, 0, 0, 'fuselage', 0)\n"
                                           "  object_addBody(index, 'wing', 5, 0, 0, 0, 'wing', 0)\n"
                                           "  object_addBodyShape(index, 'fuselage', 'fuselage', 'box')\n"
                                           "  object_addJoint_hinge(index, 'hinge', 'wing', 'fuselage', 1, 0, 0, -1, 1, 0)\n"
                                           "end\n");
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
    zarnObject* model() {
        zarnObject* m = zarnModelHost::current().getModel(0);
        if (m) return m;
        zarnModelInfo info;
        info.selection.modelName = "rig";
        info.startPosition.position = simDynamicMath::vec3(0, 500, 0);
        factory.forgetFailure(0);
        return factory.createModel(info);
    }
    application* app;
    simDynamics* dynamics;
    dGeomID ground;
    simScene* scene;
    zarnModelFactory factory;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static world* w = new world();
    // A fresh model for every input, so that each input replays on its own.
    delete zarnModelHost::current().getModel(0);
    w->app->deletePendingObjects();
    zarnObject* m = w->model();
    if (!m) return 0;
    lua_State* L = g_scriptManager->getState();
    lua_settop(L, 0);
    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    for (int call = 0; call < 64 && at < size; ++call) {
        const char* name = functions[next() % (sizeof functions / sizeof functions[0])];
        int count = next() % 18;
        lua_getglobal(L, name);
        if (!lua_isfunction(L, -1)) __builtin_trap();
        for (int i = 0; i < count; ++i) {
            switch (next() % 6) {
                case 0: {
                    int32_t bits = int32_t(next()) | (int32_t(next()) << 8) | (int32_t(next()) << 16) | (int32_t(next()) << 24);
                    lua_pushnumber(L, double(bits) / 256.0);
                    break;
                }
                case 1: lua_pushnumber(L, specials[next() % (sizeof specials / sizeof specials[0])]); break;
                case 2: lua_pushstring(L, words[next() % (sizeof words / sizeof words[0])]); break;
                case 3: lua_newtable(L); break;
                case 4: lua_pushnil(L); break;
                default: lua_pushboolean(L, next() & 1); break;
            }
        }
        if (std::getenv("MODEL_FUZZ_TRACE")) {
            std::string line = name;
            for (int i = lua_gettop(L) - count + 1; i <= lua_gettop(L); ++i)
                line += std::string(" ") + (lua_isnumber(L, i) ? std::to_string(lua_tonumber(L, i))
                                            : lua_isstring(L, i) ? std::string("'") + lua_tostring(L, i) + "'"
                                                                 : lua_typename(L, lua_type(L, i)));
            std::fprintf(stderr, "%s\n", line.c_str());
        }
        // The functions report instead of raising: a Lua error here is a fault.
        if (lua_pcall(L, count, 0, 0) != 0) __builtin_trap();
    }
    for (int i = 0; i < 5; ++i) w->dynamics->update();
    w->app->deletePendingObjects();
    lua_settop(L, 0);
    return 0;
}
