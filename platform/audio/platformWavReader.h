#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The wave format of a RIFF WAV file, as its "fmt " chunk gives it (PCM only).
struct platformWaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;  // samplesPerSecond * blockAlign
    uint16_t blockAlign = 0;             // bytes per frame: channels * bitsPerSample / 8
    uint16_t bitsPerSample = 0;
};

// Reads RIFF WAV files: PCM, 8 or 16 bits, mono or stereo. Unknown chunks are skipped, odd
// chunk sizes are padded, and every size is checked against the bytes the file holds: a file
// that fails any check is refused as a whole, so no caller ever sees half-filled sample data.
class platformWavReader {
public:
    // Reads and parses a file; false (with getError()) when it cannot be read or is refused.
    bool open(const std::string& path);
    // Parses a file image held in memory.
    bool parse(const uint8_t* bytes, size_t size);
    // Drops the samples; the format stays readable.
    void close();

    bool isLoaded() const { return loaded; }
    // False when the last open could not read the file at all (as opposed to refusing it).
    bool wasOpened() const { return opened; }
    const platformWaveFormat& getFormat() const { return format; }
    uint32_t getDataSize() const { return static_cast<uint32_t>(data.size()); }
    const std::vector<uint8_t>& getData() const { return data; }
    const std::string& getError() const { return error; }

private:
    bool fail(const std::string& text);

    platformWaveFormat format;
    std::vector<uint8_t> data;
    std::string error;
    bool loaded = false;
    bool opened = false;
};
