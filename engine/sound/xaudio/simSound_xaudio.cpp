/*
 * Starts the XAudio engine and its mastering voice, passes the master volume on and keeps the
 * listener that 3-D instances are computed against. If either start-up step fails, the constructor
 * reports it and leaves the system off; the object stays registered, but effects then load no file
 * and plays are refused. The instances read the engine and the listener through g_sound_xaudio
 * during their own updates, so a moved listener is heard at their next update.
 */
#include "engine/sound/xaudio/simSound_xaudio.h"

#include <cmath>

#include "engine/core/simConsole.h"
#include "engine/core/utils.h"
#include "engine/sound/xaudio/simSoundeffect_xaudio.h"
#include "platform/audio/xaudio/platformXAudio.h"

// The same object as g_sound, but with its own type, so that effects and instances reach getEngine
// and getListener without a cast.
simSound_xaudio* g_sound_xaudio = nullptr;

namespace {
const char* creationMessage =
    "There was a problem creating the sound system on your computer.\n\n"
    "Please download and install the latest drivers for your motherboard/sound-card.\n\n"
    "If this fails to fix the problem please send an e-mail to ";
}  // namespace

simSound_xaudio::simSound_xaudio(platformWindow* window)
    : engine(new platformXAudio::engine()), listener(new platformXAudio::listener()) {
    simLog("Creating XAudio sound system...");
    g_sound_xaudio = this;
    on = false;
    if (!engine->create()) {
        reportSeriousError(std::string(creationMessage) + contactAddress);
        return;
    }
    if (!engine->createMasteringVoice()) {
        reportSeriousError(startingProblemMessage());
        return;
    }
    simLog(utils::format("%d channels detected...", engine->getOutputChannels()));
    engine->initialise3D(speedOfSound);
    *listener = platformXAudio::listener();
    // The base class's update measures its interval of about 16.7 ms with this stopwatch.
    updateStopwatch.reset();
    updateStopwatch.start();
    // Must precede setMasterVolume, which returns at once while the system is off and would leave
    // the option unapplied.
    on = true;
    setMasterVolume(readMasterVolumeOption());
    simLog("done\n");
}

simSound_xaudio::~simSound_xaudio() {
    simLog("Destroying XAudio sound system...");
    engine->destroy();
    simLog("done\n");
    if (g_sound_xaudio == this) g_sound_xaudio = nullptr;
}

int simSound_xaudio::getOutputChannels() const { return engine->getOutputChannels(); }

void simSound_xaudio::setMasterVolume(float percent) {
    if (!on) return;
    // The base class turns the percentage into a clamped factor, for example 75 into 0.75 and 150
    // into 1, and that factor is what the engine gets.
    simSound::setMasterVolume(percent);
    engine->setMasterVolume(masterVolume);
}

void simSound_xaudio::setListener(const simVector3& position, const simVector3& direction) {
    if (!on) return;
    simSound::setListener(position, direction);
    // front = -direction and top = normalize(F x (F x up)): the pair is the camera's frame turned
    // half a turn about its right axis, so left and right stay where they are.
    platformXAudio::vec3 f{-direction.x, -direction.y, -direction.z};
    // This is f x up with up = (0, 1, 0), and the next line is f x r. Looking along (0, 0, 1)
    // gives f = (0, 0, -1), r = (1, 0, 0) and t = (0, -1, 0).
    platformXAudio::vec3 r{-f.z, 0.0f, f.x};
    platformXAudio::vec3 t{f.y * r.z - f.z * r.y, f.z * r.x - f.x * r.z, f.x * r.y - f.y * r.x};
    // r shortens as the view tilts and vanishes when it is vertical, so t needs normalizing and a
    // zero length needs its own case.
    float length = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
    if (length > 0.0f) t = {t.x / length, t.y / length, t.z / length};
    else t = {0.0f, 0.0f, f.y > 0.0f ? 1.0f : -1.0f};  // looking straight up or down
    // Centimetres become metres, the same scale the instances use for their emitters; the two must
    // agree for distances to be right.
    listener->position = {position.x * 0.01f, position.y * 0.01f, position.z * 0.01f};
    listener->front = f;
    listener->top = t;
}

simSoundeffect* simSound_xaudio::createSoundeffect(simResourceParent* parent, const std::string& path,
                                                   const std::string& options) {
    return new simSoundeffect_xaudio(parent, path, options);
}
