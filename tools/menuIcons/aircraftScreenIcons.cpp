/*
 * Draws each picture from simple shapes on a 32 x 32 painter of its own and appends it, under its
 * file name, to the caller's list. drawAircraftScreenPictures hands a small lambda to picture,
 * which makes the canvas, runs the lambda on it and returns the result. The lambdas share the
 * shape helpers, so a change to one of those alters several pictures. Shapes are layered in call
 * order, with backgrounds first and marks last.
 */
#include <cmath>

#include "tools/guiSkin/guiSkinPalette.h"
#include "tools/menuIcons/menuIconArt.h"

// The aircraft screens' pictures (32 x 32): the favourites star with its add and remove marks,
// the delete-variant cross, the up and down arrows, the warning sign, the editor's orientation
// buttons and the system-profile mark.
namespace menuIconArt {

namespace {

using namespace guiSkinPalette;
constexpr float pi = 3.14159265f;

// Ten points 36 degrees apart alternate between the full radius and 0.45 of it. The first angle is
// -pi / 2, which is straight up because y grows downwards: centre (16, 17) with radius 14 puts the
// top tip at (16, 3).
void star(guiSkinPainter& p, float cx, float cy, float r, const guiColour& fill) {
    float x[10], y[10];
    for (int i = 0; i < 10; ++i) {
        const float a = -pi / 2 + i * pi / 5, k = i % 2 ? r * 0.45f : r;
        x[i] = cx + k * std::cos(a);
        y[i] = cy + k * std::sin(a);
    }
    // A fan of triangles from the centre fills the concave shape, and the modulo joins point 9
    // back to point 0. The outline follows in a second loop so that no later triangle covers it.
    for (int i = 0; i < 10; ++i) p.triangle(cx, cy, x[i], y[i], x[(i + 1) % 10], y[(i + 1) % 10], fill);
    for (int i = 0; i < 10; ++i) p.line(x[i], y[i], x[(i + 1) % 10], y[(i + 1) % 10], 1.0f, amberEdge);
}

void badge(guiSkinPainter& p, float cx, float cy, const guiColour& c, bool plusSign) {
    // The white disc is one pixel larger than the coloured one, leaving a rim that sets the badge
    // off from the star beneath.
    p.disc(cx, cy, 7.5f, white);
    p.disc(cx, cy, 6.5f, c);
    p.line(cx - 3.5f, cy, cx + 3.5f, cy, 2.0f, white);
    if (plusSign) p.line(cx, cy - 3.5f, cx, cy + 3.5f, 2.0f, white);
}

void arrow(guiSkinPainter& p, bool up) {
    // The down arrow is the up arrow mirrored about y = 16: tip 5 becomes 27, base 17 becomes 15
    // and shaft end 27 becomes 5.
    const float tip = up ? 5 : 27, base = up ? 17 : 15, end = up ? 27 : 5;
    p.triangle(16, tip, 5, base, 27, base, accent);
    p.line(16, base, 16, end, 6.0f, accent);
}

// The model seen from a side: body, wing and tail, for the orientation buttons.
void orientation(guiSkinPainter& p, int view) {
    p.roundRect(2.5f, 2.5f, 29.5f, 29.5f, 4, accentLight, accentBorder, 1.0f);
    switch (view) {
        case 3:  // turned, as in the preview at first
            p.line(6, 22, 26, 10, 3.0f, accent);
            p.line(9, 9, 23, 23, 3.0f, textDark);
            p.line(6, 22, 4, 16, 2.0f, textDark);
            break;
        case 0:  // from the front
            p.line(4, 16, 28, 16, 2.0f, textDark);
            p.disc(16, 16, 4.0f, accent);
            p.line(16, 12, 16, 6, 2.0f, textDark);
            break;
        case 1:  // from the side
            p.line(4, 17, 26, 17, 3.0f, accent);
            p.triangle(4, 17, 4, 8, 9, 17, textDark);
            p.line(14, 15, 20, 15, 2.0f, textDark);
            break;
        // View 2 lands here, as would any number without a case of its own.
        default:  // from above
            p.line(16, 4, 16, 28, 3.0f, accent);
            p.line(5, 12, 27, 12, 3.0f, textDark);
            p.line(11, 25, 21, 25, 2.0f, textDark);
            break;
    }
}

// The parameter is a plain function pointer, so the lambdas passed in cannot capture; each one
// spells out its own view number or colour.
guiSkinPainter picture(void (*draw)(guiSkinPainter&)) {
    guiSkinPainter p(32, 32);
    draw(p);
    return p;
}

}  // namespace

void drawAircraftScreenPictures(std::vector<namedPicture>& all) {
    all.push_back({"icon_favourites.bmp", picture([](guiSkinPainter& p) { star(p, 16, 17, 14, amber); })});
    all.push_back({"icon_addFavourite.bmp", picture([](guiSkinPainter& p) {
                       star(p, 13, 15, 12, amber);
                       // Drawn after the star so that it covers the star's lower right; its white
                       // disc reaches 30.5, still inside the canvas.
                       badge(p, 23, 23, rgb(58, 158, 92), true);
                   })});
    all.push_back({"icon_removeFavourite.bmp", picture([](guiSkinPainter& p) {
                       star(p, 13, 15, 12, amber);
                       badge(p, 23, 23, red, false);
                   })});
    all.push_back({"icon_removeVariant.bmp", picture([](guiSkinPainter& p) {
                       p.disc(16, 16, 12, red);
                       p.line(10, 10, 22, 22, 3.0f, white);
                       p.line(22, 10, 10, 22, 3.0f, white);
                   })});
    all.push_back({"icon_up.bmp", picture([](guiSkinPainter& p) { arrow(p, true); })});
    all.push_back({"icon_down.bmp", picture([](guiSkinPainter& p) { arrow(p, false); })});
    all.push_back({"icon_warning.bmp", picture([](guiSkinPainter& p) {
                       p.triangle(16, 3, 2, 28, 30, 28, amber);
                       p.line(16, 11, 16, 20, 3.0f, textDark);
                       p.disc(16, 24, 1.8f, textDark);
                   })});
    // The editor's view buttons, for helicopters and for the other models.
    for (const char* prefix : {"orient_", "orient_plane_"}) {
        // Both prefixes get the same four drawings, so the loop adds eight entries that differ in
        // pairs only by name.
        all.push_back({std::string(prefix) + "front.bmp", picture([](guiSkinPainter& p) { orientation(p, 0); })});
        all.push_back({std::string(prefix) + "side.bmp", picture([](guiSkinPainter& p) { orientation(p, 1); })});
        all.push_back({std::string(prefix) + "top.bmp", picture([](guiSkinPainter& p) { orientation(p, 2); })});
        all.push_back({std::string(prefix) + "3D.bmp", picture([](guiSkinPainter& p) { orientation(p, 3); })});
    }
    all.push_back({"icon_systemProfile.bmp", picture([](guiSkinPainter& p) {
                       p.roundRect(4.5f, 4.5f, 27.5f, 27.5f, 5, accent, accentDark, 1.0f);
                       // The two strokes share the point (14.5, 21), which forms the corner of the
                       // tick.
                       p.line(10, 16, 14.5f, 21, 3.0f, white);
                       p.line(14.5f, 21, 22, 11, 3.0f, white);
                   })});
}

}  // namespace menuIconArt
