// widgetTextures <resources folder>: draws the in-flight widgets' pictures into the program
// folder. Only the rectangles the widgets read are fixed; everything else is plain art.
//   textures/widgets/widget_main.bmp        the frame pieces, glow, title buttons and move arrows
//   textures/widgets/widget_digits.bmp      the seven-segment strokes and the percent sign
//   textures/binoculars/binoculars_main.bmp
//   textures/simulationSpeed/simulationSpeed_dial.bmp   the dial face and its marker
//   textures/transmitter/transmitter_main.bmp, transmitter_numbers.bmp, TX_mount.bmp, TX_stick.bmp
//   textures/variometer/variometer_main.bmp the instrument, its bar and its button overlays
//   textures/windCompass/windCompass_main.bmp, _outer.bmp, _modelArrow.bmp, _windArrow.bmp
// Each file is written to a temporary name and renamed over the target.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/guiSkin/guiSkinArt.h"
#include "tools/guiSkin/guiSkinPainter.h"
#include "tools/imageWriter/imageFiles.h"

namespace {

const float pi = 3.14159265f;

// A stroke of an arrow pointing up inside the box (x0, y0)-(x1, y1).
void upArrow(guiSkinPainter& p, float x0, float y0, float x1, float y1, const guiColour& c) {
    const float cx = (x0 + x1) / 2, w = x1 - x0, h = y1 - y0;
    p.triangle(cx, y0, x0, y0 + h * 0.55f, x1, y0 + h * 0.55f, c);
    p.rect(int(cx - w * 0.18f), int(y0 + h * 0.5f), int(cx + w * 0.18f), int(y1), c);
}

void rightArrow(guiSkinPainter& p, float x0, float y0, float x1, float y1, const guiColour& c) {
    const float cy = (y0 + y1) / 2, w = x1 - x0, h = y1 - y0;
    p.triangle(x1, cy, x0 + w * 0.45f, y0, x0 + w * 0.45f, y1, c);
    p.rect(int(x0), int(cy - h * 0.18f), int(x0 + w * 0.5f), int(cy + h * 0.18f), c);
}

guiSkinPainter widgetMain() {
    guiSkinPainter p(256, 256);
    // The body is opaque: a widget whose body frame is always drawn shows it as the background
    // of what it draws (the binoculars' view), with nothing of the flight view through it.
    const guiColour rim = rgb(220, 226, 235), body = rgb(20, 26, 36);
    // Body frame: corner (6,94)-(22,110), edges along row 94..110 and column 6..22, centre.
    p.rect(6, 94, 38, 126, body);
    p.roundRect(6.5f, 94.5f, 60, 140, 6, [body](float, float) { return body; }, rim, 1.5f, 6, 94, 38, 126);
    // Glow: corner (6,165)-(38,197), a soft blue halo fading towards the centre.
    p.fill(6, 165, 39, 198, [](float, float) { return true; },
           [](float x, float y) {
               float d = std::min(x - 6, y - 165) / 32.0f;
               return rgb(120, 170, 255, std::max(0.0f, 0.55f * (1 - d * 1.6f)));
           });
    // Close button (159,158)-(186,179) and options button (191,158)-(218,179).
    p.roundRect(159.5f, 158.5f, 185.5f, 178.5f, 4, rgb(190, 40, 40), rim, 1.5f);
    p.line(167, 163, 178, 174, 2.5f, rgb(255, 255, 255));
    p.line(178, 163, 167, 174, 2.5f, rgb(255, 255, 255));
    p.roundRect(191.5f, 158.5f, 217.5f, 178.5f, 4, rgb(50, 80, 150), rim, 1.5f);
    p.ring(204.5f, 168.5f, 5.5f, 2.5f, rgb(255, 255, 255));
    p.disc(204.5f, 168.5f, 1.5f, rgb(255, 255, 255));
    // Move arrows: up (171,88)-(246,155), right (174,12)-(244,86).
    upArrow(p, 171, 88, 246, 155, rgb(255, 255, 255, 0.9f));
    rightArrow(p, 174, 12, 244, 86, rgb(255, 255, 255, 0.9f));
    return p;
}

guiSkinPainter widgetDigits() {
    guiSkinPainter p(256, 256);
    const guiColour white = rgb(255, 255, 255);
    // Vertical stroke (1,1)-(32,99), horizontal stroke (33,1)-(131,32): bevelled bars.
    // A bar along one axis whose two ends are cut to points: across is the distance from its
    // middle line, along the position on it between the ends a and b.
    auto bar = [](float across, float along, float a, float b) {
        return across + std::max(0.0f, a + 15 - along) * 0.9f < 15 && across + std::max(0.0f, along - b + 15) * 0.9f < 15;
    };
    p.fill(1, 1, 32, 99, [&](float x, float y) { return bar(std::fabs(x - 16.5f), y, 1, 99); }, white);
    p.fill(33, 1, 131, 32, [&](float x, float y) { return bar(std::fabs(y - 16.5f), x, 33, 131); }, white);
    // Percent sign (3,103)-(55,142).
    p.ring(13, 113, 6, 3, white);
    p.ring(45, 132, 6, 3, white);
    p.line(47, 107, 11, 138, 3.5f, white);
    return p;
}

guiSkinPainter binocularsMain() {
    guiSkinPainter p(64, 64);
    p.ring(20, 32, 14, 4, rgb(230, 230, 230));
    p.ring(44, 32, 14, 4, rgb(230, 230, 230));
    return p;
}

guiSkinPainter speedDial() {
    guiSkinPainter p(256, 256);
    const float c = 104, r = 100;
    p.disc(c, c, r, rgb(30, 36, 48, 0.85f));
    p.ring(c, c, r - 2, 4, rgb(220, 226, 235));
    // Scale ticks from 20 to 340.4 degrees clockwise from the top, every 10 %.
    for (int v = 10; v <= 125; v += 5) {
        float a = 0.89f * (float(v - 10) / 115 * 6.283f) + 0.34905556f;
        float inner = v % 25 == 0 ? r - 26 : r - 16;
        p.line(c + inner * std::sin(a), c - inner * std::cos(a), c + (r - 8) * std::sin(a), c - (r - 8) * std::cos(a),
               v % 25 == 0 ? 4.0f : 2.0f, v > 100 ? rgb(255, 140, 60) : rgb(230, 230, 230));
    }
    // The marker (1,210)-(18,227).
    p.disc(9.5f, 218.5f, 8, rgb(255, 200, 40));
    return p;
}

guiSkinPainter transmitterMain() {
    guiSkinPainter p(512, 512);
    // The body (0,0)-(512,370): a rounded case with two gimbal wells and a display.
    p.roundRect(4, 30, 508, 366, 40, rgb(48, 52, 60), rgb(150, 156, 170), 4);
    p.rect(200, 4, 312, 40, rgb(90, 94, 104));  // the aerial's foot
    p.roundRect(16, 110, 218, 290, 20, rgb(28, 30, 36), rgb(110, 114, 124), 3);
    p.roundRect(294, 110, 496, 290, 20, rgb(28, 30, 36), rgb(110, 114, 124), 3);
    p.roundRect(200, 124, 312, 150, 4, rgb(20, 22, 26), rgb(110, 114, 124), 2);
    // Switch images: off (348,457)-(379,493), on (395,463)-(428,496).
    p.rect(360, 457, 368, 493, rgb(200, 200, 205));
    p.disc(364, 488, 6, rgb(120, 120, 128));
    p.rect(407, 463, 416, 496, rgb(120, 230, 120));
    p.disc(411.5f, 467, 6, rgb(60, 160, 60));
    // Lamp (203,375)-(306,393).
    p.roundRect(203, 375, 306, 393, 6, rgb(80, 255, 90), rgb(30, 120, 40), 2);
    return p;
}

guiSkinPainter transmitterNumbers() {
    guiSkinPainter p(256, 256);
    const guiColour white = rgb(255, 255, 255);
    // Digits 1-4 in the upper half, drawn as strokes.
    auto seg = [&](float x0, float y0, float x1, float y1) { p.line(x0, y0, x1, y1, 8, white); };
    // 1: (32,2)-(108,66)
    seg(70, 10, 70, 60), seg(58, 20, 70, 10);
    // 2: (36,68)-(112,132)
    seg(52, 76, 92, 76), seg(92, 76, 92, 100), seg(92, 100, 52, 100), seg(52, 100, 52, 124), seg(52, 124, 92, 124);
    // 3: (144,0)-(220,64)
    seg(162, 8, 202, 8), seg(202, 8, 202, 56), seg(162, 32, 202, 32), seg(162, 56, 202, 56);
    // 4: (140,68)-(216,132)
    seg(158, 76, 158, 100), seg(158, 100, 198, 100), seg(192, 76, 192, 124);
    // The button (0,136)-(256,256).
    p.roundRect(8, 144, 248, 248, 24, rgb(60, 64, 74), rgb(200, 204, 214), 6);
    return p;
}

guiSkinPainter plain(int size, const guiColour& c) {
    guiSkinPainter p(size, size);
    p.rect(0, 0, size, size, c);
    return p;
}

// A loudspeaker facing right inside the box (x0, y0)-(x1, y1): its magnet and its cone.
void speaker(guiSkinPainter& p, float x0, float y0, float x1, float y1, const guiColour& c) {
    const float w = x1 - x0, h = y1 - y0, cy = (y0 + y1) / 2;
    p.rect(int(x0), int(cy - h * 0.18f), int(x0 + w * 0.32f), int(cy + h * 0.18f), c);
    p.triangle(x0 + w * 0.3f, cy - h * 0.18f, x1, y0, x1, y1, c);
    p.triangle(x0 + w * 0.3f, cy - h * 0.18f, x1, y1, x0 + w * 0.3f, cy + h * 0.18f, c);
}

guiSkinPainter variometerMain() {
    guiSkinPainter p(512, 512);
    const guiColour face = rgb(250, 250, 245), edge = rgb(80, 80, 80), ink = rgb(50, 50, 50);
    // The instrument (0,0)-(376,452): a panel with the bar's window (the bar is drawn over
    // 83..157 from the zero line at 238) and the two read-out windows around the places the
    // widget draws its digits: the climb's cells from (172.6,121.2), 14.7 x 29.4, and the
    // height's from (176,220.3), 25.7 x 51.4, each glyph reaching 0.15 of a cell beyond its
    // cell (so the height's first glyph begins at 172.1, well clear of the bar's column, which
    // ends at 158); the units' text sits above each window, right-aligned to 297.
    // The height's window, with a border of its own, is wide enough for five glyphs ("-99.9",
    // "10000", up to 344.4).
    const guiColour barColumn = rgb(40, 40, 40), zeroLine = rgb(200, 30, 30);
    p.roundRect(2, 2, 374, 450, 30, rgb(235, 235, 228), rgb(60, 60, 60), 4);
    p.rect(80, 90, 158, 390, barColumn);
    p.roundRect(164, 114, 306, 160, 6, face, edge, 2);
    p.roundRect(164, 206, 350, 284, 6, face, edge, 2);
    p.rect(72, 236, 158, 240, zeroLine);
    // Buttons: mute (206,320)-(266,380), volume up (270,310)-(309,349), down (270,352)-(309,391).
    p.roundRect(206, 320, 266, 380, 8, rgb(200, 200, 195), rgb(70, 70, 70), 2);
    speaker(p, 220, 334, 246, 366, ink);
    p.roundRect(270, 310, 309, 349, 6, rgb(200, 200, 195), rgb(70, 70, 70), 2);
    p.triangle(289.5f, 318, 279, 340, 300, 340, ink);
    p.roundRect(270, 352, 309, 391, 6, rgb(200, 200, 195), rgb(70, 70, 70), 2);
    p.triangle(289.5f, 383, 279, 361, 300, 361, ink);
    // The bar's picture: climb (375,0)-(451,145) green, sink (375,145)-(449,292) red. Column
    // 375 is also the art's last column, drawn beside the panel's right border, so it stays
    // clear: there it shows what lies behind the widget, in the bar the window behind the bar.
    p.rect(376, 0, 451, 145, rgb(60, 200, 80));
    p.rect(376, 145, 449, 292, rgb(220, 70, 60));
    // Overlays: highlight (0,452)-(60,511), muted (60,452)-(120,511), volume up (121,463)-(160,502),
    // volume down (160,463)-(199,502).
    p.roundRect(0, 452, 60, 511, 8, rgb(255, 255, 150, 0.6f), rgb(255, 220, 60), 3);
    p.roundRect(60, 452, 120, 511, 8, rgb(200, 200, 195), rgb(70, 70, 70), 2);
    speaker(p, 72, 465, 98, 497, ink);
    p.line(100, 472, 112, 490, 4, rgb(220, 40, 40));
    p.line(112, 472, 100, 490, 4, rgb(220, 40, 40));
    p.roundRect(121, 463, 160, 502, 6, rgb(255, 255, 150), rgb(255, 220, 60), 3);
    p.triangle(140.5f, 471, 130, 493, 151, 493, ink);
    p.roundRect(160, 463, 199, 502, 6, rgb(255, 255, 150), rgb(255, 220, 60), 3);
    p.triangle(179.5f, 494, 169, 472, 190, 472, ink);
    return p;
}

guiSkinPainter compassCard() {
    guiSkinPainter p(256, 256);
    p.disc(128, 128, 124, rgb(30, 36, 48, 0.75f));
    p.ring(128, 128, 122, 4, rgb(220, 226, 235));
    for (int i = 0; i < 36; ++i) {
        float a = float(i) / 36 * 2 * pi, inner = i % 9 == 0 ? 96 : 108;
        p.line(128 + inner * std::sin(a), 128 - inner * std::cos(a), 128 + 118 * std::sin(a),
               128 - 118 * std::cos(a), i % 9 == 0 ? 4.0f : 2.0f, rgb(230, 230, 230));
    }
    p.triangle(128, 8, 116, 40, 140, 40, rgb(230, 50, 50));  // north
    return p;
}

// The model's arrow: a compact arrow pointing up, the way the compass turns it by the model's
// heading.
guiSkinPainter compassArrow(const guiColour& c) {
    guiSkinPainter p(128, 128);
    p.triangle(64, 22, 44, 54, 84, 54, c);
    p.rect(58, 52, 70, 100, c);
    return p;
}

// The wind's arrow: a long, slender arrow pointing down. The compass turns it by the wind's
// heading (where the wind blows to) and half a turn more, so that drawn it points where the wind
// blows; reaching past the model's arrow at both ends, it shows beside it when the wind blows
// the way the model flies.
guiSkinPainter compassWindArrow(const guiColour& c) {
    guiSkinPainter p(128, 128);
    p.triangle(64, 126, 46, 98, 82, 98, c);
    p.rect(60, 8, 68, 100, c);
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: widgetTextures <resources folder>\n");
        return 2;
    }
    const std::filesystem::path t = std::filesystem::path(argv[1]) / "textures";
    const std::vector<std::pair<std::filesystem::path, guiSkinPainter>> pictures = {
        {t / "widgets" / "widget_main.bmp", widgetMain()},
        {t / "widgets" / "widget_digits.bmp", widgetDigits()},
        {t / "binoculars" / "binoculars_main.bmp", binocularsMain()},
        {t / "simulationSpeed" / "simulationSpeed_dial.bmp", speedDial()},
        {t / "transmitter" / "transmitter_main.bmp", transmitterMain()},
        {t / "transmitter" / "transmitter_numbers.bmp", transmitterNumbers()},
        {t / "transmitter" / "TX_mount.bmp", plain(16, rgb(128, 132, 144))},
        {t / "transmitter" / "TX_stick.bmp", plain(16, rgb(210, 212, 218))},
        {t / "variometer" / "variometer_main.bmp", variometerMain()},
        {t / "windCompass" / "windCompass_main.bmp", compassCard()},
        {t / "windCompass" / "windCompass_outer.bmp", compassCard()},
        {t / "windCompass" / "windCompass_modelArrow.bmp", compassArrow(rgb(255, 210, 60))},
        {t / "windCompass" / "windCompass_windArrow.bmp", compassWindArrow(rgb(90, 170, 255))},
    };
    for (const auto& picture : pictures) {
        std::error_code error;
        std::filesystem::create_directories(picture.first.parent_path(), error);
        const std::vector<uint8_t> bytes = guiSkinArt::bitmapFile(picture.second);
        if (!imageFiles::writeAtomically(picture.first.string(), std::string(bytes.begin(), bytes.end()))) {
            std::fprintf(stderr, "widgetTextures: could not write %s\n", picture.first.string().c_str());
            return 1;
        }
    }
    return 0;
}
