// The body functions: forces, torques, velocities, the airflow at a point, masses, damping and
// breaking, each a thin bridge from script values to the model's bodies.
#include <cmath>

#include "app/model/zarnModelScriptFunctions.h"
#include "app/model/zarnObjectScriptSupport.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/scene/simSceneLeaf.h"

using namespace zarnObjectScript;

namespace {

// The mass profile of a name: "box" 0, "sphere" 1, "cylinderX" 2, "cylinderY" 3, "cylinderZ" 4.
int profileOf(const std::string& name, int otherwise) {
    // The index is the profile code returned, so the order of these names must not change:
    // "cylinderX" gives 2. The comparison is exact, so "Box" matches nothing and yields the
    // caller's fallback.
    static const char* const names[] = {"box", "sphere", "cylinderX", "cylinderY", "cylinderZ"};
    for (int i = 0; i < 5; ++i)
        if (name == names[i]) return i;
    return otherwise;
}

// Answers 1 or 0 for a body name. When the model itself is not found no value is returned at all,
// which a script sees differently from 0.
int bodyExists(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_bodyExists", seriousError);
    if (!m) return 0;
    push(m->getBody(args.getString(1)) ? 1 : 0);
    return 1;
}

int addBodyForce(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_addBodyForce", seriousError);
    if (!m) return 0;
    simDynamicObjectBody* b = m->getBody(args.getString(1));
    bool relative = integerOf(args.getNumber(2)) != 0;
    vec3 force = vectorAt(args, 3), point = vectorAt(args, 6);
    // Both vectors are checked before the force is applied, so a bad point cannot leave a
    // half-made change. A missing body ends the call first and without a report.
    if (!b || !usableOrReport(force, "object_addBodyForce", m) || !usableOrReport(point, "object_addBodyForce", m)) return 0;
    b->addForce(relative, true, force, point);
    return 0;
}

// Frame 0 passes the torque as not relative and frame 2 means the model's axes. Any other number
// takes the relative path, so 3 acts like 1.
int addBodyTorque(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_addBodyTorque", seriousError);
    if (!m) return 0;
    simDynamicObjectBody* b = m->getBody(args.getString(1));
    int frame = integerOf(args.getNumber(2));
    vec3 torque = vectorAt(args, 3);
    if (!b || !usableOrReport(torque, "object_addBodyTorque", m)) return 0;
    // The body has no notion of the model's axes here, so the torque is turned by the model's
    // orientation first and then handed over as not relative.
    if (frame == 2) b->addTorque(false, simDynamicMath::transformNormal(torque, m->orientation));
    else b->addTorque(frame != 0, torque);
    return 0;
}

// Shared by the angular and linear setters. The function name is passed in so that errors are
// reported under the name the script called.
void setVelocity(lua_State* L, const char* function, bool angular) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, function, seriousError);
    if (!m) return;
    simDynamicObjectBody* b = m->getBody(args.getString(1));
    bool relative = args.getNumber(2) != 0;
    vec3 v = vectorAt(args, 3);
    if (!b || !usableOrReport(v, function, m)) return;
    // Turns a vector given in the body's axes by its current rotation, the opposite of what
    // getBodyRelativeVector does. It comes after the check, so only a usable vector is rotated.
    if (relative) v = simDynamicMath::transformNormal(v, b->currentRotation);
    if (angular) b->setAngularVelocity(v, false);
    else b->setLinearVelocity(v);
}

int setBodyAngularVelocity(lua_State* L) {
    setVelocity(L, "object_setBodyAngularVelocity", true);
    return 0;
}

int setBodyLinearVelocity(lua_State* L) {
    setVelocity(L, "object_setBodyLinearVelocity", false);
    return 0;
}

int getBodyCollisionState(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_getBodyCollisionState", seriousError,
                              "LUA_object_getBodyCollsionState - object not found");
    if (!m) return 0;
    simDynamicObjectBody* b = m->getBody(args.getString(1));
    // A missing body reads as 0, while a missing model returned nothing above.
    push(b ? b->getCollisionState() : 0);
    return 1;
}

int getBodyRelativeVector(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_getBodyRelativeVector", seriousError,
                              "object_getBodyRelativeVector - object not found");
    if (!m) return 0;
    simDynamicObjectBody* b = m->getBody(args.getString(1));
    vec3 v = vectorAt(args, 2);
    args.getNumber(5);
    if (!b) return push3(vec3());
    // The inverse rotation brings the given vector into the body's own axes, undoing the turn that
    // setVelocity makes for relative input.
    return push3(simDynamicMath::transformNormal(v, simDynamicMath::inverseRotation(b->currentRotation)));
}

// The number of results depends on the name: the vector attributes return through push3, while
// "linearVelocityMagnitude" and "collided" return one value.
int getBodyAttribute(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_getBodyAttribute", seriousError);
    if (!m) return 0;
    simDynamicObjectBody* b = m->getBody(args.getString(1));
    std::string name = args.getString(2);
    // Tested before the name is compared, so an unknown attribute of a missing body is not
    // reported.
    if (!b) return push3(vec3());
    if (name == "angularVelocity") return push3(b->getAngularVelocity(false));
    if (name == "relAngularVelocity") return push3(b->getAngularVelocity(true));
    if (name == "linearVelocity") return push3(b->getLinearVelocity());
    if (name == "relTorque") return push3(b->getTorque(true));
    if (name == "force") return push3(b->getForce(false));
    if (name == "linearVelocityMagnitude") {
        push(b->getLinearVelocity().length());
        return 1;
    }
    if (name == "collided") {
        push(b->getCollisionState());
        return 1;
    }
    reportSeriousError("LUA_object_getBodyAttribute - invalid attribute");
    return 0;
}

// Gives the velocity of a point on the body relative to the air: the point's own velocity less the
// wind there, as a length or as a vector.
int getBodyPointVelocity(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_getBodyPointVelocity", seriousError);
    if (!m) return 0;
    simDynamicObjectBody* b = m->getBody(args.getString(1));
    vec3 point = vectorAt(args, 2), offset = vectorAt(args, 5);
    bool asVector = args.getNumber(8) != 0, modelAxes = args.getNumber(9) != 0;
    if (!b) {
        push(0);
        return 1;
    }
    vec3 sample = b->getPosition();
    // transformNormal turns the point without moving it, so the body's position is the base it is
    // added to. Without a render matrix the wind is sampled at the body's position.
    if (b->renderMatrix) sample = sample + simDynamicMath::transformNormal(point, *b->renderMatrix);
    vec3 wind = zarnModelHost::current().getWindAt(sample) * 100.0f;
    // Within 50 units of the ground hit's height, above or below, the wind keeps only its
    // horizontal part: at 49 its y is cleared, at 50 it stays.
    if (std::fabs(m->position.y - m->groundHit.y) < 50) wind.y = 0;
    vec3 v = b->getPointVelocity(point, true) - wind;
    // The length is returned before the axes and the offset are considered, so those two arguments
    // affect only the vector form.
    if (!asVector) {
        push(v.length());
        return 1;
    }
    if (modelAxes) v = simDynamicMath::transformNormal(v, m->inverseOrientation);
    // The offset is added after the turn, so with modelAxes set it counts in the model's axes, and
    // otherwise in the axes of the velocity itself.
    return push3(v + offset);
}

// Takes the volume for the mass from a scene leaf found by node name, where setBodyCustomMass
// builds its own box.
int setBodyMass(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_setBodyMass", consoleIndexThenError);
    if (!m) return 0;
    simDynamicObjectBody* b = m->getBody(args.getString(1));
    std::string nodeName = args.getString(2);
    // An unknown profile name is passed on as -1 here, whereas setBodyCustomMass falls back to 0,
    // the box.
    int profile = profileOf(args.getString(3), -1);
    vectorAt(args, 4);
    double mass = args.getNumber(7);
    if (!b) return 0;
    simSceneLeaf* leaf = m->findLeaf(nodeName);
    if (!leaf) {
        simLog(nodeName + "\n");
        reportSeriousError("LUA_object_setBodyMass - sceneLeaf not found");
        return 0;
    }
    if (!massOrReport(mass, "object_setBodyMass")) return 0;
    // Script masses are scaled by 0.04, so 50 becomes 2. The two custom mass functions use the
    // same factor, and the three must agree for a script's masses to be comparable.
    b->setMass(profile, leaf->worldVolume, static_cast<float>(mass * 0.04));
    return 0;
}

int setBodyWeight(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_setBodyWeight", consoleIndexThenError);
    if (!m) return 0;
    simDynamicObjectBody* b = m->getBody(args.getString(1));
    double total = args.getNumber(2);
    if (!b || !massOrReport(total, "object_setBodyWeight")) return 0;
    // The total goes to the body unscaled, without the 0.04 that the mass functions apply.
    b->setWeight(static_cast<float>(total));
    return 0;
}

int setBodyCustomMass(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_setBodyCustomMass", consoleIndexThenError,
                              "object_setBodyCustomMass - object not found");
    if (!m) return 0;
    simDynamicObjectBody* b = m->getBody(args.getString(1));
    int profile = profileOf(args.getString(2), 0);
    vec3 half = vectorAt(args, 3);
    vectorAt(args, 6);
    double mass = args.getNumber(9);
    if (!b || !usableOrReport(half, "object_setBodyCustomMass") || !massOrReport(mass, "object_setBodyCustomMass"))
        return 0;
    simBoundingBox box;
    // The script gives half sizes, so the box is centred on the origin: a half.x of 10 spans -10
    // to 10, 20 in all.
    box.set(-half.x, -half.y, -half.z, half.x, half.y, half.z);
    b->setMass(profile, box, static_cast<float>(mass * 0.04));
    return 0;
}

int setBodyCustomMassYPR(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_setBodyCustomMassYPR", consoleIndexThenError,
                              "object_setBodyCustomMassYPR - object not found");
    if (!m) return 0;
    simDynamicObjectBody* b = m->getBody(args.getString(1));
    vec3 inertia = vectorAt(args, 2);
    vectorAt(args, 5);
    double mass = args.getNumber(8);
    if (!b || !usableOrReport(inertia, "object_setBodyCustomMassYPR") ||
        !massOrReport(mass, "object_setBodyCustomMassYPR"))
        return 0;
    // The script supplies the inertia directly instead of a profile and a box. An inertia
    // component of 2 becomes 100, and a mass of 25 becomes 1.
    b->setCustomMass(inertia * 50.0f, static_cast<float>(mass * 0.04));
    return 0;
}

int setBodyParameter(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_setBodyParameter", seriousError);
    if (!m) return 0;
    simDynamicObjectBody* b = m->getBody(args.getString(1));
    std::string name = args.getString(2);
    double value = args.getNumber(3);
    if (!b || !usableOrReport(value, "object_setBodyParameter", m)) return 0;
    // Only the value is checked here; the name goes to the body as the script wrote it.
    b->setParameter(name, static_cast<float>(value));
    return 0;
}

int setBodyAngularDamping(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_setBodyAngularDamping", seriousError);
    if (!m) return 0;
    simDynamicObjectBody* b = m->getBody(args.getString(1));
    vec3 d = vectorAt(args, 2), mn = vectorAt(args, 5), mx = vectorAt(args, 8);
    bool flag = args.getNumber(11) != 0;
    const char* f = "object_setBodyAngularDamping";
    // All three vectors must pass before anything is set, so the body never receives a partly
    // valid damping.
    if (!b || !usableOrReport(d, f) || !usableOrReport(mn, f) || !usableOrReport(mx, f)) return 0;
    b->setAngularDamping(d, mn, mx, flag);
    return 0;
}

int setBodyAngularDampingMultiplier(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_setBodyAngularDampingMultiplier", seriousError);
    if (!m) return 0;
    simDynamicObjectBody* b = m->getBody(args.getString(1));
    double multiplier = args.getNumber(2);
    if (!b || !usableOrReport(multiplier, "object_setBodyAngularDampingMultiplier", m)) return 0;
    // Replaces the previous multiplier; repeated calls do not build up.
    b->angularDampingMultiplier = multiplier;
    return 0;
}

int breakModel(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_break", seriousError);
    if (!m) return 0;
    // With crashKind at 0, checkCrashReset waits out the delay of the crash behaviour; any other
    // value would make the reset due at once.
    m->crashKind = 0;
    m->breakObject(0);
    return 0;
}

// The number is the argument count including the model at index 0, so it is the highest index read
// plus one: addBodyForce reads up to 8 and has 9. Change it together with the function's reads.
const simScriptFunction objectBodyFunctions[] = {
    {"object_bodyExists", &bodyExists, 2},
    {"object_addBodyForce", &addBodyForce, 9},
    {"object_addBodyTorque", &addBodyTorque, 6},
    {"object_setBodyAngularVelocity", &setBodyAngularVelocity, 6},
    {"object_setBodyLinearVelocity", &setBodyLinearVelocity, 6},
    {"object_getBodyCollisionState", &getBodyCollisionState, 2},
    {"object_getBodyRelativeVector", &getBodyRelativeVector, 6},
    {"object_getBodyAttribute", &getBodyAttribute, 3},
    {"object_getBodyPointVelocity", &getBodyPointVelocity, 10},
    {"object_setBodyMass", &setBodyMass, 8},
    {"object_setBodyWeight", &setBodyWeight, 3},
    {"object_setBodyCustomMass", &setBodyCustomMass, 10},
    {"object_setBodyCustomMassYPR", &setBodyCustomMassYPR, 9},
    {"object_setBodyParameter", &setBodyParameter, 4},
    {"object_setBodyAngularDamping", &setBodyAngularDamping, 12},
    {"object_setBodyAngularDampingMultiplier", &setBodyAngularDampingMultiplier, 3},
    {"object_break", &breakModel, 1},
};

}  // namespace

// The functions above have internal linkage, so this table is the only way scripts reach them.
void registerObjectBodyFunctions() { simRegisterScriptFunctions(objectBodyFunctions); }
