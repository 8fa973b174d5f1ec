#include "tools/guiSkin/guiSkinArt.h"
#include "tools/guiSkin/guiSkinPalette.h"

#include <cmath>

#include "tools/imageWriter/imageFiles.h"

namespace guiSkinArt {

namespace {

using namespace guiSkinPalette;

guiSkinPainter::shading vertical(guiColour top, guiColour bottom, float y0, float y1) {
    return [=](float, float y) { return mix(top, bottom, (y - y0) / (y1 - y0)); };
}

void clip(guiSkinPainter& p, float x0, float y0, float x1, float y1, float r, guiSkinPainter::shading fillShade,
          guiColour border, float bw, int cx0, int cy0, int cx1, int cy1) {
    p.roundRect(x0, y0, x1, y1, r, fillShade, border, bw, cx0, cy0, cx1, cy1);
}

// A 32 x 32 box cell with a rounded outline (buttons and boxed controls).
void boxCell(guiSkinPainter& p, int x, int y, guiSkinPainter::shading fillShade, guiColour border) {
    clip(p, x + 0.5f, y + 0.5f, x + 31.5f, y + 31.5f, 5, fillShade, border, 1.2f, x, y, x + 32, y + 32);
}

void dialogFrame(guiSkinPainter& p) {
    // Frame kind 0: a slate title band across the top row, a light body, a thin outline.
    auto shade = [](float, float y) {
        if (y < 26) return mix(titleTop, titleBottom, y / 26.0f);
        if (y < 27) return rgb(28, 40, 60);
        return body;
    };
    clip(p, 0, 0, 96, 96, 7, shade, frameBorder, 1.0f, 0, 0, 96, 96);
    // The divider band along a dialog's bottom: a footer strip with a separator line.
    clip(p, 96, -40, 192, 64, 7, [](float, float) { return rgb(234, 238, 243); }, frameBorder, 1.0f, 96, 0, 192, 64);
    p.rect(97, 0, 191, 1, rgb(206, 212, 221));
    p.rect(97, 1, 191, 2, white);
}

void panels(guiSkinPainter& p) {
    // Frame kinds 1 and 2.
    clip(p, 192, 0, 240, 48, 4, [](float, float) { return white; }, panelBorder, 1.0f, 192, 0, 240, 48);
    // Frame kind 3 and the open menu title: a pale accent row.
    clip(p, 288, 0, 320, 18, 3, [](float, float) { return accentLight; }, accentBorder, 1.0f, 288, 0, 320, 18);
    // Menu strip: a light bar with a line along its bottom.
    p.fill(240, 0, 288, 25, [](float, float) { return true; }, vertical(white, rgb(233, 237, 242), 0, 25));
    p.rect(240, 24, 288, 25, rgb(196, 203, 213));
    // Hovered menu title.
    clip(p, 320, 0, 352, 20, 3, [](float, float) { return rgb(232, 240, 252); }, accentBorder, 1.0f, 320, 0, 352, 20);
    // Menu icon column, row highlight, divider, arrow and check.
    p.rect(352, 16, 372, 32, rgb(238, 241, 245));
    clip(p, 384, 0, 416, 23, 3, [](float, float) { return accentLight; }, accentBorder, 1.0f, 384, 0, 416, 23);
    p.rect(448, 0, 480, 1, rgb(204, 210, 218));
    p.rect(448, 1, 480, 2, white);
    p.triangle(420, 2.5f, 420, 9.5f, 425, 6, textDark);
    p.line(434.5f, 6.5f, 437, 9.5f, 1.8f, accentDark);
    p.line(437, 9.5f, 442, 2.8f, 1.8f, accentDark);
    // Tree expanders: a box with minus (expanded) and with plus (collapsed).
    for (int x : {416, 432}) {
        clip(p, x + 0.5f, 16.5f, x + 11.5f, 27.5f, 2, [](float, float) { return white; }, panelBorder, 1.0f, x, 16,
             x + 12, 28);
        p.rect(x + 3, 21, x + 9, 23, textDark);
        if (x == 432) p.rect(x + 5, 19, x + 7, 25, textDark);
    }
}

void tooltip(guiSkinPainter& p) {
    p.rect(2, 27, 62, 29, rgb(0, 0, 0, 0.10f));
    clip(p, 0.5f, 4, 63.5f, 28, 6, [](float, float) { return rgb(255, 255, 252); }, rgb(150, 160, 174), 1.0f, 0, 0,
         64, 32);
    // The end cell at the pointer's side (the text starts 32 pixels in): an information badge.
    p.disc(17, 16, 7, accent);
    p.disc(17, 12.3f, 1.3f, white);
    p.line(17, 15.2f, 17, 20, 2.0f, white);
}

void titleButtons(guiSkinPainter& p) {
    // Three 64 x 42 states each; the glyph sits in the hit rectangle (16, 12)-(48, 32).
    struct look {
        int y, x;
        int glyph;  // 0 close, 1 minimise, 2 help
        guiColour hot, pressed;
    };
    const look looks[] = {{192, 0, 0, red, redPressed},
                          {192, 192, 1, accent, accentDark},
                          {352, 0, 2, accent, accentDark}};
    for (const auto& l : looks) {
        for (int s = 0; s < 3; ++s) {
            float x = static_cast<float>(l.x + 64 * s), y = static_cast<float>(l.y);
            guiColour f = s == 0 ? rgb(255, 255, 255, 0.12f) : (s == 1 ? l.hot : l.pressed);
            guiColour b = s == 0 ? rgb(255, 255, 255, 0.30f) : f;
            clip(p, x + 20, y + 13, x + 44, y + 31, 4, [f](float, float) { return f; }, b, 1.0f, l.x + 64 * s, l.y,
                 l.x + 64 * (s + 1), l.y + 42);
            const guiColour g = white;
            float cx = x + 32, cy = y + 22;
            if (l.glyph == 0) {
                p.line(cx - 4, cy - 4, cx + 4, cy + 4, 1.8f, g);
                p.line(cx - 4, cy + 4, cx + 4, cy - 4, 1.8f, g);
            } else if (l.glyph == 1) {
                p.line(cx - 5, cy + 3, cx + 5, cy + 3, 2.0f, g);
            } else {
                // A question mark: an open arc, a short stem and a dot.
                p.fill(static_cast<int>(cx - 6), static_cast<int>(cy - 8), static_cast<int>(cx + 6),
                       static_cast<int>(cy + 2),
                       [cx, cy](float px, float py) {
                           float dx = px - cx, dy = py - (cy - 3.5f);
                           float d = std::sqrt(dx * dx + dy * dy);
                           bool band = d <= 4.2f && d >= 2.4f;
                           bool open = dx < 0 && dy > 0;  // leave the lower left of the arc open
                           return band && !open;
                       },
                       g);
                p.line(cx, cy + 0.5f, cx, cy + 2, 1.8f, g);
                p.disc(cx, cy + 5, 1.2f, g);
            }
        }
    }
}

void buttons(guiSkinPainter& p) {
    // Normal frame, hover highlight, pressed highlight, disabled frame.
    boxCell(p, 0, 96, vertical(white, rgb(230, 235, 241), 96, 128), rgb(150, 161, 176));
    boxCell(p, 32, 96, [](float, float) { return rgb(47, 120, 214, 0.14f); }, accent);
    boxCell(p, 64, 96, [](float, float) { return rgb(30, 88, 170, 0.28f); }, accentDark);
    boxCell(p, 96, 96, [](float, float) { return disabledFill; }, disabledBorder);
}

void checksAndRadios(guiSkinPainter& p) {
    auto box = [&](int x, guiColour f, guiColour b) {
        clip(p, x + 0.5f, 128.5f, x + 21.5f, 149.5f, 4, [f](float, float) { return f; }, b, 1.2f, x, 128, x + 22, 150);
    };
    box(0, white, rgb(140, 151, 166));
    box(32, rgb(47, 120, 214, 0.12f), accent);
    box(64, rgb(30, 88, 170, 0.26f), accentDark);
    auto circle = [&](int x, guiColour f, guiColour b) {
        p.disc(x + 9.0f, 137.0f, 8.6f, b);
        p.disc(x + 9.0f, 137.0f, 7.4f, f);
    };
    circle(192, white, rgb(140, 151, 166));
    circle(224, rgb(220, 233, 251), accent);
    circle(256, rgb(190, 211, 240), accentDark);
    p.disc(291, 131, 2.9f, accentDark);
    // Table frame: a slate title row (its 18 top pixels, under the white column titles) over a
    // white body, with the panels' outline.
    clip(p, 128.5f, 128.5f, 163.5f, 163.5f, 4,
         [](float, float y) { return y < 146 ? mix(titleTop, titleBottom, (y - 128) / 18.0f) : white; }, panelBorder,
         1.0f, 128, 128, 164, 164);
    // Table column separators: a light and a dark pixel pair (in the title row a pair that
    // shows on the slate).
    p.rect(144, 130, 145, 132, rgb(92, 110, 138));
    p.rect(145, 130, 146, 132, rgb(24, 34, 52));
    p.rect(144, 147, 145, 149, rgb(255, 255, 255));
    p.rect(145, 147, 146, 149, rgb(190, 197, 207));
}

void scrollParts(guiSkinPainter& p) {
    const guiColour fills[3] = {rgb(244, 246, 249), rgb(226, 236, 250), rgb(200, 218, 244)};
    const guiColour borders[3] = {panelBorder, accentBorder, accent};
    for (int s = 0; s < 3; ++s) {
        int x = 96 + 16 * s;
        guiColour f = fills[s];
        clip(p, x + 0.5f, 64.5f, x + 14.5f, 79.5f, 2, [f](float, float) { return f; }, borders[s], 1.0f, x, 64, x + 15,
             80);
        p.triangle(x + 3.5f, 75, x + 11.5f, 75, x + 7.5f, 69, textDark);
        int t = 160 + 32 * s;
        // Thumb: rounded top cap (64..70), plain middle (70), grip lines (71..80), bottom cap (81..87).
        clip(p, t + 0.5f, 64.5f, t + 13.5f, 110, 4, [f](float, float) { return f; }, borders[s], 1.0f, t, 64, t + 14,
             81);
        clip(p, t + 0.5f, 40, t + 13.5f, 86.5f, 4, [f](float, float) { return f; }, borders[s], 1.0f, t, 81, t + 14,
             87);
        for (int gy : {72, 75, 78}) p.rect(t + 4, gy, t + 10, gy + 1, rgb(140, 151, 166));
    }
}

void comboAndProgress(guiSkinPainter& p) {
    // Combo box blocks: normal, hover, open, disabled; the right 32 pixels are its drop button.
    struct state {
        int x;
        guiColour f, b, button;
    };
    const state states[] = {{128, white, panelBorder, rgb(238, 242, 247)},
                            {192, white, accent, rgb(222, 234, 250)},
                            {256, rgb(250, 252, 255), accentDark, rgb(200, 219, 245)},
                            {320, disabledFill, disabledBorder, disabledFill}};
    for (const auto& s : states) {
        const int x = s.x;
        guiColour f = s.f, bc = s.button;
        clip(p, x + 0.5f, 96.5f, x + 63.5f, 118.5f, 4,
             [x, f, bc](float px, float) { return px >= x + 32 ? bc : f; }, s.b, 1.0f, x, 96, x + 64, 119);
        p.rect(x + 32, 99, x + 33, 116, mix(s.b, white, 0.4f));
    }
    p.triangle(386, 100, 394, 100, 390, 105, textDark);
    p.triangle(402, 105, 410, 105, 406, 100, textDark);
    // Progress bars: frames and fills, horizontal and vertical.
    auto trough = [](float, float) { return rgb(232, 236, 241); };
    clip(p, 416.5f, 96.5f, 439.5f, 118.5f, 4, trough, panelBorder, 1.0f, 416, 96, 440, 119);
    clip(p, 448, 96, 472, 119, 4, vertical(rgb(92, 160, 240), accent, 96, 119), accentDark, 1.0f, 448, 96, 472, 119);
    clip(p, 416.5f, 128.5f, 438.5f, 151.5f, 4, trough, panelBorder, 1.0f, 416, 128, 439, 152);
    clip(p, 448, 128, 471, 152, 4, [](float px, float) { return mix(rgb(92, 160, 240), accent, (px - 448) / 23.0f); },
         accentDark, 1.0f, 448, 128, 471, 152);
}

void sliderWheelEdit(guiSkinPainter& p) {
    // Slider: tick mark, knob and its two highlights.
    p.ring(199, 167, 6.5f, 1.3f, rgb(140, 151, 166));
    clip(p, 224.5f, 160.5f, 235.5f, 177.5f, 3, vertical(white, rgb(228, 233, 240), 160, 178), rgb(120, 132, 150), 1.0f,
         224, 160, 236, 178);
    clip(p, 240.5f, 160.5f, 251.5f, 177.5f, 3, [](float, float) { return rgb(47, 120, 214, 0.18f); }, accent, 1.0f, 240,
         160, 252, 178);
    clip(p, 256.5f, 160.5f, 267.5f, 177.5f, 3, [](float, float) { return rgb(30, 88, 170, 0.32f); }, accentDark, 1.0f,
         256, 160, 268, 178);
    // Wheel: a dial with a soft radial shade, its hover and turning glows, the notch and its glow.
    p.fill(0, 256, 96, 352,
           [](float x, float y) { return (x - 48) * (x - 48) + (y - 304) * (y - 304) <= 47.0f * 47.0f; },
           [](float x, float y) {
               float d = std::sqrt((x - 40) * (x - 40) + (y - 294) * (y - 294)) / 60.0f;
               return mix(white, rgb(206, 213, 224), d);
           });
    p.ring(48, 304, 47.5f, 1.2f, frameBorder);
    // The caption plate in the dial's lower part, under the wheel's white caption, clear of
    // the notch's path along the rim.
    clip(p, 16.5f, 313.5f, 79.5f, 328.5f, 6, vertical(titleTop, titleBottom, 313, 329), titleBottom, 1.0f, 16, 313, 80,
         329);
    p.ring(134, 294, 37.5f, 4.0f, rgb(47, 120, 214, 0.45f));
    p.ring(230, 294, 37.5f, 5.0f, rgb(30, 88, 170, 0.65f));
    clip(p, 288.5f, 256.5f, 301.5f, 264.5f, 3, [](float, float) { return accentDark; }, accentDark, 0, 288, 256, 302, 265);
    clip(p, 288.5f, 288.5f, 339.5f, 298.5f, 5, [](float, float) { return rgb(47, 120, 214, 0.35f); },
         rgb(47, 120, 214, 0.6f), 1.0f, 288, 288, 340, 299);
    // Edit box frame (8-pixel corners around a white field).
    clip(p, 256.5f, 64.5f, 287.5f, 85.5f, 3, [](float, float) { return white; }, rgb(150, 161, 176), 1.0f, 256, 64, 288,
         86);
    // Its hovered look (32 pixels to the right) and its editing look (64 pixels to the right).
    clip(p, 288.5f, 64.5f, 319.5f, 85.5f, 3, [](float, float) { return white; }, rgb(92, 160, 240), 1.0f, 288, 64, 320,
         86);
    clip(p, 320.5f, 64.5f, 351.5f, 85.5f, 3, [](float, float) { return white; }, accent, 1.6f, 320, 64, 352, 86);
}

}  // namespace

guiSkinPainter drawSkin() {
    guiSkinPainter p(512, 512);
    dialogFrame(p);
    panels(p);
    // Tooltip cells live at (0, 160); drawn into a scratch canvas and copied down.
    {
        guiSkinPainter t(64, 32);
        tooltip(t);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                for (int c = 0; c < 4; ++c)
                    p.pixels[((static_cast<size_t>(160 + y) * 512) + x) * 4 + c] = t.pixels[(static_cast<size_t>(y) * 64 + x) * 4 + c];
    }
    titleButtons(p);
    buttons(p);
    checksAndRadios(p);
    scrollParts(p);
    comboAndProgress(p);
    sliderWheelEdit(p);
    // The one-colour border and the solid white cell.
    p.rect(480, 496, 496, 512, rgb(128, 140, 156));
    p.rect(496, 496, 512, 512, white);
    return p;
}

guiSkinPainter drawWarningIcon(int size) {
    guiSkinPainter p(size, size);
    const float s = static_cast<float>(size);
    const float m = s * 0.06f;
    // A rounded triangle: the triangle drawn with a thick round stroke along its edges.
    float ax = s / 2, ay = m + s * 0.06f, bx = s - m - s * 0.05f, by = s - m - s * 0.05f, cx = m + s * 0.05f, cy = by;
    const guiColour& edge = amberEdge;
    float stroke = s * 0.12f;
    p.triangle(ax, ay, bx, by, cx, cy, amber);
    p.line(ax, ay, bx, by, stroke, amber);
    p.line(bx, by, cx, cy, stroke, amber);
    p.line(cx, cy, ax, ay, stroke, amber);
    if (size >= 32) {
        p.line(ax, ay - stroke * 0.2f, bx + stroke * 0.1f, by + stroke * 0.15f, s * 0.02f, edge);
    }
    const guiColour mark = rgb(40, 40, 46);
    p.line(s / 2, s * 0.36f, s / 2, s * 0.62f, s * 0.10f, mark);
    p.disc(s / 2, s * 0.76f, s * 0.065f, mark);
    return p;
}

guiSkinPainter drawErrorIcon(int size) {
    guiSkinPainter p(size, size);
    const float s = static_cast<float>(size);
    p.disc(s / 2, s / 2, s * 0.46f, rgb(150, 24, 24));
    p.disc(s / 2, s / 2, s * 0.42f, rgb(208, 44, 40));
    const guiColour white = rgb(250, 250, 250);
    const float a = s * 0.30f, b = s * 0.70f, stroke = s * 0.11f;
    p.line(a, a, b, b, stroke, white);
    p.line(b, a, a, b, stroke, white);
    return p;
}

std::vector<uint8_t> bitmapFile(const guiSkinPainter& canvas) {
    std::vector<uint8_t> rgba = canvas.bytes();
    std::string bgra(rgba.size(), '\0');
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        bgra[i] = static_cast<char>(rgba[i + 2]);
        bgra[i + 1] = static_cast<char>(rgba[i + 1]);
        bgra[i + 2] = static_cast<char>(rgba[i]);
        bgra[i + 3] = static_cast<char>(rgba[i + 3]);
    }
    std::string file = imageFiles::bmp32(canvas.width, canvas.height, bgra);
    return std::vector<uint8_t>(file.begin(), file.end());
}

std::vector<uint8_t> beepWave() {
    const int rate = 22050;
    const int count = rate * 22 / 100;  // 220 ms
    std::vector<int16_t> samples(count);
    for (int i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / rate;
        // Two soft tones, the second a fifth above, each with a short attack and decay.
        double first = t < 0.11 ? std::sin(2 * M_PI * 880 * t) * std::exp(-t * 18) : 0;
        double t2 = t - 0.07;
        double second = t2 > 0 ? std::sin(2 * M_PI * 1318.5 * t2) * std::exp(-t2 * 14) : 0;
        double attack = std::min(1.0, t / 0.004);
        double v = (first * 0.5 + second * 0.45) * attack;
        samples[i] = static_cast<int16_t>(std::lround(v * 20000));
    }
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) {
        out.push_back(v & 0xFF);
        out.push_back((v >> 8) & 0xFF);
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    const uint32_t dataBytes = static_cast<uint32_t>(count * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    u32(36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    for (int16_t s : samples) u16(static_cast<uint16_t>(s));
    return out;
}

}  // namespace guiSkinArt
