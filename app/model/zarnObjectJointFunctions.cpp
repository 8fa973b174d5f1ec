// The joint functions: creating the model's joints between named bodies, their ODE parameters,
// attributes, anchors, torques and breaking.
#include <cmath>

#include <ode/ode.h>

#include "app/model/zarnModelScriptFunctions.h"
#include "app/model/zarnObjectScriptSupport.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/physics/simDynamicObjectJoint.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simHeirachyNode.h"

using namespace zarnObjectScript;

namespace {

// Pairs the text a script passes with the ODE constant of the same name, so scripts do not depend
// on ODE's numbers.
struct parameterName {
    const char* name;
    int parameter;
};

// The order of the rows has no meaning, as parameterOf compares them one after another. The
// endings 2 and 3 stand for a joint's second and third axis in ODE. A name without a row,
// dParamFMax2 for example, is answered with -1 and reported as not valid.
const parameterName parameterNames[] = {
    {"dParamLoStop", dParamLoStop},         {"dParamHiStop", dParamHiStop},
    {"dParamLoStop2", dParamLoStop2},       {"dParamHiStop2", dParamHiStop2},
    {"dParamLoStop3", dParamLoStop3},       {"dParamHiStop3", dParamHiStop3},
    {"dParamVel", dParamVel},               {"dParamVel2", dParamVel2},
    {"dParamVel3", dParamVel3},             {"dParamBounce", dParamBounce},
    {"dParamBounce2", dParamBounce2},       {"dParamBounce3", dParamBounce3},
    {"dParamFMax", dParamFMax},             {"dParamFudgeFactor", dParamFudgeFactor},
    {"dParamERP", dParamERP},               {"dParamCFM", dParamCFM},
    {"dParamCFM2", dParamCFM2},             {"dParamCFM3", dParamCFM3},
    {"dParamStopERP", dParamStopERP},       {"dParamStopCFM", dParamStopCFM},
    {"dParamStopERP2", dParamStopERP2},     {"dParamStopCFM2", dParamStopCFM2},
    {"dParamStopERP3", dParamStopERP3},     {"dParamStopCFM3", dParamStopCFM3},
    {"dParamSuspensionERP", dParamSuspensionERP}, {"dParamSuspensionCFM", dParamSuspensionCFM},
};

// The ODE parameter of a name, or -1.
int parameterOf(const std::string& name) {
    // Callers have to test for a negative result and not for zero, because ODE's dParamLoStop is
    // itself 0. The comparison is exact, including upper and lower case.
    for (const auto& p : parameterNames)
        if (name == p.name) return p.parameter;
    return -1;
}

// The reading attributes: "motorAngleRate1..3" (0..2) and "angle1..3" (3..5); -1 for others.
int readAttributeOf(const std::string& name) {
    // The place in the array is the code given to the joint's getAngle, so the order of the names
    // must not change: "angle1" stands fourth and gives 3.
    static const char* const names[] = {"motorAngleRate1", "motorAngleRate2", "motorAngleRate3",
                                        "angle1", "angle2", "angle3"};
    for (int i = 0; i < 6; ++i)
        if (name == names[i]) return i;
    return -1;
}

// The writing attributes: "breakable" 6, "robustness" 7, "breakageParam" 8; -1 for others.
int writeAttributeOf(const std::string& name) {
    // These codes begin where the reading ones end, so the two sets do not overlap. A name that
    // can be read cannot be written: "angle1" gives -1 here.
    if (name == "breakable") return 6;
    if (name == "robustness") return 7;
    if (name == "breakageParam") return 8;
    return -1;
}

int jointExists(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_jointExists", seriousError);
    // When the model is missing no value is returned, so the script sees nil and not 0.
    if (!m) return 0;
    push(m->getJoint(args.getString(1)) ? 1 : 0);
    return 1;
}

// Finds the two bodies of a new joint, with the function's reports: the hinge and the double
// hinge report each missing body, the others one report for either.
bool findBodies(zarnObject* m, const std::string& a, const std::string& b, const char* function, bool each,
                simDynamicObjectBody*& bodyA, simDynamicObjectBody*& bodyB) {
    // Both pointers are written in each case, so after a false result one or both are null and
    // must not be used. With both bodies missing, each = true makes two reports and each = false
    // makes one.
    bodyA = m->getBody(a);
    bodyB = m->getBody(b);
    if (each) {
        if (!bodyA) {
            simLog(a + "\n");
            reportSeriousError(std::string("LUA_") + function + " - body A not found");
        }
        if (!bodyB) {
            simLog(b + "\n");
            reportSeriousError(std::string("LUA_") + function + " - body B not found");
        }
    } else if (!bodyA || !bodyB) {
        reportSeriousError(std::string("LUA_") + function + " - body not found");
    }
    return bodyA && bodyB;
}

// object_addJoint_fixed and object_addJoint_spherical (model, name, A, B, value).
void addSimpleJoint(lua_State* L, const char* function, bool spherical) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, function, seriousError);
    if (!m) return;
    std::string name = args.getString(1), a = args.getString(2), b = args.getString(3);
    // Argument 4 is read and dropped: neither kind of joint receives it.
    args.getNumber(4);
    simDynamicObjectBody *bodyA, *bodyB;
    if (!findBodies(m, a, b, function, false, bodyA, bodyB)) return;
    if (spherical) m->addJointSpherical(name, bodyA, bodyB);
    else m->addJointFixed(name, bodyA, bodyB);
}

int addJointFixed(lua_State* L) {
    addSimpleJoint(L, "object_addJoint_fixed", false);
    return 0;
}

int addJointSpherical(lua_State* L) {
    addSimpleJoint(L, "object_addJoint_spherical", true);
    return 0;
}

// object_addJoint_slider and object_addJoint_hinge (model, name, A, B, axis, low, high, value).
void addAxisJoint(lua_State* L, const char* function, bool hinge) {
    // The axis takes arguments 4 to 6 and the stops 7 and 8; argument 9 is read but reaches no
    // joint. The joint is made only after both bodies are found and the numbers have passed, so a
    // refused call adds nothing to the model.
    simScriptArguments args(L);
    zarnObject* m = findModel(args, function, seriousError);
    if (!m) return;
    std::string name = args.getString(1), a = args.getString(2), b = args.getString(3);
    vec3 axis = vectorAt(args, 4);
    double givenLo = args.getNumber(7), givenHi = args.getNumber(8);
    args.getNumber(9);
    simDynamicObjectBody *bodyA, *bodyB;
    if (!findBodies(m, a, b, function, hinge, bodyA, bodyB)) return;
    if (!usableOrReport(axis, function) || !usableOrReport(givenLo, function) || !usableOrReport(givenHi, function))
        return;
    float lo = stopValue(givenLo), hi = stopValue(givenHi);
    if (hinge) m->addJointHinge(name, bodyA, bodyB, axis, lo, hi);
    else m->addJointSlider(name, bodyA, bodyB, axis, lo, hi);
}

int addJointSlider(lua_State* L) {
    addAxisJoint(L, "object_addJoint_slider", false);
    return 0;
}

int addJointHinge(lua_State* L) {
    addAxisJoint(L, "object_addJoint_hinge", true);
    return 0;
}

// object_addJoint_doubleHinge and object_addJoint_universal (model, name, A, B, axis 1, low 1,
// high 1, axis 2, low 2, high 2, value).
void addTwoAxisJoint(lua_State* L, const char* function, bool doubleHinge) {
    // Works as addAxisJoint does, with a second block of axis and stops. Each axis takes three
    // arguments, so the first block is 4 to 8 and the second 9 to 13; the value at 14 is read and
    // not used. With the model that makes the 15 of the table.
    simScriptArguments args(L);
    zarnObject* m = findModel(args, function, seriousError);
    if (!m) return;
    std::string name = args.getString(1), a = args.getString(2), b = args.getString(3);
    vec3 axis1 = vectorAt(args, 4);
    double givenLo1 = args.getNumber(7), givenHi1 = args.getNumber(8);
    vec3 axis2 = vectorAt(args, 9);
    double givenLo2 = args.getNumber(12), givenHi2 = args.getNumber(13);
    args.getNumber(14);
    simDynamicObjectBody *bodyA, *bodyB;
    if (!findBodies(m, a, b, function, doubleHinge, bodyA, bodyB)) return;
    if (!usableOrReport(axis1, function) || !usableOrReport(axis2, function) || !usableOrReport(givenLo1, function) ||
        !usableOrReport(givenHi1, function) || !usableOrReport(givenLo2, function) || !usableOrReport(givenHi2, function))
        return;
    float lo1 = stopValue(givenLo1), hi1 = stopValue(givenHi1), lo2 = stopValue(givenLo2), hi2 = stopValue(givenHi2);
    if (doubleHinge) m->addJointDoubleHinge(name, bodyA, bodyB, axis1, lo1, hi1, axis2, lo2, hi2);
    else m->addJointUniversal(name, bodyA, bodyB, axis1, lo1, hi1, axis2, lo2, hi2);
}

int addJointDoubleHinge(lua_State* L) {
    addTwoAxisJoint(L, "object_addJoint_doubleHinge", true);
    return 0;
}

int addJointUniversal(lua_State* L) {
    addTwoAxisJoint(L, "object_addJoint_universal", false);
    return 0;
}

// Three axes of three numbers take arguments 4 to 12 and the maximum forces 13 to 15. Unlike the
// hinge kinds, this joint is given no stops when it is made; a script can pass them by name to
// object_setJointParameter afterwards.
int addJointMotor(lua_State* L) {
    const char* function = "object_addJoint_motor";
    simScriptArguments args(L);
    zarnObject* m = findModel(args, function, seriousError);
    if (!m) return 0;
    std::string name = args.getString(1), a = args.getString(2), b = args.getString(3);
    vec3 axis1 = vectorAt(args, 4), axis2 = vectorAt(args, 7), axis3 = vectorAt(args, 10);
    // The three maximum forces are three numbers, each read (and reported) on its own.
    vec3 forces(static_cast<float>(args.getNumber(13)), static_cast<float>(args.getNumber(14)),
                static_cast<float>(args.getNumber(15)));
    simDynamicObjectBody *bodyA, *bodyB;
    if (!findBodies(m, a, b, function, false, bodyA, bodyB)) return 0;
    // Holding the forces in one vec3 lets a single usableOrReport call test all three; they are
    // taken apart again for addJointMotor.
    if (!usableOrReport(axis1, function) || !usableOrReport(axis2, function) || !usableOrReport(axis3, function) ||
        !usableOrReport(forces, function))
        return 0;
    m->addJointMotor(name, bodyA, bodyB, axis1, axis2, axis3, forces.x, forces.y, forces.z);
    return 0;
}

int setJointParameter(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_setJointParameter", seriousError);
    if (!m) return 0;
    simDynamicObjectJoint* joint = m->getJoint(args.getString(1));
    std::string name = args.getString(2);
    double value = args.getNumber(3);
    // A missing joint ends the call without a report, while an unknown parameter name for an
    // existing joint is reported.
    if (!joint) return 0;
    int parameter = parameterOf(name);
    if (parameter < 0) {
        reportSeriousError("LUA_object_setJointParameter - param Id not valid");
        return 0;
    }
    // The name is checked before the value, so a call with both wrong reports the name alone.
    if (!usableOrReport(value, "object_setJointParameter", m)) return 0;
    joint->setParameter(parameter, value);
    return 0;
}

int getJointParameter(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_getJointParameter", seriousError);
    if (!m) return 0;
    simDynamicObjectJoint* joint = m->getJoint(args.getString(1));
    std::string name = args.getString(2);
    args.getNumber(3);
    // Without a joint the name is not looked up, so -1 does not mean a bad name then; the report
    // below tests joint first for that reason.
    int parameter = joint ? parameterOf(name) : -1;
    if (joint && parameter < 0) reportSeriousError("LUA_object_setJointParameter - param Id not valid");
    // A missing joint and an unknown name both give 0.0, so the script gets a number whenever the
    // model exists but cannot tell these cases from a true zero.
    push(joint && parameter >= 0 ? joint->getParameter(parameter) : 0.0);
    return 1;
}

int getJointAttribute(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_getJointAttribute", seriousError);
    if (!m) return 0;
    simDynamicObjectJoint* joint = m->getJoint(args.getString(1));
    std::string name = args.getString(2);
    // A missing joint gives 0 without a report; a script that needs to tell it from a real reading
    // of 0 can ask object_jointExists first.
    if (!joint) {
        push(0);
        return 1;
    }
    int attribute = readAttributeOf(name);
    if (attribute < 0) {
        reportSeriousError("LUA_object_getJointAttribute - invalid attribute");
        push(0);
        return 1;
    }
    push(joint->getAngle(attribute));
    return 1;
}

int setJointAttribute(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_setJointAttribute", seriousError);
    if (!m) return 0;
    simDynamicObjectJoint* joint = m->getJoint(args.getString(1));
    std::string name = args.getString(2);
    if (!joint) return 0;
    int attribute = writeAttributeOf(name);
    if (attribute < 0) {
        reportSeriousError("LUA_object_setJointAttribute - invalid attribute");
        return 0;
    }
    // The type of the value picks the setter, whatever the attribute: numbers are tested and go to
    // setAttributeValue, strings go to setStringAttribute as they are. A value of another type
    // changes nothing and makes no report.
    if (args.isNumber(3)) {
        double value = args.getNumber(3);
        if (usableOrReport(value, "object_setJointAttribute")) joint->setAttributeValue(attribute, value);
    } else if (args.isString(3)) {
        joint->setStringAttribute(attribute, args.getString(3));
    }
    return 0;
}

int breakJoint(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_breakJoint", seriousError);
    if (!m) return 0;
    if (simDynamicObjectJoint* joint = m->getJoint(args.getString(1))) joint->breakJoint();
    return 0;
}

int getJointAngle(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_getJointAngle", seriousError);
    if (!m) return 0;
    if (m->getJoint(args.getString(1))) args.getNumber(2);
    push(0);
    return 1;
}

int setJointAnchor(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_setJointAnchor", consoleIndexThenError);
    if (!m) return 0;
    std::string jointName = args.getString(1), name = args.getString(2);
    simDynamicObjectJoint* joint = m->getJoint(jointName);
    // The joint is checked before the second name is looked up, so when both are wrong only the
    // joint is reported.
    if (!joint) {
        simLog(jointName + "\n");
        reportSeriousError("LUA_object_setJointAnchor - joint not found");
        return 0;
    }
    // A joint's anchor is a point in the world. A body gives the centre of its box: its node's
    // place plus the box's centre at creation, which is the physics body's position, and where
    // that centre is now once the body has moved. A node gives its pivot (the point that
    // object_getNodePosition reads, in the model's geometry) carried by the first body: at
    // creation the pivot plus the place of the first body's node, and later where the model now
    // holds that point.
    vec3 anchor;
    // Bodies are searched before nodes, so where a body and a node share a name the body's centre
    // is used and not the node's pivot.
    if (simDynamicObjectBody* body = m->getBody(name)) {
        anchor = body->getPosition();
    } else if (simHeirachyNode* node = m->geometry ? m->geometry->findNode(name) : nullptr) {
        simDynamicObjectBody* first = m->mainBody();
        // The pivot is placed in the world through the main body, so a model without one leaves
        // the anchor as it was, with no report.
        if (!first) return 0;
        simVector3 pivot = zarnObject::getNodePivot(node);
        // object_emitParticle places its smoke with the same transform, so an anchor and a puff at
        // one node come to the same world point.
        anchor = simDynamicMath::transformPoint(vec3(pivot.x, pivot.y, pivot.z), first->worldTransform);
    } else {
        simLog(name + "\n");
        reportSeriousError("LUA_object_setJointAnchor - no body found");
        return 0;
    }
    joint->setAnchor(anchor, true);
    return 0;
}

int addJointTorque(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_addJointTorque", seriousError);
    if (!m) return 0;
    simDynamicObjectJoint* joint = m->getJoint(args.getString(1));
    vec3 torque(static_cast<float>(args.getNumber(2)), static_cast<float>(args.getNumber(3)),
                static_cast<float>(args.getNumber(4)));
    // A missing joint ends the test first, so a bad torque for it is not reported.
    if (!joint || !usableOrReport(torque, "object_addJointTorque", m)) return 0;
    joint->addTorque(torque);
    return 0;
}

// The number includes the model, so object_addJoint_motor has 16: the model and arguments 1 to 15.
// Values that are read and dropped are counted too: object_addJoint_fixed has 5, though its
// argument 4 reaches no joint.
const simScriptFunction objectJointFunctions[] = {
    {"object_jointExists", &jointExists, 2},
    {"object_addJoint_fixed", &addJointFixed, 5},
    {"object_addJoint_spherical", &addJointSpherical, 5},
    {"object_addJoint_slider", &addJointSlider, 10},
    {"object_addJoint_hinge", &addJointHinge, 10},
    {"object_addJoint_doubleHinge", &addJointDoubleHinge, 15},
    {"object_addJoint_universal", &addJointUniversal, 15},
    {"object_addJoint_motor", &addJointMotor, 16},
    {"object_setJointParameter", &setJointParameter, 4},
    {"object_getJointParameter", &getJointParameter, 4},
    {"object_getJointAttribute", &getJointAttribute, 3},
    {"object_setJointAttribute", &setJointAttribute, 4},
    {"object_breakJoint", &breakJoint, 4},
    {"object_getJointAngle", &getJointAngle, 3},
    {"object_setJointAnchor", &setJointAnchor, 3},
    {"object_addJointTorque", &addJointTorque, 5},
};

}  // namespace

// The table and its functions are local to this file, so this call is how they reach the script
// system; it has to run before a script uses one of the names.
void registerObjectJointFunctions() { simRegisterScriptFunctions(objectJointFunctions); }
