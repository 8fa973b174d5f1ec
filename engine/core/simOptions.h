#pragma once
#include <string>

// The engine's options, kept in "options.sim". The engine block's keys are fields of this
// object; the derived application adds its own.
class simOptions {
public:
    simOptions();
    virtual ~simOptions();
    virtual bool load(const std::string& fileName);
    virtual bool save();

    float default_simulationSpeed = 100;
    std::string default_soundLibrary = "OpenAL";
    bool default_fullscreen = false;
    // Window and display settings (read and written by the graphics system's window).
    int default_windowPosition_x = 0;
    int default_windowPosition_y = 0;
    int default_windowSize_x = 800;
    int default_windowSize_y = 600;
    int default_screenResolution_x = 800;
    int default_screenResolution_y = 600;
    int default_screenRefresh = 60;
    bool default_vsync = false;
    bool default_antialiasing = false;
    int default_windowState = 1;
};

extern simOptions* g_options;
