#include "app/core/zarnApplication.h"

#include "app/controls/vxControlSystems.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "app/core/zarnOptions.h"
#include "app/core/zarnSystemFactory.h"
#include "engine/core/simConsole.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simInput.h"
#include "engine/core/simKeyboard.h"
#include "engine/core/simMouse.h"
#include "engine/core/simOptions.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/scene/simSceneLoaders.h"
#include "engine/sound/simSoundFactory.h"
#include "platform/files/platformFiles.h"
#include "platform/gfx/gl/gfxGLInterface.h"

zarnApplication::zarnApplication(const simVersion& v, platformInstance* inst)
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
    // The program's start-up script, when the resources hold one.
    if (statusOk && g_scriptManager && simResources::findFile("scripts", "startup.sim", 0) != "NULL")
        g_scriptManager->executeFile("scripts", "startup.sim", 0);
    simLog("Application created\n");
}

zarnApplication::~zarnApplication() {
    if (g_options) g_options->save("options.sim");
    destroyControlSystems();
}

void zarnApplication::createSystems() {
    // The options come first: switches of the command line apply to them as they are loaded.
    if (!g_options) {
        new zarnOptions();
        g_options->load("options.sim");
        simApplySoundCommandLine(g_options->default_soundLibrary);
    }
    // Input comes before the control-profile manager, which receives its events.
    if (!g_input) new simInput();
    if (!g_input->mouse) new simMouse();
    if (!g_input->keyboard) new simKeyboard();
    if (!g_usbInterfaceManager) createControlSystems(false);
    simApplication::createSystems();
}

void zarnApplication::initialise() {
    simApplication::initialise();
    searchUsbInterfaces();
}

void zarnApplication::update() {
    pollUsbDeviceChanges();
    // Flight needs the transmitter: the simulation stands still unless pilot 1's interface is
    // receiving (keyboard-only flight stays impossible).
    if (!g_usbInterfaceManager || g_usbInterfaceManager->getDeviceState(0) != 2) holdSimulation();
    simApplication::update();
}

void installEngineSystems() {
    // The OpenGL device layer, the loaders of the scene's and the sound's files, and the factory
    // of the program's systems.
    gfxGLInterface::install();
    registerSceneLoaders();
    simRegisterSoundLoaders();
    static zarnSystemFactory factory;
    g_services.factory = &factory;
}

int corvaneMain() {
    installEngineSystems();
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
