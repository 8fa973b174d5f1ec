// The model's reactions to the physics world and the rules that end or disturb a flight:
// contact sounds and water effects, component impacts and shape crashes, the reset after a
// crash, the training modes' limits, the timed failures and the training undercarriage.
#include <lua.hpp>

#include <cmath>

#include "app/model/zarnModelHost.h"
#include "app/model/zarnModelSession.h"
#include "app/model/zarnObject.h"
#include "engine/core/simApplication.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/physics/simDynamicMaterial.h"
#include "engine/physics/simDynamicObjectComponent.h"
#include "engine/physics/simDynamicObjectJoint.h"
#include "engine/physics/simDynamicObjectShape.h"
#include "engine/physics/simDynamics.h"
#include "engine/scene/simGeometry.h"
#include "engine/sound/simSoundeffect.h"
#include "engine/sound/simSoundeffectInstance.h"
#include "platform/random/platformRandom.h"
#include "platform/time/platformClock.h"

using simDynamicMath::vec3;

namespace {

// Compared with the length of the model's position, so the distance is measured from the origin.
constexpr double soundRange = 20000;  // sounds are made only this close to the pilot's place

// Gives null for an empty name, for absent resources and for a resource that is not a sound.
// playOnce accepts null, so callers pass the result straight on.
simSoundeffect* loadedSound(const std::string& name) {
    if (name.empty() || !g_resources) return nullptr;
    return dynamic_cast<simSoundeffect*>(g_resources->getResource(name, false));
}

void playOnce(simSoundeffect* effect, const vec3& at, float volume, float pitch) {
    if (!effect) return;
    effect->play(false, volume, pitch, simVector3(float(at.x), float(at.y), float(at.z)), simVector3(0, 0, 0), nullptr);
}

// The elapsed tests that limit sounds and effects count from this call.
void restart(simStopwatch& watch) {
    watch.reset();
    watch.start();
}

// objectList[index] pushed (false: nothing pushed).
bool pushEntry(lua_State* L, int index) {
    lua_getglobal(L, "objectList");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    // The raw read does not run metamethods, so only entries really stored in the list are found.
    lua_rawgeti(L, -1, index);
    // Removes the list from beneath the entry, so success leaves exactly one value for the caller
    // to pop.
    lua_remove(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

// objectList[index].type, the table the model flies by (its update and rotors are read from
// it too), pushed (false: nothing pushed).
bool pushEntryType(lua_State* L, int index) {
    if (!pushEntry(L, index)) return false;
    lua_getfield(L, -1, "type");
    // Drops the entry once its type is read, keeping the same balance as pushEntry: one value on
    // success, none on failure.
    lua_remove(L, -2);
    if (lua_istable(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

}  // namespace

// Joins two random draws so that ranges wider than 15 bits can be covered, as resetFailure needs.
// The result is 0 to range - 1: a high of 1 and a low of 5 make 32773, which for a range of 10000
// gives 2773.
int zarnObject::drawBelow(int range) {
    if (range <= 0) return 0;
    int high = platformRandom::next(), low = platformRandom::next();
    return static_cast<int>(((static_cast<unsigned>(high) << 15) | static_cast<unsigned>(low)) % unsigned(range));
}

// ---------------------------------------------------------------------------------------------
// Collisions

void zarnObject::onCollision(simDynamicReactionObject* other, const simCollisionInfo& info, simDynamicObjectBody* body) {
    simDynamicObject::onCollision(other, info, body);
    // A body that shares its name with a component stops here, so its contact makes no sound or
    // water effect and does not set inContact.
    if (body)
        for (simDynamicObjectComponent* c : components)
            if (c && c->name == body->name) return;
    zarnModelHost& host = zarnModelHost::current();
    float vertical = float(linearVelocity.y);
    bool near = position.length() < soundRange;
    if (info.isWater) {
        touched = true;
        if (host.hasFlyingSite() && stopwatches[runningWatch].getElapsed() > 500)
            host.emitWaterRipples(this, info.position, getLinearVelocity());
        // Contacts can arrive far more often than the effects should change, so the wake and
        // splash are renewed only after 33.333 on this watch. The touched flag and the ripples
        // stay outside the limit.
        if (stopwatches[waterEffectsWatch].getElapsed() >= 33.333) {
            restart(stopwatches[waterEffectsWatch]);
            if (near) {
                for (auto& holder : sounds) {
                    if (holder->name != "wake_sound.wav" || !holder->handle) continue;
                    holder->handle->startFade(2, 1000);
                    // Volume and pitch follow the speed: 90 gives a volume of 10 and a pitch of
                    // 129.
                    holder->handle->setVolume(speed / 9);
                    holder->handle->setPitch(speed / 10 + 120);
                }
                if (vertical < -50 && stopwatches[splashWatch].getElapsed() > 2000) {
                    restart(stopwatches[splashWatch]);
                    // The volume is a third of the sinking speed, cut to a whole number and capped
                    // at 100: -90 gives 30, and -300 or faster gives 100.
                    playOnce(loadedSound("water_splash_001.wav"), position,
                             float(int(std::min(std::fabs(vertical) / 3.0f, 100.0f))), 225);
                }
            }
        }
    } else if (stopwatches[impactWatch].getElapsed() > 500 && vertical < -400 && near) {
        // Restarted before the sound is looked up, so a lasting contact cannot repeat it until
        // more than 500 has elapsed again.
        restart(stopwatches[impactWatch]);
        std::string soundName;
        lua_State* L = g_scriptManager ? g_scriptManager->getState() : nullptr;
        if (L && pushEntryType(L, index)) {
            // The harder sound needs a fall faster than 1000: -1200 selects it, exactly -1000
            // still the soft one.
            lua_getfield(L, -1, vertical < -1000 ? "ImpactSound_crash" : "ImpactSound_softCrash");
            // The type test admits real strings only; a number would otherwise be converted to
            // text and taken for a sound name.
            if (lua_type(L, -1) == LUA_TSTRING) soundName = lua_tostring(L, -1);
            lua_pop(L, 2);
        }
        // The pitch varies from 75 to 125: a draw of 60 leaves 9 and gives 84. If no name was
        // found the empty string makes this call silent.
        playOnce(loadedSound(soundName), position, 100, float(75 + platformRandom::next() % 51));
    }
    inContact = true;
}

void zarnObject::onComponentImpact(const std::string& componentName, const std::string& flagName) {
    // Done before the script state is looked for, so the crash counts even when there are no
    // scripts.
    setCrashed();
    lua_State* L = g_scriptManager ? g_scriptManager->getState() : nullptr;
    if (!L) return;
    int top = lua_gettop(L);
    // objectList[index][flag] = 1, set through the Lua API: the flag name is the script's own
    // text and never becomes source.
    if (!flagName.empty() && pushEntry(L, index)) {
        lua_pushlstring(L, flagName.data(), flagName.size());
        lua_pushnumber(L, 1);
        lua_settable(L, -3);
    }
    // Restoring the saved top removes whatever was pushed, whichever branch ran.
    lua_settop(L, top);
    // Only the sound is limited in time; the crash and the script's flag are handled on each
    // impact.
    if (stopwatches[componentImpactWatch].getElapsed() <= 500) return;
    restart(stopwatches[componentImpactWatch]);
    std::string soundName;
    if (pushEntryType(L, index)) {
        lua_getfield(L, -1, "ImpactSound_component");
        if (lua_type(L, -1) == LUA_TSTRING) soundName = lua_tostring(L, -1);
    }
    lua_settop(L, top);
    if (position.length() < soundRange)
        playOnce(loadedSound(soundName), position, 100, float(75 + platformRandom::next() % 51));
}

void zarnObject::onShapeCrash(const std::string& functionName, const std::string& shapeName) {
    // The crash is found while the physics world collides its shapes: the script's function runs
    // once that step is over (runShapeCrashFunctions, from postStep), so that it may take shapes
    // away or add them without pulling them out from under the collision pass.
    if (functionName.empty()) return;
    pendingShapeCrashes.emplace_back(functionName, shapeName);
}

void zarnObject::runShapeCrashFunctions() {
    if (pendingShapeCrashes.empty() || !g_scriptManager) return;
    std::vector<std::pair<std::string, std::string>> crashes;
    // Swapping empties the pending list before any script runs. A crash reported by one of these
    // functions is then queued for the next run and cannot disturb the loop.
    crashes.swap(pendingShapeCrashes);
    // functionName(index, shapeName), a protected call of the global function by name.
    lua_State* L = g_scriptManager->getState();
    for (const auto& crash : crashes) {
        int top = lua_gettop(L);
        lua_getglobal(L, crash.first.c_str());
        if (lua_isfunction(L, -1)) {
            lua_pushnumber(L, index);
            lua_pushlstring(L, crash.second.data(), crash.second.size());
            g_scriptManager->callFunction(2, 0, crash.first);
        }
        // Clears a global that was not a function as well as anything a call left, so each crash
        // starts from the same stack height.
        lua_settop(L, top);
    }
}

// ---------------------------------------------------------------------------------------------
// Per-step rules

void zarnObject::checkCrashReset() {
    // A model already on its way out is not reset a second time.
    if (!crashed || isQueued()) return;
    zarnModelHost& host = zarnModelHost::current();
    int m = host.getCrashBehaviour();
    bool hover = host.getTrainingMode() == 1;
    // Behaviour 4 leaves an ordinary crash lying. A crashKind other than 0, or training mode 1,
    // still goes on to the reset.
    if (m == 4 && crashKind == 0 && !hover) return;
    double delay = m == 3 ? 10000 : m == 2 ? 3000 : m == 1 ? 1000 : 0;
    zarnModelSession* session = zarnModelSession::current();
    // In a session the slots are spread out by 500 each, so models that crashed together do not
    // return together: slot 4 with behaviour 2 waits 3000 + 2000 = 5000.
    if (session && delay > 0) delay += index * 500;
    bool due = platformClock::milliseconds() - crashTime > delay || crashKind != 0 || (host.hasFlyingSite() && hover);
    if (!due) return;
    // In a session only a network model owned by the local user is reset from here.
    if (session && !(isNetworkModel && session->findOwner(this) == zarnModelSession::localUser)) return;
    host.destroyModelInSlot(index);
}

void zarnObject::checkTrainingLimits() {
    // A new model gets 2000 milliseconds and at least one step before the limits apply, so its
    // starting state cannot end the flight.
    if (isQueued() || !stepped || platformClock::milliseconds() - creationTime < 2000) return;
    zarnModelHost& host = zarnModelHost::current();
    switch (host.getTrainingMode()) {
    case 1: {
        bool reset = std::fabs(position.x) > 2000 || std::fabs(position.z) > 2000;
        // The height of the model's up axis: 1 when upright, 0 on its side, -1 when inverted.
        float upY = float(simDynamicMath::transformNormal(vec3(0, 1, 0), orientation).y);
        // The limit of 0.2 allows a tilt of about 78 degrees from upright, or from inverted when
        // that is the exercise.
        reset = reset || (host.getHoverInverted() == 0 ? upY < 0.2f : upY > -0.2f);
        if (reset) host.destroyModelInSlot(index);
        break;
    }
    case 3:
        // The same 2000 limits as mode 1, but here the nose must stay up: forward.y of 0.2 is
        // about 11.5 degrees above level.
        if (std::fabs(position.x) > 2000 || std::fabs(position.z) > 2000 || forward.y < 0.2f)
            host.destroyModelInSlot(index);
        break;
    case 2:
    case 4:
        if (inContact && stopwatches[contactWatch].getElapsed() > 2000) safeDelete();
        break;
    default:
        break;
    }
}

// Slots outside 0 to 4 yield the first key, so the result is never null.
const char* zarnObject::failureKey(int slot) {
    static const char* keys[5] = {"failure_engine", "failure_elevator", "failure_aileron", "failure_rudder",
                                  "failure_tailRotor"};
    return slot >= 0 && slot < 5 ? keys[slot] : keys[0];
}

void zarnObject::updateFailures(double dt) {
    zarnModelSession* session = zarnModelSession::current();
    // A model owned by a remote user neither counts time nor triggers failures here.
    if (isNetworkModel && session && session->findOwner(this) == zarnModelSession::remoteUser) return;
    zarnModelHost& host = zarnModelHost::current();
    bool running = !host.isPausedOrHeld();
    for (int i = 0; i < 25; ++i) {
        failureSlot& f = failures[i];
        // Time stands still while the host is paused or held, so a pause does not bring a failure
        // nearer.
        if (running) f.elapsed += float(dt);
        if (f.active) continue;
        int mode = 0;
        float value = 0;
        // Mode and value start at 0, and mode 0 triggers nothing.
        host.getFailureSetting(i, mode, value);
        bool trigger = false;
        switch (mode) {
        case 1: trigger = f.elapsed > f.delay; break;
        // Depends on being out of contact for more than 3000 instead of on the slot's own elapsed
        // time.
        case 2: trigger = !inContact && stopwatches[airborneWatch].getElapsed() > 3000; break;
        case 3: trigger = f.elapsed > 10000; break;
        case 4: trigger = f.elapsed > 30000; break;
        case 5: trigger = f.elapsed > 60000; break;
        case 6: trigger = f.elapsed > 300000; break;
        default: break;
        }
        if (trigger) setFailure(i, value);
    }
}

void zarnObject::setFailure(int slot, float value) {
    if (slot < 0 || slot >= 25 || failures[slot].active) return;
    // Marked before the scripts are reached, so the slot does not trigger again even if there is
    // no script state to tell.
    failures[slot].active = true;
    lua_State* L = g_scriptManager ? g_scriptManager->getState() : nullptr;
    if (!L) return;
    int top = lua_gettop(L);
    if (pushEntry(L, index)) {
        lua_pushnumber(L, value);
        lua_setfield(L, -2, failureKey(slot));
        if (slot == 0) {
            lua_pushnumber(L, platformRandom::next() % 2);
            lua_setfield(L, -2, "failure_engine_random");
        }
    }
    lua_settop(L, top);
}

void zarnObject::resetFailure(int slot) {
    if (slot < 0 || slot >= 25 || !failures[slot].active) return;
    failures[slot].active = false;
    failures[slot].elapsed = 0;
    // Draws a new wait for mode 1 from 10000 to 120000 inclusive, since drawBelow(110001) gives 0
    // to 110000.
    failures[slot].delay = float(10000 + drawBelow(110001));
    lua_State* L = g_scriptManager ? g_scriptManager->getState() : nullptr;
    if (!L) return;
    int top = lua_gettop(L);
    if (pushEntry(L, index)) {
        // The script's key is set to -1 and not removed, so a script reads a number after a reset.
        lua_pushnumber(L, -1);
        lua_setfield(L, -2, failureKey(slot));
    }
    lua_settop(L, top);
}

// ---------------------------------------------------------------------------------------------
// Training undercarriage

void zarnObject::onDynamicsSetup() {
    simDynamicObjectBody* parent = getBody("undercarriageParent");
    if (!trainingGearEnabled || !parent) return;
    float g = trainingGearScale;
    const struct {
        const char* name;
        float x, z;
    } wheels[4] = {{"trainingGear_sphere1", -52, -42},
                   {"trainingGear_sphere2", 52, -42},
                   {"trainingGear_sphere3", 52, 42},
                   {"trainingGear_sphere4", -52, 42}};
    // Starts as nulls, and the loop at the end skips any wheel for which no shape was made.
    simDynamicObjectShape* shapes[4] = {};
    // Places and radius grow with the scale: at 2 the first wheel sits at (-104, -20, -84) with a
    // radius of 14.
    for (int i = 0; i < 4; ++i)
        shapes[i] = parent->addShapeSphere(wheels[i].name, std::string(), vec3(wheels[i].x * g, -10 * g, wheels[i].z * g),
                                           7 * g);
    if (simDynamicObjectJoint* joint = getJoint("undercarriageParent")) joint->setAttributeValue(7, 3000);
    float friction[2] = {0.01f, 0.01f};
    int material = createMaterial(friction, 0, 0.05f, 0.5f, 0);
    simDynamicMaterial* m = materials[size_t(material)];
    simDynamicObjectBody* main = mainBody();
    if (m) {
        m->isBouyant = true;
        // Tied to the main body's mass so that heavier models get more lift from the water: a mass
        // of 5 gives 10, and no main body gives 0.
        m->bouyancy = 2 * (main ? main->totalMass : 0);
        m->waterResistancex = 0.003f;
        m->waterResistancey = 0.01f;
    }
    for (simDynamicObjectShape* s : shapes)
        if (s) s->materialIndex = material;
}

void zarnObject::addTrainingGearBounds(std::vector<simBoundingBox>& list) const {
    simDynamicObjectBody* parent = getBody("undercarriageParent");
    if (!trainingGearEnabled || !parent || !parent->renderMatrix || !g_resources) return;
    auto* gear = dynamic_cast<simGeometry*>(g_resources->getResource("training_gear.geo", false));
    if (!gear) return;
    // A copy, because the transform below changes the box and the geometry's own bounds are shared
    // through the resources.
    simBoundingBox box = gear->bounds;
    // The scale comes first in the product and the parent's matrix second, so the gear is sized
    // about its own origin before it is placed.
    box.transform(simMatrixScaling(trainingGearScale, trainingGearScale, trainingGearScale) * *parent->renderMatrix);
    list.push_back(box);
}
