/*
 * Loads a WAV file into one OpenAL buffer and plays it through a new source for each request. The
 * constructor borrows the system's shared reader to fill the buffer, and play() configures and
 * starts a source before handing it to an instance. Many sources can share the buffer, so the
 * instances and their sources have to go before it does.
 */
#include "engine/sound/openal/simSoundeffect_openAL.h"

#include <algorithm>

#include "engine/core/simConsole.h"
#include "engine/sound/openal/simSound_openAL.h"
#include "engine/sound/openal/simSoundeffectInstance_openAL.h"
#include "platform/audio/openal/platformOpenAL.h"
#include "platform/audio/platformWavReader.h"

simSoundeffect_openAL::simSoundeffect_openAL(simResourceParent* parent, const std::string& path, const std::string& options)
    : simSoundeffect(parent, path, options) {
    simSound_openAL* system = g_sound_openAL;
    if (!system || !system->isOn()) return;
    threeD = hasOption("3D");
    // Created before the load, so an effect whose file fails still has a buffer, just with nothing
    // in it.
    buffer = platformOpenAL::createBuffer();
    if (system->loadFile(path)) {
        platformWavReader& reader = system->getReader();
        const platformWaveFormat& format = reader.getFormat();
        platformOpenAL::fillBuffer(buffer, format.channels, format.bitsPerSample, reader.getData().data(),
                                   static_cast<int>(reader.getDataSize()), static_cast<int>(format.samplesPerSecond));
        dataSize = reader.getDataSize();
        // Comes after the fill and the size, since both read from the open file; closing it frees
        // the shared reader for the next effect.
        system->dropFile();
    } else {
        // The application's status is left alone: a sound that cannot be loaded stays silent.
        simLog("failed: simSoundeffect()->Create - failed\n");
    }
}

simSoundeffect_openAL::~simSoundeffect_openAL() {
    // OpenAL refuses to delete a buffer that is still attached to a source, so the instances,
    // which delete their sources, go first.
    deleteInstances();
    if (buffer) platformOpenAL::deleteBuffer(buffer);
}

// Works from what OpenAL reports about the buffer, not from the file: 176400 bytes at 44100 Hz
// with 4 bytes per frame last 1000 ms. An unusable rate or frame size gives 0.
float simSoundeffect_openAL::getDuration() {
    int frequency = platformOpenAL::bufferFrequency(buffer);
    int bytesPerFrame = platformOpenAL::bufferBytesPerFrame(buffer);
    if (frequency <= 0 || bytesPerFrame <= 0) return 0.0f;
    return static_cast<float>(platformOpenAL::bufferSize(buffer)) / (float(frequency) * float(bytesPerFrame)) * 1000.0f;
}

simSoundeffectInstance* simSoundeffect_openAL::play(bool loop, float volume, float pitch, const simVector3& position,
                                                    const simVector3& velocity, simSoundHandle* handle) {
    if (!beginPlay(buffer != 0, handle)) return nullptr;
    playableValues(volume, pitch);
    volume = std::clamp(volume, 0.0f, 100.0f);
    // The same squared curve as the instance's update(), so the loudness does not jump when the
    // instance takes over; volume 50 starts at 0.25.
    float gain = (volume / 100.0f) * (volume / 100.0f);
    pitch = std::max(pitch, -100.0f);
    float start = pitch >= 0.0f ? pitch / 200.0f + 0.5f : (100.0f + pitch) / 100.0f;
    // OpenAL needs a pitch above zero, and pitch -100 would otherwise give exactly 0.
    start = std::max(start, simSoundeffectInstance::minimumPitchRatio);
    unsigned source = platformOpenAL::createSource();
    platformOpenAL::setSourceBuffer(source, buffer);
    platformOpenAL::setLooping(source, loop);
    platformOpenAL::setPitch(source, start);
    platformOpenAL::setGain(source, gain);
    if (threeD) {
        // Converted to metres with the same factor of 100 as the listener position, so distances
        // come out right.
        platformOpenAL::setPosition(source, {position.x / 100.0f, position.y / 100.0f, position.z / 100.0f});
        platformOpenAL::setVelocity(source, {velocity.x / 100.0f, velocity.y / 100.0f, velocity.z / 100.0f});
    } else {
        // A sound without the 3-D option plays at the listener, wherever the camera is.
        platformOpenAL::setRelative(source, true);
    }
    // With the inverse-distance model and OpenAL's default rolloff, a source 50 metres away (5000
    // engine units) plays at 25 / 50 = half gain.
    platformOpenAL::setReferenceDistance(source, 25.0f);
    // Started after the settings above, so that the first samples already have the right pitch,
    // gain and place.
    platformOpenAL::play(source);
    return new simSoundeffectInstance_openAL(this, source, volume, pitch, loop, position, velocity, handle);
}
