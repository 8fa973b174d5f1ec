// The quick menu's three large pictures (128 x 128): a model, a closing cross and a flying
// site, each on a round light-blue disc so that they read on any flight view.
#include "tools/guiSkin/guiSkinPalette.h"
#include "tools/menuIcons/menuIconArt.h"

namespace menuIconArt {
namespace {

using namespace guiSkinPalette;
const guiColour grass = rgb(78, 164, 88), grassDark = rgb(52, 122, 62), sky = rgb(150, 198, 240);

guiSkinPainter disc() {
    guiSkinPainter p(128, 128);
    p.disc(64, 64, 60, accentBorder);
    p.disc(64, 64, 56, accentLight);
    return p;
}

guiSkinPainter model() {
    guiSkinPainter p = disc();
    // A high-wing model seen from above: fuselage, wing, tailplane and fin.
    p.line(64, 24, 64, 104, 10, accent);
    p.roundRect(22, 44, 106, 60, 6, accent, accentDark, 2);
    p.roundRect(44, 90, 84, 100, 4, accent, accentDark, 2);
    p.disc(64, 24, 6, accentDark);
    p.line(52, 20, 76, 20, 3, textDark);
    return p;
}

guiSkinPainter close() {
    guiSkinPainter p = disc();
    p.disc(64, 64, 34, red);
    p.line(48, 48, 80, 80, 9, white);
    p.line(80, 48, 48, 80, 9, white);
    return p;
}

guiSkinPainter site() {
    guiSkinPainter p = disc();
    // Sky, a green field with a runway, and a windsock pole.
    p.fill(0, 0, 128, 128, [](float x, float y) { return (x - 64) * (x - 64) + (y - 64) * (y - 64) < 54 * 54 && y < 70; },
           sky);
    p.fill(0, 0, 128, 128, [](float x, float y) { return (x - 64) * (x - 64) + (y - 64) * (y - 64) < 54 * 54 && y >= 70; },
           grass);
    p.triangle(58, 70, 70, 70, 90, 116, rgb(120, 124, 130));
    p.triangle(58, 70, 90, 116, 38, 116, rgb(120, 124, 130));
    p.line(64, 78, 64, 112, 2, white);
    p.line(34, 70, 34, 30, 3, grassDark);
    p.triangle(34, 30, 58, 35, 34, 40, rgb(245, 140, 40));
    return p;
}

}  // namespace

void drawQuickMenuPictures(std::vector<namedPicture>& all) {
    all.push_back({"icon_quickMenu_changeModel.bmp", model()});
    all.push_back({"icon_quickMenu_exit.bmp", close()});
    all.push_back({"icon_quickMenu_changeSite.bmp", site()});
}

}  // namespace menuIconArt
