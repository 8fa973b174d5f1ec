#pragma once
#include <string>
#include <vector>

// The engine's user settings, kept in "options.sim" in the "Settings" folder of the settings
// folder: a Lua script that fills the global table `options`. Each field is named after its key.
// The application's options class derives from this one, runs the file itself and adds its
// own block after the engine's.
class simOptions {
public:
    simOptions();
    virtual ~simOptions();

    // Runs the file (when fileName is not empty) and reads the engine's keys from `options`.
    // False when the file is missing, fails to run or leaves no table.
    virtual bool load(const std::string& fileName);
    // Writes the whole file atomically; false (and a report to the user) when it cannot be written.
    virtual bool save(const std::string& fileName);
    // Appends the engine block of the file to the text.
    virtual void writeValues(std::string& out);
    // Text options that the application adds to the engine's, by key, for the systems below
    // the application that keep a setting there (the control-profile manager's pilot profiles).
    // The engine's options hold none: false, and nothing changes.
    virtual bool getApplicationText(const std::string& /*key*/, std::string& /*value*/) const { return false; }
    virtual bool setApplicationText(const std::string& /*key*/, const std::string& /*value*/) { return false; }

    float default_windowPosition_x = 0;
    float default_windowPosition_y = 0;
    float default_windowSize_x = 1024;
    float default_windowSize_y = 768;
    float default_screenResolution_x = 1024;
    float default_screenResolution_y = 768;
    int default_windowState = 1;  // 0 minimised, 1 normal, 2 maximised
    int default_screenRefresh = 60;
    float default_masterVolume = 100;
    int default_simulationSpeed = 100;
    int multiplayer_clientPort = 9002;
    int multiplayer_serverPort = 9003;
    bool default_fullscreen = false;
    bool default_renderProfiler = false;
    bool default_renderFrameCounter = false;
    bool default_vsync = true;
    bool default_antialiasing = false;
    bool default_sunGlow = false;
    bool default_glows = false;
    bool default_reflections = true;
    bool default_forceNoMipmaps = false;
    bool default_forceNoCompression = false;
    std::string default_shadowQuality = "Medium";
    std::string default_waterQuality = "High";
    std::string default_particleQuality = "High";
    std::string default_soundLibrary = "XAudio";
    std::string default_guiTheme = "default.thm";

protected:
    // The full path of a file in the "Settings" folder of the settings folder.
    static std::string settingsFilePath(const std::string& fileName);
    // Runs the options file of the "Settings" folder; a missing or failing file is logged, the
    // fall-back table is set and false returned.
    static bool runFile(const std::string& fileName);
    // Sets `options` to an empty table (with language "Unknown") after a failed load.
    static void runFallbackScript();

private:
    void _readValues();
};

extern simOptions* g_options;
