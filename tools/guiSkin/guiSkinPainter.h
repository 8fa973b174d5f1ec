#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A small RGBA canvas for drawing the GUI's art by code: shapes are tested at 4 x 4 points per
// pixel (anti-aliased edges) and blended over what is there.
struct guiColour {
    float r, g, b, a;
};
guiColour rgb(int r, int g, int b, float a = 1.0f);
guiColour mix(const guiColour& from, const guiColour& to, float t);

class guiSkinPainter {
public:
    guiSkinPainter(int width, int height);

    using shapeTest = std::function<bool(float x, float y)>;
    using shading = std::function<guiColour(float x, float y)>;

    // Blends the shape, limited to the pixel box [x0, x1) x [y0, y1), in the colour.
    void fill(int x0, int y0, int x1, int y1, const shapeTest& inside, const shading& colour);
    void fill(int x0, int y0, int x1, int y1, const shapeTest& inside, const guiColour& colour);
    // A rounded rectangle (edges at the given real coordinates) with a border of width bw.
    void roundRect(float x0, float y0, float x1, float y1, float radius, const shading& body, const guiColour& border,
                   float bw, int clipX0, int clipY0, int clipX1, int clipY1);
    void roundRect(float x0, float y0, float x1, float y1, float radius, const guiColour& body,
                   const guiColour& border, float bw);
    // A straight stroke with round ends.
    void line(float ax, float ay, float bx, float by, float thickness, const guiColour& colour);
    void disc(float cx, float cy, float radius, const guiColour& colour);
    void ring(float cx, float cy, float radius, float thickness, const guiColour& colour);
    void triangle(float ax, float ay, float bx, float by, float cx, float cy, const guiColour& colour);
    void rect(int x0, int y0, int x1, int y1, const guiColour& colour);

    static bool insideRoundRect(float x, float y, float x0, float y0, float x1, float y1, float radius);

    int width, height;
    std::vector<float> pixels;  // r, g, b, a per pixel, 0..1, not premultiplied

    std::vector<uint8_t> bytes() const;  // RGBA 8-bit
};
