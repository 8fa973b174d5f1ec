/*
 * Opens an OpenAL device and context, keeps the listener in step with the camera, and lends
 * effects one shared WAV reader. The constructor sets the on flag only after the context is
 * current and the reader exists; until then the listener, volume and loading methods do nothing.
 * Loading is a sequence: loadFile(), then reading through getReader(), then dropFile() before the
 * next effect uses the same reader.
 */
#include "engine/sound/openal/simSound_openAL.h"

#include <algorithm>
#include <cmath>

#include "engine/core/simConsole.h"
#include "engine/core/utils.h"
#include "engine/sound/openal/simSoundeffect_openAL.h"
#include "platform/audio/openal/platformOpenAL.h"
#include "platform/audio/platformWavReader.h"

simSound_openAL* g_sound_openAL = nullptr;

simSound_openAL::simSound_openAL(platformWindow* window) : device(new platformOpenAL::device()) {
    simLog("Creating OpenAL system...");
    g_sound_openAL = this;
    on = false;
    // Each further driver is tried only if the one before failed; the result of the last attempt
    // is judged by isOpen() below.
    if (!device->open("DirectSound3D")) {
        simLog("DirectSound driver...");
        if (!device->open("DirectSound")) {
            simLog("Default device driver...");
            device->open(std::string());
        }
    }
    if (!device->isOpen()) {
        reportSeriousError(startingProblemMessage());
        return;
    }
    if (!device->createContext()) {
        simLog("ERROR: Context not created\n");
        return;
    }
    // OpenAL calls act on the current context, so this comes before any buffer, source or listener
    // call.
    device->makeCurrent();
    reader.reset(new platformWavReader());
    updateStopwatch.reset();
    updateStopwatch.start();
    on = true;
    // Must follow on = true, or setMasterVolume() would return without setting the gain.
    setMasterVolume(readMasterVolumeOption());
    simLog("done\n");
}

simSound_openAL::~simSound_openAL() {
    simLog("Destroying OpenAL system...");
    device->close();
    reader.reset();
    simLog("done\n");
    if (g_sound_openAL == this) g_sound_openAL = nullptr;
}

void simSound_openAL::setMasterVolume(float percent) {
    if (!on) return;
    simSound::setMasterVolume(percent);
    // The listener gain scales every source in the context, so effects and instances leave the
    // master volume out of their own gains.
    platformOpenAL::setListenerGain(masterVolume);
}

void simSound_openAL::setListener(const simVector3& position, const simVector3& direction) {
    if (!on) return;
    simSound::setListener(position, direction);
    const simVector3& f = direction;
    // right = F x (0, 1, 0); up = normalize(F x right). Flipping the up vector this way turns
    // the engine's left-handed frame into OpenAL's right-handed one with +x to the right.
    simVector3 r(-f.z, 0.0f, f.x);
    // For direction (0, 0, 1), r is (-1, 0, 0) and u is (0, -1, 0); OpenAL's own right, direction
    // x up, is then (1, 0, 0).
    simVector3 u(f.y * r.z - f.z * r.y, f.z * r.x - f.x * r.z, f.x * r.y - f.y * r.x);
    float length = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    if (length > 0.0f) u = simVector3(u.x / length, u.y / length, u.z / length);
    else u = simVector3(0.0f, 0.0f, f.y > 0.0f ? 1.0f : -1.0f);  // looking straight up or down
    // Engine units become metres, 250 units giving 2.5. Sources are scaled by the same factor, and
    // the two must stay equal.
    platformOpenAL::setListenerPosition({position.x * 0.01f, position.y * 0.01f, position.z * 0.01f});
    // The listener counts as standing still, so any Doppler shift comes from source velocities
    // alone.
    platformOpenAL::setListenerVelocity({0.0f, 0.0f, 0.0f});
    platformOpenAL::setListenerOrientation({f.x, f.y, f.z}, {u.x, u.y, u.z});
}

simSoundeffect* simSound_openAL::createSoundeffect(simResourceParent* parent, const std::string& path,
                                                   const std::string& options) {
    return new simSoundeffect_openAL(parent, path, options);
}

bool simSound_openAL::loadFile(const std::string& path) {
    // The reader exists only after a successful start, so getReader() may be used only once this
    // method has returned true.
    if (!on || !reader) return false;
    if (!reader->open(path)) return false;
    return true;
}

void simSound_openAL::dropFile() {
    if (reader) reader->close();
}
