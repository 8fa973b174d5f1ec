#pragma once

// Where the flight recorder's skin ("flightRecorder_standard.bmp", 512 x 256) keeps its pictures,
// shared by the program that draws it and the panel that cuts it.
namespace recorderSkin {
constexpr int width = 512, height = 256;
// Button cells of 43 x 46 (the load button 46 x 46), 48 pixels apart, in two rows.
constexpr int cellWidth = 48, cellTop[2] = {0, 50}, cellHeight = 46;
enum cell {
    playCell = 0, pauseCell, recordCell, recordingCell, loopCell, loopOnCell, stopCell, rewindCell, fastForwardCell,
    saveCell, loadCell = 10, spectateCell, flyCell, freeLookCell, transmitterCell, transmitterOnCell, commentaryCell,
    commentaryOnCell, speedCell, colourCell
};
inline int cellX(int c) { return (c % 10) * cellWidth; }
inline int cellY(int c) { return cellTop[c / 10]; }
// The small in- and out-point buttons (11 x 25): set in, clear in, set out, clear out.
constexpr int pointTop = 97, pointWidth = 12, pointHeight = 25;
// A white swatch (18 x 18) the colour image tints, the end piece (5 x 46) and the drop-down strip.
constexpr int swatchX = 60, swatchY = 97, capX = 400, capY = 97, stripY = 122, stripWidth = 395, stripHeight = 30;
// The title buttons' pictures (32 x 21 each, drawn stretched): close, then minimise below it.
constexpr int titleX = 480, closeY = 0, minimiseY = 24, titleWidth = 32, titleHeight = 21;
// The panel's background, 418 x 102 at the bottom of the picture.
constexpr int backgroundTop = 154, backgroundWidth = 418, backgroundHeight = 102;
// The speed box (its cell's picture as wide): room for its figure beside the box's border.
constexpr int speedBoxWidth = 28;
}  // namespace recorderSkin
