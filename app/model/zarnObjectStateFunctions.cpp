// The model state queries: object_getState fills the global table `state` with everything the
// model script needs to know of its flight each step; object_getTurbulence, object_direction,
// object_valid, and the two functions of the family that do nothing useful.
#include <lua.hpp>

#include <cmath>

#include "app/model/zarnModelScriptFunctions.h"
#include "app/model/zarnObjectScriptSupport.h"
#include "engine/core/simApplication.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/scene/simSceneLeaf.h"

using namespace zarnObjectScript;

namespace {

// The script receives these texts in state.competitionMode and compares against them, so a changed
// spelling breaks scripts. A number outside 1 to 6 reads as no competition.
const char* competitionModeName(int mode) {
    switch (mode) {
    case 1: return "zarnCompetitionMode_balloonBursting";
    case 2: return "zarnCompetitionMode_streamerCutting";
    case 3: return "zarnCompetitionMode_thermalGliding";
    case 4: return "zarnCompetitionMode_preciseAutorotation";
    case 5: return "zarnCompetitionMode_spotLanding";
    case 6: return "zarnCompetitionMode_bombDrop";
    default: return "zarnCompetitionMode_none";
    }
}

// As with the competition names, the text is what the script sees, and any number outside 1 to 4
// reads as no training.
const char* trainingModeName(int mode) {
    switch (mode) {
    case 1: return "zarnTrainingMode_hoverTraining";
    case 2: return "zarnTrainingMode_autorotationTraining";
    case 3: return "zarnTrainingMode_torqueTraining";
    case 4: return "zarnTrainingMode_landingTraining";
    default: return "zarnTrainingMode_none";
    }
}

// A zero vector stays zero instead of being divided by its length, so a model at rest in still air
// gives no NaN. (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
vec3 normalisedOrZero(const vec3& v) {
    double l = v.length();
    return l > 0 ? v * (1.0 / l) : vec3();
}

// Expects the table on top of the stack. The pushed value moves it to -2, and lua_setfield removes
// the value again, so the table is back on top for the next call.
void field(lua_State* L, const char* key, double value) {
    lua_pushnumber(L, value);
    lua_setfield(L, -2, key);
}

void field(lua_State* L, const char* key, const char* text) {
    lua_pushstring(L, text);
    lua_setfield(L, -2, key);
}

// Writes three flat fields and no nested table: "position" gives positionx, positiony and
// positionz.
void field3(lua_State* L, const std::string& key, const vec3& v) {
    field(L, (key + "x").c_str(), v.x);
    field(L, (key + "y").c_str(), v.y);
    field(L, (key + "z").c_str(), v.z);
}

}  // namespace

// The throttle override of the training and competition modes (-99: none); a later rule
// overrides an earlier one.
static double throttleOverride(const zarnObject& m, int training, int competition) {
    // Follow the rules downwards: hover training sets 0.75, but together with competition 3 the
    // last line still makes it 0. Modes 2 and 4 in the first rule give 0.85 once the model may be
    // launched and 0 before that.
    double value = -99;
    if (training == 2 || competition == 4) value = m.mayBeLaunched ? 0.85 : 0;
    if (training == 1) value = 0.75;
    if ((competition == 5 || training == 4) && m.inContact) value = 0;
    if (competition == 3) value = 0;
    return value;
}

namespace {

int getState(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_getState", seriousError);
    if (!m) return 0;
    zarnModelHost& host = zarnModelHost::current();
    int training = host.getTrainingMode(), competition = host.getCompetitionMode();
    simDynamicObjectBody* body = m->mainBody();

    // The second reference is used up by lua_setglobal, while the first stays on top for the field
    // calls below and is the value returned. Each call makes a new table, so one a script kept
    // from an earlier step does not change.
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "state");

    field(L, "crashed", m->crashed ? 1 : 0);
    field(L, "onGround", m->inContact ? 1 : 0);
    field(L, "direction", m->yaw);
    field3(L, "position", m->position);
    field(L, "creationTime", m->getCreationTime());
    field(L, "inAirTime", m->stopwatches[zarnObject::airborneWatch].getElapsed());
    field(L, "activeTime", m->stopwatches[zarnObject::runningWatch].getElapsed());
    field(L, "onGroundTime", m->stopwatches[zarnObject::contactWatch].getElapsed());
    field(L, "fuelTimer", m->fuelTimer);
    field(L, "competitionMode", competitionModeName(competition));
    field(L, "trainingMode", trainingModeName(training));
    field(L, "trainingModeOptions", training == 1 ? host.getTrainingSetup(1) : 0);
    field(L, "simulationSpeed", g_application ? g_application->getSimulationSpeed() : 1.0);
    field(L, "performSlowerUpdates", m->performSlowerUpdates ? 1 : 0);
    field(L, "throttleOverride", throttleOverride(*m, training, competition));
    // In hover training the value is 1 for upright and 0 for inverted hovering. Outside it -99
    // stands for no override, as with the throttle.
    field(L, "collectivePitchOverride", training == 1 ? (host.getHoverInverted() == 0 ? 1 : 0) : -99);
    field(L, "rotorGoverner", training == 1 ? 1 : 0);

    // The model's own y and x axes turned into world directions.
    vec3 wingNormal = simDynamicMath::transformNormal(vec3(0, 1, 0), m->orientation);
    vec3 wingTangent = simDynamicMath::transformNormal(vec3(1, 0, 0), m->orientation);
    field3(L, "wingNormal", wingNormal);
    field3(L, "wingTangent", wingTangent);

    // Ground velocity g, the air velocity a = g - wind (the wind at the origin, in cm/s) and the
    // angular velocity w; a model without a body answers zeros.
    vec3 g = body ? body->getLinearVelocity() : vec3();
    vec3 w = body ? body->getAngularVelocity(false) : vec3();
    // The factor 100 brings the wind to cm/s. With a ground velocity of 300 along x and a wind of
    // 5 the same way, the air velocity is 300 - 500 = -200, so the air comes from behind.
    vec3 a = g - host.getWindAt(vec3()) * 100.0;
    vec3 unitA = normalisedOrZero(a);
    simDynamicMath::mat4 toBody = body ? simDynamicMath::inverseRotation(body->currentRotation) : simDynamicMath::mat4();
    auto relative = [&](const vec3& v) { return simDynamicMath::transformNormal(v, toBody); };

    // The plain key holds the airspeed as one number. The next call adds the components under the
    // same key with x, y and z appended, so the two do not collide.
    field(L, "linearVelocity", a.length());
    field3(L, "linearVelocity", a);
    field3(L, "linearVelocity_noWind", g);
    field3(L, "angularVelocity", w);
    field3(L, "unitLinearVelocity", unitA);
    field3(L, "directionVector", m->forward);
    if (m->canopyLeaf) {
        const simBoundingBox& box = m->canopyLeaf->worldVolume;
        // Only the height is measured from the ground below: a centre at 180 over ground at 30
        // gives 150, while x and z stay world coordinates. Without a canopy leaf these fields are
        // absent and read as nil.
        vec3 centre(box.centre.x, box.centre.y - m->groundHit.y, box.centre.z);
        field3(L, "rotorHeadPosition", centre);
    }
    field3(L, "relAngularVelocity", relative(w));
    vec3 relA = relative(a);
    field3(L, "relLinearVelocity", relA);
    field3(L, "relLinearVelocity_noWind", relative(g));
    // The dot product tells how far the motion through the air runs along the wing's normal. It is
    // 0 for motion in the plane of the wing and also when there is no airspeed.
    field(L, "verticalOffset", simDynamicMath::dot(unitA, wingNormal));
    field(L, "horizontalOffset", simDynamicMath::dot(unitA, simDynamicMath::cross(m->forward, wingNormal)));
    field3(L, "unitRelLinearVelocity", normalisedOrZero(relA));
    return 1;
}

int getTurbulence(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_getTurbulence", seriousError);
    if (!m) return 0;
    // Three numbers, each read (and reported) on its own.
    vec3 offset(static_cast<float>(args.getNumber(1)), static_cast<float>(args.getNumber(2)),
                static_cast<float>(args.getNumber(3)));
    // The offset is given along the model's own axes, so it is turned before the position is
    // added. An unrotated model at (100, 20, 0) with offset (0, 0, 50) is sampled at (100, 20,
    // 50).
    vec3 point = simDynamicMath::transformNormal(offset, m->orientation) + m->position;
    push(zarnModelHost::current().getTurbulence(point));
    return 1;
}

int direction(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_direction", seriousError);
    if (!m) return 0;
    if (args.getString(1) != "object") {
        reportSeriousError("LUA_object_direction - param error");
        return 0;
    }
    zarnObject* other = zarnModelHost::current().getModel(slotOf(args.getNumber(2)));
    if (!other) return 0;
    // The angle is in radians, measured from the z axis towards x: a model straight along positive
    // x gives about 1.571. Height is ignored, and two models at the same place give 0.
    push(std::atan2(other->position.x - m->position.x, other->position.z - m->position.z));
    return 1;
}

// The lookup is silent because a missing model is an ordinary answer here, returned as 0.
int valid(lua_State* L) {
    simScriptArguments args(L);
    push(findModel(args, "object_valid", silent) ? 1 : 0);
    return 1;
}

int setAttribute(lua_State* L) {
    simScriptArguments args(L);
    zarnObject* m = findModel(args, "object_setAttribute", seriousError);
    if (!m) return 0;
    args.getString(1);
    args.getNumber(2);
    // No attribute name is recognised, so each call that finds its model ends in this report.
    reportSeriousError("LUA_object_setAttribute - attribute not found");
    return 0;
}

// Returns no result, so a script that uses the value gets nil.
int distance(lua_State*) { return 0; }

const simScriptFunction objectStateFunctions[] = {
    {"object_getState", &getState, 1},
    {"object_getTurbulence", &getTurbulence, 4},
    {"object_direction", &direction, 3},
    {"object_valid", &valid, 1},
    {"object_setAttribute", &setAttribute, 3},
    {"object_distance", &distance, 0},
};

}  // namespace

void registerObjectStateFunctions() { simRegisterScriptFunctions(objectStateFunctions); }
