/*
 * Replaces the audio device with counters and a list, so tests can read what the shared sound code
 * worked out. A recordingSound creates recordingEffects, and an effect's play() creates a
 * recordingInstance that runs one update while it is constructed. Later updates append the current
 * gain and count pending volume and pitch changes.
 */
#pragma once
#include <vector>

#include "engine/sound/simSound.h"
#include "engine/sound/simSoundeffect.h"
#include "engine/sound/simSoundeffectInstance.h"

// A back-end that plays nothing and records what it would give a device at each instance
// update (the XAudio/OpenAL mappings), for tests of the behaviour all back-ends share.
class recordingInstance : public simSoundeffectInstance {
public:
    recordingInstance(simSoundeffect* effect, bool loop, float volume, float pitch, simSoundHandle* handle)
        : simSoundeffectInstance(effect, handle) {
        if (!systemOn()) return;
        startPlaying(volume, pitch, loop, simVector3(), simVector3());
        update();
    }
    // The changed flags are cleared once counted, so an update with no new change adds a gain but
    // no write.
    void update() override {
        if (!systemOn()) return;
        // A test sets finished by hand to imitate a sound running out; a looping instance ignores
        // it.
        if (finished && !loop) safeDelete();
        updateFade();
        // Volume is a percentage and is squared: 50 without a fade records 0.25.
        gains.push_back((volume / 100.0f) * (volume / 100.0f) * fadeFactor);
        if (volumeChanged) ++volumeWrites;
        if (pitchChanged) ++pitchWrites;
        volumeChanged = false;
        pitchChanged = false;
    }
    void stop() override {
        if (!systemOn()) return;
        safeDelete();
    }
    void setPlayPosition(float ms) override { playPosition = ms; }
    float getPlayPosition() override { return playPosition; }

    bool finished = false;
    float playPosition = 0;
    std::vector<float> gains;
    int volumeWrites = 0;
    int pitchWrites = 0;
};

class recordingEffect : public simSoundeffect {
public:
    using simSoundeffect::simSoundeffect;
    ~recordingEffect() override { deleteInstances(); }
    simSoundeffectInstance* play(bool loop, float volume, float pitch, const simVector3& position,
                                 const simVector3& velocity, simSoundHandle* handle) override {
        // A refused play returns before any instance exists.
        if (!beginPlay(hasData, handle)) return nullptr;
        return new recordingInstance(this, loop, volume, pitch, handle);
    }
    int getSampleRate() override { return 22050; }
    float getDataSize() override { return 44100; }
    float getDuration() override { return 1000; }
    bool hasData = true;
};

class recordingSound : public simSound {
public:
    explicit recordingSound(bool start = true) {
        on = start;
        updateStopwatch.start();
    }
    simSoundeffect* createSoundeffect(simResourceParent* parent, const std::string& path, const std::string& options) override {
        return new recordingEffect(parent, path, options);
    }
};
