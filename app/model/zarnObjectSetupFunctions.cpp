// The model set-up functions: initialising the model and building its bodies, components and
// leaf attachments from the geometry's nodes.
#include <vector>

#include "app/model/zarnModelScriptFunctions.h"
#include "app/model/zarnModelSession.h"
#include "app/model/zarnObjectScriptSupport.h"
#include "engine/core/simEngineServices.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simHeirachyNode.h"
#include "engine/scene/simSceneGeometryNode.h"
#include "engine/scene/simSceneLeaf.h"

using namespace zarnObjectScript;

namespace {

// The marker is ten characters long, the same count addBody cuts from the end of a node name:
// "wing_NO_ATTACH" has 14 characters and becomes "wing".
const char* const noAttachMarker = "_NO_ATTACH";

int initialise(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_initialise", seriousError);
    if (!m) return 0;
    double factor = args.getNumber(1);
    // The factor scales the model's geometry, which other models of the same name share: a
    // factor of 0 or below would flatten it for all of them.
    if (!usableOrReport(factor, "object_initialise")) return 0;
    // Written as a negated comparison so that a NaN, for which every comparison is false, would be
    // turned away too.
    if (!(factor > 0)) {
        reportSeriousError("LUA_object_initialise - invalid value");
        return 0;
    }
    m->initialise(static_cast<float>(factor));
    return 0;
}

int onDynamicsSetup(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_onDynamicsSetup", seriousError);
    if (m) m->onDynamicsSetup();
    return 0;
}

// object_addBody and object_addComponentBodyOffsetCom: a body carrying a node's leaves.
void addBody(lua_State* L, const char* function, bool component) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, function, consoleIndexThenError);
    // The node lookup below needs the geometry, so a model without one ends here with no report of
    // its own.
    if (!m || !m->geometry) return;
    std::string bodyName = args.getString(1);
    double mass = args.getNumber(2);
    vec3 centre = vectorAt(args, 3);
    std::string nodeName = args.getString(6);
    int material = integerOf(args.getNumber(7));

    bool attach = true;
    // Only object_addBody knows the marker. A component's node name goes to the lookup exactly as
    // the script gave it.
    if (!component) {
        size_t marker = nodeName.find(noAttachMarker);
        if (marker != std::string::npos) {
            attach = false;
            nodeName = nodeName.size() >= 10 ? nodeName.substr(0, nodeName.size() - 10) : std::string();
        }
    }
    simHeirachyNode* node = m->geometry->findNode(nodeName);
    if (!node) {
        // The name logged is the one really looked up, after any marker has been cut off.
        simLog(nodeName + "\n");
        reportSeriousError(component ? std::string("LUA_object_addComponentBodyOffsetCom - heirachyNode not found")
                                     : std::string("LUA_object_addBody - heirachyNode not found"));
        return;
    }
    // Checked before anything is created, so a bad mass or centre leaves the model without a
    // half-made body. A wrong node name is reported first, since the lookup comes earlier.
    if (!massOrReport(mass, function) || !usableOrReport(centre, function)) return;

    std::vector<simHeirachyNode*> descendants;
    node->collectNodes(descendants, true);
    std::vector<simSceneLeaf*> childLeaves, ownLeaves;
    for (simHeirachyNode* d : descendants) m->findLeaves(d->name, childLeaves);
    m->findLeaves(node->name, ownLeaves);
    // Only a report: the body is still created, and the loops over the leaves simply find less to
    // do.
    if (ownLeaves.empty())
        reportSeriousError(component ? std::string("LUA_object_addComponentBodyOffsetCom - scene leaves not found")
                                     : std::string("LUA_object_addBody - scene leaves not found"));

    // The array must have its full size before the address of an element is taken for the body. It
    // is sized only while empty, so that adding a second body does not resize it under addresses
    // already handed out.
    if (m->nodeMatrices.empty()) m->setNodeCount(m->geometry->getNodeCount());
    // A node index outside the array gives a null matrix, and the body is then created without
    // one.
    simDynamicMath::mat4* matrix =
        node->index >= 0 && node->index < int(m->nodeMatrices.size()) ? &m->nodeMatrices[node->index] : nullptr;
    simBoundingBox bounds = node->bounds;
    // The script's mass is scaled by 0.04 on its way to the body: 50 becomes 2.
    simDynamicObjectBody* body =
        m->addBody(bodyName, static_cast<float>(mass * 0.04), centre, matrix, &bounds, material, 1, attach);
    if (!body) return;

    if (attach) {
        // This loop has to run before the one for the node's own leaves. For object_addBody, a
        // leaf found in both lists is marked here as no root and then ends as a root leaf.
        for (simSceneLeaf* leaf : childLeaves) {
            leaf->followedBody = body;
            leaf->rootLeaf = false;
        }
        for (simSceneLeaf* leaf : ownLeaves) {
            // A component takes only leaves that follow no body yet, whereas object_addBody takes
            // its node's leaves over even when another body had them.
            if (component && leaf->followedBody) continue;
            leaf->followedBody = body;
            leaf->rootLeaf = true;
        }
    }
    // Only the first body places the model, and only when it is attached to its leaves. Later
    // bodies leave the camera and the model's kinematics alone.
    if (attach && m->bodies.size() == 1) {
        // The pilot's camera follows the model (the camera of its slot; the first one for the
        // local user's model in a session, none for other users' models there). The owner is
        // asked of the session: while create runs, controlId still holds the player slot.
        zarnModelHost& host = zarnModelHost::current();
        if (host.hasFlyingSite() && !host.isPositioningMode()) {
            if (!(g_services.network && g_services.network->hasClient() && m->isNetworkModel)) {
                host.pointCameraAt(m->index, m);
            } else {
                zarnModelSession* session = zarnModelSession::current();
                if (session && session->findOwner(m) == zarnModelSession::localUser) host.pointCameraAt(0, m);
            }
        }
        // The model's own state starts as a copy of the body's, so position and orientation hold
        // real values before the first update step has run.
        m->linearVelocity = body->getLinearVelocity();
        m->position = body->getPosition();
        m->orientation = body->currentRotation;
        m->inverseOrientation = simDynamicMath::inverseRotation(body->currentRotation);
        if (body->renderMatrix) m->renderMatrix = *body->renderMatrix;
    }
}

int addBodyFunction(lua_State* L) {
    addBody(L, "object_addBody", false);
    return 0;
}

int addComponentBodyOffsetCom(lua_State* L) {
    addBody(L, "object_addComponentBodyOffsetCom", true);
    return 0;
}

// Links a named component to a geometry node. Unlike addBody it ends without a report when the
// model or the node is not found. The two shape names, the numbers and the texts are handed on
// unchanged apart from narrowing to float.
int addComponent(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_addComponent", silent);
    if (!m) return 0;
    std::string name = args.getString(1), nodeName = args.getString(2);
    std::string shapeA = args.getString(3), shapeB = args.getString(4);
    double number1 = args.getNumber(5), number2 = args.getNumber(6);
    std::string text1 = args.getString(7), text2 = args.getString(8);
    double number3 = args.getNumber(9);
    simHeirachyNode* node = m->geometry ? m->geometry->findNode(nodeName) : nullptr;
    if (!node) return 0;
    m->addComponent(name, m->physicsNode(node), 0, shapeA, shapeB, static_cast<float>(number1),
                    static_cast<float>(number2), text1, text2, static_cast<float>(number3));
    std::vector<simSceneLeaf*> leaves;
    m->findLeaves(nodeName, leaves);
    // The component has already been added at this point, so missing leaves are reported but undo
    // nothing.
    if (leaves.empty()) reportSeriousError("LUA_object_addComponent - scene leaves not found");
    for (simSceneLeaf* leaf : leaves) leaf->rootLeaf = false;
    return 0;
}

int addBodyLeafAttachment(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_addBodyLeafAttachment", consoleIndexThenError);
    if (!m) return 0;
    simDynamicObjectBody* body = m->getBody(args.getString(1));
    std::vector<simSceneLeaf*> leaves;
    m->findLeaves(args.getString(2), leaves);
    // An unknown body or a name without leaves adds nothing and is not reported, so each stored
    // attachment has a body and at least one leaf.
    if (body && !leaves.empty()) m->leafAttachments.push_back(vxBodyLeafAttachment{body, leaves});
    return 0;
}

// The number in each row matches the model argument plus the arguments its function reads.
// object_addBody reads arguments 1 to 7 after the model, hence 8, so the row has to change when a
// function gains an argument.
const simScriptFunction objectSetupFunctions[] = {
    {"object_initialise", &initialise, 2},
    {"object_onDynamicsSetup", &onDynamicsSetup, 1},
    {"object_addBody", &addBodyFunction, 8},
    {"object_addComponentBodyOffsetCom", &addComponentBodyOffsetCom, 8},
    {"object_addComponent", &addComponent, 10},
    {"object_addBodyLeafAttachment", &addBodyLeafAttachment, 3},
};

}  // namespace

void registerObjectSetupFunctions() { simRegisterScriptFunctions(objectSetupFunctions); }
