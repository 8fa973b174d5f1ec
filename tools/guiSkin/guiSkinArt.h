#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/guiSkin/guiSkinPainter.h"

// The default theme's art, drawn by code: the 512 x 512 skin atlas (every cell at the
// coordinates the controls read), the warning icons and the message beep.
namespace guiSkinArt {

guiSkinPainter drawSkin();
// The warning sign at a size (a rounded amber triangle with an exclamation mark).
guiSkinPainter drawWarningIcon(int size);
// The error sign at a size (a red disc with a white cross).
guiSkinPainter drawErrorIcon(int size);
// A 32-bit Windows bitmap (bottom-up rows, B, G, R, A) of a canvas.
std::vector<uint8_t> bitmapFile(const guiSkinPainter& canvas);
// A short two-tone chime as a 16-bit mono PCM WAV file.
std::vector<uint8_t> beepWave();

}  // namespace guiSkinArt
