#pragma once
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <stb_image_write.h>

// Small image files made by code for the texture tests: PNG, TGA, BMP and JPG through
// stb_image_write, DDS files written field by field.
namespace imageFixtures {

// RGBA of pixel (x, y).
using pixelFunction = std::function<void(int x, int y, uint8_t rgba[4])>;

inline std::vector<uint8_t> pixels(int w, int h, int channels, const pixelFunction& f) {
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t p[4] = {0, 0, 0, 255};
            f(x, y, p);
            std::memcpy(&out[(static_cast<size_t>(y) * w + x) * channels], p, channels);
        }
    return out;
}

inline void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
}

// Four quadrants: red, green / blue, white (alpha 255, or 128 in the right half with alpha).
inline void quadrants(int w, int h, int x, int y, uint8_t p[4]) {
    bool right = x >= w / 2, bottom = y >= h / 2;
    static const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    const uint8_t* c = colours[(bottom ? 2 : 0) + (right ? 1 : 0)];
    p[0] = c[0];
    p[1] = c[1];
    p[2] = c[2];
    p[3] = right ? 128 : 255;
}

enum kind { png, tga, bmp, jpg };

inline std::string image(kind k, int w, int h, int channels) {
    std::vector<uint8_t> px = pixels(w, h, channels, [w, h](int x, int y, uint8_t p[4]) { quadrants(w, h, x, y, p); });
    std::string out;
    switch (k) {
        case png: stbi_write_png_to_func(appendBytes, &out, w, h, channels, px.data(), w * channels); break;
        case tga: stbi_write_tga_to_func(appendBytes, &out, w, h, channels, px.data()); break;
        case bmp: stbi_write_bmp_to_func(appendBytes, &out, w, h, channels, px.data()); break;
        case jpg: stbi_write_jpg_to_func(appendBytes, &out, w, h, channels, px.data(), 95); break;
    }
    return out;
}

inline void putU32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A DDS header: fourCC 0 means 32-bit A8R8G8B8 pixels; cube adds the six faces.
inline std::string ddsHeader(uint32_t w, uint32_t h, uint32_t mips, uint32_t fourCC, bool cube = false) {
    std::string out(128, '\0');
    std::memcpy(&out[0], "DDS ", 4);
    putU32(out, 4, 124);
    putU32(out, 8, 0x1007 | (mips > 1 ? 0x20000 : 0));
    putU32(out, 12, h);
    putU32(out, 16, w);
    putU32(out, 28, mips);
    putU32(out, 76, 32);
    if (fourCC) {
        putU32(out, 80, 0x4);
        putU32(out, 84, fourCC);
    } else {
        putU32(out, 80, 0x41);
        putU32(out, 88, 32);
        putU32(out, 92, 0xFF0000);
        putU32(out, 96, 0xFF00);
        putU32(out, 100, 0xFF);
        putU32(out, 104, 0xFF000000);
    }
    putU32(out, 108, 0x1000 | (cube ? 0x8 : 0) | (mips > 1 ? 0x400008 : 0));
    if (cube) putU32(out, 112, 0x200 | 0xFC00);
    return out;
}

// One DXT1 block of a single 5:6:5 colour (both end colours equal, every index 0).
inline std::string dxt1Block(uint16_t colour565) {
    std::string b(8, '\0');
    b[0] = static_cast<char>(colour565 & 0xFF);
    b[1] = static_cast<char>(colour565 >> 8);
    b[2] = b[0];
    b[3] = b[1];
    return b;
}

// A DXT1 DDS of w x h (multiples of 4) whose blocks all hold the colour, with `mips` levels
// (faces: 1 or 6).
inline std::string dxt1Dds(uint32_t w, uint32_t h, uint32_t mips, uint16_t colour565, int faces = 1) {
    std::string out = ddsHeader(w, h, mips, 0x31545844, faces == 6);
    for (int f = 0; f < faces; ++f)
        for (uint32_t l = 0; l < mips; ++l) {
            uint32_t lw = std::max(1u, w >> l), lh = std::max(1u, h >> l);
            for (uint32_t i = 0; i < ((lw + 3) / 4) * ((lh + 3) / 4); ++i) out += dxt1Block(colour565);
        }
    return out;
}

// A32-bit A8R8G8B8 DDS of w x h, one level, every pixel the colour word.
inline std::string argbDds(uint32_t w, uint32_t h, uint32_t argb) {
    std::string out = ddsHeader(w, h, 1, 0);
    for (uint32_t i = 0; i < w * h; ++i) {
        char p[4] = {static_cast<char>(argb & 0xFF), static_cast<char>((argb >> 8) & 0xFF),
                     static_cast<char>((argb >> 16) & 0xFF), static_cast<char>(argb >> 24)};
        out.append(p, 4);
    }
    return out;
}

}  // namespace imageFixtures
