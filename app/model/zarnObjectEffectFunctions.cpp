// The sound, particle and node functions: loading, playing and altering sounds, emitting smoke
// and animating, colouring and texturing geometry nodes.
#include <lua.hpp>

#include "app/model/zarnModelScriptFunctions.h"
#include "app/model/zarnObjectScriptSupport.h"
#include "engine/core/simResources.h"
#include "engine/render/simRenderBindings.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simHeirachyNode.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/sound/simSoundeffect.h"

using namespace zarnObjectScript;

namespace {

simResourceParent* ownerOf(zarnObject* m) { return m ? static_cast<simSafeDeleteObject*>(m) : nullptr; }

// Sound volumes and pitches reach the sound system as percentages: values that are not finite
// or beyond what an int holds are refused with a report, the call changes nothing.
bool soundValueOrReport(double v, const char* function) {
    // The limit is 2 to the power 31, which keeps the int casts in alterSoundEffect in range:
    // 2147483647.5 passes and is cut to 2147483647, while 2147483648 is refused. -2147483648 would
    // fit an int but is refused too, since fabs makes it equal to the limit.
    if (std::isfinite(v) && std::fabs(v) < 2147483648.0) return true;
    reportSeriousError(std::string("LUA_") + function + " - invalid value");
    return false;
}

int loadSoundEffect(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_loadSoundEffect", seriousError);
    std::string file = args.getString(1);
    if (g_resources) g_resources->loadResource(ownerOf(m), "soundEffects", file, "3D", true, true, 0);
    return 0;
}

int playSoundEffect(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_playSoundEffect", seriousError);
    if (!m) return 0;
    std::string name = args.getString(1);
    int id = integerOf(args.getNumber(2));
    bool loop = integerOf(args.getNumber(3)) != 0;
    bool follow = integerOf(args.getNumber(4)) != 0;
    double scale = args.getNumber(5);
    if (!usableOrReport(scale, "object_playSoundEffect")) return 0;
    // A resource of this name that is no sound effect becomes null in the dynamic_cast, and the
    // call then ends without a report.
    auto* effect = g_resources ? dynamic_cast<simSoundeffect*>(g_resources->getResource(name, false)) : nullptr;
    if (!effect) return 0;
    // Name and id together are the key under which object_alterSoundEffect and
    // object_stopSoundEffect find this sound again, so a script must pass them the same pair.
    m->playSoundEffect(effect, name, id, loop, follow, float(scale));
    return 0;
}

int alterSoundEffect(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_alterSoundEffect", seriousError);
    if (!m) return 0;
    std::string name = args.getString(1);
    int id = integerOf(args.getNumber(2));
    double volume = args.getNumber(3), pitch = args.getNumber(4);
    // Both values are tested before either is applied, so a bad pitch leaves the volume as it was.
    // If the volume is refused, the pitch is no longer tested.
    if (!soundValueOrReport(volume, "object_alterSoundEffect") || !soundValueOrReport(pitch, "object_alterSoundEffect"))
        return 0;
    // The int cast drops the fraction towards zero before the value becomes a float: 75.9 is
    // passed on as 75 and -0.5 as 0.
    m->alterSoundEffect(name, id, float(int(volume)), float(int(pitch)));
    return 0;
}

int stopSoundEffect(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_stopSoundEffect", seriousError);
    if (!m) return 0;
    std::string name = args.getString(1);
    m->stopSoundEffect(name, integerOf(args.getNumber(2)));
    return 0;
}

// The smoke colour of the model's type table (Smoke_colour = {alpha, red, green, blue}).
simColour smokeColour(int index, bool given) {
    // The colour is looked up as objectList[index].type.Smoke_colour in the script state, with a
    // test at each level that a table was found. Where a level is missing, or given is false, the
    // result stays white with alpha 175.
    simColour colour;
    colour.set(175, 255, 255, 255);
    if (!given || !g_scriptManager) return colour;
    lua_State* L = g_scriptManager->getState();
    int top = lua_gettop(L);
    lua_getglobal(L, "objectList");
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, index);
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, "type");
            if (lua_istable(L, -1)) {
                lua_getfield(L, -1, "Smoke_colour");
                if (lua_istable(L, -1)) {
                    int c[4];
                    for (int k = 0; k < 4; ++k) {
                        lua_rawgeti(L, -1, k + 1);
                        // An entry that is missing or not a number counts as 0: {200, 10, 20}
                        // gives alpha 200, red 10, green 20 and blue 0.
                        c[k] = lua_isnumber(L, -1) ? integerOf(lua_tonumber(L, -1)) : 0;
                        lua_pop(L, 1);
                    }
                    colour.set(c[0], c[1], c[2], c[3]);
                }
            }
        }
    }
    // Between one and four values are left on the stack here, depending on how deep the lookup
    // got; going back to the saved top removes them in each case.
    lua_settop(L, top);
    return colour;
}

int emitParticle(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_emitParticle", silent);
    if (!m) {
        simLog("ERROR (LUA_object_emitParticle): Object not found\n");
        return 0;
    }
    std::string nodeName = args.getString(1);
    vec3 velocity = vectorAt(args, 2);
    double amount = args.getNumber(5);
    double colourSwitch = args.getNumber(6);
    int emitter = integerOf(args.getNumber(7));
    simHeirachyNode* node = m->geometry ? m->geometry->findNode(nodeName) : nullptr;
    if (!node) {
        simLog("ERROR (LUA_object_emitParticle): Joint not found\n");
        return 0;
    }
    if (!usableOrReport(velocity, "object_emitParticle") || !usableOrReport(amount, "object_emitParticle")) return 0;
    simDynamicObjectBody* body = m->mainBody();
    simVector3 pivot = zarnObject::getNodePivot(node);
    vec3 position(pivot.x, pivot.y, pivot.z);
    if (body) {
        // The node's model-space point through the body's world matrix: less the body's box
        // centre, turned and moved with the body, as its geometry is drawn.
        position = simDynamicMath::transformPoint(position, body->worldTransform);
        // A velocity is a direction, so it gets the body's rotation and not its position. Without
        // a body, both the point and the velocity are passed on unchanged.
        velocity = simDynamicMath::transformNormal(velocity, body->currentRotation);
    }
    // The switch decides two things: whether smokeColour reads the type table, and, as the dense
    // argument of zarnObject::emitParticle, which opacity and size rules apply. A NaN compares
    // false and so gives the default white smoke.
    bool given = colourSwitch > 0;
    m->emitParticle(position, velocity, float(amount), given, smokeColour(m->index, given), emitter);
    return 0;
}

int getNodePosition(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_getNodePosition", seriousError);
    if (!m) return 0;
    simHeirachyNode* node = m->geometry ? m->geometry->findNode(args.getString(1)) : nullptr;
    // getNodePivot takes a null node and returns the origin, so an unknown name, or a model with
    // no geometry, gives the script 0, 0, 0. The point is the node's own translation, with no
    // parent or body transform added.
    simVector3 p = zarnObject::getNodePivot(node);
    return push3(vec3(p.x, p.y, p.z));
}

int setNodeColour(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_setNodeColour", seriousError);
    if (!m) return 0;
    std::string name = args.getString(1);
    simColour colour = args.getColour(2);
    if (name.empty()) return 0;
    std::vector<simSceneLeaf*> leaves;
    m->findLeaves(name, leaves);
    if (leaves.empty()) {
        simLog(name + "\n");
        reportSeriousError("LUA_object_setNodeColour - node not found");
        return 0;
    }
    for (simSceneLeaf* leaf : leaves) leaf->setColour(colour.red, colour.green, colour.blue, colour.alpha);
    return 0;
}

int setNodeTexture(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_setNodeTexture", seriousError);
    if (!m) return 0;
    std::string name = args.getString(1);
    std::string texture = args.getString(2);
    std::vector<simSceneLeaf*> leaves;
    m->findLeaves(name, leaves);
    if (leaves.empty()) {
        simLog(name + "\n");
        reportSeriousError("LUA_object_setNodeTexture - node not found");
    }
    if (!g_resources) return 0;
    // The second folder is tried only when the first load fails. Its result is not looked at,
    // because the getResource below shows whether the texture can be had.
    if (!g_resources->loadResource(ownerOf(m), "textures", texture, "noMipmaps | noCompression", false, true, 0))
        g_resources->loadResource(ownerOf(m), "objects/aircraft", texture, "noMipmaps | noCompression", true, true, 0);
    // The leaves' texture override is a renderer texture state: the texture's binding, which is
    // not the first base of a texture. A resource of that name that is not a texture is none.
    auto* resource = dynamic_cast<simTextureBinding*>(g_resources->getResource(texture, false));
    if (!resource) {
        simLog(texture + "\n");
        reportSeriousError("LUA_object_setNodeTexture - texture not found");
        return 0;
    }
    // The override is the pointer's bits as an integer, so code that reads it must cast it back to
    // simTextureBinding and not to another base of the resource.
    for (simSceneLeaf* leaf : leaves) leaf->textureOverride = reinterpret_cast<uintptr_t>(resource);
    return 0;
}

int setShadowNode(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_setShadowNode", seriousError);
    if (m) m->setShadowNode(args.getString(1));
    return 0;
}

// The angles and offset reach every drawn matrix: values that are not finite are refused.
int setNodeTransformationCommon(lua_State* L, const char* function, bool withCentre) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, function, seriousError);
    if (!m) return 0;
    int k = 1;
    std::string node = args.getString(k++);
    std::string centre = withCentre ? args.getString(k++) : std::string();
    // k is 2 here without a centre and 3 with one. The offset therefore starts at argument 5 or 6
    // and the local switch is argument 8 or 9, which agrees with the counts 9 and 10 in the table
    // once the model is included.
    double yaw = args.getNumber(k), pitch = args.getNumber(k + 1), roll = args.getNumber(k + 2);
    vec3 offset = vectorAt(args, k + 3);
    bool asLocal = args.getNumber(k + 6) != 0;
    if (!usableOrReport(vec3(yaw, pitch, roll), function) || !usableOrReport(offset, function)) return 0;
    float o[3] = {float(offset.x), float(offset.y), float(offset.z)};
    m->setNodeTransformation(node, centre, float(yaw), float(pitch), float(roll), o, asLocal);
    return 0;
}

int setNodeTransformation(lua_State* L) { return setNodeTransformationCommon(L, "object_setNodeTransformation", false); }
int setNodeTransformationJointCentre(lua_State* L) {
    return setNodeTransformationCommon(L, "object_setNodeTransformationJointCentre", true);
}

int rotateNodeAxis(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_rotateNode_axis", seriousError);
    if (!m) return 0;
    std::string node = args.getString(1);
    std::string a = args.getString(2), b = args.getString(3), c = args.getString(4);
    double degrees = args.getNumber(5);
    if (!m->geometry) return 0;
    simHeirachyNode *nA = m->geometry->findNode(a), *nB = m->geometry->findNode(b), *nC = m->geometry->findNode(c);
    if (!m->geometry->findNode(node) || !nA || !nB || !nC) return 0;
    if (!usableOrReport(degrees, "object_rotateNode_axis")) return 0;
    // The axis runs from A through B; C only gives the direction that counts as up while the
    // matrix is built.
    simMatrix matrix = zarnObject::rotateAboutAxisMatrix(zarnObject::getNodeWorldPosition(nA),
                                                         zarnObject::getNodeWorldPosition(nB),
                                                         zarnObject::getNodeWorldPosition(nC), float(degrees));
    // The matrix replaces the one stored earlier for this node, so angles do not add up: 10
    // degrees followed by 20 leaves the node at 20. It takes effect when animateNodes next runs.
    m->setNodeMatrix(node, matrix, false);
    return 0;
}

// The number counts the model as well: object_playSoundEffect has 6, the model plus arguments 1 to
// 5. A function that starts to read another argument needs its number raised with it.
const simScriptFunction objectEffectFunctions[] = {
    {"object_loadSoundEffect", &loadSoundEffect, 2},
    {"object_playSoundEffect", &playSoundEffect, 6},
    {"object_alterSoundEffect", &alterSoundEffect, 5},
    {"object_stopSoundEffect", &stopSoundEffect, 3},
    {"object_emitParticle", &emitParticle, 8},
    {"object_getNodePosition", &getNodePosition, 2},
    {"object_setNodeColour", &setNodeColour, 6},
    {"object_setNodeTexture", &setNodeTexture, 3},
    {"object_setShadowNode", &setShadowNode, 2},
    {"object_setNodeTransformation", &setNodeTransformation, 9},
    {"object_setNodeTransformationJointCentre", &setNodeTransformationJointCentre, 10},
    {"object_rotateNode_axis", &rotateNodeAxis, 6},
};

}  // namespace

void registerObjectEffectFunctions() { simRegisterScriptFunctions(objectEffectFunctions); }
