/*
 * Opens one output device with its context and wraps the OpenAL calls on buffers, sources and the
 * listener in free functions that take plain ids. A device is brought up by open, createContext
 * and makeCurrent, in that order. The free functions then work on whichever context is current at
 * that moment, not on a particular device object. Without a current context the setters return
 * silently and the getters give a default. The loopback and refusal switches are shared by the
 * whole program and read in open, so they must be set before it.
 */
#include "platform/audio/openal/platformOpenAL.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

namespace platformOpenAL {

namespace {
bool loopbackOn = false;
int loopbackRate = 44100;
bool refused = false;
// Not owned. A successful open sets it, and close clears it only if it still points at the closing
// device, so closing an older device leaves a newer one registered.
device* latest = nullptr;

ALCcontext* currentContext() { return alcGetCurrentContext(); }
}  // namespace

void useLoopback(bool on, int sampleRate) {
    loopbackOn = on;
    loopbackRate = sampleRate;
}
void refuseDevices(bool on) { refused = on; }
device* currentDevice() { return latest; }

device::~device() { close(); }

// Whatever was open is closed first, so a failed or refused open leaves the object closed rather
// than on its former device.
bool device::open(const std::string& name) {
    close();
    if (refused) return false;
    if (loopbackOn) {
        // The loopback entry points are an extension, so they are looked up at run time; the null
        // device asks the library itself, as no device is open yet.
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        if (!openLoopback) return false;
        handle = openLoopback(nullptr);
        loopback = handle != nullptr;
        // Kept for createContext, which asks for this rate. A real device's rate is only read
        // there, after its context exists.
        sampleRate = loopbackRate;
    } else {
        // ALC takes a null name as the default device; an empty string is turned into that.
        handle = alcOpenDevice(name.empty() ? nullptr : name.c_str());
        loopback = false;
    }
    if (handle) latest = this;
    return handle != nullptr;
}

bool device::createContext() {
    if (!handle) return false;
    auto* dev = static_cast<ALCdevice*>(handle);
    if (loopback) {
        // A loopback device has no hardware format to follow, so it is fixed here as key and value
        // pairs ended by 0. render relies on this: stereo float makes two floats per frame.
        ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, sampleRate, 0};
        context = alcCreateContext(dev, attributes);
    } else {
        context = alcCreateContext(dev, nullptr);
        ALCint rate = 0;
        // Read after the context is created, since creating it can settle the device's rate. The 0
        // stays if the query gives nothing.
        alcGetIntegerv(dev, ALC_FREQUENCY, 1, &rate);
        sampleRate = rate;
    }
    return context != nullptr;
}

void device::makeCurrent() {
    if (context) alcMakeContextCurrent(static_cast<ALCcontext*>(context));
}

// The order matters: a context must not be current when it is destroyed, and a device can only be
// closed once its contexts are gone. Each pointer is nulled, so the destructor may follow an
// explicit close.
void device::close() {
    if (context) {
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(context));
        context = nullptr;
    }
    if (handle) {
        alcCloseDevice(static_cast<ALCdevice*>(handle));
        handle = nullptr;
    }
    if (latest == this) latest = nullptr;
}

// out must hold two floats per frame, so 512 frames need room for 1024 floats. On false nothing
// has been written to it.
bool device::render(float* out, int frames) {
    if (!loopback || !context || frames <= 0) return false;
    auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(static_cast<ALCdevice*>(handle), "alcRenderSamplesSOFT"));
    if (!renderSamples) return false;
    renderSamples(static_cast<ALCdevice*>(handle), out, frames);
    return true;
}

unsigned createBuffer() {
    if (!currentContext()) return 0;
    ALuint b = 0;
    // OpenAL keeps the first error until it is read. Reading it here drops an older one, so the
    // check below judges this call alone.
    alGetError();
    alGenBuffers(1, &b);
    return alGetError() == AL_NO_ERROR ? b : 0;
}

// OpenAL refuses to delete a buffer still attached to a source, so delete the sources or detach
// them with setSourceBuffer(source, 0) first.
void deleteBuffer(unsigned buffer) {
    if (currentContext() && buffer) alDeleteBuffers(1, &buffer);
}

// size is in bytes and rate in Hz. OpenAL copies the samples, so the caller may free data
// afterwards. The call fails for other channel and bit combinations, and for a buffer that is
// attached to a source.
bool fillBuffer(unsigned buffer, int channels, int bits, const void* data, int size, int rate) {
    if (!currentContext() || !buffer) return false;
    ALenum format;
    if (channels == 1 && bits == 8) format = AL_FORMAT_MONO8;
    else if (channels == 1 && bits == 16) format = AL_FORMAT_MONO16;
    else if (channels == 2 && bits == 8) format = AL_FORMAT_STEREO8;
    else if (channels == 2 && bits == 16) format = AL_FORMAT_STEREO16;
    else return false;
    alGetError();
    alBufferData(buffer, format, data, size, rate);
    return alGetError() == AL_NO_ERROR;
}

static int bufferInt(unsigned buffer, ALenum what) {
    ALint v = 0;
    if (currentContext() && buffer) alGetBufferi(buffer, what, &v);
    return v;
}
int bufferSize(unsigned buffer) { return bufferInt(buffer, AL_SIZE); }
int bufferFrequency(unsigned buffer) { return bufferInt(buffer, AL_FREQUENCY); }
// 16-bit stereo gives 2 * (16 / 8) = 4. Without a context or for id 0 the result is 0, so check it
// before dividing by it.
int bufferBytesPerFrame(unsigned buffer) {
    return bufferInt(buffer, AL_CHANNELS) * (bufferInt(buffer, AL_BITS) / 8);
}

unsigned createSource() {
    if (!currentContext()) return 0;
    ALuint s = 0;
    alGetError();
    alGenSources(1, &s);
    return alGetError() == AL_NO_ERROR ? s : 0;
}

void deleteSource(unsigned source) {
    if (currentContext() && source) alDeleteSources(1, &source);
}

// Returns from the enclosing function, so it only fits void functions with a parameter called
// source. The caller's semicolon completes the return statement.
#define PLATFORM_AL_SOURCE_GUARD \
    if (!currentContext() || !source) return

// Buffer 0 detaches the current one. OpenAL rejects the change while the source is playing or
// paused, so stop it first.
void setSourceBuffer(unsigned source, unsigned buffer) { PLATFORM_AL_SOURCE_GUARD; alSourcei(source, AL_BUFFER, ALint(buffer)); }
void setLooping(unsigned source, bool loop) { PLATFORM_AL_SOURCE_GUARD; alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE); }
void setPitch(unsigned source, float pitch) { PLATFORM_AL_SOURCE_GUARD; alSourcef(source, AL_PITCH, pitch); }
void setGain(unsigned source, float gain) { PLATFORM_AL_SOURCE_GUARD; alSourcef(source, AL_GAIN, gain); }
void setPosition(unsigned source, const vec3& p) { PLATFORM_AL_SOURCE_GUARD; alSource3f(source, AL_POSITION, p.x, p.y, p.z); }
void setVelocity(unsigned source, const vec3& v) { PLATFORM_AL_SOURCE_GUARD; alSource3f(source, AL_VELOCITY, v.x, v.y, v.z); }
// When relative, the position counts from the listener, so 0, 0, 0 stays at the listener wherever
// it moves.
void setRelative(unsigned source, bool relative) { PLATFORM_AL_SOURCE_GUARD; alSourcei(source, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE); }
void setReferenceDistance(unsigned source, float d) { PLATFORM_AL_SOURCE_GUARD; alSourcef(source, AL_REFERENCE_DISTANCE, d); }
// Under the clamped distance model this is where attenuation stops growing; a source further away
// keeps that gain and does not fall silent.
void setMaxDistance(unsigned source, float d) { PLATFORM_AL_SOURCE_GUARD; alSourcef(source, AL_MAX_DISTANCE, d); }
void setRolloff(unsigned source, float f) { PLATFORM_AL_SOURCE_GUARD; alSourcef(source, AL_ROLLOFF_FACTOR, f); }
void play(unsigned source) { PLATFORM_AL_SOURCE_GUARD; alSourcePlay(source); }
void stop(unsigned source) { PLATFORM_AL_SOURCE_GUARD; alSourceStop(source); }
void setSecondOffset(unsigned source, float seconds) { PLATFORM_AL_SOURCE_GUARD; alSourcef(source, AL_SEC_OFFSET, seconds); }
// On a playing source this jumps at once; on a stopped one it takes effect at the next play.
void setByteOffset(unsigned source, int bytes) { PLATFORM_AL_SOURCE_GUARD; alSourcei(source, AL_BYTE_OFFSET, bytes); }

// The fallback is what callers see without a context or for id 0; the state queries pass
// AL_STOPPED, so a missing source counts as stopped.
static ALint sourceInt(unsigned source, ALenum what, ALint fallback) {
    ALint v = fallback;
    if (currentContext() && source) alGetSourcei(source, what, &v);
    return v;
}
static float sourceFloat(unsigned source, ALenum what) {
    ALfloat v = 0;
    if (currentContext() && source) alGetSourcef(source, what, &v);
    return v;
}
float getPitch(unsigned source) { return sourceFloat(source, AL_PITCH); }
float getGain(unsigned source) { return sourceFloat(source, AL_GAIN); }
// Not the opposite of isPlaying: a paused source, or one that was never played, answers false to
// both.
bool isStopped(unsigned source) { return sourceInt(source, AL_SOURCE_STATE, AL_STOPPED) == AL_STOPPED; }
bool isPlaying(unsigned source) { return sourceInt(source, AL_SOURCE_STATE, AL_STOPPED) == AL_PLAYING; }
int getByteOffset(unsigned source) { return sourceInt(source, AL_BYTE_OFFSET, 0); }

void setListenerGain(float gain) { if (currentContext()) alListenerf(AL_GAIN, gain); }
void setListenerPosition(const vec3& p) { if (currentContext()) alListener3f(AL_POSITION, p.x, p.y, p.z); }
void setListenerVelocity(const vec3& v) { if (currentContext()) alListener3f(AL_VELOCITY, v.x, v.y, v.z); }
void setListenerOrientation(const vec3& at, const vec3& up) {
    if (!currentContext()) return;
    // OpenAL takes both vectors in one array, the facing direction first and up second.
    ALfloat o[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
    alListenerfv(AL_ORIENTATION, o);
}
void setDopplerFactor(float factor) { if (currentContext()) alDopplerFactor(factor); }
void setSpeedOfSound(float unitsPerSecond) { if (currentContext()) alSpeedOfSound(unitsPerSecond); }
// The gain is reference / (reference + rolloff * (distance - reference)), with distance clamped
// between reference and maximum. With reference 1 and rolloff 1, a source 4 units away plays at 1
// / (1 + 3) = 0.25.
void useInverseDistanceClamped() { if (currentContext()) alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED); }

// Each true needs a later false, or the held changes stay unheard. Without the extension this does
// nothing and changes apply as they are made.
void deferUpdates(bool defer) {
    ALCcontext* c = currentContext();
    if (!c) return;
    if (!alIsExtensionPresent("AL_SOFT_deferred_updates")) return;
    if (defer) {
        auto f = reinterpret_cast<LPALDEFERUPDATESSOFT>(alGetProcAddress("alDeferUpdatesSOFT"));
        if (f) f();
    } else {
        auto f = reinterpret_cast<LPALPROCESSUPDATESSOFT>(alGetProcAddress("alProcessUpdatesSOFT"));
        if (f) f();
    }
}

vec3 getListenerPosition() {
    vec3 p;
    if (currentContext()) alGetListener3f(AL_POSITION, &p.x, &p.y, &p.z);
    return p;
}

float getListenerGain() {
    ALfloat g = 0;
    if (currentContext()) alGetListenerf(AL_GAIN, &g);
    return g;
}

// Either pointer may be null. Without a context both vectors come back as zeros, which is no
// usable orientation.
void getListenerOrientation(vec3* at, vec3* up) {
    ALfloat o[6] = {0, 0, 0, 0, 0, 0};
    if (currentContext()) alGetListenerfv(AL_ORIENTATION, o);
    if (at) *at = {o[0], o[1], o[2]};
    if (up) *up = {o[3], o[4], o[5]};
}

vec3 getSourcePosition(unsigned source) {
    vec3 p;
    if (currentContext() && source) alGetSource3f(source, AL_POSITION, &p.x, &p.y, &p.z);
    return p;
}

}  // namespace platformOpenAL
