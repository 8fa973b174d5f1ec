/*
 * Turns a RIFF WAVE image into a checked format and a vector of PCM bytes. open reads the whole
 * file into memory and passes it to parse, which walks the chunks once, noting the format and
 * where the samples lie, and judges them only after the walk. Refusals go through fail, which
 * clears samples and format together.
 */
#include "platform/audio/platformWavReader.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {
// Built byte by byte, so neither the host's byte order nor alignment matters: 44 AC 00 00 reads as
// 44100.
uint32_t readU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
constexpr uint16_t formatPcm = 1;
constexpr uint32_t largestFile = 0x7FFFFFFF;
}  // namespace

// Always returns false so that callers can refuse in one statement. It leaves opened alone, which
// lets wasOpened tell an unreadable file from a refused one.
bool platformWavReader::fail(const std::string& text) {
    error = text;
    data.clear();
    format = platformWaveFormat();
    loaded = false;
    return false;
}

bool platformWavReader::open(const std::string& path) {
    opened = false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open " + path);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fail("cannot read " + path);
    opened = true;
    return parse(bytes.data(), bytes.size());
}

bool platformWavReader::parse(const uint8_t* bytes, size_t size) {
    data.clear();
    loaded = false;
    error.clear();
    if (!bytes || size < 12) return fail("file too short for a RIFF header");
    if (size > largestFile) return fail("file too large");
    if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return fail("not a RIFF WAVE file");

    // The RIFF size may overstate the file (interrupted writers): the file bounds the walk.
    size_t end = size;
    // Added in 64 bits so that a size field of 0xFFFFFFFF cannot wrap to a small number. A smaller
    // RIFF size cuts off trailing bytes; one that would end inside the header is ignored.
    uint64_t riffEnd = uint64_t(readU32(bytes + 4)) + 8;
    if (riffEnd >= 12 && riffEnd < end) end = static_cast<size_t>(riffEnd);

    bool haveFormat = false;
    const uint8_t* samples = nullptr;
    size_t sampleBytes = 0;
    size_t pos = 12;
    // pos never passes end, so the unsigned subtraction cannot wrap.
    while (end - pos >= 8) {
        const uint8_t* chunk = bytes + pos;
        uint32_t chunkSize = readU32(chunk + 4);
        size_t remaining = end - pos - 8;
        // Comparing with what remains avoids adding an unchecked size to pos, which could overflow
        // where size_t has 32 bits.
        if (chunkSize > remaining) {
            if (std::memcmp(chunk, "data", 4) == 0) return fail("data chunk runs past the end of the file");
            if (std::memcmp(chunk, "fmt ", 4) == 0) return fail("fmt chunk runs past the end of the file");
            break;  // an unknown damaged chunk after what we need ends the walk
        }
        const uint8_t* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16) return fail("fmt chunk too short");
            format.formatTag = readU16(body);
            format.channels = readU16(body + 2);
            format.samplesPerSecond = readU32(body + 4);
            format.bitsPerSample = readU16(body + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0 && !samples) {
            // Points into the caller's bytes until the copy at the end. The first data chunk wins,
            // and an empty one still counts as found.
            samples = body;
            sampleBytes = chunkSize;
        }
        // Chunks are padded to an even size; a missing pad byte at the very end is tolerated.
        size_t step = 8 + size_t(chunkSize) + (chunkSize & 1);
        if (step > end - pos) break;
        pos += step;
    }

    if (!haveFormat) return fail("no fmt chunk");
    if (!samples) return fail("no data chunk");
    if (format.formatTag != formatPcm) return fail("not PCM");
    if (format.channels != 1 && format.channels != 2) return fail("unsupported channel count");
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return fail("unsupported bits per sample");
    if (format.samplesPerSecond < 1000 || format.samplesPerSecond > 384000) return fail("unsupported sample rate");

    // The frame size and byte rate follow from the checked fields, never from the file.
    format.blockAlign = static_cast<uint16_t>(format.channels * format.bitsPerSample / 8);
    format.averageBytesPerSecond = format.samplesPerSecond * format.blockAlign;
    // For 16-bit stereo a frame is 4 bytes, so 4099 bytes are cut to 4096.
    sampleBytes -= sampleBytes % format.blockAlign;  // whole frames only
    data.assign(samples, samples + sampleBytes);
    loaded = true;
    return true;
}

// clear alone would keep the memory allocated, hence the request to shrink.
void platformWavReader::close() {
    data.clear();
    data.shrink_to_fit();
    loaded = false;
}
