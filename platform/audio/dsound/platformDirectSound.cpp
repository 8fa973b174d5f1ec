/*
 * Offers DirectSound-style sounds, buffers and a 3D listener on top of OpenAL. The manager opens
 * the device and lists the sounds; each sound owns one block of sample data and a pool of sources
 * that play it, which grows when none is free. 3D settings take effect at once or wait as pending
 * values until the listener commits them together. The manager must be initialised before sounds
 * are created, and sounds must be deleted through it, since it keeps plain pointers to them and to
 * 3D buffers with deferred changes.
 */
#include "platform/audio/dsound/platformDirectSound.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/platformWavReader.h"

namespace platformDirectSound {

namespace {
constexpr float speedOfSoundMetres = 343.3f;
// OpenAL needs a pitch above zero. For 44100 Hz samples this floor takes hold below about 43 Hz.
constexpr float minimumPitch = 1.0f / 1024.0f;
// Turns an attenuation into a linear gain, 10^(v / 2000): 0 gives 1, -2000 (-20 dB) gives 0.1. The
// lowest volume gives exactly 0, where the formula would leave a small remainder.
float attenuationToGain(long hundredthsOfDecibel) {
    long v = std::clamp(hundredthsOfDecibel, volumeMin, volumeMax);
    return v <= volumeMin ? 0.0f : std::pow(10.0f, static_cast<float>(v) / 2000.0f);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// buffer3D

void buffer3D::apply() {
    platformOpenAL::setPosition(source, applied.position);
    platformOpenAL::setVelocity(source, applied.velocity);
    // The inverse-distance formula has the reference distance as its numerator, so it must stay
    // above zero.
    platformOpenAL::setReferenceDistance(source, std::max(applied.minDistance, 1e-6f));
    platformOpenAL::setMaxDistance(source, applied.maxDistance);
    // DirectSound has one rolloff for the listener, OpenAL one per source, so the listener's value
    // is copied to the source here.
    if (owner) platformOpenAL::setRolloff(source, owner->theListener.getRolloffFactor());
}

void buffer3D::setPosition(const vec3& p, bool immediate) {
    // Starts from the pending values if there are any, so a deferred position followed by a
    // deferred velocity keeps both. Starting from the applied values would lose the first.
    buffer3DParameters next = hasPending ? pending : applied;
    next.position = p;
    _change(next, immediate);
}

void buffer3D::setVelocity(const vec3& v, bool immediate) {
    buffer3DParameters next = hasPending ? pending : applied;
    next.velocity = v;
    _change(next, immediate);
}

void buffer3D::setAllParameters(const buffer3DParameters& p, bool immediate) { _change(p, immediate); }

// An immediate change also applies what earlier deferred calls left pending, because the setters
// build on those values. The buffer may then still be in the manager's deferred list; the commit
// skips it since nothing is pending.
void buffer3D::_change(const buffer3DParameters& next, bool immediate) {
    pending = next;
    hasPending = true;
    if (immediate) {
        applied = pending;
        hasPending = false;
        apply();
    } else if (owner) {
        owner->defer(this);
    }
}

// ---------------------------------------------------------------------------------------------
// buffer

bool buffer::isPlaying() const { return platformOpenAL::isPlaying(source); }
void buffer::stop() { platformOpenAL::stop(source); }

void buffer::setVolume(long v) {
    volume = std::clamp(v, volumeMin, volumeMax);
    platformOpenAL::setGain(source, attenuationToGain(volume));
}

void buffer::setFrequency(long hz) {
    frequency = std::clamp(hz, frequencyMin, frequencyMax);
    // Playback rate is expressed as a ratio to the recorded rate: 22050 Hz on 44100 Hz samples
    // gives 0.5. Without a known sample rate the pitch stays 1.
    float pitch = sampleRate > 0 ? static_cast<float>(frequency) / static_cast<float>(sampleRate) : 1.0f;
    platformOpenAL::setPitch(source, std::max(pitch, minimumPitch));
}

void buffer::setPan(long p) { pan = std::clamp(p, -10000L, 10000L); }

void buffer::setCurrentPosition(long bytes) { platformOpenAL::setByteOffset(source, static_cast<int>(std::max(0L, bytes))); }

bool buffer::getCurrentPosition(long* bytes) const {
    // On failure the caller's value is left untouched.
    if (!source || !bytes) return false;
    *bytes = platformOpenAL::getByteOffset(source);
    return true;
}

void buffer::play(bool looping) {
    // Set on each start, since a reused source would otherwise keep the looping state of its
    // previous play.
    platformOpenAL::setLooping(source, looping);
    platformOpenAL::play(source);
}

// ---------------------------------------------------------------------------------------------
// sound

sound::~sound() {
    // The order matters: the manager must drop its pointer to the 3D part before the buffer is
    // freed, and the sources must go before the sample data, because OpenAL does not delete a
    // buffer still attached to a source.
    for (auto& b : buffers) {
        if (owner) owner->forget(&b->threeD);
        platformOpenAL::stop(b->source);
        platformOpenAL::deleteSource(b->source);
    }
    buffers.clear();
    platformOpenAL::deleteBuffer(data);
}

buffer* sound::getBuffer(int i) { return i >= 0 && i < getBufferCount() ? buffers[size_t(i)].get() : nullptr; }

// Null for a bad index and for a buffer made without 3D control. The result points into the buffer
// and ends with it.
buffer3D* sound::get3DBuffer(int i) {
    buffer* b = getBuffer(i);
    return b && (b->flags & ctrl3D) ? &b->threeD : nullptr;
}

// ---------------------------------------------------------------------------------------------
// listener

void listener::apply() {
    platformOpenAL::setListenerPosition(position);
    // DirectSound's frame is left-handed; mirroring the up vector keeps +x on the right in
    // OpenAL's right-handed frame without touching any position.
    platformOpenAL::setListenerOrientation(front, {-top.x, -top.y, -top.z});
    // The distance factor is metres per unit, so the speed is converted to units per second: with
    // 0.3048 (feet) it is 343.3 / 0.3048, about 1126. The lower limit prevents a division by zero.
    platformOpenAL::setSpeedOfSound(speedOfSoundMetres / std::max(distanceFactor, 1e-9f));
    platformOpenAL::setDopplerFactor(doppler);
}

void listener::setPosition(const vec3& p, bool immediate) {
    // The pending value is set in the immediate case too, so that a later commit does not bring
    // back an older one. Unlike a 3D buffer, an immediate change here leaves the listener's other
    // pending values waiting.
    pendingPosition = p;
    if (immediate) {
        position = p;
        apply();
    }
}

void listener::setOrientation(const vec3& f, const vec3& t, bool immediate) {
    pendingFront = f;
    pendingTop = t;
    if (immediate) {
        front = f;
        top = t;
        apply();
    }
}

void listener::setDistanceFactor(float f, bool immediate) {
    pendingDistanceFactor = f;
    if (immediate) {
        distanceFactor = f;
        apply();
    }
}

void listener::setDopplerFactor(float f, bool immediate) {
    pendingDoppler = f;
    if (immediate) {
        doppler = f;
        apply();
    }
}

void listener::setRolloffFactor(float f, bool immediate) {
    pendingRolloff = f;
    if (immediate) {
        rolloff = f;
        apply();
        // Applying the listener does not send the rolloff, so it is passed on to the sources of
        // existing 3D buffers here.
        if (owner)
            for (sound* s : owner->sounds)
                for (auto& b : s->buffers)
                    if (b->flags & ctrl3D) platformOpenAL::setRolloff(b->source, rolloff);
    }
}

void listener::commitDeferredSettings() {
    if (!owner) return;
    // Updates are held back until the end, so that listener and sources change together instead of
    // one after another.
    platformOpenAL::deferUpdates(true);
    // Compared before the assignments below, after which the two are equal.
    bool rolloffChanged = rolloff != pendingRolloff;
    position = pendingPosition;
    front = pendingFront;
    top = pendingTop;
    distanceFactor = pendingDistanceFactor;
    doppler = pendingDoppler;
    rolloff = pendingRolloff;
    apply();
    for (buffer3D* b : owner->deferred) {
        // An immediate change has already applied this buffer's values.
        if (!b->hasPending) continue;
        b->applied = b->pending;
        b->hasPending = false;
        b->apply();
    }
    owner->deferred.clear();
    // The loop above reached only buffers with deferred changes; a new rolloff concerns the other
    // 3D buffers as well.
    if (rolloffChanged)
        for (sound* s : owner->sounds)
            for (auto& b : s->buffers)
                if (b->flags & ctrl3D) platformOpenAL::setRolloff(b->source, rolloff);
    platformOpenAL::deferUpdates(false);
}

// ---------------------------------------------------------------------------------------------
// manager

manager::manager() : device(new platformOpenAL::device()) { theListener.owner = this; }

// Sounds go first because deleting their sources and data needs the device still open. Each
// deletion removes the sound from the list, which ends the loop.
manager::~manager() {
    while (!sounds.empty()) deleteSound(sounds.back());
    device->close();
}

bool manager::initialise(void* window, int cooperativeLevel) {
    if (!device->open(std::string()) || !device->createContext()) {
        device->close();
        return false;
    }
    // OpenAL calls act on the current context, so this comes before the distance model and
    // listener settings.
    device->makeCurrent();
    // Gain falls with distance between the minimum and maximum and is constant outside them. With
    // minimum 1, maximum 100 and rolloff 1, it is 1/2 at distance 2 and stays 1/100 at 200.
    platformOpenAL::useInverseDistanceClamped();
    theListener.apply();
    initialised = true;
    return true;
}

bool manager::setPrimaryBufferFormat(int channels, int samplesPerSecond, int bits) {
    // OpenAL mixes at the device's own rate; the primary format only has to be a valid one.
    return initialised && (channels == 1 || channels == 2) && samplesPerSecond > 0 && (bits == 8 || bits == 16);
}

listener* manager::get3DListener() { return initialised ? &theListener : nullptr; }

int manager::createSound(sound** out, const std::string& path, unsigned creationFlags, int algorithm, int bufferCount) {
    if (!out) return failed;
    *out = nullptr;
    if (!initialised || bufferCount < 1) return failed;
    platformWavReader reader;
    if (!reader.open(path)) return fileError;
    const platformWaveFormat& format = reader.getFormat();
    // Held by a unique pointer until complete, so a failure below releases the sources and data
    // made so far.
    auto s = std::make_unique<sound>();
    s->owner = this;
    s->data = platformOpenAL::createBuffer();
    if (!s->data || !platformOpenAL::fillBuffer(s->data, format.channels, format.bitsPerSample, reader.getData().data(),
                                                static_cast<int>(reader.getDataSize()),
                                                static_cast<int>(format.samplesPerSecond)))
        return failed;
    s->sampleRate = static_cast<int>(format.samplesPerSecond);
    s->dataSize = static_cast<int>(reader.getDataSize());
    s->bytesPerFrame = format.blockAlign;
    s->creationFlags = creationFlags;
    for (int i = 0; i < bufferCount; ++i)
        if (!addBuffer(s.get())) return failed;
    *out = s.release();
    // From here the manager deletes the sound, in deleteSound or its destructor; the caller's
    // pointer is only borrowed.
    sounds.push_back(*out);
    return ok;
}

// Adds one more source on the sound's shared sample data, so another simultaneous play costs no
// second copy of the samples.
bool manager::addBuffer(sound* s) {
    auto b = std::make_unique<buffer>();
    b->source = platformOpenAL::createSource();
    if (!b->source) return false;
    b->flags = s->creationFlags;
    b->sampleRate = s->sampleRate;
    b->frequency = s->sampleRate;
    platformOpenAL::setSourceBuffer(b->source, s->data);
    if (s->creationFlags & ctrl3D) {
        b->threeD.owner = this;
        b->threeD.source = b->source;
        b->threeD.apply();
    } else {
        // Without 3D control the source is placed relative to the listener, so the listener's
        // movement does not alter how it is heard.
        platformOpenAL::setRelative(b->source, true);
    }
    // Buffers are held by pointer, so those handed out by play and those in the deferred list stay
    // valid when this vector grows.
    s->buffers.push_back(std::move(b));
    return true;
}

// Uses the first buffer that is neither playing nor held, and adds one if there is none: with two
// buffers both playing, the third is created at index 2. Added buffers stay for later plays until
// the sound is deleted.
buffer* manager::play(sound* s, unsigned priority, unsigned playFlags, long volume, long frequency, long pan, int* index) {
    if (!s || s->buffers.empty()) return nullptr;
    int chosen = -1;
    for (int i = 0; i < s->getBufferCount(); ++i)
        if (!s->buffers[size_t(i)]->isPlaying() && !s->buffers[size_t(i)]->isHeld()) {
            chosen = i;
            break;
        }
    if (chosen < 0) {
        if (!addBuffer(s)) return nullptr;
        chosen = s->getBufferCount() - 1;
    }
    buffer* b = s->buffers[size_t(chosen)].get();
    // Settings are made before the start, so the sound does not begin with those of the previous
    // play. One without its control flag is ignored.
    if (b->flags & ctrlVolume) b->setVolume(volume);
    if (b->flags & ctrlFrequency) b->setFrequency(frequency);
    if (b->flags & ctrlPan) b->setPan(pan);
    b->play((playFlags & playLooping) != 0);
    if (index) *index = chosen;
    return b;
}

// Buffers and 3D buffers obtained from the sound become invalid with it.
void manager::deleteSound(sound* s) {
    if (!s) return;
    sounds.erase(std::remove(sounds.begin(), sounds.end(), s), sounds.end());
    delete s;
}

// Each buffer is listed once however many changes it defers, since its pending values already
// combine them.
void manager::defer(buffer3D* b) {
    if (std::find(deferred.begin(), deferred.end(), b) == deferred.end()) deferred.push_back(b);
}

void manager::forget(buffer3D* b) { deferred.erase(std::remove(deferred.begin(), deferred.end(), b), deferred.end()); }

}  // namespace platformDirectSound
