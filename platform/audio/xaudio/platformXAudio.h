#pragma once
#include <cstdint>
#include <vector>

// A layer shaped after XAudio2 and X3DAudio, backed by FAudio and F3DAudio: the engine with
// its mastering voice, source voices playing one buffer of PCM data, and the 3-D calculation
// of an output matrix and a Doppler factor for a mono emitter.
namespace platformXAudio {

struct vec3 {
    float x = 0, y = 0, z = 0;
};

struct waveFormat {
    int channels = 1;
    int samplesPerSecond = 22050;
    int bitsPerSample = 16;
};

struct listener {
    vec3 front{0, 0, 1};
    vec3 top{0, 1, 0};
    vec3 position;
    vec3 velocity;
};

struct emitter {
    vec3 front{0, 0, 1};
    vec3 top{0, 1, 0};
    vec3 position;
    vec3 velocity;
    float curveDistanceScaler = 1.0f;
    float dopplerScaler = 1.0f;
};

constexpr float minimumFrequencyRatio = 1.0f / 1024.0f;

// Test seam: while set, the engine cannot be created (a machine without audio).
void refuseEngine(bool on);

class engine {
public:
    engine() = default;
    ~engine();
    engine(const engine&) = delete;
    engine& operator=(const engine&) = delete;

    bool create();
    bool createMasteringVoice();
    int getOutputChannels() const { return outputChannels; }
    uint32_t getChannelMask() const { return channelMask; }
    void initialise3D(float speedOfSound);
    void setMasterVolume(float volume);
    float getMasterVolume() const;
    // matrix receives one coefficient per output channel.
    void calculate3D(const listener& l, const emitter& e, float* matrix, float* dopplerFactor) const;
    void destroy();
    void* native() const { return audio; }
    void* masteringVoice() const { return mastering; }

private:
    void* audio = nullptr;
    void* mastering = nullptr;
    int outputChannels = 0;
    uint32_t channelMask = 0;
    std::vector<uint8_t> handle3D;
};

class voice {
public:
    voice() = default;
    ~voice();
    voice(const voice&) = delete;
    voice& operator=(const voice&) = delete;

    bool create(engine& owner, const waveFormat& format, float maxFrequencyRatio);
    void destroy();
    bool exists() const { return native != nullptr; }
    // Queues the whole block, starting playBegin frames in; loop plays it endlessly.
    bool submit(const uint8_t* data, uint32_t size, uint32_t playBegin, bool loop);
    void start();
    void stop();
    void setVolume(float volume);
    void setFrequencyRatio(float ratio);
    void setOutputMatrix(int sourceChannels, int destinationChannels, const float* matrix);
    float getVolume() const;
    float getFrequencyRatio() const;
    void getOutputMatrix(int sourceChannels, int destinationChannels, float* matrix) const;
    int queuedBuffers() const;
    uint64_t samplesPlayed() const;

private:
    void* native = nullptr;
    void* destination = nullptr;
};

}  // namespace platformXAudio
