/*
 * Draws anti-aliased shapes into a float RGBA canvas that starts out transparent. The shape
 * methods turn their geometry into a pixel box and an inside test and hand both to fill, the one
 * place here that writes pixels. It blends over what is already there, so the order of calls
 * decides what ends up on top. Conversion to 8 bits happens only in bytes, which leaves the canvas
 * unchanged.
 */
#include "tools/guiSkin/guiSkinPainter.h"

#include <algorithm>
#include <cmath>

// Colour channels are given as 0 to 255 but alpha as 0 to 1, so only the first three are scaled.
guiColour rgb(int r, int g, int b, float a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

// Clamping t lets a gradient run past its ends: beyond them the end colour simply continues. Alpha
// is interpolated as well.
guiColour mix(const guiColour& p, const guiColour& q, float t) {
    t = std::min(1.0f, std::max(0.0f, t));
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
}

guiSkinPainter::guiSkinPainter(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0.0f) {}

void guiSkinPainter::fill(int x0, int y0, int x1, int y1, const shapeTest& inside, const shading& colour) {
    // Clipping to the canvas keeps the pixel index in range, so shapes may hang over the edges; an
    // empty box draws nothing.
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(width, x1);
    y1 = std::min(height, y1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f)) ++hits;
            if (hits == 0) continue;
            // The shading is asked once, at the pixel centre, so a colour step inside a shading is
            // not smoothed as the outline is.
            guiColour c = colour(x + 0.5f, y + 0.5f);
            float a = c.a * hits / 16.0f;
            float* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            // Source-over blending with straight alpha: half-covered white on opaque black gives
            // alpha 1 and grey 0.5, on an empty pixel alpha 0.5 and still full white.
            float outA = a + p[3] * (1 - a);
            // Avoids dividing by zero when a fully transparent colour meets an empty pixel.
            if (outA <= 0) continue;
            p[0] = (c.r * a + p[0] * p[3] * (1 - a)) / outA;
            p[1] = (c.g * a + p[1] * p[3] * (1 - a)) / outA;
            p[2] = (c.b * a + p[2] * p[3] * (1 - a)) / outA;
            p[3] = outA;
        }
    }
}

void guiSkinPainter::fill(int x0, int y0, int x1, int y1, const shapeTest& inside, const guiColour& colour) {
    fill(x0, y0, x1, y1, inside, [colour](float, float) { return colour; });
}

bool guiSkinPainter::insideRoundRect(float x, float y, float x0, float y0, float x1, float y1, float r) {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    // Nearest point of the rectangle shrunk by r. With corners (0,0) and (10,10) and r 3, point
    // (1,1) maps to (3,3), squared distance 8 against 9, so it is inside; (0.5,0.5) gives 12.5 and
    // is cut off.
    float cx = std::min(std::max(x, x0 + r), x1 - r);
    float cy = std::min(std::max(y, y0 + r), y1 - r);
    float dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

void guiSkinPainter::roundRect(float x0, float y0, float x1, float y1, float r, const shading& body,
                               const guiColour& border, float bw, int cx0, int cy0, int cx1, int cy1) {
    // The clip box can cut a shape off flat, which lets callers draw only one rounded end of it.
    int bx0 = std::max(cx0, static_cast<int>(std::floor(x0))), by0 = std::max(cy0, static_cast<int>(std::floor(y0)));
    int bx1 = std::min(cx1, static_cast<int>(std::ceil(x1))), by1 = std::min(cy1, static_cast<int>(std::ceil(y1)));
    // Reducing the radius by the border width keeps the border even around the corners.
    float ir = std::max(0.0f, r - bw);
    auto inner = [=](float x, float y) { return insideRoundRect(x, y, x0 + bw, y0 + bw, x1 - bw, y1 - bw, ir); };
    auto outer = [=](float x, float y) { return insideRoundRect(x, y, x0, y0, x1, y1, r); };
    // The border leaves out the inner area, so a translucent body is not tinted by border colour
    // beneath it.
    if (bw > 0) fill(bx0, by0, bx1, by1, [=](float x, float y) { return outer(x, y) && !inner(x, y); }, border);
    fill(bx0, by0, bx1, by1, inner, body);
}

void guiSkinPainter::roundRect(float x0, float y0, float x1, float y1, float r, const guiColour& body,
                               const guiColour& border, float bw) {
    roundRect(x0, y0, x1, y1, r, [body](float, float) { return body; }, border, bw, 0, 0, width, height);
}

void guiSkinPainter::line(float ax, float ay, float bx, float by, float t, const guiColour& colour) {
    float h = t / 2;
    int x0 = static_cast<int>(std::floor(std::min(ax, bx) - h)), x1 = static_cast<int>(std::ceil(std::max(ax, bx) + h));
    int y0 = static_cast<int>(std::floor(std::min(ay, by) - h)), y1 = static_cast<int>(std::ceil(std::max(ay, by) + h));
    fill(x0, y0, x1, y1,
         [=](float x, float y) {
             float vx = bx - ax, vy = by - ay, wx = x - ax, wy = y - ay;
             float len = vx * vx + vy * vy;
             // Clamping to the segment's ends makes the round caps; a zero-length line becomes a
             // dot of diameter t.
             float s = len > 0 ? std::min(1.0f, std::max(0.0f, (wx * vx + wy * vy) / len)) : 0;
             float dx = wx - s * vx, dy = wy - s * vy;
             return dx * dx + dy * dy <= h * h;
         },
         colour);
}

void guiSkinPainter::disc(float cx, float cy, float radius, const guiColour& colour) {
    // The casts truncate, so the margins of 1 and 2 keep the whole disc inside the box.
    fill(static_cast<int>(cx - radius - 1), static_cast<int>(cy - radius - 1), static_cast<int>(cx + radius + 2),
         static_cast<int>(cy + radius + 2),
         [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; }, colour);
}

void guiSkinPainter::ring(float cx, float cy, float radius, float t, const guiColour& colour) {
    fill(static_cast<int>(cx - radius - 1), static_cast<int>(cy - radius - 1), static_cast<int>(cx + radius + 2),
         static_cast<int>(cy + radius + 2),
         [=](float x, float y) {
             float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
             // The thickness grows inwards: radius 47.5 with t 1.2 covers distances 46.3 to 47.5.
             return d <= radius && d >= radius - t;
         },
         colour);
}

void guiSkinPainter::triangle(float ax, float ay, float bx, float by, float cx, float cy, const guiColour& colour) {
    auto edge = [](float px, float py, float qx, float qy, float x, float y) {
        return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    int x0 = static_cast<int>(std::floor(std::min({ax, bx, cx}))), x1 = static_cast<int>(std::ceil(std::max({ax, bx, cx})));
    int y0 = static_cast<int>(std::floor(std::min({ay, by, cy}))), y1 = static_cast<int>(std::ceil(std::max({ay, by, cy})));
    fill(x0, y0, x1, y1,
         [=](float x, float y) {
             float e0 = edge(ax, ay, bx, by, x, y), e1 = edge(bx, by, cx, cy, x, y), e2 = edge(cx, cy, ax, ay, x, y);
             // Accepting all signs alike, positive or negative, makes the corner order irrelevant.
             return (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
         },
         colour);
}

void guiSkinPainter::rect(int x0, int y0, int x1, int y1, const guiColour& colour) {
    fill(x0, y0, x1, y1, [](float, float) { return true; }, colour);
}

// Clamps before rounding so that no channel wraps around; 0.5 becomes 128.
std::vector<uint8_t> guiSkinPainter::bytes() const {
    std::vector<uint8_t> out(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        out[i] = static_cast<uint8_t>(std::lround(std::min(1.0f, std::max(0.0f, pixels[i])) * 255.0f));
    return out;
}
