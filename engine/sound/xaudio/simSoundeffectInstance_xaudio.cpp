/*
 * Plays one sound through a source voice of its own. The constructor creates the voice, submits
 * the effect's data, applies the settings through update and then starts it; setPlayPosition
 * repeats this sequence with a new voice. Later changes of volume, pitch, position or velocity are
 * only stored, and the next update carries them to the voice. The same update notices a missing
 * voice or a finished one-shot and queues the instance for deletion.
 */
#include "engine/sound/xaudio/simSoundeffectInstance_xaudio.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/sound/xaudio/simSound_xaudio.h"
#include "engine/sound/xaudio/simSoundeffect_xaudio.h"
#include "platform/audio/platformWavReader.h"
#include "platform/audio/xaudio/platformXAudio.h"

simSoundeffectInstance_xaudio::simSoundeffectInstance_xaudio(simSoundeffect_xaudio* e, bool looping, float vol, float pit,
                                                             const simVector3& pos, const simVector3& vel,
                                                             simSoundHandle* h)
    : simSoundeffectInstance(e, h), voice(new platformXAudio::voice()), emitter(new platformXAudio::emitter()) {
    position = pos;
    velocity = vel;
    pitchFactor = 1.0f;
    fadeFactor = 1.0f;
    if (!systemOn()) return;
    startPlaying(vol, pit, looping, pos, vel);
    threeD = e->is3D();
    emitter->front = {0, 0, 1};
    emitter->top = {0, 1, 0};
    emitter->position = {pos.x / 100.0f, pos.y / 100.0f, pos.z / 100.0f};
    emitter->velocity = {vel.x / 100.0f, vel.y / 100.0f, vel.z / 100.0f};
    emitter->curveDistanceScaler = 50.0f;
    emitter->dopplerScaler = 1.0f;
    // On failure the instance is left without a voice, and the next update queues it for deletion.
    if (!voice->create(g_sound_xaudio->getEngine(), {e->getReader().getFormat().channels,
                                                     static_cast<int>(e->getReader().getFormat().samplesPerSecond),
                                                     e->getReader().getFormat().bitsPerSample},
                       maximumFrequencyRatio))
        return;
    // Has to come before update: a one-shot with no queued buffer counts as played out and would
    // be deleted before it started.
    voice->submit(e->getData().data(), static_cast<uint32_t>(e->getData().size()), 0, loop);
    // Runs before start so that the first samples already have the right volume, pitch and
    // panning.
    update();
    voice->start();
}

simSoundeffectInstance_xaudio::~simSoundeffectInstance_xaudio() {
    if (systemOn()) voice->destroy();
}

void simSoundeffectInstance_xaudio::update() {
    if (!systemOn()) return;
    // A voice that could not be made, or a one-shot that played out, ends the instance.
    if (!voice->exists() || (!loop && voice->queuedBuffers() == 0)) {
        safeDelete();
        return;
    }
    // Must run before the gain is computed, since it sets fadeFactor and may set the volume to 0
    // at the end of a fade-out.
    updateFade();
    // The volume is squared: 50 percent gives a gain of 0.25, and halfway through a fade 0.125.
    // play does not limit the volume as setVolume does, so the upper bound matters there: 1000
    // percent ends at 100.
    float gain = std::clamp((volume / 100.0f) * (volume / 100.0f) * fadeFactor, 0.0f, 100.0f);
    // Pitch 100 gives ratio 1, pitch 0 gives 0.5 and pitch 300 gives 2. Pitch -100 would give 0
    // and is raised to the minimum; from 700 upwards the ratio stays at 4, the limit the voice was
    // created with.
    float ratio = std::clamp((pitch + 100.0f) / 200.0f * pitchFactor, minimumPitchRatio, maximumFrequencyRatio);
    if (!threeD) {
        voice->setVolume(gain);
        voice->setFrequencyRatio(ratio);
    } else {
        int channels = g_sound_xaudio->getOutputChannels();
        // One gain for each output channel, passed on below as a matrix with a single source
        // channel.
        std::vector<float> matrix(static_cast<size_t>(std::max(channels, 1)), 1.0f);
        float doppler = 1.0f;
        g_sound_xaudio->getEngine().calculate3D(g_sound_xaudio->getListener(), *emitter, matrix.data(), &doppler);
        voice->setVolume(gain);
        voice->setOutputMatrix(1, channels, matrix.data());
        // Clamped again because the product can leave the range: ratio 3 with a Doppler factor of
        // 1.5 would be 4.5 and is held at 4.
        voice->setFrequencyRatio(std::clamp(ratio * doppler, minimumPitchRatio, maximumFrequencyRatio));
    }
    volumeChanged = false;
    pitchChanged = false;
}

void simSoundeffectInstance_xaudio::stop() {
    if (!systemOn()) return;
    voice->stop();
    safeDelete();
}

void simSoundeffectInstance_xaudio::setPosition(const simVector3& p, bool immediate) {
    if (!systemOn() || !voice->exists() || p == position) return;
    position = p;
    emitter->position = {p.x / 100.0f, p.y / 100.0f, p.z / 100.0f};
}

void simSoundeffectInstance_xaudio::setVelocity(const simVector3& v, bool immediate) {
    if (!systemOn() || !voice->exists() || v == velocity) return;
    velocity = v;
    emitter->velocity = {v.x / 100.0f, v.y / 100.0f, v.z / 100.0f};
    // With zero velocity the front keeps its previous direction, since a zero vector cannot be
    // normalized.
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The emitter has no cone, so its front only matters as a valid unit vector.
    if (length > 0.0f) emitter->front = {v.x / length, v.y / length, v.z / length};
}

void simSoundeffectInstance_xaudio::setPlayPosition(float milliseconds) {
    if (!systemOn() || !effect) return;
    auto* e = static_cast<simSoundeffect_xaudio*>(effect);
    const platformWaveFormat& format = e->getReader().getFormat();
    // The start frame is given when the data is submitted, so a jump replaces the voice. If the
    // new one cannot be created, the next update ends the instance.
    voice->destroy();
    if (!voice->create(g_sound_xaudio->getEngine(),
                       {format.channels, static_cast<int>(format.samplesPerSecond), format.bitsPerSample},
                       maximumFrequencyRatio))
        return;
    uint32_t frames = format.blockAlign ? e->getReader().getDataSize() / format.blockAlign : 0;
    // At 44100 samples per second, 500 ms is frame 22050. Negative times become 0, and so does a
    // NaN, because std::max returns its first argument when the comparison is false.
    double start = std::max(0.0, double(milliseconds) / 1000.0 * format.samplesPerSecond);
    // A time past the end starts at the last frame, so a one-shot then ends almost at once. The
    // cast is reached only for values below frames, so it cannot overflow.
    uint32_t playBegin = start < frames ? static_cast<uint32_t>(start) : (frames ? frames - 1 : 0);
    // Must follow each new voice's start, because getPlayPosition adds the voice's own count to
    // it.
    beginFrame = playBegin;
    voice->submit(e->getData().data(), static_cast<uint32_t>(e->getData().size()), playBegin, loop);
    volumeChanged = true;
    pitchChanged = true;
    update();
    voice->start();
}

float simSoundeffectInstance_xaudio::getPlayPosition() {
    if (!systemOn() || !effect || !voice->exists()) return 0.0f;
    int rate = effect->getSampleRate();
    if (rate <= 0) return 0.0f;
    // Where in the data the voice is: from the frame it started at, round again when looping.
    auto* e = static_cast<simSoundeffect_xaudio*>(effect);
    const platformWaveFormat& format = e->getReader().getFormat();
    const uint64_t frames = format.blockAlign ? e->getReader().getDataSize() / format.blockAlign : 0;
    uint64_t at = beginFrame + voice->samplesPlayed();
    // With 44100 frames, a start at 22050 and 30000 samples played, the sum is 52050: a loop is
    // then at frame 7950, about 180 ms at 44100 samples per second, while a one-shot stays at the
    // end, 1000 ms.
    if (frames) at = loop ? at % frames : std::min(at, frames);
    return static_cast<float>(double(at) / rate * 1000.0);
}
