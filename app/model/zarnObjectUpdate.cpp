// The model's fixed step: the pilot's controls, the instruments, the stopwatches and kinematics,
// the script's update and what its outputs drive.
#include <lua.hpp>

#include <algorithm>
#include <cmath>

#include "app/model/zarnModelHost.h"
#include "app/model/zarnModelSession.h"
#include "app/model/zarnObject.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simProfiler.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/physics/simDynamics.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simHeirachyNode.h"
#include "engine/scene/simParticle.h"
#include "engine/scene/simParticleType.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/sound/simSoundeffectInstance.h"

using simDynamicMath::vec3;

namespace {

constexpr double cyclicDegreesPerUnit = 0.08726389;  // five degrees per unit of cyclic, in radians
// One sample is added per step of running animation, so this is the length of the running average
// that smooths the rotor tilt. Once the list is full, a sudden stick movement shows a quarter of
// its effect after 5 steps and all of it after 20.
constexpr size_t cyclicSamples = 20;

// objectList[index] pushed (false: nothing pushed).
bool pushUpdateEntry(lua_State* L, int index) {
    lua_getglobal(L, "objectList");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    // The entry is fetched first and the list beneath it removed afterwards, so success leaves
    // exactly one new value on the stack. The failing paths pop what they pushed, and callers can
    // rely on an unchanged stack.
    lua_rawgeti(L, -1, index);
    lua_remove(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

// Field readers of the table at stack index t: a value of another type leaves the output as it was.
bool numberField(lua_State* L, int t, const char* key, double& out) {
    lua_getfield(L, t, key);
    // Tests the type itself, because lua_isnumber would also accept a string that looks like a
    // number.
    bool ok = lua_type(L, -1) == LUA_TNUMBER;
    if (ok) out = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return ok;
}

// Lua counts from 1, so element i + 1 goes to out[i]. An element that is missing or not a number
// leaves the caller's preset in place, and the result says only whether the table was there.
bool numberElements(lua_State* L, int t, const char* key, double* out, int count) {
    lua_getfield(L, t, key);
    bool ok = lua_istable(L, -1);
    if (ok)
        for (int i = 0; i < count; ++i) {
            lua_rawgeti(L, -1, i + 1);
            if (lua_type(L, -1) == LUA_TNUMBER) out[i] = lua_tonumber(L, -1);
            lua_pop(L, 1);
        }
    lua_pop(L, 1);
    return ok;
}

// Brings an angle into the range from 0 up to 6.283 by whole steps: 7 becomes 0.717 and -1 becomes
// 5.283. The angle has to be finite, since steps do not bring infinity any closer.
void wrapAngle(double& a) {
    while (a >= 6.283) a -= 6.283;
    while (a < 0) a += 6.283;
}

// Categories 0 to 2 decide the kind by themselves, and category 3 leaves it to modelClass. A model
// of category 3 with a class other than 0 or 1 is neither kind and gets no rotor animation.
bool isRotorcraft(int category, int modelClass) { return category == 0 || (category == 3 && modelClass == 0); }
bool isFixedWing(int category, int modelClass) {
    return category == 1 || category == 2 || (category == 3 && modelClass == 1);
}

// The pivot of a leaf's own node, or of the named node.
simVector3 pivotOf(const simGeometry* geometry, const simSceneLeaf* leaf) {
    return zarnObject::getNodePivot(geometry ? geometry->getNode(leaf->nodeIndex) : nullptr);
}

}  // namespace

// The power of 0.7 strengthens small stick movements: 0.5 becomes about 0.62 while 1 stays 1. The
// sign is taken off and put back because a negative base with a fractional power gives NaN. A
// non-finite input becomes 0, so it cannot spoil the running average.
float zarnObject::shapeCyclic(float x) {
    if (!std::isfinite(x)) return 0;
    float shaped = std::pow(std::fabs(x), 0.7f);
    return x < 0 ? -shaped : shaped;
}

// Gives the angle to draw for one step, slowed more as the rotor nears its governed speed. With dt
// 10 and governor 1000, u = 75 has a ratio of 0.1 and a factor of about 0.6, so it turns by 0.045.
// At u = 750 the ratio is 1, the factor is at its floor of 0.01, and the turn is only 0.0075.
double zarnObject::mainRotorTurn(double dt, double direction, double u, double governor) {
    if (!(u > 0) || !std::isfinite(u)) return 0;
    // x = min((u / (0.75 G))^0.4, 0.99); without a positive governor speed the ratio has no
    // finite value and the factor stays at its floor.
    double x = 0.99;
    if (governor > 0) x = std::min(std::pow(u / (0.75 * governor), 0.4), 0.99);
    double turn = dt * direction * (1 - x) * u * 0.0001;
    return std::isfinite(turn) ? turn : 0;
}

// Without a session every model belongs to this machine. Within one, only a network model owned by
// the local user does, and a model outside the network answers false. That is why update tests
// isNetworkModel beside this result.
bool zarnObject::isOwnedHere() const {
    zarnModelSession* session = zarnModelSession::current();
    if (!session) return true;
    return isNetworkModel && session->findOwner(this) == zarnModelSession::localUser;
}

void zarnObject::reportOnce(const std::string& text) {
    // The set keeps the texts already reported, and insert tells whether this one is new, so a
    // problem that returns each step is reported once per model.
    if (reportedTexts.insert(text).second) reportSeriousError(text);
}

// Both controls act when their value changes sign, not while they are held: from 0.8 to -0.8 acts,
// from 0.2 to 0.9 does not. The value -999 means nothing has been read yet, so the position a
// switch has at the start triggers nothing.
void zarnObject::_readPilotControls(bool& destroyed) {
    zarnModelHost& host = zarnModelHost::current();
    destroyed = false;
    if (controlId < 0 || controlId > 7) return;
    float v = 0;
    if (host.getControlValue(controlId, "reset_model", false, v)) {
        bool changed = previousReset != -999 && ((v < 0) != (previousReset < 0));
        if (changed) {
            // No member is touched after this call, since the model may be gone. The flag lets
            // update stop for the same reason.
            host.destroyModel(this);
            destroyed = true;
            return;
        }
        previousReset = v;
    }
    if (host.getControlValue(controlId, "pause", false, v)) {
        if (previousPause != -999 && ((v < 0) != (previousPause < 0))) host.setPaused(!host.isPaused());
        previousPause = v;
    }
}

void zarnObject::_fillFlightInformation() {
    // Starts from an empty record, so a value the script no longer supplies does not linger from
    // the step before.
    flightInformation = vxFlightInformationData();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) flightInformation.transform[r * 4 + c] = orientation(r, c);
    flightInformation.position[0] = float(position.x);
    flightInformation.position[1] = float(position.y);
    flightInformation.position[2] = float(position.z);
    flightInformation.velocity[0] = float(linearVelocity.x);
    flightInformation.velocity[1] = float(linearVelocity.y);
    flightInformation.velocity[2] = float(linearVelocity.z);
    flightInformation.heading = float(heading);
    // Without a script manager the function ends here, and the record is filled but not handed to
    // the host.
    if (!g_scriptManager) return;
    lua_State* L = g_scriptManager->getState();
    int top = lua_gettop(L);
    if (pushUpdateEntry(L, index)) {
        int t = lua_gettop(L);
        double value = 0;
        // gearDown is a member and is changed only by a real number, so the last known gear
        // position stays when the script gives none.
        if (numberField(L, t, "gearStatus", value)) gearDown = value > 0.5;
        flightInformation.gearDown = gearDown ? 1 : 0;
        if (isFixedWing(category, modelClass)) {
            value = 0;
            if (numberField(L, t, "throttle", value)) flightInformation.throttle = float(value);
            double angles[5] = {0, 0, 0, 0, 0};
            numberElements(L, t, "controlSurfaceAngles", angles, 5);
            // The script's order differs from the record's. Angles 1, 2, 3, 4, 5 from the script
            // are stored as 1, 3, 4, 2, 5.
            const int order[5] = {0, 2, 3, 1, 4};
            for (int i = 0; i < 5; ++i) flightInformation.surfaceAngles[i] = float(angles[order[i]]);
        }
        if (isRotorcraft(category, modelClass)) {
            value = 0;
            if (numberField(L, t, "inputThrottle", value)) flightInformation.throttle = float(value);
            value = 0;
            // Rotor speeds are shown without their sign, so the direction of turn does not matter
            // to the instruments.
            if (numberField(L, t, "mainRotorSpeed", value)) flightInformation.mainRotorSpeed = float(std::fabs(value));
            value = 0;
            if (numberField(L, t, "governor_speed", value)) flightInformation.governorSpeed = float(std::fabs(value));
            value = 0;
            if (numberField(L, t, "tailRotorSpeed", value)) flightInformation.tailRotorSpeed = float(std::fabs(value));
            double collective[2] = {0, 0};
            numberElements(L, t, "collective", collective, 2);
            // The script's second collective value is the one shown; it stays 0 when the table or
            // the element is missing.
            flightInformation.collective = float(collective[1]);
        }
    }
    lua_settop(L, top);
    zarnModelHost::current().setFlightInformation(flightInformation);
}

// Runs one step in a fixed order: controls and instruments first, then the test whether the model
// runs, then watches, kinematics, the script and its outputs. Controls and instruments come before
// that test so they still work while paused, which is how the pause control can end a pause.
// Several branches destroy or refuse the model and return at once, because nothing after them may
// rely on it.
void zarnObject::update() {
    if (!loaded) return;
    if (g_profiler) g_profiler->begin("Models");
    // A local object whose destructor closes the profiler section, so each early return below
    // closes it too. It uses no member of the model, which matters when the model was destroyed on
    // the way out.
    struct profilerEnd {
        ~profilerEnd() {
            if (g_profiler) g_profiler->end("Models");
        }
    } endSection;
    zarnModelHost& host = zarnModelHost::current();

    // 1-2. Delta time and the pilot's reset and pause controls.
    updateDeltaTime();
    double dt = deltaTime;
    markChanged(0);
    bool destroyed = false;
    _readPilotControls(destroyed);
    if (destroyed) return;

    // 3. The control record from the pilot's profile; a control without a mapping keeps its value.
    bool owned = isOwnedHere();
    if ((!isNetworkModel || owned) && controlId >= 0 && controlId <= 7) {
        // Made once: the profile is asked for each of them at every update.
        static const std::string names[vxAircraftState::valueCount] = {
            "engine",        "collective_pitch", "rudder",      "tail_rotor",     "left_elevator",
            "right_elevator", "left_aileron",    "right_aileron", "cyclic_pitch", "cyclic_roll",
            "retract_gear",  "flaps",            "throttle_hold", "idle_up"};
        // The position of a name in the list decides which value of the control record it fills,
        // so the two orders must stay the same. A non-finite reading is dropped like a missing
        // one.
        for (int k = 0; k < vxAircraftState::valueCount; ++k) {
            float v = 0;
            if (host.getControlValue(controlId, names[k], true, v) && std::isfinite(v)) controlState.value(k) = v;
        }
        controlState.receiving = host.isInterfaceReceiving(controlId) ? 1 : 0;
    }

    // 4-5. Instruments.
    if (host.isCameraTarget(this)) host.feedInstruments(*this);
    if (host.hasFlightInformationWidget() && (!isNetworkModel || owned)) _fillFlightInformation();

    // 6. Rotor speed and fuel.
    lua_State* L = g_scriptManager ? g_scriptManager->getState() : nullptr;
    // Stays 0 for a model that is no rotorcraft, has no mainRotorShaft body or gives no finite
    // speed. Both rotors then stand still in the animation.
    double u = 0;
    bool rotorcraft = isRotorcraft(category, modelClass);
    if (L) {
        int top = lua_gettop(L);
        if (rotorcraft && getBody("mainRotorShaft") && pushUpdateEntry(L, index)) {
            double speed = 0;
            if (numberField(L, lua_gettop(L), "mainRotorSpeed", speed) && std::isfinite(speed)) u = std::fabs(speed);
        }
        lua_settop(L, top);
        // Worked out afresh at every update, so a type without a positive limit never runs dry.
        outOfFuel = false;
        double minutes = 0;
        // The fuel time is the type's, objectList[index].type: the table the model flies by.
        if (pushUpdateEntry(L, index)) {
            lua_getfield(L, -1, "type");
            // The limit is in minutes and the flight time in milliseconds: 5 minutes are 300000,
            // and the fuel is out once flightTime reaches that.
            if (lua_istable(L, -1) && numberField(L, lua_gettop(L), "Maximum_fuel_flight_time", minutes) &&
                minutes > 0 && minutes * 60 * 1000 <= flightTime)
                outOfFuel = true;
        }
        lua_settop(L, top);
    }

    // 7-8. Whether the model runs this step.
    bool runs = !host.isPausedOrHeld() && !isQueued() && holdApplied && !(g_dynamics && g_dynamics->skipStep);
    // A model that does not run keeps its contact watches and flight time as they are. Only its
    // running watch is stopped and its sounds are paused, and both are taken up again in the first
    // step that runs.
    if (!runs) {
        stopwatches[runningWatch].stop();
        for (auto& holder : sounds)
            if (holder->handle) holder->handle->pause();
        return;
    }
    if (!stopwatches[runningWatch].isRunning()) stopwatches[runningWatch].start();
    for (auto& holder : sounds)
        if (holder->handle) holder->handle->resume();

    // 9. Contact stopwatches.
    simStopwatch& running = stopwatches[inContact ? contactWatch : airborneWatch];
    // One watch runs while the other is set back to zero, so each measures an unbroken stretch. A
    // short touch of the ground therefore starts the airborne time from the beginning.
    simStopwatch& other = stopwatches[inContact ? airborneWatch : contactWatch];
    if (!running.isRunning()) running.start();
    other.reset();
    other.stop();

    // 10-11. Hand-launch reset and streamer cutting.
    if (handLaunched && inContact && stopwatches[contactWatch].getElapsed() > 2000 && host.getCrashBehaviour() != 4) {
        // Only the owner removes the model, but the step ends here for everyone.
        if (owned) host.destroyModelInSlot(index);
        return;
    }
    // Streamer cutting: a model whose streamers have all been cut is out of the round.
    if (host.getCompetitionMode() == 2 && streamersCreated && host.countStreamers(*this) == 0 && owned)
        host.destroyModel(this);

    // 12-13. Flight time and kinematics.
    flightTime += dt;
    if (mainBody()) {
        _refreshKinematics();
        moveSounds();
        // The heading runs opposite to yaw and is wrapped into one turn: a yaw of 1 gives 5.283.
        heading = -yaw;
        wrapAngle(heading);
    }

    // 14. Training limits.
    checkTrainingLimits();

    // 15. The script's update and its outputs.
    if (holdApplied && L) {
        int top = lua_gettop(L);
        bool typeTable = false;
        if (pushUpdateEntry(L, index)) {
            // The entry is replaced by its type table, which is where the update function and the
            // rotor settings are read from.
            lua_getfield(L, -1, "type");
            lua_remove(L, -2);
            typeTable = lua_istable(L, -1);
            if (!typeTable) lua_pop(L, 1);
        }
        // Without a type table the model cannot fly, so its slot is refused and the model is given
        // up for deletion. The Lua stack is put back before leaving, here and in the next check.
        if (!typeTable) {
            simLog("ERROR (zarnObject::update): no attribute table found\n");
            host.refuseModelInSlot(index);
            safeDelete();
            lua_settop(L, top);
            return;
        }
        int t = lua_gettop(L);
        lua_getfield(L, t, "update");
        if (!lua_isfunction(L, -1)) {
            simLog("ERROR (zarnObject::update): no update function found\n");
            host.refuseModelInSlot(index);
            safeDelete();
            lua_settop(L, top);
            return;
        }
        lua_pushnumber(L, index);
        lua_pushnumber(L, dt);
        if (!updateFailureReported) {
            // The first failure is reported as the script host reports it; a script that keeps
            // raising is not reported again every step.
            if (!g_scriptManager->callFunction(2, 0, modelSelection.modelName + ".update")) updateFailureReported = true;
        } else if (lua_pcall(L, 2, 0, 0) != 0) {
            // A failed lua_pcall leaves its error message on the stack, and it is dropped without
            // a report.
            lua_pop(L, 1);
        }
        // Leaves the type table on top, where _applyScriptOutputs looks for it. Anything left
        // above it would be taken for the type table.
        lua_settop(L, t);
        _applyScriptOutputs(dt, u, rotorcraft);
        lua_settop(L, top);
    }

    // 16. After the script.
    firstFrame = false;
    updateFailures(dt);
    checkCrashReset();
    // Comes after the script and only for the owner, so a drop and its cost in points are not
    // repeated on other machines.
    if (owned) _dropBomb();
}

// Turns the script's results into what is seen: canopy matrices, rotor angles and ripples. The
// caller must leave the type table on top of the Lua stack. The speed u was read before this
// step's script call, so the main rotor is drawn with the speed of the step before.
void zarnObject::_applyScriptOutputs(double dt, double u, bool rotorcraft) {
    zarnModelHost& host = zarnModelHost::current();
    lua_State* L = g_scriptManager->getState();
    int t = lua_gettop(L);  // the type table

    // Canopy and motion-bounce helpers.
    if (canopyBody && motionBounceBody && canopyLeaf && motionBounceLeaf) {
        auto nodeMatrix = [&](simSceneLeaf* leaf) -> simDynamicMath::mat4* {
            int n = leaf->nodeIndex;
            return n >= 0 && n < int(nodeMatrices.size()) ? &nodeMatrices[n] : nullptr;
        };
        // The 250 ms in the air keep a small bounce from switching the matrices back and forth.
        bool flying = !inContact && !crashed && stopwatches[airborneWatch].getElapsed() >= 250;
        // In flight each body uses the matrix of its own leaf, and on the ground or after a crash
        // the two are exchanged. A body without a render matrix is left without one below.
        simSceneLeaf* forCanopy = flying ? canopyLeaf : motionBounceLeaf;
        simSceneLeaf* forBounce = flying ? motionBounceLeaf : canopyLeaf;
        if (canopyBody->renderMatrix) canopyBody->renderMatrix = nodeMatrix(forCanopy);
        if (motionBounceBody->renderMatrix) motionBounceBody->renderMatrix = nodeMatrix(forBounce);
    }

    if (!(firstFrame || !host.isPausedOrHeld())) return;

    // Rotor animation.
    if (rotorcraft) {
        // These values stand when the type does not give its own: direction 1, and no governed
        // speed, which puts the slowing factor at its floor.
        double direction = 1.0, governor = 0;
        numberField(L, t, "Main_rotor_direction", direction);
        numberField(L, t, "Governor_rotor_speed", governor);
        mainRotorAngle += mainRotorTurn(dt, direction, u, governor);
        if (!std::isfinite(mainRotorAngle)) mainRotorAngle = 0;
        double cyclic[2] = {0, 0}, tailSpeed = 0;
        int top = lua_gettop(L);
        if (pushUpdateEntry(L, index)) {
            numberElements(L, lua_gettop(L), "cyclic", cyclic, 2);
            numberField(L, lua_gettop(L), "tailRotorSpeed", tailSpeed);
        }
        lua_settop(L, top);
        // The tail rotor turns with the speed the script reports, drawn with the main rotor's
        // slowing factor at the same share of its governed speed; it stands while the main
        // rotor does.
        tailSpeed = std::isfinite(tailSpeed) && u > 0 ? std::fabs(tailSpeed) : 0;
        // Scaling the governed speed by tail over main keeps the ratio equal. With main 1000, tail
        // 4000 and governor 1500, the tail's governed speed is 6000, and both rotors are at 0.889
        // of the reference. The small lower bound avoids a division by zero when the main rotor
        // stands.
        tailRotorAngle += mainRotorTurn(dt, 1.0, tailSpeed, governor * tailSpeed / std::max(u, 1e-9));
        // Keeping the angle within one turn stops it from growing without end and losing
        // precision.
        tailRotorAngle = std::isfinite(tailRotorAngle) ? std::fmod(tailRotorAngle, 2 * 3.14159265358979) : 0;
        // A missing cyclic table counts as centred sticks.
        cyclicPitchSamples.push_back(shapeCyclic(float(cyclic[0])));
        cyclicRollSamples.push_back(shapeCyclic(float(cyclic[1])));
        while (cyclicPitchSamples.size() > cyclicSamples) cyclicPitchSamples.pop_front();
        while (cyclicRollSamples.size() > cyclicSamples) cyclicRollSamples.pop_front();
        double pitchSum = 0, rollSum = 0;
        for (float v : cyclicPitchSamples) pitchSum += v;
        for (float v : cyclicRollSamples) rollSum += v;
        // A sample was added to each list just above, so neither size can be 0.
        double cyclicPitch = pitchSum / cyclicPitchSamples.size(), cyclicRoll = rollSum / cyclicRollSamples.size();

        std::vector<simSceneLeaf*> leaves;
        // The third element of "rotors" is a list of leaf names, while the third element of
        // "tailRotors" further down is a single name. Anything of another type is passed over, and
        // no leaf is turned for it.
        lua_getfield(L, t, "rotors");
        if (lua_istable(L, -1)) {
            lua_rawgeti(L, -1, 3);
            if (lua_istable(L, -1)) {
                size_t n = lua_objlen(L, -1);
                for (size_t i = 1; i <= n; ++i) {
                    lua_rawgeti(L, -1, int(i));
                    if (lua_type(L, -1) == LUA_TSTRING) findLeaves(lua_tostring(L, -1), leaves);
                    lua_pop(L, 1);
                }
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        // The leftmost matrix acts first, so the blades spin about their own axis before the disc
        // is tilted. With the stick held at 0.5 the shaped value is about 0.62, which gives a tilt
        // of about 3.1 degrees.
        simMatrix rotation = simMatrixRotationY(float(mainRotorAngle)) *
                             simMatrixRotationX(float(-cyclicPitch * cyclicDegreesPerUnit)) *
                             simMatrixRotationZ(float(cyclicRoll * cyclicDegreesPerUnit));
        for (simSceneLeaf* leaf : leaves) {
            simVector3 c = pivotOf(geometry, leaf);
            // Moves the pivot to the origin, turns, and moves back. Without the two translations
            // the leaf would swing around the geometry's origin.
            simMatrix m = simMatrixTranslation(-c.x, -c.y, -c.z) * rotation * simMatrixTranslation(c.x, c.y, c.z);
            leaf->setPreTransform(&m);
        }
        // The list is used again for the tail, so the main rotor's leaves must be taken out first
        // or they would get the tail's transform.
        leaves.clear();
        lua_getfield(L, t, "tailRotors");
        if (lua_istable(L, -1)) {
            lua_rawgeti(L, -1, 3);
            if (lua_type(L, -1) == LUA_TSTRING) findLeaves(lua_tostring(L, -1), leaves);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        for (simSceneLeaf* leaf : leaves) {
            simVector3 c = pivotOf(geometry, leaf);
            simMatrix m = simMatrixTranslation(-c.x, -c.y, -c.z) * simMatrixRotationX(float(tailRotorAngle)) *
                          simMatrixTranslation(c.x, c.y, c.z);
            leaf->setPreTransform(&m);
        }
    }

    // Ripples under rotors and propellers.
    double now = g_application ? g_application->getDynamicsTime() : 0;
    // Ripples need water below and at least 250 ms since the last one, which keeps a hovering
    // model from flooding the surface with particles.
    if (!(groundHit.y > -10000 && groundInfo.isWater) || now - lastRippleTime <= 250) return;
    double h = std::fabs(position.y - groundHit.y);
    bool fixedWing = isFixedWing(category, modelClass) && category != 2;
    // A negative value means that no case applied. Both formulas below stay above 0 inside their
    // height limits.
    float opacity = -1;
    // The strength fades with height. A rotorcraft at 75 gets 0.5, and an aeroplane at 175 gets
    // 0.25. With a unit up vector the limit of 0.5 lies 60 degrees from level: rotors must be
    // flatter than that, upright or inverted, and aeroplanes steeper.
    if (rotorcraft && std::fabs(upVector.y) > 0.5 && u > 50 && h < 150) opacity = float(1 - h / 150);
    else if (fixedWing && std::fabs(upVector.y) < 0.5 && h < 350) opacity = float((1 - h / 350) * 0.5);
    if (opacity < 0) return;
    vec3 at(groundHit.x, groundHit.y + 1, groundHit.z);
    // The ripple drifts slowly along with the model, without any vertical part, so it stays on the
    // surface.
    vec3 velocity(linearVelocity.x * 0.00025, 0, linearVelocity.z * 0.00025);
    // The cast gives null when the resource has another type, and the particle is then left out
    // while the water's own ripple can still be added.
    auto* type = g_resources ? dynamic_cast<simParticleType*>(g_resources->getResource("rotorRipple.prt", false)) : nullptr;
    if (type) {
        simParticle* particle = ::createParticle(type, simVector3(float(at.x), float(at.y), float(at.z)),
                                                 simVector3(float(velocity.x), 0, float(velocity.z)));
        if (particle) particle->alphaFactor = opacity;
    }
    if (host.waterDrawsItsOwnEffects()) host.addWaterRipple(this, at, 2.5f, 0.01f);
    lastRippleTime = now;
}

// The conditions go from the mode through the waiting time and contact to the control. The control
// is asked last, and only when a bomb could really be dropped.
void zarnObject::_dropBomb() {
    zarnModelHost& host = zarnModelHost::current();
    if (host.getCompetitionMode() != 6 || stopwatches[bombWatch].getElapsed() <= 1000 || inContact) return;
    if (controlId < 0 || controlId > 7 || !host.hasControlChangedSign(controlId, "bomb_drop")) return;
    host.dropBomb(index, position, linearVelocity);
    // Each drop costs ten points, whatever the bomb hits.
    host.addCompetitionScore(index, -10);
    // The watch starts again from zero, so the next bomb has to wait more than 1000 ms.
    stopwatches[bombWatch].reset();
    stopwatches[bombWatch].start();
}
