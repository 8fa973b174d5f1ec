#pragma once
#include <string>
#include <vector>

#include "tools/guiSkin/guiSkinPainter.h"

// The menus' pictures, drawn by code in the default theme's colours.
namespace menuIconArt {

struct namedPicture {
    std::string name;
    guiSkinPainter picture;
};

// Every picture the main menu, the quick-select bar and the tuning panel look up by name.
std::vector<namedPicture> drawAll();

}  // namespace menuIconArt
