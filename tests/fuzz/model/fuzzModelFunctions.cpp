/*
 * Decodes fuzzer bytes into at most 64 Lua calls against a newly loaded model. The world is built
 * once per process; each input drops the model in slot 0, loads it again, then repeatedly picks a
 * global function, pushes up to 17 arguments and runs it in protected mode. Later calls work on
 * whatever earlier ones changed, because the physics steps and the removal of pending objects come
 * only after the last call.
 */
#include <lua.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/model/modelFuzzWorld.h"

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

// In the rig's script "fuselage" and "wing" are bodies and "hinge" is a joint, while "flap" is
// only a mesh in the geometry, so a name can match one kind of part and not another. Lua also
// accepts "5" where a number is expected.
const char* const words[] = {"fuselage", "wing", "flap", "hinge", "", "box", "sphere", "cylinderX", "cylinderY",
                             "cylinderZ", "trimesh", "dParamLoStop", "dParamVel", "dParamFMax", "angle1",
                             "robustness", "breakable", "breakageParam", "linearVelocity", "force", "isWater",
                             "bouyancy", "linearDamping", "enabled", "collided", "wing_NO_ATTACH", "5", "nan"};

const double specials[] = {NAN, INFINITY, -INFINITY, 1e300, -1e300, 2.9, 8, -1, 0, 1, -999.9, 999.9, 1e30, 25};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static modelFuzz::world* w = new modelFuzz::world();
    // A fresh model for every input, so that each input replays on its own.
    delete zarnModelHost::current().getModel(0);
    w->app->deletePendingObjects();
    // model() returns whatever already occupies slot 0 and loads only into an empty slot, so the
    // deletion has to come first.
    zarnObject* m = w->model();
    if (!m) return 0;
    lua_State* L = g_scriptManager->getState();
    lua_settop(L, 0);
    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    for (int call = 0; call < 64 && at < size; ++call) {
        const char* name = functions[next() % (sizeof functions / sizeof functions[0])];
        // Up to 17 arguments and the function take 18 stack slots, within the 20 that Lua
        // guarantees without lua_checkstack. This holds because each call starts on an empty
        // stack.
        int count = next() % 18;
        lua_getglobal(L, name);
        if (!lua_isfunction(L, -1)) __builtin_trap();
        for (int i = 0; i < count; ++i) {
            switch (next() % 6) {
                case 0: {
                    // Four bytes make a signed fixed-point number with 8 fraction bits, so bits of
                    // 384 give 1.5 and the range is about -8388608 to 8388608.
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
            // lua_isnumber is tested first because lua_isstring is also true for numbers, and
            // lua_tostring would turn a number into a string in place, changing the argument about
            // to be passed. The word "5" therefore prints as 5.000000, without quotes.
            for (int i = lua_gettop(L) - count + 1; i <= lua_gettop(L); ++i)
                line += std::string(" ") + (lua_isnumber(L, i) ? std::to_string(lua_tonumber(L, i))
                                            : lua_isstring(L, i) ? std::string("'") + lua_tostring(L, i) + "'"
                                                                 : lua_typename(L, lua_type(L, i)));
            // Printed before the call, so that the last line names the call that stopped the run.
            std::fprintf(stderr, "%s\n", line.c_str());
        }
        // The functions report instead of raising: a Lua error here is a fault.
        if (lua_pcall(L, count, 0, 0) != 0) __builtin_trap();
    }
    for (int i = 0; i < 5; ++i) w->dynamics->update();
    // Clears objects left pending by the calls and steps. The model itself stays loaded until the
    // next input deletes it.
    w->app->deletePendingObjects();
    lua_settop(L, 0);
    return 0;
}
