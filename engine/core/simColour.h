#pragma once
#include <cstdint>
#include <cstdio>

// The colour record of scripts, files and GUI drawing: four integers meant to be 0..255.
// It reaches the graphics device packed as one 32-bit ARGB word.
class simColour {
public:
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;

    // Stores each value clamped to 0..255.
    void set(int alpha, int red, int green, int blue);
    void fromARGB(uint32_t packed);
    // The packed word: alpha in the top byte, then red, green, blue (low 8 bits of each).
    uint32_t toD3DColor() const;
    // Reads alpha, red, green, blue as four 32-bit little-endian integers, without clamping.
    void read(FILE* file);
    // Each field a * (1 - t) + b * t, truncated toward zero.
    void interpolate(const simColour& a, const simColour& b, float t);
    int maxComponent() const;

    bool operator!=(const simColour& other) const {
        return red != other.red || green != other.green || blue != other.blue || alpha != other.alpha;
    }
    bool operator==(const simColour& other) const { return !(*this != other); }
};
