// smokeTexture <output folder>: draws "smoke.bmp", the smoke puffs' texture: four frames of
// 64 x 64 stacked from top to bottom, each a soft white puff whose alpha carries its shape,
// broken up by a different noise so that neighbouring puffs do not look alike (32-bit BMP with
// alpha). The file is written to a temporary name and renamed over the target.
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/imageWriter/imageFiles.h"
#include "tools/imageWriter/valueNoise.h"

using imageFiles::bmp32;
using imageFiles::writeAtomically;
using valueNoise::fractalNoise;
using valueNoise::smoothstep;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: smokeTexture <output folder>\n");
        return 2;
    }
    const int side = 64, frames = 4;
    std::string pixels;
    for (int frame = 0; frame < frames; ++frame)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                float u = (x + 0.5f) / side * 2 - 1, v = (y + 0.5f) / side * 2 - 1;
                float d = std::sqrt(u * u + v * v);
                float n = fractalNoise(u * 3 + 5 + 11 * frame, v * 3 + 2, 17 + 7 * frame);
                float body = 1 - smoothstep(0.3f, 1.0f, d + (n - 0.45f) * 0.55f);
                float shade = 0.88f + 0.12f * n;
                int grey = static_cast<int>(255 * shade);
                pixels += static_cast<char>(grey);
                pixels += static_cast<char>(grey);
                pixels += static_cast<char>(grey);
                pixels += static_cast<char>(static_cast<int>(255 * body * 0.85f + 0.5f));
            }
    std::string path = std::string(argv[1]) + "/smoke.bmp";
    if (!writeAtomically(path, bmp32(side, side * frames, pixels))) {
        std::fprintf(stderr, "smokeTexture: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
