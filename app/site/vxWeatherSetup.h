#pragma once
#include <string>

#include "app/site/vxWeatherConditions.h"
#include "engine/core/simScriptManager.h"

// One named weather set-up of the set-up screen's list: a system set-up from the program's
// resources ("environments/weatherSetups") or one of the user's ("Weather Setups" in the
// settings folder), read from and written to a ".vxw" file, a small Lua script that assigns
// fields of the global table weatherSetup.
class vxWeatherSetup {
public:
    // The user's folder of set-ups, below the settings folder; one spelling for every use.
    static constexpr const char* userFolder = "Weather Setups";
    static constexpr const char* systemFolder = "environments/weatherSetups";
    // What one set-up file may use: eleven assignments need a few hundred instructions.
    static simScriptManager::runLimits runLimits() {
        simScriptManager::runLimits limits;
        limits.instructions = 100000;
        limits.memory = 1u << 20;
        return limits;
    }

    bool isUserSetup = false;
    std::string name;
    std::string fileName;
    vxWeatherConditions conditions;
};

// Runs the set-up file folder/fileName (search base 1 for a user set-up, 0 for a system one)
// in globals of its own that hold only an empty table weatherSetup, text only and within
// runLimits, and, when it ran, fills the entry from that table: its name when a text, each
// value when a number, each direction element when a number; other keys keep the entry's
// values. Values out of range are limited. False (logged and reported) when the file could
// not be found, read or run.
bool readWeatherSetup(const std::string& folder, const std::string& fileName, vxWeatherSetup& entry, bool isUserSetup);

// Writes the entry to the settings folder's folder/fileName as the eleven lines of a set-up
// file (the name as an escaped Lua string), creating the folder, through a temporary file
// renamed over the target. Logs "Saving weather setup: <path>..."; false (and "ERROR: file not
// opened") when it could not be written.
bool writeWeatherSetup(const std::string& folder, const std::string& fileName, const vxWeatherSetup& entry);

// The set-up file's text for the entry.
std::string formatWeatherSetup(const vxWeatherSetup& entry);
