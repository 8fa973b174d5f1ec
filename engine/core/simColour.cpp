/*
 * Converts a colour between four separate integers, a packed ARGB word and a file record. Only set
 * clamps; values from read or interpolate are stored as they come.
 */
#include "engine/core/simColour.h"

#include <algorithm>

namespace {
int clampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Leaves out unchanged when fewer than four bytes remain.
bool readInt32(FILE* file, int& out) {
    unsigned char b[4];
    if (std::fread(b, 1, 4, file) != 4) return false;
    out = static_cast<int>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
    return true;
}
}  // namespace

void simColour::set(int a, int r, int g, int b) {
    alpha = clampByte(a);
    red = clampByte(r);
    green = clampByte(g);
    blue = clampByte(b);
}

// For example, 0x80FF4000 gives alpha 128, red 255, green 64 and blue 0.
void simColour::fromARGB(uint32_t packed) {
    alpha = static_cast<int>((packed >> 24) & 0xFF);
    red = static_cast<int>((packed >> 16) & 0xFF);
    green = static_cast<int>((packed >> 8) & 0xFF);
    blue = static_cast<int>(packed & 0xFF);
}

uint32_t simColour::toD3DColor() const {
    // The mask wraps instead of clamping: 256 packs as 0 and -1 as 255.
    return (static_cast<uint32_t>(alpha & 0xFF) << 24) | (static_cast<uint32_t>(red & 0xFF) << 16) |
           (static_cast<uint32_t>(green & 0xFF) << 8) | static_cast<uint32_t>(blue & 0xFF);
}

void simColour::read(FILE* file) {
    if (!file) return;
    // Reads into temporaries so that a file ending early leaves the whole colour unchanged.
    int a = alpha, r = red, g = green, b = blue;
    if (!readInt32(file, a) || !readInt32(file, r) || !readInt32(file, g) || !readInt32(file, b)) return;
    alpha = a;
    red = r;
    green = g;
    blue = b;
}

void simColour::interpolate(const simColour& a, const simColour& b, float t) {
    // t is not limited to 0..1: from 100 to 200, 0.25 gives 125 and 1.5 gives 250.
    auto mix = [t](int x, int y) { return static_cast<int>(x * (1.0f - t) + y * t); };
    red = mix(a.red, b.red);
    green = mix(a.green, b.green);
    blue = mix(a.blue, b.blue);
    alpha = mix(a.alpha, b.alpha);
}

// Alpha takes no part.
int simColour::maxComponent() const { return std::max(red, std::max(green, blue)); }
