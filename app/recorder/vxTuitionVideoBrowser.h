#pragma once
#include <string>
#include <vector>

#include "engine/core/simScriptFunction.h"

// The tuition-video browser: the commented recordings under "tutorials/<language>/" in a tree of
// folders, previous and next through them, and starting one in the recorder's tuition mode.
namespace vxTuitionVideoBrowser {
// The titles of the videos whose headers were read, in tree order.
extern std::vector<std::string> tuitionVideoList;
// A folder's name as the tree shows it: a name beginning with "#" loses its first five characters.
std::string folderTitle(const std::string& folderPath);
// The index previous (step -1) or next (step 1) goes to from the last video played.
int stepIndex(const std::vector<std::string>& titles, const std::string& last, int step);
// func_tuitionVideoBrowser_*; registering them also registers the main menu's
// func_menu_tuitionVideoBrowser unless the menus defined it.
simScriptFunctionTable browserFunctions();
void registerBrowserFunctions();
}  // namespace vxTuitionVideoBrowser
