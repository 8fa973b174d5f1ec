// lookTextures <output folder>: draws the textures of the site's looks into the folder:
// "sunGlow.bmp", the sun's glow: a white disc, bright in the middle and fading out to
// transparent at its rim, with a faint wider halo (32-bit BMP with alpha); "flag.bmp", a flag
// cloth of red and white bands along its length; "windsock.bmp", the windsock's orange and
// white rings. Each file is written to a temporary name and renamed over the target.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

namespace {

void put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A bottom-up 32-bit BMP of BGRA pixels given top row first.
std::string bmp32(int size, const std::string& bgraTopFirst) {
    std::string s = "BM";
    uint32_t dataSize = static_cast<uint32_t>(size * size * 4);
    put32(s, 54 + dataSize);
    put32(s, 0);
    put32(s, 54);
    put32(s, 40);
    put32(s, static_cast<uint32_t>(size));
    put32(s, static_cast<uint32_t>(size));
    put16(s, 1);
    put16(s, 32);
    put32(s, 0);
    put32(s, dataSize);
    put32(s, 2835);
    put32(s, 2835);
    put32(s, 0);
    put32(s, 0);
    for (int y = size - 1; y >= 0; --y) s += bgraTopFirst.substr(static_cast<size_t>(y) * size * 4, size * 4);
    return s;
}

bool writeAtomically(const std::string& path, const std::string& bytes) {
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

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
        if (!writeAtomically(folder + "/" + f.first, bmp32(side, f.second))) {
            std::fprintf(stderr, "lookTextures: cannot write %s/%s\n", folder.c_str(), f.first);
            return 1;
        }
    }
    return 0;
}
