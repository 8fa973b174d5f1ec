/*
 * Holds what the back-ends' effects share: the checks before a play, the list of live instances
 * and their removal. The XAudio play shows the order: beginPlay, then playableValues, then a new
 * instance, which enters the list in its constructor and leaves it in its destructor. The replay
 * guard is kept per effect, so two different effects may start together.
 */
#include "engine/sound/simSoundeffect.h"

#include <algorithm>
#include <cmath>

#include "engine/sound/simSound.h"
#include "engine/sound/simSoundHandle.h"
#include "engine/sound/simSoundeffectInstance.h"
#include "platform/time/platformClock.h"

simSoundeffect::simSoundeffect(simResourceParent* parent, const std::string& path, const std::string& options)
    : simResource(parent, path, options) {}

simSoundeffect::~simSoundeffect() { deleteInstances(); }

void simSoundeffect::deleteInstances() {
    while (!instances.empty()) {
        simSoundeffectInstance* instance = instances.back();
        instances.pop_back();
        // With the link cut, the instance's destructor does not call back into removeInstance
        // while this loop runs; it still leaves the sound system's list.
        instance->forgetEffect();
        delete instance;
    }
}

void simSoundeffect::removeInstance(simSoundeffectInstance* instance) {
    instances.erase(std::remove(instances.begin(), instances.end(), instance), instances.end());
}

bool simSoundeffect::beginPlay(bool hasData, simSoundHandle* handle) {
    uint32_t now = platformClock::milliseconds();
    // The unsigned difference survives a wrap of the millisecond counter: from 4294967290 to 10 it
    // is 16, below 100, so the play is refused. The played flag lets the first play through
    // whatever the clock shows.
    bool allowed = g_sound && g_sound->isOn() && hasData && !(played && now - lastPlayTime < replayGuardMs);
    if (!allowed) {
        if (handle) handle->reset();
        return false;
    }
    played = true;
    lastPlayTime = now;
    return true;
}

void simSoundeffect::playableValues(float& volume, float& pitch) {
    if (!std::isfinite(volume)) volume = 0.0f;
    // A pitch of 100 is the neutral value: the XAudio instance computes (100 + 100) / 200 = 1.
    if (!std::isfinite(pitch)) pitch = 100.0f;
}
