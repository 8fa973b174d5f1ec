// smokeTexture <output folder>: draws "smoke.bmp", the smoke puffs' texture: four frames of
// 64 x 64 stacked from top to bottom, each a soft white puff whose alpha carries its shape,
// broken up by a different noise so that neighbouring puffs do not look alike (32-bit BMP with
// alpha). The file is written to a temporary name and renamed over the target.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

void put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A bottom-up 32-bit BMP of BGRA pixels given top row first.
std::string bmp32(int width, int height, const std::string& bgraTopFirst) {
    std::string s = "BM";
    uint32_t dataSize = static_cast<uint32_t>(width * height * 4);
    put32(s, 54 + dataSize);
    put32(s, 0);
    put32(s, 54);
    put32(s, 40);
    put32(s, static_cast<uint32_t>(width));
    put32(s, static_cast<uint32_t>(height));
    put16(s, 1);
    put16(s, 32);
    put32(s, 0);
    put32(s, dataSize);
    put32(s, 2835);
    put32(s, 2835);
    put32(s, 0);
    put32(s, 0);
    for (int y = height - 1; y >= 0; --y) s += bgraTopFirst.substr(static_cast<size_t>(y) * width * 4, width * 4);
    return s;
}

float hashNoise(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float smoothNoise(float x, float y, int seed) {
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
        sum += amplitude * smoothNoise(x * frequency, y * frequency, seed + octave);
        amplitude *= 0.5f;
        frequency *= 2;
    }
    return sum;
}

float smoothstep(float e0, float e1, float x) {
    float t = std::min(1.0f, std::max(0.0f, (x - e0) / (e1 - e0)));
    return t * t * (3 - 2 * t);
}

bool writeAtomically(const std::string& path, const std::string& bytes) {
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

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
