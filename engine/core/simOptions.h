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
};

extern simOptions* g_options;
