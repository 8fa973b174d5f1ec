#include <lua.hpp>

#include <cfloat>
#include <cmath>

#include "app/model/zarnModelHost.h"
#include "app/model/zarnModelNames.h"
#include "app/model/zarnModelSession.h"
#include "app/model/zarnObject.h"
#include "app/model/zarnObjectScriptSupport.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/simVersion.h"
#include "engine/core/utils.h"
#include "engine/physics/simDynamicObjectShape.h"
#include "engine/physics/simDynamicReactionObject.h"
#include "engine/physics/simDynamics.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/sound/simSoundeffect.h"
#include "platform/random/platformRandom.h"
#include "platform/time/platformClock.h"

using simDynamicMath::mat4;
using simDynamicMath::vec3;

namespace {

constexpr double loadingPi = 3.1415;
const char* downloadsAddress = "https://corvane.example.org/downloads";

// Field readers of the table on the top of the stack; a value of another type keeps the default.
bool fieldNumber(lua_State* L, const char* name, double& out) {
    lua_getfield(L, -1, name);
    bool ok = lua_type(L, -1) == LUA_TNUMBER;
    if (ok) out = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return ok;
}

bool fieldString(lua_State* L, const char* name, std::string& out) {
    lua_getfield(L, -1, name);
    bool ok = lua_type(L, -1) == LUA_TSTRING;
    if (ok) {
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        out.assign(s, n);
    }
    lua_pop(L, 1);
    return ok;
}

// Up to count numbers of a table field (elements 1..count); false when it is not a table.
bool fieldNumbers(lua_State* L, const char* name, double* out, int count) {
    lua_getfield(L, -1, name);
    bool ok = lua_istable(L, -1);
    if (ok) {
        for (int i = 0; i < count; ++i) {
            lua_rawgeti(L, -1, i + 1);
            if (lua_type(L, -1) == LUA_TNUMBER) out[i] = lua_tonumber(L, -1);
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return ok;
}

void ensureGlobalTable(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    bool table = lua_istable(L, -1);
    lua_pop(L, 1);
    if (table) return;
    lua_newtable(L);
    lua_setglobal(L, name);
}

bool vecIsZero(const vec3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// A number from the model's table that a float field can hold: finite, and finite as a float.
bool fitsFloat(double v) { return std::isfinite(v) && std::fabs(v) <= double(FLT_MAX); }

}  // namespace

int zarnObject::load(const zarnModelInfo& info) {
    zarnModelHost& host = zarnModelHost::current();
    simLog("Creating model:\n");
    simLog("  " + info.selection.modelName + "\n");
    simLog("  " + info.selection.variantName + "\n");
    simLog("  " + info.selection.schemeName + "\n");

    modelInfo = info;
    index = controlId = info.index;
    host.setModel(index, this);
    modelSelection = info.selection;
    category = info.category;
    isNetworkModel = info.isNetworkModel != 0;
    flightTime = 0;
    crashed = false;
    crashKind = 0;
    inContact = touched = streamersCreated = false;
    yaw = pitch = 0;
    position = linearVelocity = vec3();
    firstFrame = true;
    double now = platformClock::milliseconds();
    for (auto& s : smoke) s = smokeChannel{vec3(), now};
    for (auto& f : failures) f = failureSlot{0, float(10000 + drawBelow(110001)), false};

    // The model's name becomes a file name searched below "objects/aircraft": a name that could
    // reach elsewhere is refused as a model without geometry.
    bool usableName = zarnModelNames::isUsable(modelSelection.modelName);
    if (!usableName) simLog("ERROR: zarnObject::load - unusable model name\n");

    lua_State* L = g_scriptManager ? g_scriptManager->getState() : nullptr;
    if (L) {
        ensureGlobalTable(L, "objectType");
        ensureGlobalTable(L, "objectList");
    }
    std::string script = modelSelection.modelName + ".vxm";
    if (usableName && g_scriptManager) {
        if (zarnModelNames::findInside("objects/aircraft", script) != "NULL")
            g_scriptManager->executeFile("objects/aircraft", script, 0);
        else
            simLog("ERROR: simScriptManager::run: Script not found: " + script + "\n");
    }

    // The model's table; a script that defined none reads as an empty table.
    int top = L ? lua_gettop(L) : 0;
    bool haveTable = usableName && _pushTypeTable();
    if (L && !haveTable) lua_newtable(L);

    std::string geometryName;
    if (L) fieldString(L, "geometry", geometryName);
    geometry = nullptr;
    if (usableName && zarnModelNames::findInside("objects/aircraft", geometryName) != "NULL" && g_resources) {
        g_resources->loadResource(g_application, "objects/aircraft", geometryName, "managedResourcePool | sortNodeHeight",
                                  true, true, 0);
        std::string path = simResources::findFile("objects/aircraft", geometryName, 0);
        auto* found = dynamic_cast<simGeometry*>(g_resources->getResource(path, false));
        if (!found) found = dynamic_cast<simGeometry*>(g_resources->getResource(geometryName, false));
        if (found && found->getNodeCount() > 0) geometry = found;
    }
    if (!geometry) {
        if (L) lua_settop(L, top);
        host.showErrorBox("currentErrorCollection",
                          "There was a problem loading the model \"" + modelSelection.modelName +
                              "\".\n\nYou may need to re-download this model from the Corvane website (" +
                              downloadsAddress + ")");
        if (g_application) g_application->setStatus(false, "ERROR: zarnObject::no geometry exists: " + modelSelection.modelName);
        return 2;
    }

    // Paint scheme.
    if (modelSelection.schemeName != "Default") {
        std::string bitmap = modelSelection.modelName + "#" + modelSelection.schemeName + ".bmp";
        bool usable = zarnModelNames::isUsable(modelSelection.schemeName);
        // The user's schemes (settings folder) come before those that ship with the model.
        bool inSchemes = usable && zarnModelNames::findInside("Schemes", bitmap, 1) != "NULL";
        bool ok = g_resources && (inSchemes || (usable && zarnModelNames::findInside("objects/aircraft", bitmap) != "NULL"));
        if (ok) {
            std::string folder = inSchemes ? "Schemes" : "objects/aircraft";
            g_resources->loadResource(g_application, folder, bitmap, "managedResourcePool | forceSolid", false, true,
                                      inSchemes ? 1 : 0);
        } else {
            if (g_application)
                g_application->addMessage(simMessageLogEntry(
                    "Error loading scheme \"" + modelSelection.schemeName +
                        "\": You may need to download this scheme from the Corvane website", 0));
            modelSelection.schemeName = "Default";
            host.storeScheme(index, "Default");
        }
    }

    holdBodies.push_back(0);
    holdBodies.push_back(1);

    lua_settop(L, top);
    _callTypeFunction("applyDefaults", {});
    bool tablePushed = _pushTypeTable();
    if (!tablePushed) lua_newtable(L);

    // Version.
    std::string versionText = "NO_VERSION_NUMBER";
    fieldString(L, "version", versionText);
    simVersion modelVersion;
    modelVersion.parse(versionText);
    simVersion programVersion = g_application ? g_application->getVersion() : simVersion(0, 0, ' ');
    if (versionText == "NO_VERSION_NUMBER" || programVersion.isOlderThan(modelVersion) ||
        modelVersion.isOlderThan(simVersion(1, 4, 'g'))) {
        lua_settop(L, top);
        host.showErrorBox("currentErrorCollection",
                          std::string("The aircraft you have selected is not compatible with this version of Corvane.\n\n"
                                      "Please make sure you have the latest program update and the latest version of this "
                                      "model installed from the Corvane website (") +
                              downloadsAddress + ")");
        if (g_application) g_application->setStatus(false, "ERROR: zarnObject::model version not accepted: " + versionText);
        return 1;
    }

    // Variant.
    if (modelSelection.variantName != "Default" && !modelSelection.variantName.empty()) {
        std::string file = modelSelection.modelName + "_" + modelSelection.variantName + ".vxv";
        bool ran = false;
        if (zarnModelNames::isUsable(modelSelection.variantName)) {
            // The user's variants (settings folder, "variants/<class>/") come before the system ones.
            if (zarnModelNames::findInside("variants", file, 1) != "NULL") ran = g_scriptManager->executeFile("variants", file, 1);
            else if (zarnModelNames::findInside("objects/aircraft", file) != "NULL")
                ran = g_scriptManager->executeFile("objects/aircraft", file, 0);
        }
        if (!ran) {
            modelSelection.variantName = "Default";
            host.storeVariant(index, "Default");
        } else {
            int t = lua_gettop(L);
            // A written variant sets the fields of `newObjectType`: it names this model's type
            // table while the variant runs, whichever model's script ran last.
            if (_pushTypeTable()) lua_setglobal(L, "newObjectType");
            lua_getglobal(L, "applyVariant");
            if (lua_isfunction(L, -1)) g_scriptManager->callFunction(0, 0, "applyVariant");
            lua_settop(L, t);
        }
    }

    // Pilot figure.
    double number = 0;
    if (fieldNumber(L, "Pilot", number) && std::isfinite(number) && std::fabs(number) < 1e9) pilotIndex = int(number);
    if (pilotIndex > 0) {
        std::vector<std::string> files;
        simResources::listFolder("geometry/pilots", "geo", files, true, 0);
        if (pilotIndex - 1 < int(files.size())) pilotName = files[pilotIndex - 1];
    }
    if (pilotName != "None" && g_resources && zarnModelNames::findInside("geometry/pilots", pilotName) != "NULL") {
        g_resources->loadResource(g_application, "geometry/pilots", pilotName, "managedResourcePool", true, true, 0);
        std::string path = simResources::findFile("geometry/pilots", pilotName, 0);
        pilotGeometry = dynamic_cast<simGeometry*>(g_resources->getResource(path, false));
        if (!pilotGeometry) pilotGeometry = dynamic_cast<simGeometry*>(g_resources->getResource(pilotName, false));
    }
    double pp[4] = {pilotPosition[0], pilotPosition[1], pilotPosition[2], pilotPosition[3]};
    if (fieldNumbers(L, "pilotPosition", pp, 4))
        for (int i = 0; i < 4; ++i)
            if (fitsFloat(pp[i])) pilotPosition[i] = float(pp[i]);

    // Streamers.
    if (host.getCompetitionMode() != 0 || host.getTrainingMode() != 0) {
        if (host.getCompetitionMode() == 2) {
            int option = host.getStreamerLengthOption();
            float length = option == 0 ? 1000.0f : option == 2 ? 3000.0f : 2000.0f;
            streamers[0].length = streamers[1].length = length;
            streamers[0].colour.set(255, 255, 0, 0);
            streamers[1].colour.set(255, 0, 0, 255);
        }
    } else {
        // Streamer 0 hangs from the wing tip at the geometry's least x, streamer 1 from the one at
        // its greatest: the world is right-handed with y up, so a model flying along +z has its
        // right wing along -x and its left wing along +x.
        const char* lengthKeys[3] = {"RightWingStreamer_Length", "LeftWingStreamer_Length", "TailStreamer_Length"};
        const char* colourKeys[3] = {"RightWingStreamer_colour", "LeftWingStreamer_colour", "TailStreamer_colour"};
        for (int i = 0; i < 3; ++i) {
            if (fieldNumber(L, lengthKeys[i], number) && fitsFloat(number * 100)) streamers[i].length = float(number * 100);
            double c[4] = {255, 255, 255, 255};  // alpha, red, green, blue
            if (fieldNumbers(L, colourKeys[i], c, 4))
                streamers[i].colour.set(zarnObjectScript::integerOf(c[0]), zarnObjectScript::integerOf(c[1]),
                                        zarnObjectScript::integerOf(c[2]), zarnObjectScript::integerOf(c[3]));
        }
    }

    // Attributes.
    scale = 1.25f;
    if (fieldNumber(L, "scale", number) && fitsFloat(number) && float(number) > 0) scale = float(number);
    if (fieldNumber(L, "handLaunched", number)) handLaunched = number != 0;
    if (fieldNumber(L, "zoomAddition", number) && fitsFloat(number)) zoomAddition = float(number);
    if (fieldNumber(L, "Training_Gear", number)) trainingGearEnabled = number != 0;
    if (fieldNumber(L, "allowsTrainingGear", number) && number == 0) trainingGearEnabled = false;
    // The training undercarriage is drawn from its own geometry, loaded once for every model.
    if (trainingGearEnabled && g_resources && !g_resources->getResource("training_gear.geo", false))
        g_resources->loadResource(g_application, "geometry", "training_gear.geo", "managedResourcePool", true, true, 0);
    modelClass = category;
    std::string subClass;
    if (fieldString(L, "modelSubClass", subClass)) {
        if (subClass == "fixedWing") modelClass = 1;
        else if (subClass == "helicopter") modelClass = 0;
    }

    // Training and competition modes.
    if (!(g_services.network && g_services.network->hasClient())) {
        if (host.getTrainingMode() != 0 && !host.isEligibleForTraining(category, modelClass)) {
            lua_settop(L, top);
            host.setTrainingMode(0);
            simLog(">> Model not compatible with training mode\n");
            return 3;
        }
        if (host.getCompetitionMode() != 0 && !host.isEligibleForCompetition(category, modelClass)) {
            lua_settop(L, top);
            host.setCompetitionMode(0);
            simLog(">> Model not compatible with competition mode\n");
            return 3;
        }
    }

    // Start spot.
    zarnModelSpot custom;
    if (!vecIsZero(info.startPosition.position)) {
        startSpot = info.startPosition;
    } else if (host.getTrainingMode() == 0 && host.getCompetitionMode() == 0 &&
               host.getCustomStartSpot(info.spotIndex, custom) && custom.name == "Custom") {
        startSpot = custom;
    } else {
        startSpot = host.getModelStartPosition(category, info.spotIndex);
    }
    if (handLaunched) startSpot.position.y += 200;
    if (category != 3) startSpot.position.y += 10;
    if (!host.isStartPositionFree(startSpot.position, 300)) {
        lua_settop(L, top);
        simLog(">> Initial position not clear\n");
        return 3;
    }

    // create(index, role), protected.
    loaded = true;
    networking.refreshCounts();
    lua_settop(L, top);
    // In a session the model of another pilot is built in role 2 and driven by the network.
    zarnModelSession* session = isNetworkModel ? zarnModelSession::current() : nullptr;
    const zarnModelSession::owner user = session ? session->findOwner(this) : zarnModelSession::noUser;
    const bool remoteModel = user == zarnModelSession::remoteUser;
    _callTypeFunction("create", {double(index), remoteModel ? 2.0 : 0.0});
    lua_settop(L, top);
    // In a session the local user's model is flown with this program's first transmitter,
    // whatever slot the session gave it; another user's model reads no pilot's controls here
    // (were it pilot 2's, a second transmitter still plugged in would drive another pilot's model).
    if (user != zarnModelSession::noUser) {
        controlId = remoteModel ? -1 : 0;
        if (L) {
            lua_getglobal(L, "objectList");
            if (lua_istable(L, -1)) {
                lua_rawgeti(L, -1, index);
                if (lua_istable(L, -1)) {
                    lua_pushnumber(L, controlId);
                    lua_setfield(L, -2, "controlId");
                }
            }
            lua_settop(L, top);
        }
    }

    // Orientation and launch.
    setOrientation(float(yaw * 180 / loadingPi - 180), float(pitch * 180 / loadingPi));
    syncRenderTransforms();
    applyTrainingLocks();

    // Launch velocities, world frame: (0, 0, -speed) turned by the pitch about X, then by the yaw
    // about Y (row vectors times the rotations).
    auto launch = [&](float speed, float pitchAngle) {
        double cp = std::cos(pitchAngle), sp = std::sin(pitchAngle), cy = std::cos(yaw), sy = std::sin(yaw);
        vec3 v(0, float(speed * sp), float(-speed * cp));  // (0, 0, -speed) . RotX(pitch)
        simDynamicObject::setLinearVelocity(vec3(float(v.z * sy), v.y, float(v.z * cy)), false);
    };
    int training = host.getTrainingMode(), competition = host.getCompetitionMode();
    if (host.hasFlyingSite()) {
        if (training == 2 || competition == 4) launch(1000, pitch);
        else if (competition == 5 || training == 4) launch(750, 0);
    }
    if (handLaunched) launch(1500, 0);
    if (training == 1 || training == 3) breakable = false;
    host.reapplyInflightTuning();
    // Another pilot's model stands still until the network gives it its pose.
    if (remoteModel) {
        disable();
        freeze();
    }

    // Ground ray below the first body.
    if (simDynamicObjectBody* main = mainBody()) {
        groundRay = dCreateRay(getSpace(), 5000);
        dGeomRaySet(groundRay, 0, 0, 0, 0, -1, 0);
        // In the group of the model's shapes (their group is the physics object they belong to).
        groundRayReaction =
            new simDynamicReactionObject(reinterpret_cast<intptr_t>(static_cast<simDynamicObject*>(this)), 3, 2);
        groundRayReaction->callback = &zarnObject::groundRayCallback;
        groundRayReaction->callbackValue = reinterpret_cast<intptr_t>(this);
        dGeomSetData(groundRay, groundRayReaction);
        (void)main;
    }

    canopyBody = getBody("canopy");
    motionBounceBody = getBody("motionBounceObject");
    canopyLeaf = findLeaf("__helper_canopy");
    motionBounceLeaf = findLeaf("__helper_motionBounceObject");

    // The wake sound, silent until the model touches the water.
    if (host.hasWater() && g_resources)
        if (auto* wake = dynamic_cast<simSoundeffect*>(g_resources->getResource("wake_sound.wav", false)))
            playSoundEffect(wake, "wake_sound.wav", 0, true, true, 5);

    setCollisionId(2);
    creationTime = platformClock::milliseconds();
    for (int i = 0; i < stopwatchCount; ++i)
        if (i != contactWatch && i != airborneWatch) stopwatches[i].start();
    creationDynamicsTime = g_application ? g_application->getDynamicsTime() : 0;
    if (g_dynamics) g_dynamics->forceStep = true;
    _refreshKinematics();

    simLog("Model created\n\n");
    if (g_application) g_application->setStatus(true, "success");
    return 0;
}
