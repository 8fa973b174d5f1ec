#pragma once
#include <cstdint>
#include <string>

// A thin layer over OpenAL Soft: one output device with its context, buffers (sample data)
// and sources (playing voices), and the listener. Names are plain unsigned ids, 0 meaning
// none. Every call works on the current context and does nothing without one.
namespace platformOpenAL {

struct vec3 {
    float x = 0, y = 0, z = 0;
};

// An output device and its context. Opening may fall back through several names.
class device {
public:
    device() = default;
    ~device();
    device(const device&) = delete;
    device& operator=(const device&) = delete;

    // name empty opens the default device.
    bool open(const std::string& name);
    bool createContext();
    void makeCurrent();
    void close();
    bool isOpen() const { return handle != nullptr; }
    bool isLoopback() const { return loopback; }
    int getSampleRate() const { return sampleRate; }
    // Renders frames of interleaved stereo float samples (loopback devices only).
    bool render(float* out, int frames);

private:
    void* handle = nullptr;
    void* context = nullptr;
    bool loopback = false;
    int sampleRate = 0;
};

// Test seams. With loopback set, every device opened afterwards is an OpenAL Soft loopback
// device rendering stereo float at the given rate, whatever name is asked for. With the
// refusal set, every open fails (a machine without an audio device).
void useLoopback(bool on, int sampleRate = 44100);
void refuseDevices(bool on);
// The most recently opened device that is still open, or none.
device* currentDevice();

// Buffers.
unsigned createBuffer();
void deleteBuffer(unsigned buffer);
// channels 1 or 2, bits 8 or 16.
bool fillBuffer(unsigned buffer, int channels, int bits, const void* data, int size, int rate);
int bufferSize(unsigned buffer);
int bufferFrequency(unsigned buffer);
int bufferBytesPerFrame(unsigned buffer);

// Sources.
unsigned createSource();
void deleteSource(unsigned source);
void setSourceBuffer(unsigned source, unsigned buffer);
void setLooping(unsigned source, bool loop);
void setPitch(unsigned source, float pitch);
void setGain(unsigned source, float gain);
float getPitch(unsigned source);
float getGain(unsigned source);
void setPosition(unsigned source, const vec3& p);
void setVelocity(unsigned source, const vec3& v);
void setRelative(unsigned source, bool relative);
void setReferenceDistance(unsigned source, float distance);
void setMaxDistance(unsigned source, float distance);
void setRolloff(unsigned source, float factor);
void play(unsigned source);
void stop(unsigned source);
bool isStopped(unsigned source);
bool isPlaying(unsigned source);
void setSecondOffset(unsigned source, float seconds);
void setByteOffset(unsigned source, int bytes);
int getByteOffset(unsigned source);

// Listener and world.
void setListenerGain(float gain);
void setListenerPosition(const vec3& p);
void setListenerVelocity(const vec3& v);
void setListenerOrientation(const vec3& at, const vec3& up);
void setDopplerFactor(float factor);
void setSpeedOfSound(float unitsPerSecond);
void useInverseDistanceClamped();
// Holds (true) or releases (false) every property change so that they apply together.
void deferUpdates(bool defer);
vec3 getListenerPosition();
float getListenerGain();
// at and up, in that order.
void getListenerOrientation(vec3* at, vec3* up);
vec3 getSourcePosition(unsigned source);

}  // namespace platformOpenAL
