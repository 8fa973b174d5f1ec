/*
 * Loads a whole wav file through the reader and starts instances that play from that memory. The
 * data is shared by the effect's instances, which therefore must not outlive the reader. An effect
 * whose file failed to load still exists, but hasData is false and play refuses it.
 */
#include "engine/sound/xaudio/simSoundeffect_xaudio.h"

#include "engine/core/simConsole.h"
#include "engine/sound/xaudio/simSound_xaudio.h"
#include "engine/sound/xaudio/simSoundeffectInstance_xaudio.h"
#include "platform/audio/platformWavReader.h"

simSoundeffect_xaudio::simSoundeffect_xaudio(simResourceParent* parent, const std::string& path, const std::string& options)
    : simSoundeffect(parent, path, options), reader(new platformWavReader()) {
    // With the system off the file is not opened, so the effect has nothing to play.
    if (!g_sound_xaudio || !g_sound_xaudio->isOn()) return;
    threeD = hasOption("3D");
    // A file that cannot be read whole is refused whole: no instance ever plays unread memory.
    if (!reader->open(path)) {
        simLog(reader->wasOpened() ? "Error reading wav file...\n" : "Error opening wav file...\n");
        return;
    }
}

// The base destructor also deletes instances, but it runs after the reader member is gone, too
// late for voices that were given its data.
simSoundeffect_xaudio::~simSoundeffect_xaudio() { deleteInstances(); }

bool simSoundeffect_xaudio::hasData() const { return reader->isLoaded() && !reader->getData().empty(); }
const std::vector<uint8_t>& simSoundeffect_xaudio::getData() const { return reader->getData(); }

int simSoundeffect_xaudio::getSampleRate() { return static_cast<int>(reader->getFormat().samplesPerSecond); }

// Data size over byte rate, in milliseconds: 88200 bytes at 176400 bytes per second last 500 ms. A
// rate of 0 yields 0 instead of a division by zero.
float simSoundeffect_xaudio::getDuration() {
    uint32_t rate = reader->getFormat().averageBytesPerSecond;
    if (rate == 0) return 0.0f;
    return static_cast<float>(reader->getDataSize()) / static_cast<float>(rate) * 1000.0f;
}

simSoundeffectInstance* simSoundeffect_xaudio::play(bool loop, float volume, float pitch, const simVector3& position,
                                                    const simVector3& velocity, simSoundHandle* handle) {
    if (!beginPlay(hasData(), handle)) return nullptr;
    playableValues(volume, pitch);
    // The new instance enters itself in the handle, the effect and the sound system, and it is
    // returned even if its voice could not be created.
    return new simSoundeffectInstance_xaudio(this, loop, volume, pitch, position, velocity, handle);
}
