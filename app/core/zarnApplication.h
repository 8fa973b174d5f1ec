#pragma once
#include "engine/core/simApplication.h"

// The simulator's application object: the engine's frame plus the simulator's own folders,
// log and systems.
class zarnApplication : public simApplication {
public:
    zarnApplication(const simVersion& version, void* instance);
    ~zarnApplication() override;

    static const char* applicationName() { return "CorvaneSim"; }
};

// The program's start-up function: constructs the application, runs the loop while the status
// is good, deletes the application and the console. Returns the process exit code.
int corvaneMain();
