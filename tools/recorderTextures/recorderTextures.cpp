// recorderTextures <resources folder>: draws the flight recorder's pictures into the program folder:
//   GUI/flightRecorder/flightRecorder_standard.bmp  the panel's background and every button picture
//   GUI/icons/icon_recording.bmp, icon_delete_large.bmp, icon_folder.bmp  the dialogs' icons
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
#include "app/recorder/vxRecorderSkinLayout.h"

namespace {

using namespace recorderSkin;

// Paints each picture on its own guiSkinPainter canvas, with later shapes laid over earlier ones,
// and main turns the finished canvases into bitmap files one after another. skin() composes the
// large sheet from the positions in recorderSkin, mostly through button(), while the icon
// functions use fixed coordinates on small canvases. The colours below are shared, so changing
// white or red also changes the icons that use them.
const guiColour white = rgb(245, 247, 250), red = rgb(215, 45, 45), face = rgb(44, 52, 66), faceOn = rgb(70, 110, 170);

// A button face with its symbol drawn by the given function in the cell's own coordinates.
template <typename F>
void button(guiSkinPainter& p, int c, bool on, F symbol, int w = 43) {
    const float x = float(cellX(c)), y = float(cellY(c));
    // The half-pixel inset keeps the outline's centre line inside the cell: with the default w of
    // 43 the box runs from x + 0.5 to x + 42.5, and its height is fixed at 46 rows. The symbol
    // must come after this call, or the face would cover it.
    p.roundRect(x + 0.5f, y + 0.5f, x + float(w) - 0.5f, y + 45.5f, 6, on ? faceOn : face, rgb(150, 160, 180), 1.5f);
    symbol(x, y);
}

void playSymbol(guiSkinPainter& p, float x, float y) { p.triangle(x + 15, y + 13, x + 15, y + 33, x + 31, y + 23, white); }
void pauseSymbol(guiSkinPainter& p, float x, float y) {
    p.rect(int(x + 14), int(y + 13), int(x + 19), int(y + 33), white);
    p.rect(int(x + 24), int(y + 13), int(x + 29), int(y + 33), white);
}

guiSkinPainter skin() {
    guiSkinPainter p(width, height);
    // The lambdas receive the cell's top left corner, so symbol offsets stay the same wherever the
    // layout puts the cell. They capture p by reference, which is fine because button() calls them
    // before it returns.
    button(p, playCell, false, [&](float x, float y) { playSymbol(p, x, y); });
    button(p, pauseCell, true, [&](float x, float y) { pauseSymbol(p, x, y); });
    button(p, recordCell, false, [&](float x, float y) { p.disc(x + 21.5f, y + 23, 9, red); });
    button(p, recordingCell, true, [&](float x, float y) { p.disc(x + 21.5f, y + 23, 10, rgb(255, 70, 70)); });
    // Both states share one symbol and differ only in the face colour, so the picture does not
    // shift when the button switches.
    for (int c : {int(loopCell), int(loopOnCell)})
        button(p, c, c == loopOnCell, [&](float x, float y) {
            p.ring(x + 21.5f, y + 23, 9, 3, white);
            // The arrowhead overlaps the ring's upper right part, which makes the plain circle
            // read as a turning arrow.
            p.triangle(x + 28, y + 10, x + 36, y + 16, x + 27, y + 20, white);
        });
    button(p, stopCell, false, [&](float x, float y) { p.rect(int(x + 13), int(y + 14), int(x + 30), int(y + 31), white); });
    button(p, rewindCell, false, [&](float x, float y) {
        p.triangle(x + 21, y + 14, x + 21, y + 32, x + 9, y + 23, white);
        p.triangle(x + 34, y + 14, x + 34, y + 32, x + 22, y + 23, white);
    });
    button(p, fastForwardCell, false, [&](float x, float y) {
        p.triangle(x + 9, y + 14, x + 9, y + 32, x + 21, y + 23, white);
        p.triangle(x + 22, y + 14, x + 22, y + 32, x + 34, y + 23, white);
    });
    button(p, saveCell, false, [&](float x, float y) {
        p.rect(int(x + 11), int(y + 12), int(x + 32), int(y + 34), white);
        // The notch is cut by painting over the white block in the face colour. It has to follow
        // the block, and it must use faceOn instead if this button is ever drawn with on set to
        // true.
        p.rect(int(x + 15), int(y + 12), int(x + 28), int(y + 19), face);
    });
    button(p, loadCell, false, [&](float x, float y) {
        p.rect(int(x + 9), int(y + 17), int(x + 36), int(y + 34), rgb(235, 200, 90));
        // The tab ends at y + 17, where the body begins, so the two rectangles join into one
        // shape. This cell passes a width of 46 instead of the default 43.
        p.rect(int(x + 9), int(y + 13), int(x + 20), int(y + 17), rgb(235, 200, 90));
    }, 46);
    button(p, spectateCell, false, [&](float x, float y) {
        p.ring(x + 21.5f, y + 23, 9, 2.5f, white);
        p.disc(x + 21.5f, y + 23, 4, white);
    });
    button(p, flyCell, false, [&](float x, float y) {
        p.rect(int(x + 8), int(y + 21), int(x + 36), int(y + 25), white);
        p.rect(int(x + 19), int(y + 12), int(x + 24), int(y + 35), white);
    });
    button(p, freeLookCell, false, [&](float x, float y) {
        p.line(x + 10, y + 23, x + 33, y + 23, 2.5f, white);
        p.line(x + 21.5f, y + 12, x + 21.5f, y + 34, 2.5f, white);
    });
    for (int c : {int(transmitterCell), int(transmitterOnCell)})
        button(p, c, c == transmitterOnCell, [&](float x, float y) {
            p.rect(int(x + 11), int(y + 16), int(x + 32), int(y + 36), white);
            p.line(x + 28, y + 16, x + 30, y + 7, 2, white);
        });
    for (int c : {int(commentaryCell), int(commentaryOnCell)})
        button(p, c, c == commentaryOnCell, [&](float x, float y) {
            p.rect(int(x + 10), int(y + 18), int(x + 17), int(y + 28), white);
            p.triangle(x + 16, y + 18, x + 16, y + 28, x + 27, y + 23, white);
            p.triangle(x + 17, y + 14, x + 17, y + 32, x + 27, y + 23, white);
        });
    for (int c : {int(speedCell), int(colourCell)}) {
        // These boxes are 24 pixels high rather than 46 and carry no symbol, so they bypass
        // button(). Only the speed box takes its width from the layout; the colour box is 22 wide.
        const float x = float(cellX(c)), y = float(cellY(c)), w = c == speedCell ? float(speedBoxWidth) : 22;
        p.roundRect(x + 0.5f, y + 0.5f, x + w - 0.5f, y + 24.5f, 3, face, rgb(150, 160, 180), 1);
    }
    // In and out points: set (a bracket) and clear (a cross) for each.
    for (int i = 0; i < 4; ++i) {
        // The four boxes stand side by side, pointWidth apart, in the order set, clear, set,
        // clear: i = 2 starts at 2 * pointWidth and gets the white bar, i = 3 the red stroke.
        const float x = float(i * pointWidth), y = float(pointTop);
        p.roundRect(x + 0.5f, y + 0.5f, x + 10.5f, y + 24.5f, 2, face, rgb(150, 160, 180), 1);
        if (i % 2 == 0) p.rect(int(x + 4), int(y + 6), int(x + 7), int(y + 19), white);
        else p.line(x + 3, y + 8, x + 8, y + 17, 1.5f, red);
    }
    // Title buttons: close (a cross) and minimise (a bar), each in the upper part of its cell.
    // The panel draws a cell twice its size with its top 8 pixels above the panel's edge, so a
    // box to 7 pixels below the cell's bottom keeps 4 pixels above the row of buttons under it.
    const float boxTop = 3.5f, boxBottom = float(titleHeight) - 7.5f;
    p.roundRect(float(titleX) + 4.5f, float(closeY) + boxTop, float(titleX + titleWidth) - 4.5f, float(closeY) + boxBottom, 3,
                rgb(190, 40, 40), rgb(150, 160, 180), 1);
    // The strokes span 13 to 19 across, so the cross is centred on titleX + 16, as is the minimise
    // bar, which runs from 11 to 21.
    p.line(float(titleX) + 13, float(closeY) + 5.5f, float(titleX) + 19, float(closeY) + 11.5f, 2, white);
    p.line(float(titleX) + 19, float(closeY) + 5.5f, float(titleX) + 13, float(closeY) + 11.5f, 2, white);
    p.roundRect(float(titleX) + 4.5f, float(minimiseY) + boxTop, float(titleX + titleWidth) - 4.5f,
                float(minimiseY) + boxBottom, 3, face, rgb(150, 160, 180), 1);
    p.rect(titleX + 11, minimiseY + 9, titleX + 21, minimiseY + 11, white);
    p.rect(swatchX, swatchY, swatchX + 18, swatchY + 18, rgb(255, 255, 255));
    // As tall as a button cell and in the colour of the button outlines.
    p.rect(capX, capY, capX + 5, capY + 46, rgb(150, 160, 180));
    p.roundRect(0.5f, float(stripY) + 0.5f, float(stripWidth) - 0.5f, float(stripY + stripHeight) - 0.5f, 4,
                rgb(30, 36, 48, 0.9f), rgb(120, 130, 150), 1);
    // The fill is computed per position: the mix fraction is 0 at y = 154, 0.5 at y = 205 and 1 at
    // y = 256. Those numbers are literals, so they need changing by hand if backgroundTop or
    // height moves.
    p.roundRect(0.5f, float(backgroundTop) + 0.5f, float(backgroundWidth) - 0.5f, float(height) - 0.5f, 8,
                [](float, float y) { return mix(rgb(36, 42, 56, 0.92f), rgb(18, 22, 30, 0.92f), (y - 154) / 102); },
                rgb(150, 160, 180), 1.5f, 0, backgroundTop, backgroundWidth, height);
    return p;
}

// The recordings' icon (16 x 16): a reel.
guiSkinPainter recordingIcon() {
    guiSkinPainter p(16, 16);
    p.disc(8, 8, 7, rgb(60, 70, 90));
    p.ring(8, 8, 7, 1.2f, white);
    for (int i = 0; i < 3; ++i) {
        // 2.0944 radians is a third of a turn, which puts the holes at 0, 120 and 240 degrees. The
        // first is centred at (11.5, 8), the second near (6.25, 11.03).
        float a = 2.0944f * float(i);
        p.disc(8 + 3.5f * std::cos(a), 8 + 3.5f * std::sin(a), 1.6f, white);
    }
    return p;
}

// The tuition browser's folder icon (16 x 16).
guiSkinPainter folderIcon() {
    guiSkinPainter p(16, 16);
    p.rect(1, 3, 7, 5, rgb(235, 200, 90));
    p.rect(1, 5, 15, 14, rgb(235, 200, 90));
    return p;
}

// The delete question's picture (64 x 64): a red cross in a circle.
guiSkinPainter deleteLarge() {
    guiSkinPainter p(64, 64);
    // A radius of 29 around the centre of the 64-pixel canvas leaves a 3-pixel margin on each
    // side.
    p.disc(32, 32, 29, red);
    p.line(20, 20, 44, 44, 7, white);
    p.line(44, 20, 20, 44, 7, white);
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: recorderTextures <resources folder>\n");
        return 2;
    }
    const std::filesystem::path g = std::filesystem::path(argv[1]) / "GUI";
    // All pictures are drawn while this list is built, before the first file is touched.
    const std::vector<std::pair<std::filesystem::path, guiSkinPainter>> pictures = {
        {g / "flightRecorder" / "flightRecorder_standard.bmp", skin()},
        {g / "icons" / "icon_recording.bmp", recordingIcon()},
        {g / "icons" / "icon_delete_large.bmp", deleteLarge()},
        {g / "icons" / "icon_folder.bmp", folderIcon()},
    };
    for (const auto& picture : pictures) {
        std::error_code error;
        // The error_code overload reports failure without throwing. The code is not examined here;
        // if the folder is missing, the write below fails and reports the path.
        std::filesystem::create_directories(picture.first.parent_path(), error);
        const std::vector<uint8_t> bytes = guiSkinArt::bitmapFile(picture.second);
        // Building the string from the iterator pair keeps zero bytes, which a conversion from a C
        // string would cut at. A failure stops the loop, so pictures earlier in the list are
        // already replaced and later ones are not.
        if (!imageFiles::writeAtomically(picture.first.string(), std::string(bytes.begin(), bytes.end()))) {
            std::fprintf(stderr, "recorderTextures: could not write %s\n", picture.first.string().c_str());
            return 1;
        }
    }
    return 0;
}
