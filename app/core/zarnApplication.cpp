#include "app/core/zarnApplication.h"

#include "app/controls/vxControlSystems.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "app/core/zarnOptions.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInput.h"
#include "engine/core/simKeyboard.h"
#include "engine/core/simMouse.h"
#include "engine/core/simOptions.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/physics/simPhysicsFactory.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/simSceneLoaders.h"
#include "engine/sound/simSoundFactory.h"
#include "engine/sound/simSoundeffect.h"
#include "platform/files/platformFiles.h"
#include "platform/gfx/gl/gfxGLInterface.h"

zarnApplication::zarnApplication(const simVersion& v, void* inst)
    : simApplication(v, applicationName(), inst, false, 100.0f) {
    if (!statusOk) return;
    // The log lies in the program's own sub-folder of the settings folder; make sure it exists
    // so that a first run (or a fresh "-SETTINGSPATH" folder) gets its log too.
    platformFiles::createFolder(platformFiles::userFolderOf(settingsFolder));
    new simConsole(false, "CorvaneSim/diagnostic.log");
    simLog("Creating application:\n");
    settingsFolder = platformFiles::userFolderOf(settingsFolder) + "/";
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
    loadGuiContent();
    searchUsbInterfaces();
}

void zarnApplication::loadGuiContent() {
    if (!g_guiManager || !g_resources) return;
    // A failing theme or a missing picture is logged and the program goes on without it.
    bool status = statusOk;
    std::string reason = statusReason;
    g_guiManager->loadTheme(g_options ? g_options->default_guiTheme : std::string("default.thm"));
    g_resources->loadResource(this, "GUI", "icon_warning.bmp", "noMipmaps", false, true, 0);
    g_resources->loadResource(this, "GUI", "icon_warning_large.bmp", "noMipmaps", false, true, 0);
    g_resources->loadResource(this, "sounds", "message_beep.wav", "", false, true, 0);
    auto* beep = dynamic_cast<simSoundeffect*>(g_resources->getResource("message_beep.wav", false));
    g_guiManager->warningSound = beep;
    g_guiManager->errorSound = beep;
    g_guiManager->messageSound = beep;
    setStatus(status, reason);
}

void zarnApplication::update() {
    pollUsbDeviceChanges();
    // Flight needs the transmitter: the simulation stands still unless pilot 1's interface is
    // receiving (keyboard-only flight stays impossible).
    if (!g_usbInterfaceManager || g_usbInterfaceManager->getDeviceState(0) != 2) holdSimulation();
    simApplication::update();
}

void installEngineSystems() {
    // The OpenGL device layer and the engine's default graphics system.
    gfxGLInterface::install();
    simInstallGraphicsFactory();
    simInstallScene();
    simInstallPhysicsFactory();
    simInstallSoundFactory();
    simInstallGuiFactory();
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
