#include "engine/sound/simSound.h"

#include <algorithm>

#include "engine/core/simOptions.h"
#include "engine/sound/simSoundeffectInstance.h"

simSound* g_sound = nullptr;
const char* simSound::contactAddress = "support@corvane.example";

std::string simSound::startingProblemMessage() {
    return std::string("There was a problem starting the sound system on your computer.\n\n"
                       "Please download and install the latest drivers for your motherboard/sound-card.\n\n"
                       "If this fails to fix the problem please send an e-mail to ") +
           contactAddress;
}

simSound::simSound() {
    g_sound = this;
    g_services.sound = this;
}

simSound::~simSound() {
    // Effects (and with them every instance) belong to the resource cache, which is gone
    // before the sound system; anything left over only loses its link to the system.
    instances.clear();
    if (g_sound == this) g_sound = nullptr;
    if (g_services.sound == this) g_services.sound = nullptr;
}

float simSound::readMasterVolumeOption() { return g_options ? g_options->default_masterVolume : 100.0f; }

void simSound::update() {
    if (!on) return;
    if (updateStopwatch.getElapsed() < updateInterval) return;
    updateStopwatch.reset();
    updateStopwatch.start();
    // Instance updates only queue deletions, so the list does not change under the loop.
    for (size_t i = 0; i < instances.size(); ++i) instances[i]->update();
}

void simSound::setMasterVolume(float percent) {
    if (!on) return;
    masterVolume = std::clamp(percent / 100.0f, 0.0f, 1.0f);
}

void simSound::setSecondaryVolume(float percent) {
    if (!on) return;
    secondaryVolume = std::clamp(percent / 100.0f, 0.0f, 1.0f);
}

void simSound::setListener(const simVector3& position, const simVector3& direction) {
    listenerPosition = position;
    listenerDirection = direction;
}

void simSound::removeInstance(simSoundeffectInstance* instance) {
    instances.erase(std::remove(instances.begin(), instances.end(), instance), instances.end());
}

simSoundeffect* simLoadSoundeffect(simResourceParent* parent, const std::string& path, const std::string& options) {
    if (!g_sound) return nullptr;
    return g_sound->createSoundeffect(parent, path, options);
}
