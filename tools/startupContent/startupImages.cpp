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
    // The logo is drawn over the lamps: the ring leaves a gap around each of the sixteen places.
    for (int i = 0; i < 16; ++i) {
        float a = static_cast<float>(i) * 0.3926875f;
        float cx = 256.0f - 180.0f * std::cos(a), cy = 190.0f + 180.0f * std::sin(a);
        for (int y = static_cast<int>(cy) - 16; y <= static_cast<int>(cy) + 16; ++y)
            for (int x = static_cast<int>(cx) - 16; x <= static_cast<int>(cx) + 16; ++x)
                if ((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy) < 14.0f * 14.0f)
                    image.set(x, y, 0x00000000u);
    }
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

namespace {

// Paints every pixel with the colour that `shade` gives for points of it, 4x4 supersampled:
// the coverage of the points with a colour (non-zero alpha) becomes the pixel's alpha, so that
// round edges are smooth when the picture is scaled or turned.
template <class shadeFunction>
void paintSmooth(startupImage& image, shadeFunction shade) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            float a = 0, r = 0, g = 0, b = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    uint32_t c = shade(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
                    float ca = static_cast<float>(c >> 24) / 255.0f;
                    a += ca;
                    r += ca * static_cast<float>((c >> 16) & 0xFF);
                    g += ca * static_cast<float>((c >> 8) & 0xFF);
                    b += ca * static_cast<float>(c & 0xFF);
                }
            if (a <= 0) continue;
            auto channel = [a](float v) { return static_cast<uint32_t>(v / a + 0.5f) & 0xFF; };
            uint32_t alpha = static_cast<uint32_t>(a / 16.0f * 255.0f + 0.5f);
            image.set(x, y, alpha << 24 | channel(r) << 16 | channel(g) << 8 | channel(b));
        }
}

}  // namespace

startupImage makeChevron() {
    // A round lamp with a bright core: the loading screen turns each of its sixteen copies by an
    // angle that does not follow the circle, so the mark is one that looks the same at any turn.
    startupImage image(64, 64, 0x00000000u);
    paintSmooth(image, [](float x, float y) -> uint32_t {
        float d = std::sqrt((x - 32) * (x - 32) + (y - 32) * (y - 32));
        if (d > 11) return 0;
        return d < 5 ? 0xFFD8F1FFu : accent;
    });
    return image;
}

startupImage makeWorldIcon() {
    // The title-bar icon of the language choice: a globe with its equator and meridians, 20 x 20
    // like the message boxes' icons.
    startupImage image(20, 20, 0x00000000u);
    paintSmooth(image, [](float x, float y) -> uint32_t {
        float dx = x - 10, dy = y - 10, d = std::sqrt(dx * dx + dy * dy);
        if (d > 8.5f) return 0;
        if (d > 7.3f) return white;                            // the rim
        if (std::fabs(dy) < 0.6f || std::fabs(dx) < 0.6f) return white;  // equator, meridian
        float e = std::sqrt((dx / 4.2f) * (dx / 4.2f) + (dy / 7.9f) * (dy / 7.9f));
        if (std::fabs(e - 1) < 0.12f) return white;             // the meridians left and right
        return accent;
    });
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
