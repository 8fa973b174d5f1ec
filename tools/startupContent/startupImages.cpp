#include "tools/startupContent/startupImages.h"

#include <cmath>
#include <cstdio>
#include <map>

startupImage::startupImage(int w, int h, uint32_t argb) : width(w), height(h), pixels(static_cast<size_t>(w) * h, argb) {}

void startupImage::set(int x, int y, uint32_t argb) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = argb;
}

uint32_t startupImage::get(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

void startupImage::fillRect(int x0, int y0, int x1, int y1, uint32_t argb) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) set(x, y, argb);
}

namespace {

bool inside(const std::vector<float>& p, float x, float y) {
    bool in = false;
    size_t n = p.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

// Blends `argb` over the pixel with coverage 0..1.
uint32_t blend(uint32_t under, uint32_t over, float coverage) {
    float a = ((over >> 24) & 0xFF) / 255.0f * coverage;
    auto channel = [&](int shift) {
        float u = (under >> shift) & 0xFF, o = (over >> shift) & 0xFF;
        return static_cast<uint32_t>(u + (o - u) * a + 0.5f) << shift;
    };
    uint32_t ua = (under >> 24) & 0xFF;
    uint32_t outA = static_cast<uint32_t>(ua + (255 - ua) * a + 0.5f);
    return (outA << 24) | channel(16) | channel(8) | channel(0);
}

const std::map<char, const char*>& glyphs() {
    static const std::map<char, const char*> g = {
        {'A', "01110100011000111111100011000110001"}, {'C', "01110100011000010000100001000101110"},
        {'E', "11111100001000011110100001000011111"}, {'I', "01110001000010000100001000010001110"},
        {'M', "10001110111010110101100011000110001"}, {'N', "10001110011010110011100011000110001"},
        {'O', "01110100011000110001100011000101110"}, {'R', "11110100011000111110101001001010001"},
        {'S', "01111100001000001110000010000111110"}, {'V', "10001100011000110001100010101000100"},
        {' ', "00000000000000000000000000000000000"},
    };
    return g;
}

}  // namespace

void startupImage::fillPolygon(const std::vector<float>& xy, uint32_t argb) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(xy, x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4)) ++hits;
            if (hits) set(x, y, blend(get(x, y), argb, hits / 16.0f));
        }
}

void startupImage::fillRing(float cx, float cy, float inner, float outer, uint32_t argb) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    float dx = x + (sx + 0.5f) / 4 - cx, dy = y + (sy + 0.5f) / 4 - cy;
                    float d = std::sqrt(dx * dx + dy * dy);
                    if (d >= inner && d <= outer) ++hits;
                }
            if (hits) set(x, y, blend(get(x, y), argb, hits / 16.0f));
        }
}

int startupImage::textWidth(const std::string& text, int scale) {
    return text.empty() ? 0 : static_cast<int>(text.size()) * 6 * scale - scale;
}

void startupImage::drawText(const std::string& text, int x, int y, int scale, uint32_t argb) {
    for (size_t i = 0; i < text.size(); ++i) {
        auto it = glyphs().find(text[i]);
        if (it == glyphs().end()) continue;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (it->second[row * 5 + col] == '1')
                    fillRect(x + static_cast<int>(i) * 6 * scale + col * scale, y + row * scale,
                             x + static_cast<int>(i) * 6 * scale + (col + 1) * scale, y + (row + 1) * scale, argb);
    }
}

bool startupImage::writeBmp(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u16 = [f](uint16_t v) { std::fputc(v & 0xFF, f), std::fputc(v >> 8, f); };
    auto u32 = [f](uint32_t v) { for (int i = 0; i < 4; ++i) std::fputc((v >> (8 * i)) & 0xFF, f); };
    uint32_t imageSize = static_cast<uint32_t>(width) * height * 4;
    std::fputc('B', f);
    std::fputc('M', f);
    u32(54 + imageSize);
    u32(0);
    u32(54);
    u32(40);
    u32(static_cast<uint32_t>(width));
    u32(static_cast<uint32_t>(height));  // bottom row first
    u16(1);
    u16(32);
    u32(0);
    u32(imageSize);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            uint32_t p = get(x, y);
            std::fputc(p & 0xFF, f);
            std::fputc((p >> 8) & 0xFF, f);
            std::fputc((p >> 16) & 0xFF, f);
            std::fputc((p >> 24) & 0xFF, f);
        }
    return std::fclose(f) == 0;
}

namespace {
const uint32_t accent = 0xFF2FA8E0u;    // sky blue
const uint32_t track = 0x602FA8E0u;     // the faint circle the chevrons run on
const uint32_t white = 0xFFFFFFFFu;
}  // namespace

startupImage makeLoadingScreen() {
    // Transparent outside the logo, so the black background shows; the chevrons (drawn below the
    // logo) light up along the faint ring of radius 180 around (256, 190), which stays thin so
    // that it never hides them. The language's flag sits below the glider, inside the ring.
    startupImage image(512, 512, 0x00000000u);
    image.fillRing(256, 190, 179, 181, track);
    // A glider seen from above, nose up: long wings, slim fuselage, T tail.
    std::vector<float> fuselage = {252, 110, 260, 110, 262, 130, 259, 250, 253, 250, 250, 130};
    std::vector<float> wing = {150, 175, 362, 175, 366, 186, 146, 186};
    std::vector<float> tail = {232, 240, 280, 240, 280, 248, 232, 248};
    image.fillPolygon(wing, white);
    image.fillPolygon(fuselage, white);
    image.fillPolygon(tail, white);
    std::string name = "CORVANE SIM";
    int scale = 3;
    image.drawText(name, 256 - startupImage::textWidth(name, scale) / 2, 400, scale, white);
    return image;
}

startupImage makeChevron() {
    // A chevron pointing right (towards +u); the loading screen turns each along the circle.
    startupImage image(64, 64, 0x00000000u);
    image.fillPolygon({14, 8, 34, 8, 54, 32, 34, 56, 14, 56, 34, 32}, accent);
    return image;
}

startupImage makeBlack() { return startupImage(8, 8, 0xFF000000u); }

startupImage makeEnglishFlag() {
    // The red cross on white of England's flag.
    startupImage image(64, 64, white);
    image.fillRect(0, 0, 64, 64, white);
    image.fillRect(27, 8, 37, 56, 0xFFCE1124u);
    image.fillRect(0, 27, 64, 37, 0xFFCE1124u);
    // The flag keeps its 3:2 shape inside the square: the rows above and below are clear.
    image.fillRect(0, 0, 64, 8, 0x00000000u);
    image.fillRect(0, 56, 64, 64, 0x00000000u);
    return image;
}
