#pragma once
#include <string>

#include "engine/core/simOptions.h"

// The simulator's options: the engine's keys plus the application's own block of "options.sim".
// The application's keys grow with the subsystems that use them; today they are the pilots'
// control-profile names ("default_mappingProfile_Player1" .. "_Player4"; pilots 4 to 7 keep
// theirs only while the program runs).
class zarnOptions : public simOptions {
public:
    zarnOptions();
    ~zarnOptions() override;

    // Runs the options file itself, reads the application's keys, then the engine's.
    bool load(const std::string& fileName) override;
    // The engine block, then "--zarn Options" and the application's keys.
    void writeValues(std::string& out) override;
    // "default_mappingProfile_Player1" .. "_Player8": the pilots' control-profile names.
    bool getApplicationText(const std::string& key, std::string& value) const override;
    bool setApplicationText(const std::string& key, const std::string& value) override;

    std::string mappingProfile[8];
};

extern zarnOptions* g_zarnOptions;
