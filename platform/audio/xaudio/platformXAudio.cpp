/*
 * Plays PCM through FAudio: an engine owns the audio object and its mastering voice, and each
 * voice plays the buffers submitted to it. Call create, createMasteringVoice and initialise3D in
 * that order, because the second finds the channel count and speaker mask that the 3-D calculation
 * uses. calculate3D only computes; its results are heard once they are put on a voice with
 * setOutputMatrix and setFrequencyRatio. Voices keep plain pointers to objects the engine owns, so
 * they must be destroyed before it.
 */
#include "platform/audio/xaudio/platformXAudio.h"

#include <F3DAudio.h>
#include <FAudio.h>

namespace platformXAudio {

namespace {
bool refused = false;
FAudio* fa(void* p) { return static_cast<FAudio*>(p); }
FAudioSourceVoice* fv(void* p) { return static_cast<FAudioSourceVoice*>(p); }
F3DAUDIO_VECTOR fvec(const vec3& v) { return F3DAUDIO_VECTOR{v.x, v.y, v.z}; }
}  // namespace

void refuseEngine(bool on) { refused = on; }

engine::~engine() { destroy(); }

bool engine::create() {
    if (refused) return false;
    FAudio* created = nullptr;
    if (FAudioCreate(&created, 0, FAUDIO_DEFAULT_PROCESSOR) != 0 || !created) return false;
    audio = created;
    return true;
}

bool engine::createMasteringVoice() {
    if (!audio) return false;
    FAudioMasteringVoice* master = nullptr;
    if (FAudio_CreateMasteringVoice(fa(audio), &master, FAUDIO_DEFAULT_CHANNELS, FAUDIO_DEFAULT_SAMPLERATE, 0, 0, nullptr) != 0 || !master)
        return false;
    mastering = master;
    FAudioDeviceDetails details{};
    if (FAudio_GetDeviceDetails(fa(audio), 0, &details) == 0) {
        outputChannels = details.OutputFormat.Format.nChannels;
        channelMask = details.OutputFormat.dwChannelMask;
    }
    FAudioVoiceDetails voiceDetails{};
    FAudioVoice_GetVoiceDetails(master, &voiceDetails);
    // The mastering voice's input width takes precedence over the device's channel count, since a
    // source voice's output matrix must match the voice it feeds.
    if (voiceDetails.InputChannels > 0) outputChannels = static_cast<int>(voiceDetails.InputChannels);
    // Without a mask from the device, F3DAudio would have no speakers to pan between.
    if (channelMask == 0) channelMask = outputChannels == 1 ? SPEAKER_MONO : SPEAKER_STEREO;
    return true;
}

// speedOfSound must be in the same units per second as the velocities given to calculate3D. A
// filled handle is also how calculate3D knows that this has run.
void engine::initialise3D(float speedOfSound) {
    handle3D.assign(F3DAUDIO_HANDLE_BYTESIZE, 0);
    F3DAudioInitialize(channelMask, speedOfSound, handle3D.data());
}

void engine::setMasterVolume(float volume) {
    if (mastering) FAudioVoice_SetVolume(static_cast<FAudioMasteringVoice*>(mastering), volume, FAUDIO_COMMIT_NOW);
}

float engine::getMasterVolume() const {
    float v = 0;
    if (mastering) FAudioVoice_GetVolume(static_cast<FAudioMasteringVoice*>(mastering), &v);
    return v;
}

// matrix must hold one float per output channel, as the emitter is mono. Before initialise3D the
// call returns without touching matrix or dopplerFactor, so callers should preset both.
void engine::calculate3D(const listener& l, const emitter& e, float* matrix, float* dopplerFactor) const {
    if (handle3D.empty() || outputChannels <= 0) return;
    F3DAUDIO_LISTENER fl{};
    fl.OrientFront = fvec(l.front);
    fl.OrientTop = fvec(l.top);
    fl.Position = fvec(l.position);
    fl.Velocity = fvec(l.velocity);
    // Null cones make the listener and the emitter equally sensitive in all directions.
    fl.pCone = nullptr;
    F3DAUDIO_EMITTER fe{};
    fe.pCone = nullptr;
    fe.OrientFront = fvec(e.front);
    fe.OrientTop = fvec(e.top);
    fe.Position = fvec(e.position);
    fe.Velocity = fvec(e.velocity);
    fe.InnerRadius = 0;
    fe.InnerRadiusAngle = 0;
    fe.ChannelCount = 1;
    fe.pChannelAzimuths = nullptr;
    // No volume curve is set, so the default falloff applies: full level up to this distance, then
    // scaler / distance. With a scaler of 10, an emitter 40 units away is at 0.25 before panning.
    fe.CurveDistanceScaler = e.curveDistanceScaler;
    fe.DopplerScaler = e.dopplerScaler;
    F3DAUDIO_DSP_SETTINGS settings{};
    settings.pMatrixCoefficients = matrix;
    settings.pDelayTimes = nullptr;
    settings.SrcChannelCount = 1;
    settings.DstChannelCount = static_cast<uint32_t>(outputChannels);
    settings.DopplerFactor = 1.0f;
    // The cast is needed because F3DAudio takes a non-const handle while this method is const.
    F3DAudioCalculate(const_cast<uint8_t*>(handle3D.data()), &fl, &fe,
                      F3DAUDIO_CALCULATE_MATRIX | F3DAUDIO_CALCULATE_DOPPLER, &settings);
    if (dopplerFactor) *dopplerFactor = settings.DopplerFactor;
}

// The mastering voice belongs to the audio object, so it goes first. The nulled pointers make a
// second call harmless.
void engine::destroy() {
    if (mastering) {
        FAudioVoice_DestroyVoice(static_cast<FAudioMasteringVoice*>(mastering));
        mastering = nullptr;
    }
    if (audio) {
        FAudio_StopEngine(fa(audio));
        FAudio_Release(fa(audio));
        audio = nullptr;
    }
}

voice::~voice() { destroy(); }

// An existing voice is destroyed first, so one object can be reused for another format.
// maxFrequencyRatio is the ceiling for later setFrequencyRatio calls.
bool voice::create(engine& owner, const waveFormat& format, float maxFrequencyRatio) {
    destroy();
    if (!owner.native()) return false;
    FAudioWaveFormatEx wf{};
    wf.wFormatTag = FAUDIO_FORMAT_PCM;
    wf.nChannels = static_cast<uint16_t>(format.channels);
    wf.nSamplesPerSec = static_cast<uint32_t>(format.samplesPerSecond);
    wf.wBitsPerSample = static_cast<uint16_t>(format.bitsPerSample);
    // 16-bit stereo gives 2 * 16 / 8 = 4 bytes per frame, hence 176400 bytes per second at 44100
    // Hz.
    wf.nBlockAlign = static_cast<uint16_t>(format.channels * format.bitsPerSample / 8);
    wf.nAvgBytesPerSec = wf.nSamplesPerSec * wf.nBlockAlign;
    wf.cbSize = 0;
    FAudioSourceVoice* created = nullptr;
    if (FAudio_CreateSourceVoice(fa(owner.native()), &created, &wf, 0, maxFrequencyRatio, nullptr, nullptr, nullptr) != 0)
        return false;
    native = created;
    // Not owned; kept because the matrix calls must name the voice this one feeds.
    destination = owner.masteringVoice();
    return true;
}

void voice::destroy() {
    if (!native) return;
    FAudioSourceVoice_Stop(fv(native), 0, FAUDIO_COMMIT_NOW);
    FAudioVoice_DestroyVoice(fv(native));
    native = nullptr;
}

// FAudio does not copy the samples: data must stay valid until the buffer has finished or the
// voice is destroyed. size is in bytes, playBegin in frames.
bool voice::submit(const uint8_t* data, uint32_t size, uint32_t playBegin, bool loop) {
    if (!native) return false;
    FAudioBuffer buffer{};
    // Marks the buffer as the end of its stream, so that the voice expects no further one to
    // follow.
    buffer.Flags = FAUDIO_END_OF_STREAM;
    buffer.AudioBytes = size;
    buffer.pAudioData = data;
    buffer.PlayBegin = playBegin;
    // Zero lengths mean up to the end of the data. As the loop begins at 0, a looping sound
    // started at frame 1000 plays to its end and then repeats from frame 0, not from 1000.
    buffer.PlayLength = 0;
    buffer.LoopBegin = 0;
    buffer.LoopLength = 0;
    buffer.LoopCount = loop ? FAUDIO_LOOP_INFINITE : 0;
    buffer.pContext = nullptr;
    return FAudioSourceVoice_SubmitSourceBuffer(fv(native), &buffer, nullptr) == 0;
}

void voice::start() {
    if (native) FAudioSourceVoice_Start(fv(native), 0, FAUDIO_COMMIT_NOW);
}
// The queue and the play position are kept, so start resumes where the voice stopped.
void voice::stop() {
    if (native) FAudioSourceVoice_Stop(fv(native), 0, FAUDIO_COMMIT_NOW);
}
void voice::setVolume(float volume) {
    if (native) FAudioVoice_SetVolume(fv(native), volume, FAUDIO_COMMIT_NOW);
}
// Relative to the voice's own rate: 0.5 plays 44100 Hz samples at 22050 Hz, an octave lower.
void voice::setFrequencyRatio(float ratio) {
    if (native) FAudioSourceVoice_SetFrequencyRatio(fv(native), ratio, FAUDIO_COMMIT_NOW);
}
// matrix holds sourceChannels * destinationChannels levels; the one from source s to destination d
// is at sourceChannels * d + s.
void voice::setOutputMatrix(int sourceChannels, int destinationChannels, const float* matrix) {
    if (native)
        FAudioVoice_SetOutputMatrix(fv(native), static_cast<FAudioVoice*>(destination), static_cast<uint32_t>(sourceChannels),
                                    static_cast<uint32_t>(destinationChannels), matrix, FAUDIO_COMMIT_NOW);
}
float voice::getVolume() const {
    float v = 0;
    if (native) FAudioVoice_GetVolume(fv(native), &v);
    return v;
}
float voice::getFrequencyRatio() const {
    float r = 0;
    if (native) FAudioSourceVoice_GetFrequencyRatio(fv(native), &r);
    return r;
}
void voice::getOutputMatrix(int sourceChannels, int destinationChannels, float* matrix) const {
    if (native)
        FAudioVoice_GetOutputMatrix(fv(native), static_cast<FAudioVoice*>(destination), static_cast<uint32_t>(sourceChannels),
                                    static_cast<uint32_t>(destinationChannels), matrix);
}
// Counts the buffer being played as well, so it drops to 0 only when everything has finished; an
// endlessly looping buffer stays counted.
int voice::queuedBuffers() const {
    if (!native) return 0;
    FAudioVoiceState state{};
    FAudioSourceVoice_GetState(fv(native), &state, 0);
    return static_cast<int>(state.BuffersQueued);
}
// Counts frames, without the playBegin offset given to submit. FAudio restarts the count when an
// end-of-stream buffer finishes, and submit marks each buffer so; during a loop it keeps growing
// past the sound's length.
uint64_t voice::samplesPlayed() const {
    if (!native) return 0;
    FAudioVoiceState state{};
    FAudioSourceVoice_GetState(fv(native), &state, 0);
    return state.SamplesPlayed;
}

}  // namespace platformXAudio
