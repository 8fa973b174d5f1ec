#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The particle textures of the program, drawn by code: soft smoke and dust puffs, water spray,
// a foam streak for wakes and a ring for ripples. Each is a square RGBA image whose colour is
// white (or a light tint) and whose alpha carries the shape, so the particle's colour keys
// tint it.
namespace particleTextures {

struct image {
    int size = 0;
    std::vector<uint32_t> pixels;  // ARGB, top row first
};

// The names the particle types use ("particle_smoke.tga", ...) with their images.
std::vector<std::pair<std::string, image>> drawAll(int size);
// An uncompressed 32-bit TGA file (top-left origin) of the image.
std::string encodeTga(const image& img);

}  // namespace particleTextures
