#pragma once
#include <string>
#include <vector>

#include "engine/core/simScriptFunction.h"

// The system settings screen ("systemSettings.sim"): five pages (General, Display, Sound, Units,
// Language) that edit a working copy of the options; Apply writes it into the options and
// applies what can change at once, OK applies and closes, Cancel closes. The Display page's
// graphics level slider and the Units and Language pages' choices edit the same working copy.
namespace zarnSystemSettings {

struct workingCopy {
    double cameraSpeed = 50.0;
    int crashBehaviour = 2;
    std::string theme = "default.thm";
    float screenWidth = 1024, screenHeight = 768;
    int refreshRate = 60;
    bool fullscreen = false, vsync = true, antialiasing = false, reflections = true, glows = false, sunGlow = false;
    std::string shadowQuality = "Medium", smokeQuality = "High", waterQuality = "High", sceneryQuality = "Medium";
    std::string graphicsScheme = "Medium";
    int volume = 100;
    int windSound = 1;
    std::string soundLibrary = "XAudio";
    std::string unitScheme = "Metric";
    std::string distance = "m", velocity = "m/s", area = "m\xB2", weight = "kg", power = "kw", angle = "\xB0";
    std::string language = "Unknown";
};

// A screen still open when the application ends goes with it, its volume preview included.
void closeAtShutdown();

// The screen's working copy (refilled from the options at every opening).
workingCopy& working();
// The page shown (-1: none) and the page the list shows at the next opening.
int currentGroup();
int& lastGroup();

// The characters after the first "(" up to the next ")"; the scan ends at the first ")", so a
// text without "(" or with ")" first gives "".
std::string getTextInParentheses(const std::string& text);
// The graphics level of a slider position (0 "Low", 25 "Medium", 50 "High", 75 "Highest",
// 100 "Custom"); any other position gives fallback. The position of a level; -1 for no level.
std::string levelOfPosition(int position, const std::string& fallback);
int positionOfLevel(const std::string& level);

// The handlers of the screen, the graphics levels, the units and the language dialog.
std::vector<simScriptFunction> screenFunctions();

}  // namespace zarnSystemSettings
