#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// Builds small RIFF WAV images for the audio tests: chunks are appended in the order given,
// so a test can place, pad, damage or leave out any of them.
namespace wavWriter {

inline void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

// A chunk with its header; declaredSize overrides the size field (to lie about it).
inline std::string chunk(const std::string& id, const std::string& body, int64_t declaredSize = -1, bool pad = true) {
    std::string s = id;
    put32(s, static_cast<uint32_t>(declaredSize >= 0 ? declaredSize : static_cast<int64_t>(body.size())));
    s += body;
    if (pad && (body.size() & 1)) s.push_back('\0');
    return s;
}

inline std::string fmtBody(int channels, int rate, int bits, int formatTag = 1) {
    std::string s;
    put16(s, static_cast<uint16_t>(formatTag));
    put16(s, static_cast<uint16_t>(channels));
    put32(s, static_cast<uint32_t>(rate));
    put32(s, static_cast<uint32_t>(rate * channels * bits / 8));
    put16(s, static_cast<uint16_t>(channels * bits / 8));
    put16(s, static_cast<uint16_t>(bits));
    return s;
}

// The RIFF header around the chunks; riffSize overrides the size field.
inline std::string riff(const std::string& chunks, int64_t riffSize = -1) {
    std::string s = "RIFF";
    put32(s, static_cast<uint32_t>(riffSize >= 0 ? riffSize : static_cast<int64_t>(chunks.size() + 4)));
    s += "WAVE";
    s += chunks;
    return s;
}

// Samples of a sine wave: 16-bit signed or 8-bit unsigned, every channel the same.
inline std::string sine(int channels, int rate, int bits, int frames, double hertz = 440.0, double amplitude = 0.5) {
    std::string s;
    for (int i = 0; i < frames; ++i) {
        double v = amplitude * std::sin(2.0 * M_PI * hertz * i / rate);
        for (int c = 0; c < channels; ++c) {
            if (bits == 16) put16(s, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0))));
            else s.push_back(static_cast<char>(static_cast<uint8_t>(std::lround(128.0 + v * 127.0))));
        }
    }
    return s;
}

// A complete, well-formed file.
inline std::string file(int channels, int rate, int bits, int frames, double hertz = 440.0) {
    return riff(chunk("fmt ", fmtBody(channels, rate, bits)) + chunk("data", sine(channels, rate, bits, frames, hertz)));
}

}  // namespace wavWriter
