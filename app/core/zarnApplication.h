#pragma once
#include "engine/core/simApplication.h"

// The simulator's application object: the engine's frame plus the simulator's own folders,
// log and systems.
class zarnApplication : public simApplication {
public:
    zarnApplication(const simVersion& version, platformInstance* instance);
    ~zarnApplication() override;
    void createSystems() override;
    void initialise() override;
    void update() override;

    static const char* applicationName() { return "CorvaneSim"; }
};

// Registers the program's system factory (graphics, scene, physics world, sound back-ends, ...),
// the OpenGL device layer and the resource loaders of the scene and the sound, once.
void installEngineSystems();

// The program's start-up function: constructs the application and hands it to runApplication.
int corvaneMain();

// Runs a constructed application: the loop runs when start-up succeeded, and then the
// application is deleted (its shut-down and the saving of the options run) even when something
// cleared the status flag while the loop ran: the flag only stops start-up. Afterwards
// "System Shutdown" goes to the console window and the console is deleted. Returns 0.
int runApplication(simApplication* app);
