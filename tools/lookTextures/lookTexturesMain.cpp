// lookTextures <output folder>: draws the textures of the site's looks into the folder:
// "sunGlow.bmp", the sun's glow: a white disc, bright in the middle and fading out to
// transparent at its rim, with a faint wider halo (32-bit BMP with alpha); "flag.bmp", a flag
// cloth of red and white bands along its length; "windsock.bmp", the windsock's orange and
// white rings; for the water: "rotorRipple.bmp", a soft white ring that the ripples draw into
// the ripple texture; "wakeTexture_001.bmp", the foam of a wake (u across it, v from its back to
// its head); and in the subfolder "water" the 32 caustic frames "caust00.tga" to "caust31.tga",
// a seamless network of light that loops over the frames; "white.bmp", plain white, which the
// water takes in place of a missing mask. Each file is written to a temporary name and renamed over the target.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "tools/imageWriter/imageFiles.h"

namespace {

using imageFiles::bmp32;
using imageFiles::tga32;
using imageFiles::writeAtomically;

std::string sunGlow(int size) {
    std::string pixels;
    float half = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x + 0.5f - half, y + 0.5f - half) / half;  // 0 centre, 1 rim
            float core = std::exp(-d * d * 18.0f);
            float halo = std::max(0.0f, 1.0f - d) * std::max(0.0f, 1.0f - d) * 0.45f;
            float a = std::min(1.0f, core + halo);
            // A touch of warm colour in the halo, white in the core.
            float warm = 1.0f - core;
            pixels += static_cast<char>(static_cast<int>(255 * (1.0f - 0.18f * warm)));  // blue
            pixels += static_cast<char>(static_cast<int>(255 * (1.0f - 0.06f * warm)));  // green
            pixels += static_cast<char>(255);                                              // red
            pixels += static_cast<char>(static_cast<int>(255 * a + 0.5f));
        }
    return pixels;
}

// Bands across u (along the cloth, which tiles it 2.5 or 3.75 times) in two colours, with a
// slightly darker seam between them.
std::string bands(int size, int count, uint32_t first, uint32_t second) {
    std::string pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int band = x * count / size;
            uint32_t c = band % 2 == 0 ? first : second;
            bool seam = (x * count) % size < count;
            float shade = seam ? 0.85f : 1.0f;
            pixels += static_cast<char>(static_cast<int>((c & 0xFF) * shade));
            pixels += static_cast<char>(static_cast<int>(((c >> 8) & 0xFF) * shade));
            pixels += static_cast<char>(static_cast<int>(((c >> 16) & 0xFF) * shade));
            pixels += static_cast<char>(255);
        }
    return pixels;
}

void putPixel(std::string& pixels, float r, float g, float b, float a) {
    auto byte = [](float v) { return static_cast<char>(static_cast<int>(std::min(1.0f, std::max(0.0f, v)) * 255 + 0.5f)); };
    pixels += byte(b);
    pixels += byte(g);
    pixels += byte(r);
    pixels += byte(a);
}

// A ring of radius 0.7 (of the half size), soft on both sides, with a fainter inner ring.
std::string ring(int size) {
    std::string pixels;
    float half = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x + 0.5f - half, y + 0.5f - half) / half;
            float outer = std::exp(-std::pow((d - 0.72f) / 0.09f, 2.0f));
            float inner = 0.45f * std::exp(-std::pow((d - 0.42f) / 0.07f, 2.0f));
            putPixel(pixels, 1, 1, 1, d >= 1 ? 0 : std::min(1.0f, outer + inner));
        }
    return pixels;
}

// Foam along the two edges of the strip and a little in its middle, strongest at the head
// (v = 1) and broken up by a fixed pattern of specks.
std::string wakeFoam(int size) {
    std::string pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size, v = 1.0f - (y + 0.5f) / size;  // the bottom row is the back
            float edge = std::max(std::exp(-std::pow((u - 0.12f) / 0.08f, 2.0f)), std::exp(-std::pow((u - 0.88f) / 0.08f, 2.0f)));
            float middle = 0.35f * std::exp(-std::pow((u - 0.5f) / 0.18f, 2.0f));
            float speck = 0.65f + 0.35f * std::sin(x * 1.7f + std::sin(y * 0.9f) * 3.0f) * std::cos(y * 1.3f + x * 0.4f);
            float along = 0.25f + 0.75f * v;
            float a = std::min(1.0f, (edge + middle) * speck * along);
            putPixel(pixels, 0.96f, 0.98f, 1.0f, a);
        }
    return pixels;
}

// One frame of the caustics: bright thin lines where a sum of waves that fit the tile crosses
// zero; each wave's phase turns a whole number of times over the 32 frames, so the loop closes.
std::string caustic(int size, int frame, int frames) {
    struct wave {
        int kx, ky, turns;
        float phase;
    };
    static const wave waves[] = {{2, 1, 1, 0.3f}, {-1, 3, 2, 1.9f}, {3, -2, 1, 4.1f}, {1, 2, 3, 2.6f}, {-3, -1, 2, 5.2f}};
    const float twoPi = 6.2831853f;
    float t = twoPi * static_cast<float>(frame) / static_cast<float>(frames);
    std::string pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float px = (x + 0.5f) / size, py = (y + 0.5f) / size;
            float a = 0, b = 0;
            for (size_t i = 0; i < 5; ++i) {
                const wave& w = waves[i];
                float s = std::sin(twoPi * (w.kx * px + w.ky * py) + w.turns * t + w.phase);
                (i % 2 ? a : b) += s;
            }
            float lines = std::pow(1.0f - std::min(1.0f, std::fabs(a) / 1.2f), 5.0f) +
                          std::pow(1.0f - std::min(1.0f, std::fabs(b) / 1.2f), 5.0f);
            float v = std::min(1.0f, 0.08f + 0.85f * lines);
            putPixel(pixels, v * 0.92f, v, v, 1);
        }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: lookTextures <output folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    const int size = 128;
    const std::pair<const char*, std::string> files[] = {
        {"sunGlow.bmp", sunGlow(size)},
        {"flag.bmp", bands(64, 2, 0xD8262Eu, 0xF4F4F0u)},
        {"windsock.bmp", bands(64, 4, 0xF26A1Bu, 0xF4F4F0u)},
    };
    for (const auto& f : files) {
        int side = f.first == std::string("sunGlow.bmp") ? size : 64;
        if (!writeAtomically(folder + "/" + f.first, bmp32(side, side, f.second))) {
            std::fprintf(stderr, "lookTextures: cannot write %s/%s\n", folder.c_str(), f.first);
            return 1;
        }
    }
    const std::pair<const char*, std::string> water[] = {
        {"white.bmp", bmp32(8, 8, std::string(8 * 8 * 4, '\xFF'))},
        {"rotorRipple.bmp", bmp32(64, 64, ring(64))},
        {"wakeTexture_001.bmp", bmp32(64, 64, wakeFoam(64))},
    };
    for (const auto& f : water)
        if (!writeAtomically(folder + "/" + f.first, f.second)) {
            std::fprintf(stderr, "lookTextures: cannot write %s/%s\n", folder.c_str(), f.first);
            return 1;
        }
    const int frames = 32;
    for (int i = 0; i < frames; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "water/caust%02d.tga", i);
        if (!writeAtomically(folder + "/" + name, tga32(128, caustic(128, i, frames)))) {
            std::fprintf(stderr, "lookTextures: cannot write %s/%s\n", folder.c_str(), name);
            return 1;
        }
    }
    return 0;
}
