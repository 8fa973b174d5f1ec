#pragma once
#include "tools/guiSkin/guiSkinPainter.h"

// The default theme's colours, shared by the skin atlas, the warning icons and the menu
// pictures: slate title bars, light bodies, a blue accent, red for closing, amber for warnings.
namespace guiSkinPalette {

const guiColour titleTop = rgb(52, 72, 102), titleBottom = rgb(38, 54, 80);
const guiColour body = rgb(246, 248, 251);
const guiColour frameBorder = rgb(112, 126, 146);
const guiColour panelBorder = rgb(172, 182, 196);
const guiColour white = rgb(255, 255, 255);
const guiColour accent = rgb(47, 120, 214);
const guiColour accentDark = rgb(30, 88, 170);
const guiColour accentLight = rgb(218, 232, 251);
const guiColour accentBorder = rgb(112, 162, 226);
const guiColour textDark = rgb(46, 56, 70);
const guiColour disabledFill = rgb(236, 238, 241), disabledBorder = rgb(200, 205, 212);
const guiColour red = rgb(214, 68, 58), redPressed = rgb(168, 44, 38);
const guiColour amber = rgb(245, 176, 34), amberEdge = rgb(196, 128, 10);

}  // namespace guiSkinPalette
