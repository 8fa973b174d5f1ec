#include "app/core/zarnApplication.h"

#include "engine/core/simConsole.h"
#include "engine/render/simGraphics.h"
#include "platform/gfx/gl/gfxGLInterface.h"
#include "platform/files/platformFiles.h"

zarnApplication::zarnApplication(const simVersion& v, void* inst)
    : simApplication(v, applicationName(), inst, false, 100.0f) {
    if (!statusOk) return;
    // The log lies in the program's own sub-folder of the settings folder; make sure it exists
    // so that a first run (or a fresh "-SETTINGSPATH" folder) gets its log too.
    platformFiles::createFolder(settingsFolder + "/CorvaneSim");
    new simConsole(false, "CorvaneSim/diagnostic.log");
    simLog("Creating application:\n");
    settingsFolder += "/CorvaneSim/";
    localDataFolder += "/VirtualStore/Program Files/CorvaneSim/";
    textEntryActive = false;
    createWindow(nullptr);
    if (statusOk) createSystems();
    if (statusOk) initialise();
    simLog("Application created\n");
}

zarnApplication::~zarnApplication() {}

int corvaneMain() {
    // The OpenGL device layer and the engine's default graphics system.
    gfxGLInterface::install();
    simInstallGraphicsFactory();
    return runApplication(new zarnApplication(simVersion(2, 0, 'n'), nullptr));
}

int runApplication(simApplication* app) {
    bool started = app->getStatus();
    if (started) {
        app->run();
        delete app;
    }
    if (g_console) {
        g_console->printWindowOnly("System Shutdown");
        delete g_console;
    }
    return 0;
}
