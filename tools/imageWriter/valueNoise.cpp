/*
 * Makes repeatable noise without stored state: hashNoise gives each lattice point a value,
 * smoothNoise blends the four around a position, and fractalNoise sums that at rising frequencies.
 */
#include "tools/imageWriter/valueNoise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace valueNoise {

float hashNoise(int x, int y, int seed) {
    // Unsigned arithmetic wraps, so negative coordinates and large products stay well defined.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float smoothNoise(float x, float y, int seed) {
    // floor rather than a plain cast keeps the fraction in 0..1 below zero: -0.25 gives cell -1
    // and fraction 0.75.
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = hashNoise(xi, yi, seed), b = hashNoise(xi + 1, yi, seed);
    float c = hashNoise(xi, yi + 1, seed), d = hashNoise(xi + 1, yi + 1, seed);
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

float fractalNoise(float x, float y, int seed) {
    float sum = 0, amplitude = 0.5f, frequency = 1;
    for (int octave = 0; octave < 4; ++octave) {
        // The weights 0.5, 0.25, 0.125 and 0.0625 add up to 0.9375.
        sum += amplitude * smoothNoise(x * frequency, y * frequency, seed + octave);
        amplitude *= 0.5f;
        frequency *= 2;
    }
    return sum;
}

float smoothstep(float e0, float e1, float x) {
    // e0 and e1 must differ. With 2 and 6, x = 3 gives t = 0.25 and a result of about 0.156.
    float t = std::min(1.0f, std::max(0.0f, (x - e0) / (e1 - e0)));
    return t * t * (3 - 2 * t);
}

}  // namespace valueNoise
