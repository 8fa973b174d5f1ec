#pragma once
#include <string>
#include <vector>

#include "tools/guiSkin/guiSkinPainter.h"

// The menus' pictures, drawn by code in the default theme's colours.
namespace menuIconArt {

struct namedPicture {
    std::string name;
    guiSkinPainter picture;
    std::string folder = "icons";  // below "GUI"
};

// Every picture the main menu, the quick-select bar, the tuning panel, the in-flight overlay,
// the quit question and the positioning mode look up by name.
std::vector<namedPicture> drawAll();
// The quick menu's three large pictures.
void drawQuickMenuPictures(std::vector<namedPicture>& all);
// The aircraft selection and editing screens' pictures.
void drawAircraftScreenPictures(std::vector<namedPicture>& all);

}  // namespace menuIconArt
