#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/openal/platformOpenAL.h"

// A layer shaped after DirectSound 8 and its buffer manager, backed by OpenAL Soft: a sound
// is one file's samples with a few buffers that can each play it; volumes are attenuations in
// hundredths of a decibel, pitch is a playback frequency in Hz, and 3-D settings of the
// listener and of buffers may be deferred until the listener commits them. Positions are in
// the caller's units (the listener's distance factor gives metres per unit), in a left-handed
// frame; the layer mirrors the listener's up vector so that OpenAL keeps left and right.
namespace platformDirectSound {

using vec3 = platformOpenAL::vec3;

// Results.
constexpr int ok = 0;
constexpr int noVirtualization = 0x0878000A;  // success: the 3-D algorithm was not available
constexpr int failed = -1;
constexpr int fileError = -2;
inline bool succeeded(int result) { return result >= 0; }

// Buffer creation flags.
constexpr unsigned ctrl3D = 0x10;
constexpr unsigned ctrlFrequency = 0x20;
constexpr unsigned ctrlPan = 0x40;
constexpr unsigned ctrlVolume = 0x80;
constexpr unsigned locDefer = 0x40000;
// Play flags.
constexpr unsigned playLooping = 0x1;
// Cooperative levels and 3-D modes.
constexpr int priorityLevel = 2;
constexpr int modeNormal = 0;

constexpr long volumeMin = -10000;
constexpr long volumeMax = 0;
constexpr long frequencyMin = 100;
constexpr long frequencyMax = 200000;

struct buffer3DParameters {
    vec3 position;
    vec3 velocity;
    unsigned insideConeAngle = 360;
    unsigned outsideConeAngle = 360;
    vec3 coneOrientation{0, 0, 1};
    long coneOutsideVolume = 0;
    float minDistance = 1.0f;
    float maxDistance = 1e9f;
    int mode = modeNormal;
};

class manager;
class sound;
class listener;

// The 3-D side of one buffer.
class buffer3D {
public:
    // immediate false defers the change to the listener's next commit.
    void setPosition(const vec3& p, bool immediate);
    void setVelocity(const vec3& v, bool immediate);
    void setAllParameters(const buffer3DParameters& p, bool immediate);
    const buffer3DParameters& getParameters() const { return applied; }

private:
    friend class manager;
    friend class sound;
    friend class listener;
    void apply();
    // Takes the new parameters now (immediate) or keeps them until the listener commits.
    void _change(const buffer3DParameters& next, bool immediate);
    manager* owner = nullptr;
    unsigned source = 0;
    buffer3DParameters applied;
    buffer3DParameters pending;
    bool hasPending = false;
};

// One buffer of a sound: an independent player of the sound's samples.
class buffer {
public:
    bool isPlaying() const;
    void stop();
    void setVolume(long hundredthsOfDecibel);
    void setFrequency(long hertz);
    void setPan(long pan);
    long getVolume() const { return volume; }
    long getFrequency() const { return frequency; }
    void setCurrentPosition(long bytes);
    // false when the cursor cannot be read.
    bool getCurrentPosition(long* bytes) const;
    unsigned getFlags() const { return flags; }
    unsigned getSource() const { return source; }
    // A buffer held by a player (a playing sound of the engine) is never given to another play,
    // even while it is paused or stopped; the player lets go of it when it ends.
    void hold(bool on) { held = on; }
    bool isHeld() const { return held; }

private:
    friend class manager;
    friend class sound;
    friend class listener;
    void play(bool looping);
    unsigned source = 0;
    unsigned flags = 0;
    long volume = 0;
    long frequency = 0;
    long pan = 0;
    int sampleRate = 0;
    bool held = false;
    buffer3D threeD;
};

// One loaded file and its buffers.
class sound {
public:
    ~sound();
    int getSampleRate() const { return sampleRate; }
    int getDataSize() const { return dataSize; }
    int getBytesPerFrame() const { return bytesPerFrame; }
    int getBufferCount() const { return static_cast<int>(buffers.size()); }
    buffer* getBuffer(int i);
    // none for a sound created without 3-D control.
    buffer3D* get3DBuffer(int i);

private:
    friend class manager;
    friend class listener;
    manager* owner = nullptr;
    unsigned data = 0;
    unsigned creationFlags = 0;
    int sampleRate = 0;
    int dataSize = 0;
    int bytesPerFrame = 0;
    std::vector<std::unique_ptr<buffer>> buffers;
};

// The listener: one per manager.
class listener {
public:
    void setPosition(const vec3& p, bool immediate);
    void setOrientation(const vec3& front, const vec3& top, bool immediate);
    void setDistanceFactor(float metresPerUnit, bool immediate);
    void setDopplerFactor(float factor, bool immediate);
    void setRolloffFactor(float factor, bool immediate);
    // Applies every deferred listener and buffer setting at once.
    void commitDeferredSettings();

    vec3 getPosition() const { return position; }
    float getRolloffFactor() const { return rolloff; }

private:
    friend class manager;
    void apply();
    manager* owner = nullptr;
    vec3 position, pendingPosition;
    vec3 front{0, 0, 1}, pendingFront{0, 0, 1};
    vec3 top{0, 1, 0}, pendingTop{0, 1, 0};
    float distanceFactor = 1.0f, pendingDistanceFactor = 1.0f;
    float doppler = 1.0f, pendingDoppler = 1.0f;
    float rolloff = 1.0f, pendingRolloff = 1.0f;
};

// The buffer manager: the device, the primary format, the listener and the sounds.
class manager {
public:
    manager();
    ~manager();
    manager(const manager&) = delete;
    manager& operator=(const manager&) = delete;

    // false when no output device can be opened.
    bool initialise(void* window, int cooperativeLevel);
    bool setPrimaryBufferFormat(int channels, int samplesPerSecond, int bits);
    listener* get3DListener();
    // Loads a WAV file into a new sound with the given number of buffers.
    int createSound(sound** out, const std::string& path, unsigned creationFlags, int algorithm, int bufferCount);
    // Plays the first buffer that is neither playing nor held; when every buffer is taken the
    // sound gets one more, so that no play takes over a buffer another one still uses. None on
    // failure.
    buffer* play(sound* s, unsigned priority, unsigned playFlags, long volume, long frequency, long pan, int* index);
    void deleteSound(sound* s);

private:
    friend class buffer3D;
    friend class listener;
    friend class sound;
    void defer(buffer3D* b);
    void forget(buffer3D* b);
    // Adds one buffer of the sound's samples and creation flags; false when no source is left.
    bool addBuffer(sound* s);

    std::unique_ptr<platformOpenAL::device> device;
    listener theListener;
    std::vector<buffer3D*> deferred;
    std::vector<sound*> sounds;
    bool initialised = false;
};

}  // namespace platformDirectSound
