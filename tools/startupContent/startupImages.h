#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A small RGBA canvas with the few drawing operations the start-up pictures need, written as
// 32-bit BMP files (alpha kept) that the texture loader reads.
struct startupImage {
    startupImage(int width, int height, uint32_t argb = 0xFF000000u);
    int width, height;
    std::vector<uint32_t> pixels;  // ARGB, top row first

    void set(int x, int y, uint32_t argb);
    uint32_t get(int x, int y) const;
    void fillRect(int x0, int y0, int x1, int y1, uint32_t argb);
    // Fills every pixel whose centre lies inside the polygon (even-odd rule), 4x4 supersampled.
    void fillPolygon(const std::vector<float>& xy, uint32_t argb);
    void fillRing(float cx, float cy, float inner, float outer, uint32_t argb);
    // Text in the built-in 5x7 capitals (A-Z, digits, blank), each dot a square of `scale`.
    void drawText(const std::string& text, int x, int y, int scale, uint32_t argb);
    static int textWidth(const std::string& text, int scale);
    bool writeBmp(const std::string& path) const;
};

startupImage makeLoadingScreen();
startupImage makeChevron();
startupImage makeWorldIcon();
startupImage makeBlack();
startupImage makeEnglishFlag();
