// The shape and material functions: collision shapes sized from geometry nodes, their
// settings, and the model's materials.
#include <cmath>

#include "app/model/zarnModelScriptFunctions.h"
#include "app/model/zarnObjectScriptSupport.h"
#include "engine/physics/simDynamicMaterial.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/physics/simDynamicObjectShape.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simHeirachyNode.h"
#include "engine/scene/simSceneGeometryNode.h"
#include "engine/scene/simSceneLeaf.h"

using namespace zarnObjectScript;

namespace {

// A node's place: the centre of its bounds, in geometry coordinates.
vec3 nodePosition(const simHeirachyNode* node) { return node->bounds.centre; }

// Adds a shape of the kind to the body, sized from the node's bounds; false for an unknown kind.
bool addShape(zarnObject* m, simDynamicObjectBody* body, simHeirachyNode* node, const std::string& kind,
              const std::string& crashFunction) {
    // The kind decides which extents count. For a size of 4, 2, 10 a "cylinderX" gets radius 1 and
    // length 4, a "cylinderY" radius 2 and length 2, and a "cylinderZ" radius 1 and length 10. The
    // last argument of the cylinder call is the axis: 0, 1 or 2 for x, y or z.
    vec3 size = simDynamicMath::boxSize(node->bounds);
    vec3 at = nodePosition(node);
    // Kinds are compared exactly, including upper and lower case. A sphere takes its radius from
    // the height alone, so a wide flat node gives a small sphere. A trimesh uses the physics node
    // in place of the size.
    if (kind == "box") body->addShapeBox(node->name, crashFunction, at, size);
    else if (kind == "sphere") body->addShapeSphere(node->name, crashFunction, at, size.y * 0.5f);
    else if (kind == "cylinderX") body->addShapeCylinder(node->name, crashFunction, at, size.y * 0.5f, size.x, 0);
    else if (kind == "cylinderY") body->addShapeCylinder(node->name, crashFunction, at, size.x * 0.5f, size.y, 1);
    else if (kind == "cylinderZ") body->addShapeCylinder(node->name, crashFunction, at, size.y * 0.5f, size.z, 2);
    else if (kind == "trimesh") body->addShapeTrimesh(node->name, crashFunction, m->physicsNode(node));
    else return false;
    return true;
}

// Finds the body and the node by name and leaves the sizing to addShape. A missing body or an
// empty node name ends quietly, while a name that matches no node is logged and reported.
int addBodyShape(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_addBodyShape", seriousError);
    if (!m) return 0;
    simDynamicObjectBody* body = m->getBody(args.getString(1));
    std::string nodeName = args.getString(2), kind = args.getString(3);
    if (!body || nodeName.empty()) return 0;
    simHeirachyNode* node = m->geometry ? m->geometry->findNode(nodeName) : nullptr;
    if (!node) {
        simLog(nodeName + "\n");
        reportSeriousError("LUA_object_addBodyShape - node not found");
        return 0;
    }
    if (!addShape(m, body, node, kind, "")) reportSeriousError("LUA_object_addBodyShape - invalid nShapeTypeId");
    return 0;
}

// Works as addBodyShape does, with a fourth argument naming the crash function that is passed on
// with the shape. An empty node name is not filtered out here: it goes to the lookup and is
// reported if nothing is found.
int addBodyShapeCrashFunction(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_addBodyShape_crashFunction", seriousError);
    if (!m) return 0;
    simDynamicObjectBody* body = m->getBody(args.getString(1));
    std::string nodeName = args.getString(2), kind = args.getString(3), crash = args.getString(4);
    if (!body) return 0;
    simHeirachyNode* node = m->geometry ? m->geometry->findNode(nodeName) : nullptr;
    if (!node) {
        simLog(nodeName + "\n");
        reportSeriousError("LUA_object_addBodyShape_crashFunction - node not found");
        return 0;
    }
    if (!addShape(m, body, node, kind, crash))
        reportSeriousError("LUA_object_addBodyShape_crashFunction - invalid nShapeTypeId");
    return 0;
}

// Places an existing shape where its node's leaf currently is. The name must therefore exist
// twice, as a scene leaf for the transform and as a geometry node for the centre, and each miss
// has its own report. A missing body or shape ends quietly.
int moveBodyShape(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_moveBodyShape", seriousError);
    if (!m) return 0;
    simDynamicObjectBody* body = m->getBody(args.getString(1));
    std::string shapeName = args.getString(2), nodeName = args.getString(3);
    simDynamicObjectShape* shape = body ? body->getShape(shapeName) : nullptr;
    if (!shape) return 0;
    simSceneLeaf* leaf = m->findLeaf(nodeName);
    if (!leaf) {
        simLog(nodeName + "\n");
        reportSeriousError("LUA_object_moveBodyShape - scene leaf not found");
        return 0;
    }
    simHeirachyNode* node = m->geometry ? m->geometry->findNode(nodeName) : nullptr;
    if (!node) {
        simLog(nodeName + "\n");
        reportSeriousError("LUA_object_moveBodyShape - node not found");
        return 0;
    }
    // The calculation starts from the node's centre and not from the shape's present place, so
    // repeated calls do not add their movements together.
    shape->setPosition(simDynamicMath::transformPoint(nodePosition(node), leaf->preTransform));
    return 0;
}

int finaliseShapes(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_finaliseShapes", seriousError);
    if (m) m->finaliseShapes();
    return 0;
}

// Reads arguments 1 and 2 as body name and shape name for the functions below. The result is null
// when either is not found, so callers have to test it before use.
simDynamicObjectShape* shapeOf(zarnObject* m, const simScriptArguments& args) {
    simDynamicObjectBody* body = m->getBody(args.getString(1));
    std::string shapeName = args.getString(2);
    return body ? body->getShape(shapeName) : nullptr;
}

int setBodyShapeMaterial(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_setBodyShapeMaterial", seriousError);
    if (!m) return 0;
    simDynamicObjectShape* shape = shapeOf(m, args);
    double material = args.getNumber(3);
    // The script's number goes through integerOf before it is stored as the shape's material
    // index. A missing shape leaves everything as it was.
    if (shape) shape->materialIndex = integerOf(material);
    return 0;
}

int setBodyShapeRobustness(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_setBodyShapeRobustness", seriousError);
    if (!m) return 0;
    simDynamicObjectShape* shape = shapeOf(m, args);
    double value = args.getNumber(3);
    // The shape is tested first, so with a missing shape the value is not checked and nothing is
    // reported about it.
    if (shape && usableOrReport(value, "object_setBodyShapeRobustness")) shape->robustness = static_cast<float>(value);
    return 0;
}

int setBodyShapeAttribute(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_setBodyShapeAttribute", seriousError);
    if (!m) return 0;
    simDynamicObjectShape* shape = shapeOf(m, args);
    std::string name = args.getString(3);
    double value = args.getNumber(4);
    if (shape && usableOrReport(value, "object_setBodyShapeAttribute")) shape->setAttribute(name, static_cast<float>(value));
    return 0;
}

// Looks up body and shape itself instead of using shapeOf, so that the log can say which of the
// two was missing. On a failure no result is returned, which a script sees as nil; a number comes
// back only when the shape exists.
int getBodyShapeAttribute(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_getBodyShapeAttribute", seriousError);
    if (!m) return 0;
    std::string bodyName = args.getString(1), shapeName = args.getString(2), name = args.getString(3);
    simDynamicObjectBody* body = m->getBody(bodyName);
    if (!body) {
        simLog("LUA_object_getBodyShapeAttribute - body not found: " + bodyName + "\n");
        return 0;
    }
    simDynamicObjectShape* shape = body->getShape(shapeName);
    if (!shape) {
        simLog("LUA_object_getBodyShapeAttribute - shape not found: " + shapeName + "\n");
        return 0;
    }
    push(shape->getAttribute(name));
    return 1;
}

int destroyBodyShape(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_destroyBodyShape", seriousError);
    if (!m) return 0;
    simDynamicObjectShape* shape = shapeOf(m, args);
    // Deleting a null pointer has no effect, so an unknown body or shape name needs no test here.
    delete shape;
    return 0;
}

// Takes six numbers, the first two being the friction pair, and returns what the model's
// createMaterial gives. A script gets nil if one of the numbers is unusable.
int createMaterial(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_createMaterial", seriousError);
    if (!m) return 0;
    double v[6];
    // All six are read first and checked afterwards, so the material is created either from a
    // complete set or not at all.
    for (int i = 0; i < 6; ++i) v[i] = args.getNumber(1 + i);
    for (double x : v)
        if (!usableOrReport(x, "object_createMaterial")) return 0;
    float friction[2] = {static_cast<float>(v[0]), static_cast<float>(v[1])};
    push(m->createMaterial(friction, static_cast<float>(v[2]), static_cast<float>(v[3]), static_cast<float>(v[4]),
                           static_cast<float>(v[5])));
    return 1;
}

// Turns a script's number into a material, or null when it is out of range. With three materials,
// 0 to 2 are accepted and 3 is not. The negated test also rejects NaN, and it must come before the
// cast, because converting a negative or too large double to size_t is undefined.
simDynamicMaterial* materialAt(zarnObject* m, double index) {
    if (!(index >= 0 && index < double(m->materials.size()))) return nullptr;
    return m->materials[static_cast<size_t>(index)];
}

int alterMaterial(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_alterMaterial", seriousError);
    if (!m) return 0;
    double index = args.getNumber(1);
    double v[6];
    // The values sit one place further along than in createMaterial, since argument 1 is the
    // material index.
    for (int i = 0; i < 6; ++i) v[i] = args.getNumber(2 + i);
    // Truncation drops the fraction towards zero, so 2.9 selects material 2 and -0.5 selects
    // material 0, while -1 finds none.
    simDynamicMaterial* material = materialAt(m, std::trunc(index));
    if (!material) return 0;
    // Every value is checked before alter is called, so one unusable number leaves the material
    // exactly as it was.
    for (double x : v)
        if (!usableOrReport(x, "object_alterMaterial")) return 0;
    material->alter(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                    static_cast<float>(v[3]), static_cast<float>(v[4]), static_cast<float>(v[5]));
    return 0;
}

int setMaterialAttribute(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_setMaterialAttribute", seriousError);
    if (!m) return 0;
    double index = args.getNumber(1);
    std::string name = args.getString(2);
    double value = args.getNumber(3);
    simDynamicMaterial* material = materialAt(m, std::trunc(index));
    if (!material || !usableOrReport(value, "object_setMaterialAttribute")) return 0;
    // The names must match these spellings exactly, and a name that matches none changes nothing
    // and is not reported. For the two flags any value other than 0 counts as true, so 0.5
    // switches them on.
    if (name == "isWater") material->isWater = value != 0;
    else if (name == "isBouyant") material->isBouyant = value != 0;
    else if (name == "bouyancy") material->bouyancy = static_cast<float>(value);
    else if (name == "waterResistancex") material->waterResistancex = static_cast<float>(value);
    else if (name == "waterResistancey") material->waterResistancey = static_cast<float>(value);
    return 0;
}

// The names on the left are what scripts call. The functions themselves are local to this file and
// are reached only through this table.
const simScriptFunction objectShapeFunctions[] = {
    {"object_addBodyShape", &addBodyShape, 4},
    {"object_addBodyShape_crashFunction", &addBodyShapeCrashFunction, 5},
    {"object_moveBodyShape", &moveBodyShape, 4},
    {"object_finaliseShapes", &finaliseShapes, 4},
    {"object_setBodyShapeMaterial", &setBodyShapeMaterial, 4},
    {"object_setBodyShapeRobustness", &setBodyShapeRobustness, 4},
    {"object_setBodyShapeAttribute", &setBodyShapeAttribute, 5},
    {"object_getBodyShapeAttribute", &getBodyShapeAttribute, 4},
    {"object_destroyBodyShape", &destroyBodyShape, 3},
    {"object_createMaterial", &createMaterial, 7},
    {"object_alterMaterial", &alterMaterial, 8},
    {"object_setMaterialAttribute", &setMaterialAttribute, 4},
};

}  // namespace

void registerObjectShapeFunctions() { simRegisterScriptFunctions(objectShapeFunctions); }
