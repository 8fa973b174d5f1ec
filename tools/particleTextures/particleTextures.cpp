/*
 * Paints square particle sprites from formulas and turns them into TGA bytes. A shading function
 * receives each pixel's position in -1..1 and returns a packed colour, so shapes keep their
 * proportions at any size. The shape lives mostly in alpha, while the colour stays nearly even.
 * The resulting images carry file names, and encoding is a separate step on a single image.
 */
#include "tools/particleTextures/particleTextures.h"

#include <algorithm>
#include <cmath>

#include "tools/imageWriter/imageFiles.h"
#include "tools/imageWriter/valueNoise.h"

namespace particleTextures {
namespace {

using valueNoise::fractalNoise;
using valueNoise::smoothstep;

uint32_t argb(float a, float r, float g, float b) {
    // Clamping comes first because a value above 1 would spill into the neighbouring channel's
    // bits; 0.5 becomes 128.
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255)); };
    return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

template <typename F>
image draw(int size, F shade) {
    image img;
    img.size = size;
    img.pixels.resize(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Centre of the pixel in -1..1.
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1;
            float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1;
            // Rows are stored one after another, starting with the one nearest v = -1.
            img.pixels[static_cast<size_t>(y) * size + x] = shade(u, v);
        }
    return img;
}

// A soft puff: a falloff to the edge, broken up by noise.
image puff(int size, int seed, float r, float g, float b) {
    return draw(size, [=](float u, float v) {
        float d = std::sqrt(u * u + v * v);
        float n = fractalNoise(u * 3 + 7, v * 3 + 3, seed);
        // Noise of 0.45 leaves the rim in place; 0.65 adds 0.1 to the distance, so the puff ends
        // at 0.9 instead of 1.
        float body = 1 - smoothstep(0.35f, 1.0f, d + (n - 0.45f) * 0.5f);
        float shade = 0.85f + 0.15f * n;
        return argb(body * 0.9f, r * shade, g * shade, b * shade);
    });
}

}  // namespace

std::vector<std::pair<std::string, image>> drawAll(int size) {
    std::vector<std::pair<std::string, image>> out;
    out.emplace_back("particle_smoke.tga", puff(size, 11, 1.0f, 1.0f, 1.0f));
    out.emplace_back("particle_dust.tga", puff(size, 23, 0.85f, 0.75f, 0.6f));
    // Spray: a cluster of bright droplets thinning out to the rim.
    out.emplace_back("particle_splash.tga", draw(size, [size](float u, float v) {
        float d = std::sqrt(u * u + v * v);
        float dots = smoothstep(0.62f, 0.8f, fractalNoise(u * 6 + 1, v * 6 + 5, 37));
        float haze = 0.35f * (1 - smoothstep(0.0f, 0.9f, d));
        // Taking the larger value keeps droplets from brightening where they overlap the haze,
        // which peaks at 0.35 in the centre.
        float a = std::max(dots * (1 - smoothstep(0.6f, 1.0f, d)), haze);
        (void)size;
        return argb(a, 0.92f, 0.96f, 1.0f);
    }));
    // Foam: a soft elongated streak with a broken edge, long along v.
    out.emplace_back("particle_wake.tga", draw(size, [](float u, float v) {
        // Scaling u narrows the streak: at noise 0.45 it ends at |u| = 0.625, while along v it
        // reaches the edge.
        float across = std::fabs(u) * 1.6f;
        float n = fractalNoise(u * 4 + 2, v * 2 + 9, 41);
        float a = (1 - smoothstep(0.3f, 1.0f, across + (n - 0.45f) * 0.6f)) * (1 - smoothstep(0.6f, 1.0f, std::fabs(v)));
        return argb(a * 0.85f, 0.95f, 0.98f, 1.0f);
    }));
    // Ripple: a thin bright ring with a faint inner wash.
    out.emplace_back("particle_ripple.tga", draw(size, [](float u, float v) {
        float d = std::sqrt(u * u + v * v);
        // A bell curve peaking at radius 0.8; at 0.87 it has dropped to about 0.37.
        float ring = std::exp(-std::pow((d - 0.8f) / 0.07f, 2.0f));
        float inner = 0.15f * (1 - smoothstep(0.5f, 0.8f, d));
        return argb(std::min(1.0f, ring + inner), 0.9f, 0.95f, 1.0f);
    }));
    return out;
}

// Shifts fix the byte order whatever the machine's endianness. Only one side length is passed on,
// so the image must be square.
std::string encodeTga(const image& img) {
    std::string bgra;
    bgra.reserve(img.pixels.size() * 4);
    for (uint32_t p : img.pixels) {
        bgra.push_back(static_cast<char>(p & 0xFF));          // blue
        bgra.push_back(static_cast<char>((p >> 8) & 0xFF));   // green
        bgra.push_back(static_cast<char>((p >> 16) & 0xFF));  // red
        bgra.push_back(static_cast<char>((p >> 24) & 0xFF));  // alpha
    }
    return imageFiles::tga32(img.size, bgra);
}

}  // namespace particleTextures
