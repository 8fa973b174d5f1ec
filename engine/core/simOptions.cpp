/*
 * Reads and writes the engine's settings as a Lua script. Loading runs the script, which fills the
 * global table `options`, then copies that table's keys into the fields through simOptionsReader;
 * saving builds the script's text from the fields and writes it in one go. A load that fails
 * leaves these fields as they were and, if there is a script host, puts a small fall-back table in
 * place. g_options points to the object constructed last until that object is destroyed.
 */
#include "engine/core/simOptions.h"

#include <cmath>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simOptionsReader.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "platform/files/platformFiles.h"

simOptions* g_options = nullptr;

simOptions::simOptions() { g_options = this; }

simOptions::~simOptions() {
    // Destroying an older object leaves g_options alone when a newer one has taken it over.
    if (g_options == this) g_options = nullptr;
}

std::string simOptions::settingsFilePath(const std::string& fileName) {
    // The folder is joined without a separator, so it has to end in one: "data/" gives
    // "data/Settings/options.sim". Without an application the path is relative,
    // "Settings/options.sim".
    std::string settings = g_application ? g_application->getSettingsFolder() : std::string();
    return settings + "Settings/" + fileName;
}

void simOptions::runFallbackScript() {
    // Lua needs no separator between the two assignments. With this table in place, a script that
    // looks up an absent option after a failed load gets nil instead of an error for indexing a
    // missing table.
    if (g_scriptManager) g_scriptManager->runString("options = {} options.language = \"Unknown\"");
}

bool simOptions::runFile(const std::string& fileName) {
    if (!utils::fileExists(settingsFilePath(fileName))) {
        simLog("ERROR: options file not located\n");
        runFallbackScript();
        return false;
    }
    if (!g_scriptManager->executeFile("Settings", fileName, 1)) {
        simLog("ERROR: issue loading options file\n");
        runFallbackScript();
        return false;
    }
    return true;
}

bool simOptions::load(const std::string& fileName) {
    if (!g_scriptManager) return false;
    // An empty name skips the run and reads the `options` table that is already there, for a
    // caller that has run the file itself.
    if (!fileName.empty() && !runFile(fileName)) return false;
    if (!g_scriptManager->pushGlobalTable("options")) {
        simLog("ERROR: could not locate options table\n");
        // This path pops one entry just as the successful one does, so the script stack is left
        // balanced either way.
        g_scriptManager->pop(1);
        runFallbackScript();
        return false;
    }
    _readValues();
    g_scriptManager->pop(1);
    return true;
}

// The options table must be on top of the script stack. The fall-back decides what an absent key
// does: without default_windowSize_x the width quietly becomes 1024, while without default_vsync
// the field keeps its value and the key is reported. A fall-back also overrides the field's
// starting value, so an absent default_sunGlow gives true though the field starts as false.
void simOptions::_readValues() {
    simOptionsReader r(*g_scriptManager);
    const double zero = 0, one = 1, width = 1024, height = 768, clientPort = 9002, serverPort = 9003;
    r.integer("default_simulationSpeed", default_simulationSpeed);
    r.real("default_windowPosition_x", default_windowPosition_x, &zero);
    r.real("default_windowPosition_y", default_windowPosition_y, &zero);
    r.real("default_windowSize_x", default_windowSize_x, &width);
    r.real("default_windowSize_y", default_windowSize_y, &height);
    r.integer("default_windowState", default_windowState, &one);
    r.real("default_screenResolution_x", default_screenResolution_x);
    r.real("default_screenResolution_y", default_screenResolution_y);
    r.integer("default_screenRefresh", default_screenRefresh);
    r.integerFlag("default_forceNoMipmaps", default_forceNoMipmaps, &zero);
    r.integerFlag("default_forceNoCompression", default_forceNoCompression, &zero);
    r.flag("default_fullscreen", default_fullscreen);
    // Neither a fall-back nor required: an absent theme keeps the current one without a report.
    r.text("default_guiTheme", default_guiTheme, nullptr, false);
    r.flag("default_renderProfiler", default_renderProfiler);
    r.flag("default_renderFrameCounter", default_renderFrameCounter);
    r.flag("default_vsync", default_vsync);
    r.flag("default_glows", default_glows);
    r.flag("default_sunGlow", default_sunGlow, &one);
    r.flag("default_reflections", default_reflections);
    r.text("default_waterQuality", default_waterQuality, "High", false);
    r.text("default_shadowQuality", default_shadowQuality, nullptr, true);
    r.text("default_particleQuality", default_particleQuality, nullptr, true);
    r.flag("default_antialiasing", default_antialiasing);
    r.text("default_soundLibrary", default_soundLibrary, "OpenAL", false);
    r.real("default_masterVolume", default_masterVolume);
    r.integer("multiplayer_clientPort", multiplayer_clientPort, &clientPort);
    r.integer("multiplayer_serverPort", multiplayer_serverPort, &serverPort);

    simOptionsReader::reportUnread(r.missing, "simOptions::load");
}

bool simOptions::save(const std::string& fileName) {
    if (fileName.empty()) return false;
    // The table has to be created first, because the lines that follow assign to its fields and
    // Lua raises an error when a nil value is indexed.
    std::string text = "options = {}\n\n";
    writeValues(text);
    std::string path = settingsFilePath(fileName);
    // The folder has to exist before the file can be written into it.
    platformFiles::createFolder(utils::getFolder(path));
    if (platformFiles::writeFileAtomically(path, text)) return true;
    simLog("ERROR: simOptions::save - could not write " + path + "\n");
    reportSeriousError("The options could not be saved to " + path);
    return false;
}

void simOptions::writeValues(std::string& out) {
    // Numbers are cut to whole ones and flags become 0 or 1, so a volume of 62.7 is saved as 62
    // and loads back as 62.
    auto number = [&out](const char* key, double value) {
        out += utils::format("options.%s = %d\n", key, simOptionsReader::toInt(value));
    };
    auto text = [&out](const char* key, const std::string& value) {
        out += "options.";
        out += key;
        out += " = " + simScriptManager::quoteText(value) + "\n";
    };
    out += "--###########################\n--simEngine Options\n\n";
    number("default_simulationSpeed", default_simulationSpeed);
    number("default_windowPosition_x", default_windowPosition_x);
    number("default_windowPosition_y", default_windowPosition_y);
    number("default_windowSize_x", default_windowSize_x);
    number("default_windowSize_y", default_windowSize_y);
    // A minimised window is saved, and stays, as a normal one.
    if (default_windowState == 0) default_windowState = 1;
    number("default_windowState", default_windowState);
    number("default_screenResolution_x", default_screenResolution_x);
    number("default_screenResolution_y", default_screenResolution_y);
    number("default_screenRefresh", default_screenRefresh);
    number("default_fullscreen", default_fullscreen);
    text("default_guiTheme", default_guiTheme);
    number("default_renderProfiler", default_renderProfiler);
    number("default_renderFrameCounter", default_renderFrameCounter);
    number("default_vsync", default_vsync);
    number("default_antialiasing", default_antialiasing);
    number("default_glows", default_glows);
    number("default_sunGlow", default_sunGlow);
    number("default_reflections", default_reflections);
    text("default_waterQuality", default_waterQuality);
    text("default_shadowQuality", default_shadowQuality);
    text("default_particleQuality", default_particleQuality);
    number("default_masterVolume", default_masterVolume);
    number("multiplayer_clientPort", multiplayer_clientPort);
    number("multiplayer_serverPort", multiplayer_serverPort);
    number("default_forceNoMipmaps", default_forceNoMipmaps);
    number("default_forceNoCompression", default_forceNoCompression);
    text("default_soundLibrary", default_soundLibrary);
    out += "\n\n";
}
