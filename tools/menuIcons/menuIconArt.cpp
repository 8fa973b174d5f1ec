#include "tools/menuIcons/menuIconArt.h"

#include <cmath>
#include <functional>

#include "app/screens/vxCurvePresets.h"
#include "tools/guiSkin/guiSkinPalette.h"

namespace menuIconArt {
namespace {

using namespace guiSkinPalette;
const guiColour ink = textDark;
const guiColour green = rgb(58, 158, 92);
const guiColour sky = rgb(120, 176, 232);
constexpr float pi = 3.14159265f;

using drawing = std::function<void(guiSkinPainter&)>;

guiSkinPainter icon(const drawing& draw) {
    guiSkinPainter p(16, 16);
    draw(p);
    return p;
}

// An arc of a circle as short strokes, from angle a0 to a1 (radians, clockwise from the right).
void arc(guiSkinPainter& p, float cx, float cy, float r, float a0, float a1, float thickness, const guiColour& c) {
    const int steps = 16;
    for (int i = 0; i < steps; ++i) {
        float t0 = a0 + (a1 - a0) * static_cast<float>(i) / steps, t1 = a0 + (a1 - a0) * static_cast<float>(i + 1) / steps;
        p.line(cx + r * std::cos(t0), cy + r * std::sin(t0), cx + r * std::cos(t1), cy + r * std::sin(t1), thickness, c);
    }
}

void cross(guiSkinPainter& p, float cx, float cy, float r, const guiColour& c) {
    p.disc(cx, cy, r + 1.2f, white);
    p.disc(cx, cy, r + 0.6f, c);
    p.line(cx - r * 0.45f, cy - r * 0.45f, cx + r * 0.45f, cy + r * 0.45f, 1.1f, white);
    p.line(cx + r * 0.45f, cy - r * 0.45f, cx - r * 0.45f, cy + r * 0.45f, 1.1f, white);
}

void plus(guiSkinPainter& p, float cx, float cy, float r, const guiColour& c) {
    p.disc(cx, cy, r + 1.2f, white);
    p.disc(cx, cy, r + 0.6f, c);
    p.line(cx - r * 0.55f, cy, cx + r * 0.55f, cy, 1.1f, white);
    p.line(cx, cy - r * 0.55f, cx, cy + r * 0.55f, 1.1f, white);
}

// The transmitter drawn k times the 16-pixel size, shifted by (dx, dy).
void transmitterAt(guiSkinPainter& p, float k, float dx, float dy) {
    p.line(dx + 12 * k, dy + 1.5f * k, dx + 12 * k, dy + 6 * k, 1.0f * k, ink);
    p.roundRect(dx + 1.5f * k, dy + 5.5f * k, dx + 14.5f * k, dy + 14.5f * k, 2.5f * k, accentLight, accentDark, 1.0f * k);
    p.ring(dx + 5 * k, dy + 10 * k, 2.0f * k, 1.0f * k, accent);
    p.ring(dx + 11 * k, dy + 10 * k, 2.0f * k, 1.0f * k, accent);
    p.disc(dx + 5 * k, dy + 10 * k, 0.9f * k, ink);
    p.disc(dx + 11 * k, dy + 10 * k, 0.9f * k, ink);
}

void transmitter(guiSkinPainter& p) { transmitterAt(p, 1, 0, 0); }

// The plane seen from above, k times the 16-pixel size, shifted by (dx, dy).
void plane(guiSkinPainter& p, const guiColour& c, float k = 1, float dx = 0, float dy = 0) {
    p.line(dx + 8 * k, dy + 1.5f * k, dx + 8 * k, dy + 14 * k, 2.0f * k, c);                 // fuselage
    p.triangle(dx + 1 * k, dy + 8.5f * k, dx + 15 * k, dy + 8.5f * k, dx + 8 * k, dy + 5 * k, c);  // wings
    p.line(dx + 1.5f * k, dy + 8.5f * k, dx + 14.5f * k, dy + 8.5f * k, 1.6f * k, c);
    p.line(dx + 5 * k, dy + 14 * k, dx + 11 * k, dy + 14 * k, 1.6f * k, c);                  // tailplane
}

void clock(guiSkinPainter& p, const guiColour& face) {
    p.disc(8, 8, 6.5f, face);
    p.ring(8, 8, 6.5f, 1.0f, accentDark);
    p.line(8, 8, 8, 4, 1.2f, ink);
    p.line(8, 8, 11, 9.5f, 1.2f, ink);
}

void globe(guiSkinPainter& p) {
    p.disc(8, 8, 6.5f, sky);
    p.fill(0, 0, 16, 16, [](float x, float y) { return (x - 6) * (x - 6) + (y - 6) * (y - 6) < 10 || (x - 11) * (x - 11) + (y - 10) * (y - 10) < 6; },
           green);
    p.ring(8, 8, 6.5f, 1.0f, accentDark);
}

void cloud(guiSkinPainter& p, float dx, float dy, const guiColour& c) {
    p.disc(5 + dx, 10 + dy, 3.0f, c);
    p.disc(9 + dx, 8 + dy, 3.8f, c);
    p.disc(12 + dx, 10.5f + dy, 2.6f, c);
    p.rect(static_cast<int>(5 + dx), static_cast<int>(10 + dy), static_cast<int>(13 + dx), static_cast<int>(13 + dy), c);
}

void target(guiSkinPainter& p) {
    p.disc(8, 8, 6.5f, white);
    p.ring(8, 8, 6.0f, 1.4f, red);
    p.ring(8, 8, 3.4f, 1.4f, red);
    p.disc(8, 8, 1.3f, red);
}

void cup(guiSkinPainter& p) {
    p.fill(0, 0, 16, 16, [](float x, float y) { return y > 2 && y < 9 && std::fabs(x - 8) < 4.5f - (y - 2) * 0.25f; }, amber);
    p.ring(3.5f, 5, 1.8f, 1.0f, amber);
    p.ring(12.5f, 5, 1.8f, 1.0f, amber);
    p.line(8, 9, 8, 12, 1.6f, amber);
    p.roundRect(4.5f, 12, 11.5f, 14.5f, 1.0f, amberEdge, amberEdge, 0.5f);
}

void person(guiSkinPainter& p, float cx, const guiColour& c) {
    p.disc(cx, 5, 2.4f, c);
    p.fill(0, 0, 16, 16, [cx](float x, float y) { return y > 8.5f && y < 14.5f && std::fabs(x - cx) < 4.2f - (y < 10 ? (10 - y) : 0); }, c);
}

void arrowHead(guiSkinPainter& p, float x, float y, float dx, float dy, float size, const guiColour& c) {
    const float nx = -dy, ny = dx;
    p.triangle(x + dx * size, y + dy * size, x + nx * size * 0.8f, y + ny * size * 0.8f, x - nx * size * 0.8f,
               y - ny * size * 0.8f, c);
}

void circularArrow(guiSkinPainter& p, const guiColour& c) {
    arc(p, 8, 8, 5.2f, -pi * 0.35f, pi * 1.35f, 1.6f, c);
    arrowHead(p, 8 + 5.2f * std::cos(-pi * 0.35f), 8 + 5.2f * std::sin(-pi * 0.35f), 0.5f, 0.86f, 3.0f, c);
}

void folder(guiSkinPainter& p, float s) {
    // A folder scaled to a square of side s.
    const float k = s / 16.0f;
    p.roundRect(1.5f * k, 3 * k, 7 * k, 6 * k, 1.2f * k, rgb(226, 160, 40), amberEdge, 0.8f * k);
    p.roundRect(1.5f * k, 4.5f * k, 14.5f * k, 13.5f * k, 1.5f * k, rgb(250, 196, 80), amberEdge, 0.9f * k);
}

// The power sign of "quit", in a square of side s with its corner at (d, d).
void powerSign(guiSkinPainter& p, float s, float d = 0) {
    const float k = s / 16.0f;
    arc(p, d + 8 * k, d + 8.5f * k, 5.5f * k, -pi * 0.3f, pi * 1.3f, 1.8f * k, red);
    p.line(d + 8 * k, d + 1.5f * k, d + 8 * k, d + 8 * k, 1.8f * k, red);
}

// The prompts' 64-pixel pictures stand on a light round badge with the accent's rim.
void badge(guiSkinPainter& p) {
    p.disc(32, 32, 30.5f, accentBorder);
    p.disc(32, 32, 28.5f, body);
}

// The failure panel's pictures: a dark tile with an amber rim (the panel tints them white,
// pulsing, over the scene), the failed part in red.
const guiColour tileFill = rgb(34, 40, 50, 0.88f);
const guiColour failed = rgb(236, 72, 60);
const guiColour part = rgb(236, 240, 246);

void tile(guiSkinPainter& p, float height) { p.roundRect(1.5f, 1.5f, 30.5f, height - 1.5f, 5, tileFill, amber, 1.5f); }

// A small circular arrow at (cx, cy): what a click on the tile does (refuel, reset).
void againArrow(guiSkinPainter& p, float cx, float cy, const guiColour& c) {
    arc(p, cx, cy, 6.5f, -pi * 0.35f, pi * 1.35f, 2.0f, c);
    arrowHead(p, cx + 6.5f * std::cos(-pi * 0.35f), cy + 6.5f * std::sin(-pi * 0.35f), 0.5f, 0.86f, 3.6f, c);
}

// The failure icons, 32 x 32 (engine and control surfaces) and 32 x 64 (fuel and crash, with
// the arrow of what a click does below the picture).
void drawFailureIcons(std::vector<namedPicture>& all) {
    auto square = [&all](const char* name, const drawing& d) {
        guiSkinPainter p(32, 32);
        tile(p, 32);
        d(p);
        all.push_back({name, p});
    };
    square("icon_failureActive_engine.bmp", [](guiSkinPainter& p) {
        // A propeller: two blades and the spinner.
        p.line(16, 16, 8, 7, 4.2f, failed);
        p.line(16, 16, 24, 25, 4.2f, failed);
        p.disc(16, 16, 4.0f, part);
        p.ring(16, 16, 4.0f, 1.0f, rgb(120, 130, 146));
    });
    // The plane from above, with the failed surface over it in red.
    square("icon_failureActive_elevator.bmp", [](guiSkinPainter& p) {
        plane(p, part, 1.5f, 4, 3);
        p.line(4 + 5 * 1.5f, 3 + 14 * 1.5f + 1.6f, 4 + 11 * 1.5f, 3 + 14 * 1.5f + 1.6f, 2.2f, failed);
    });
    square("icon_failureActive_aileron.bmp", [](guiSkinPainter& p) {
        plane(p, part, 1.5f, 4, 3);
        p.line(5.5f, 3 + 8.5f * 1.5f + 1.8f, 10.5f, 3 + 8.5f * 1.5f + 1.8f, 2.2f, failed);
        p.line(21.5f, 3 + 8.5f * 1.5f + 1.8f, 26.5f, 3 + 8.5f * 1.5f + 1.8f, 2.2f, failed);
    });
    square("icon_failureActive_rudder.bmp", [](guiSkinPainter& p) {
        // The tail from the side: fin and the rudder behind it, tailplane and fuselage.
        p.line(4, 22, 20, 22, 3.0f, part);
        p.triangle(12, 22, 20, 22, 19, 7, part);
        p.triangle(20.5f, 22, 25, 22, 20.5f, 7.5f, failed);
        p.line(13, 24.5f, 22, 24.5f, 1.6f, part);
    });
    square("icon_failureActive_tailRotor.bmp", [](guiSkinPainter& p) {
        // The tail boom and fin of a helicopter with its rotor in red.
        p.line(3, 21, 20, 16, 2.6f, part);
        p.ring(22, 14, 6.5f, 1.2f, rgb(150, 60, 56));
        p.line(22, 7.5f, 22, 20.5f, 2.4f, failed);
        p.disc(22, 14, 1.8f, part);
    });
    auto tall = [&all](const char* name, const drawing& d) {
        guiSkinPainter p(32, 64);
        tile(p, 64);
        d(p);
        againArrow(p, 16, 46, part);
        all.push_back({name, p});
    };
    tall("icon_failureActive_fuel.bmp", [](guiSkinPainter& p) {
        // A fuel can with its spout, empty: the level mark at the bottom.
        p.roundRect(8.5f, 9.5f, 21.5f, 27.5f, 2.5f, rgb(0, 0, 0, 0), part, 1.6f);
        p.line(21.5f, 12, 25.5f, 8, 1.8f, part);
        p.line(10.5f, 25, 19.5f, 25, 2.0f, failed);
        p.line(12, 6.5f, 17, 6.5f, 2.0f, part);
    });
    tall("icon_failureActive_crashed.bmp", [](guiSkinPainter& p) {
        // The plane broken in two.
        plane(p, part, 1.4f, 4.8f, 4);
        p.line(6, 18.5f, 26, 14.5f, 2.0f, tileFill);
        p.line(9, 19.5f, 14, 16, 1.3f, failed);
        p.line(14, 16, 18, 18.5f, 1.3f, failed);
        p.line(18, 18.5f, 23, 15, 1.3f, failed);
    });
}

// The in-flight prompts and the updates' picture (64 x 64), the quit question's picture (48 x 48), the positioning
// mode's exit picture (32 x 32) and the dark band behind bars across the screen.
void drawPromptPictures(std::vector<namedPicture>& all) {
    guiSkinPainter cable(64, 64);
    badge(cable);
    // The interface: a box with its light, the cable leaving it and the plug at the end.
    cable.roundRect(11.5f, 30.5f, 35.5f, 48.5f, 4, accent, accentDark, 1.5f);
    cable.disc(18, 39.5f, 2.4f, rgb(120, 220, 140));
    cable.line(35, 39.5f, 42, 39.5f, 3.0f, ink);
    arc(cable, 42, 30, 9.5f, pi * 0.5f, pi * 0.0f, 3.0f, ink);
    cable.line(51.5f, 30, 51.5f, 24, 3.0f, ink);
    cable.roundRect(46.5f, 14.5f, 56.5f, 24.5f, 1.5f, rgb(150, 161, 176), ink, 1.2f);
    cable.rect(48, 10, 50, 15, ink);
    cable.rect(53, 10, 55, 15, ink);
    all.push_back({"icon_connectInterface_large.bmp", cable});

    guiSkinPainter tx(64, 64);
    badge(tx);
    transmitterAt(tx, 2.5f, 12, 16);
    // Its signal: two waves beside the antenna.
    arc(tx, 42, 19.75f, 5.5f, -pi * 0.25f, pi * 0.25f, 1.8f, accent);
    arc(tx, 42, 19.75f, 9.5f, -pi * 0.25f, pi * 0.25f, 1.8f, accent);
    all.push_back({"icon_connectTX_large.bmp", tx});

    guiSkinPainter message(64, 64);
    badge(message);
    // A speech bubble with three lines.
    message.triangle(20, 40, 30, 40, 17, 51, accent);
    message.roundRect(12.5f, 16.5f, 51.5f, 42.5f, 7, accent, accentDark, 1.5f);
    for (int i = 0; i < 3; ++i) message.line(20, 23.5f + 6.0f * i, i == 2 ? 36.0f : 44.0f, 23.5f + 6.0f * i, 2.2f, white);
    all.push_back({"icon_message_large.bmp", message});

    guiSkinPainter updates(64, 64);
    badge(updates);
    // The updates' circling arrow, large, around a package being brought down.
    arc(updates, 32, 32, 20, -pi * 0.35f, pi * 1.35f, 4.0f, green);
    arrowHead(updates, 32 + 20 * std::cos(-pi * 0.35f), 32 + 20 * std::sin(-pi * 0.35f), 0.5f, 0.86f, 8.0f, green);
    updates.roundRect(24.5f, 30.5f, 39.5f, 43.5f, 2, rgb(250, 196, 80), amberEdge, 1.2f);
    updates.line(32, 17, 32, 27, 2.4f, accent);
    arrowHead(updates, 32, 28, 0, 1, 4.0f, accent);
    all.push_back({"icon_updates_large.bmp", updates});

    guiSkinPainter quit(48, 48);
    quit.disc(24, 24, 22.5f, rgb(250, 226, 222));
    quit.ring(24, 24, 22.5f, 1.5f, red);
    powerSign(quit, 32, 8);
    all.push_back({"icon_exit_medium.bmp", quit});

    guiSkinPainter exit(32, 32);
    cross(exit, 16, 16, 12, red);
    all.push_back({"exitIcon.bmp", exit});

    // Black through the middle, clear at the top and bottom edges.
    guiSkinPainter band(4, 64);
    band.fill(0, 0, 4, 64, [](float, float) { return true; }, [](float, float y) {
        const float edge = std::min(y, 64 - y) / 16.0f;
        return rgb(0, 0, 0, 0.75f * std::min(1.0f, edge));
    });
    all.push_back({"black_fade_vertical.bmp", band, "graphics"});
}


// The curve editor's pictures: the plot's grid (256 x 256, into "graphics") and its twelve
// 32-pixel buttons (into "icons/curves"): each preset drawn from its own seven points, the two
// mirrors and the two flips.
void drawCurvePictures(std::vector<namedPicture>& all) {
    guiSkinPainter grid(256, 256);
    grid.fill(0, 0, 256, 256, [](float, float) { return true; }, [](float, float) { return rgb(250, 251, 253); });
    for (int i = 0; i <= 6; ++i) {
        const float x = 0.5f + i * 255.0f / 6.0f;
        grid.line(x, 0, x, 256, i == 3 ? 1.5f : 1.0f, rgb(196, 204, 216));
    }
    for (int i = 0; i <= 8; ++i) {
        const float y = 0.5f + i * 255.0f / 8.0f;
        grid.line(0, y, 256, y, i == 4 ? 1.5f : 1.0f, rgb(196, 204, 216));
    }
    all.push_back({"curve_grid.bmp", grid, "graphics"});

    auto frame = [](guiSkinPainter& p) { p.roundRect(1.5f, 1.5f, 30.5f, 30.5f, 3, white, ink, 1.0f); };
    // A curve through seven y values (-1..1) inside the frame.
    auto plot = [](guiSkinPainter& p, const float* y, const guiColour& colour) {
        for (int j = 0; j < 6; ++j)
            p.line(5 + j * 22.0f / 6, 16 - 11 * y[j], 5 + (j + 1) * 22.0f / 6, 16 - 11 * y[j + 1], 1.6f, colour);
    };
    for (const vxCurvePresets::preset& preset : vxCurvePresets::all) {
        guiSkinPainter p(32, 32);
        frame(p);
        plot(p, preset.y, accent);
        all.push_back({preset.icon, p, "icons/curves"});
    }
    const float expo[7] = {-1, -0.4f, -0.11f, 0, 0.11f, 0.4f, 1};
    auto tool = [&](const char* name, bool mirror, bool horizontal) {
        guiSkinPainter p(32, 32);
        frame(p);
        float shown[7];
        for (int j = 0; j < 7; ++j) shown[j] = horizontal ? expo[6 - j] : -expo[j];
        plot(p, expo, rgb(170, 178, 190));
        plot(p, shown, accent);
        if (mirror) {
            if (horizontal) p.line(16, 4, 16, 28, 1.0f, amber);
            else p.line(4, 16, 28, 16, 1.0f, amber);
        }
        all.push_back({name, p, "icons/curves"});
    };
    tool("curve_mirrorH.bmp", true, true);
    tool("curve_mirrorV.bmp", true, false);
    tool("curve_flipH.bmp", false, true);
    tool("curve_flipV.bmp", false, false);
}

// The controls screen's buttons (32 x 32: the profile picture with a sign) and the large
// picture of its delete question (48 x 48).
void drawControlsScreenPictures(std::vector<namedPicture>& all, const guiSkinPainter& profile) {
    const guiColour red = rgb(200, 60, 50);
    auto signed32 = [&](const char* name, const drawing& sign) {
        guiSkinPainter p = profile;
        sign(p);
        all.push_back({name, p});
    };
    signed32("icon_controls_newProfile.bmp", [](guiSkinPainter& p) {
        p.disc(24, 24, 7.5f, white);
        p.line(24, 19, 24, 29, 3.0f, green);
        p.line(19, 24, 29, 24, 3.0f, green);
    });
    signed32("icon_controls_editProfile.bmp", [red](guiSkinPainter& p) {
        p.line(15, 29, 28, 16, 4.5f, amber);
        p.line(28, 16, 30, 14, 4.5f, red);
    });
    signed32("icon_controls_copyProfile.bmp", [](guiSkinPainter& p) {
        p.roundRect(15.5f, 15.5f, 25.5f, 25.5f, 1.5f, white, ink, 1.2f);
        p.roundRect(20.5f, 20.5f, 30.5f, 30.5f, 1.5f, white, ink, 1.2f);
    });
    signed32("icon_controls_deleteProfile.bmp", [red](guiSkinPainter& p) {
        p.disc(24, 24, 7.5f, white);
        p.line(20, 20, 28, 28, 3.0f, red);
        p.line(28, 20, 20, 28, 3.0f, red);
    });
    guiSkinPainter bin(48, 48);
    bin.roundRect(12.5f, 14.5f, 35.5f, 43.5f, 3, rgb(210, 216, 224), ink, 1.5f);
    bin.roundRect(8.5f, 9.5f, 39.5f, 14.5f, 2, rgb(170, 178, 190), ink, 1.5f);
    bin.roundRect(19.5f, 5.5f, 28.5f, 9.5f, 1.5f, rgb(170, 178, 190), ink, 1.2f);
    for (int i = 0; i < 3; ++i) bin.line(18.0f + 6.0f * i, 19, 18.0f + 6.0f * i, 39, 1.5f, ink);
    all.push_back({"icon_delete_large.bmp", bin});

    // The key dialog's keyboard (128 x 128, into "graphics"): rows of keys, one of them lit.
    guiSkinPainter keyboard(128, 128);
    keyboard.roundRect(4.5f, 34.5f, 123.5f, 97.5f, 6, rgb(70, 78, 92), ink, 1.5f);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 10 - (r == 3 ? 6 : 0); ++k) {
            const float x = 11.0f + 10.8f * k + (r == 3 ? 32.4f : r * 2.5f), y = 41.0f + 13.5f * r;
            const float w = r == 3 ? 53.0f : 8.5f;
            const bool lit = r == 1 && k == 4;
            keyboard.roundRect(x, y, x + w, y + 10, 1.5f, lit ? accent : rgb(236, 239, 244), lit ? accentDark : ink, 0.8f);
        }
    all.push_back({"keyboard.bmp", keyboard, "graphics"});
    drawCurvePictures(all);
}

// The wizards' pictures: the corner picture of every wizard (128 x 128, into "graphics"), the
// connection boxes' title icons (16 x 16) and the control-profile icon of the profile tree
// (32 x 32).
void drawWizardPictures(std::vector<namedPicture>& all) {
    guiSkinPainter corner(128, 128);
    corner.fill(0, 0, 128, 128, [](float, float) { return true; }, [](float x, float y) {
        const float t = (x + y) / 256.0f;
        return rgb(static_cast<int>(226 - 40 * t), static_cast<int>(236 - 30 * t), static_cast<int>(248 - 14 * t));
    });
    corner.disc(64, 68, 50, rgb(255, 255, 255, 0.55f));
    transmitterAt(corner, 5.5f, 20, 20);
    arc(corner, 86, 28, 10, -pi * 0.3f, pi * 0.3f, 3.0f, accent);
    arc(corner, 86, 28, 18, -pi * 0.3f, pi * 0.3f, 3.0f, accent);
    all.push_back({"wizard_corner.bmp", corner, "graphics"});

    all.push_back({"connectTransmitter.bmp", icon([](guiSkinPainter& p) {
                       transmitterAt(p, 0.8f, 0, 3);
                       arc(p, 10, 4.5f, 2.5f, -pi * 0.3f, pi * 0.3f, 1.0f, accent);
                       arc(p, 10, 4.5f, 5.0f, -pi * 0.3f, pi * 0.3f, 1.0f, accent);
                   })});
    all.push_back({"icon_connectInterface.bmp", icon([](guiSkinPainter& p) {
                       p.roundRect(1.5f, 7.5f, 8.5f, 13.5f, 1.5f, accent, accentDark, 1.0f);
                       p.line(8.5f, 10.5f, 12.5f, 10.5f, 1.5f, ink);
                       p.line(12.5f, 10.5f, 12.5f, 6, 1.5f, ink);
                       p.roundRect(10.5f, 2.5f, 14.5f, 6.5f, 0.8f, rgb(150, 161, 176), ink, 0.8f);
                   })});
    guiSkinPainter profile(32, 32);
    for (int i = 0; i < 3; ++i) {
        const float x = 7.5f + 8.5f * i;
        profile.line(x, 4, x, 28, 2.0f, ink);
        const float knob = 8.0f + 7.0f * ((i * 2) % 3);
        profile.roundRect(x - 4, knob, x + 4, knob + 6, 2, accent, accentDark, 1.2f);
    }
    all.push_back({"icon_controls_controlProfile.bmp", profile});
    drawControlsScreenPictures(all, profile);
}

// The settings screen's page pictures (64 x 64, on the badge) and the default theme's picture.
void drawSettingsPictures(std::vector<namedPicture>& all) {
    guiSkinPainter general(64, 64);
    badge(general);
    // A cog: a ring with eight teeth around a hole.
    for (int i = 0; i < 8; ++i) {
        const float a = pi * 0.25f * i;
        general.line(32 + 12 * std::cos(a), 32 + 12 * std::sin(a), 32 + 21 * std::cos(a), 32 + 21 * std::sin(a), 6.0f,
                     accent);
    }
    general.disc(32, 32, 14, accent);
    general.disc(32, 32, 6, white);
    all.push_back({"icon_settings_general.bmp", general});

    guiSkinPainter display(64, 64);
    badge(display);
    // A monitor on its stand showing a hill under the sky.
    display.roundRect(12.5f, 16.5f, 51.5f, 42.5f, 3, rgb(150, 200, 240), ink, 2.0f);
    display.triangle(15, 40, 30, 28, 45, 40, green);
    display.line(32, 43, 32, 49, 3.0f, ink);
    display.line(24, 50, 40, 50, 3.0f, ink);
    all.push_back({"icon_settings_display.bmp", display});

    guiSkinPainter sound(64, 64);
    badge(sound);
    // A loudspeaker with two waves.
    sound.rect(14, 26, 22, 38, ink);
    sound.triangle(20, 32, 32, 18, 32, 46, ink);
    arc(sound, 32, 32, 9, -pi * 0.3f, pi * 0.3f, 2.5f, accent);
    arc(sound, 32, 32, 16, -pi * 0.3f, pi * 0.3f, 2.5f, accent);
    all.push_back({"icon_settings_sound.bmp", sound});

    guiSkinPainter units(64, 64);
    badge(units);
    // A ruler with its marks.
    units.roundRect(10.5f, 24.5f, 53.5f, 39.5f, 2, amber, amberEdge, 1.5f);
    for (int i = 0; i < 8; ++i) units.line(15.0f + 5.0f * i, 25, 15.0f + 5.0f * i, i % 2 ? 30.0f : 33.0f, 1.3f, ink);
    all.push_back({"icon_settings_units.bmp", units});

    guiSkinPainter language(64, 64);
    badge(language);
    // Two speech bubbles, one behind the other.
    language.roundRect(10.5f, 14.5f, 40.5f, 34.5f, 6, rgb(214, 240, 220), green, 1.5f);
    language.triangle(16, 33, 24, 33, 13, 41, green);
    language.roundRect(24.5f, 28.5f, 54.5f, 48.5f, 6, accent, accentDark, 1.5f);
    language.triangle(46, 47, 38, 47, 49, 55, accentDark);
    for (int i = 0; i < 2; ++i) language.line(30, 35.0f + 6.0f * i, 48, 35.0f + 6.0f * i, 2.0f, white);
    all.push_back({"icon_settings_language.bmp", language});

    guiSkinPainter theme(64, 64);
    badge(theme);
    // A small dialog in the theme's colours: title bar, body and a button.
    theme.roundRect(10.5f, 14.5f, 53.5f, 49.5f, 3, rgb(246, 248, 252), ink, 1.5f);
    theme.rect(11, 15, 53, 22, accentDark);
    theme.roundRect(34.5f, 39.5f, 49.5f, 45.5f, 2, accent, accentDark, 1.0f);
    all.push_back({"default_theme.bmp", theme, "themes"});

    // The scenery preview's pan sign: four arrows around a dot, white on a dark disc.
    guiSkinPainter pan(32, 32);
    pan.disc(16, 16, 15, rgb(0, 0, 0, 0.45f));
    pan.disc(16, 16, 2.5f, white);
    arrowHead(pan, 16, 4, 0, -1, 5.0f, white);
    arrowHead(pan, 16, 28, 0, 1, 5.0f, white);
    arrowHead(pan, 4, 16, -1, 0, 5.0f, white);
    arrowHead(pan, 28, 16, 1, 0, 5.0f, white);
    all.push_back({"icon_pan.bmp", pan});

    // A model without a preview picture: the plane's outline in grey on the badge.
    guiSkinPainter unknown(64, 64);
    badge(unknown);
    plane(unknown, rgb(170, 180, 194), 3.0f, 8, 8);
    all.push_back({"unknown_preview.bmp", unknown});

    // The in-flight placeholder of a pilot's model that is not installed here: a grey plane
    // under a question mark, on a clear disc that shows against sky and ground.
    guiSkinPainter missing(64, 64);
    missing.disc(32, 32, 30, rgb(255, 255, 255, 0.55f));
    missing.ring(32, 32, 30, 2.0f, accentDark);
    plane(missing, rgb(120, 130, 146), 3.0f, 8, 10);
    arc(missing, 32, 22, 8, -pi, pi * 0.35f, 4.0f, accentDark);
    missing.line(32 + 8 * std::cos(pi * 0.35f), 22 + 8 * std::sin(pi * 0.35f), 32, 36, 4.0f, accentDark);
    missing.disc(32, 44, 2.8f, accentDark);
    all.push_back({"unknownModel.bmp", missing});

    // The colour picker's preview background: grey and white squares that show through a
    // colour's transparency.
    guiSkinPainter squares(32, 32);
    squares.fill(0, 0, 32, 32, [](float, float) { return true; }, [](float x, float y) {
        const bool light = (static_cast<int>(x) / 8 + static_cast<int>(y) / 8) % 2 == 0;
        return light ? rgb(255, 255, 255) : rgb(190, 190, 190);
    });
    all.push_back({"opacitySquares.bmp", squares, "graphics"});

    // The airfoils' pictures: the profile's upper and lower curves over its chord, 64 x 24.
    const struct {
        const char* name;
        float upper, lower;  // thickness above and below the chord, in pixels
    } airfoils[] = {{"airfoil_symmetric.bmp", 7, 7}, {"airfoil_flatBottom.bmp", 9, 0}, {"airfoil_semiSymmetric.bmp", 8, 4}};
    for (const auto& a : airfoils) {
        guiSkinPainter profile(64, 24);
        for (int i = 0; i < 28; ++i) {
            const float t0 = i / 28.0f, t1 = (i + 1) / 28.0f;
            auto y = [](float t, float h, float side) {
                return 14.0f + side * h * 2.6f * std::sqrt(t) * (1 - t);
            };
            profile.line(4 + 56 * t0, y(t0, a.upper, -1), 4 + 56 * t1, y(t1, a.upper, -1), 1.6f, accentDark);
            profile.line(4 + 56 * t0, y(t0, a.lower, 1), 4 + 56 * t1, y(t1, a.lower, 1), 1.6f, accentDark);
        }
        all.push_back({a.name, profile, "icons/airfoils"});
    }
}
}  // namespace

std::vector<namedPicture> drawAll() {
    std::vector<namedPicture> all;
    auto add = [&all](const char* name, const drawing& d) { all.push_back({name, icon(d)}); };

    add("icon_transmitter.bmp", transmitter);
    add("icon_setupTransmitter.bmp", [](guiSkinPainter& p) {
        transmitter(p);
        plus(p, 12.5f, 3.5f, 2.8f, green);
    });
    add("icon_yourControls.bmp", [](guiSkinPainter& p) {
        for (int i = 0; i < 3; ++i) {
            const float x = 3.5f + 4.5f * i;
            p.line(x, 2, x, 14, 1.0f, ink);
            p.roundRect(x - 2, 4.0f + 3.5f * ((i * 2) % 3), x + 2, 7.0f + 3.5f * ((i * 2) % 3), 1, accent, accentDark, 0.8f);
        }
    });
    add("icon_yourKeys.bmp", [](guiSkinPainter& p) {
        p.roundRect(1.5f, 3.5f, 14.5f, 12.5f, 2.5f, white, ink, 1.0f);
        p.line(4, 6.5f, 12, 6.5f, 1.0f, accent);
        p.line(4, 9.5f, 12, 9.5f, 1.0f, accent);
    });
    add("icon_edit.bmp", [](guiSkinPainter& p) {
        p.line(3.5f, 12.5f, 12, 4, 3.2f, amber);
        p.line(12, 4, 13.2f, 2.8f, 3.2f, red);
        p.triangle(2, 14, 2.6f, 10.8f, 5.2f, 13.4f, ink);
    });
    add("icon_updates.bmp", [](guiSkinPainter& p) { circularArrow(p, green); });
    add("icon_exit.bmp", [](guiSkinPainter& p) { powerSign(p, 16); });
    add("icon_plane.bmp", [](guiSkinPainter& p) { plane(p, accent); });
    add("icon_failures.bmp", [](guiSkinPainter& p) {
        p.triangle(9.5f, 1, 3, 9.5f, 8, 9.5f, amber);
        p.triangle(6.5f, 15, 13, 6.5f, 8, 6.5f, amber);
        p.line(9.5f, 1.5f, 4, 9, 0.8f, amberEdge);
    });
    add("icon_reset.bmp", [](guiSkinPainter& p) { circularArrow(p, accent); });
    add("icon_position.bmp", [](guiSkinPainter& p) {
        p.ring(8, 8, 5.0f, 1.2f, accent);
        p.line(8, 1, 8, 5, 1.2f, ink);
        p.line(8, 11, 8, 15, 1.2f, ink);
        p.line(1, 8, 5, 8, 1.2f, ink);
        p.line(11, 8, 15, 8, 1.2f, ink);
        p.disc(8, 8, 1.4f, red);
    });
    add("icon_throw.bmp", [](guiSkinPainter& p) {
        arc(p, 8, 14, 7.0f, pi, pi * 1.75f, 1.6f, accent);
        arrowHead(p, 8 + 7.0f * std::cos(pi * 1.75f), 14 + 7.0f * std::sin(pi * 1.75f), 0.7f, 0.7f, 3.0f, accent);
    });
    add("icon_recentModel.bmp", [](guiSkinPainter& p) { clock(p, accentLight); });
    add("icon_recentFlyingSite.bmp", [](guiSkinPainter& p) { clock(p, rgb(214, 240, 220)); });
    add("icon_world.bmp", globe);
    add("icon_weather.bmp", [](guiSkinPainter& p) {
        p.disc(5.5f, 5.5f, 3.6f, amber);
        cloud(p, 0, 0, rgb(236, 240, 246));
        cloud(p, 0, 0.0f, rgb(236, 240, 246));
        p.line(4, 13, 13, 13, 0.8f, rgb(150, 161, 176));
    });
    add("icon_layouts.bmp", [](guiSkinPainter& p) {
        p.roundRect(1.5f, 2.5f, 14.5f, 13.5f, 1.5f, rgb(214, 240, 220), green, 1.0f);
        p.line(8, 3, 8, 13, 0.8f, green);
        p.ring(8, 8, 2.5f, 0.8f, green);
    });
    add("icon_camera.bmp", [](guiSkinPainter& p) {
        p.roundRect(1.5f, 4.5f, 14.5f, 13.5f, 2.0f, rgb(96, 108, 124), ink, 1.0f);
        p.rect(5, 3, 10, 5, ink);
        p.disc(8, 9, 3.2f, white);
        p.disc(8, 9, 2.0f, accent);
    });
    add("icon_resetZoom.bmp", [](guiSkinPainter& p) {
        p.ring(6.5f, 6.5f, 4.5f, 1.5f, ink);
        p.disc(6.5f, 6.5f, 3.7f, accentLight);
        p.line(10, 10, 14, 14, 2.4f, ink);
        p.line(4.5f, 6.5f, 8.5f, 6.5f, 1.2f, accent);
    });
    add("icon_displays.bmp", [](guiSkinPainter& p) {
        p.disc(8, 9, 6.5f, white);
        arc(p, 8, 9, 6.0f, pi, pi * 2, 1.4f, ink);
        p.line(8, 9, 11.5f, 4.5f, 1.4f, red);
        p.disc(8, 9, 1.4f, ink);
    });
    add("icon_splitScreen.bmp", [](guiSkinPainter& p) {
        p.roundRect(1.5f, 2.5f, 14.5f, 13.5f, 1.5f, accentLight, accentDark, 1.0f);
        p.line(8, 3, 8, 13, 1.2f, accentDark);
    });
    add("icon_recording_open.bmp", [](guiSkinPainter& p) {
        folder(p, 16);
        p.disc(11.5f, 10.5f, 3.0f, red);
    });
    add("icon_recording_close.bmp", [](guiSkinPainter& p) {
        p.roundRect(3.5f, 3.5f, 12.5f, 12.5f, 1.5f, ink, ink, 0.5f);
    });
    add("icon_recording_minimise.bmp", [](guiSkinPainter& p) {
        p.roundRect(2.5f, 10.5f, 13.5f, 13.5f, 1.0f, accent, accentDark, 0.8f);
    });
    add("icon_training.bmp", target);
    add("icon_training_exit.bmp", [](guiSkinPainter& p) {
        target(p);
        cross(p, 12, 12, 2.8f, ink);
    });
    add("icon_competition.bmp", cup);
    add("icon_competition_exit.bmp", [](guiSkinPainter& p) {
        cup(p);
        cross(p, 12, 12, 2.8f, red);
    });
    add("icon_multiplayer_create.bmp", [](guiSkinPainter& p) {
        person(p, 6, accent);
        plus(p, 12, 11, 2.8f, green);
    });
    add("icon_multiplayer_join.bmp", [](guiSkinPainter& p) {
        person(p, 10, accent);
        p.line(1, 10, 5, 10, 1.6f, green);
        arrowHead(p, 5, 10, 1, 0, 2.6f, green);
    });
    // The join dialog's session tree: a local-network session, an internet session, a region
    // and a password-protected session.
    add("multiplayer_session_local.bmp", [](guiSkinPainter& p) {
        p.roundRect(1.5f, 2.5f, 14.5f, 11.5f, 1.5f, accentLight, ink, 1.0f);
        p.rect(6, 12, 10, 14, ink);
        p.line(4, 14.5f, 12, 14.5f, 1.0f, ink);
    });
    add("multiplayer_session_remote.bmp", [](guiSkinPainter& p) {
        globe(p);
        p.disc(12, 12, 2.6f, green);
    });
    add("multiplayer_session_world.bmp", globe);
    add("multiplayer_session_password.bmp", [](guiSkinPainter& p) {
        p.ring(8, 6, 3.5f, 1.4f, ink);
        p.roundRect(3.5f, 7.5f, 12.5f, 14.5f, 1.5f, amber, amberEdge, 1.0f);
        p.disc(8, 10.5f, 1.2f, ink);
    });
    add("icon_multiplayer_disconnect.bmp", [](guiSkinPainter& p) {
        person(p, 6, accent);
        cross(p, 12, 11, 2.8f, red);
    });

    // The quick-select bar: the idle and highlighted slot (64 x 64) and the folder (48 x 48).
    auto slot = [](bool highlighted) {
        guiSkinPainter p(64, 64);
        p.roundRect(1.5f, 1.5f, 62.5f, 62.5f, 8, highlighted ? rgb(218, 232, 251, 0.95f) : rgb(246, 248, 251, 0.80f),
                    highlighted ? accent : panelBorder, highlighted ? 3.0f : 1.5f);
        return p;
    };
    all.push_back({"icon_empty_idle.bmp", slot(false)});
    all.push_back({"icon_empty_painted.bmp", slot(true)});
    guiSkinPainter folderPicture(48, 48);
    folder(folderPicture, 48);
    all.push_back({"icon_folder_medium.bmp", folderPicture});

    // The exit button: three 50 x 20 states stacked in a 64 x 64 texture (rest, hover, pressed).
    guiSkinPainter exits(64, 64);
    const guiColour fills[3] = {rgb(214, 68, 58, 0.85f), rgb(232, 88, 76), redPressed};
    for (int s = 0; s < 3; ++s) {
        const float top = 20.0f * s;
        exits.roundRect(0.5f, top + 0.5f, 49.5f, top + 19.5f, 4, fills[s], rgb(140, 30, 26), 1.0f);
        exits.line(20.5f, top + 5.5f, 29.5f, top + 14.5f, 2.0f, white);
        exits.line(29.5f, top + 5.5f, 20.5f, top + 14.5f, 2.0f, white);
    }
    all.push_back({"exitButtons.bmp", exits});

    // The tuning panel's band: black on the left fading to clear on the right.
    guiSkinPainter band(64, 4);
    band.fill(0, 0, 64, 4, [](float, float) { return true; },
              [](float x, float) { return rgb(0, 0, 0, 0.7f * (1.0f - x / 64.0f)); });
    all.push_back({"black_fade_horizontal.bmp", band});

    drawFailureIcons(all);
    drawPromptPictures(all);
    drawWizardPictures(all);
    drawSettingsPictures(all);
    drawQuickMenuPictures(all);
    drawAircraftScreenPictures(all);
    return all;
}

}  // namespace menuIconArt
