/*
 * Brings the simulator up, hooks its work into the engine's frame and takes it down again.
 * corvaneMain installs the factory and the loaders, then constructs the application, whose
 * constructor runs the whole start-up, and runApplication loops and deletes it. Other subsystems
 * are reached through g_zarnServices, a table of functions in which an empty entry means that the
 * step is skipped or a default is used. During start-up statusOk carries a failure from one stage
 * to the next, and the later stages are left out once it is false.
 */
#include "app/core/zarnApplication.h"

#include <cstdio>
#include <cstdlib>

#include "app/controls/vxControlProfileManager.h"
#include "app/controls/vxControlSystems.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnInflightTuningItem.h"
#include "app/core/zarnFrameProbe.h"
#include "app/core/zarnInput.h"
#include "app/core/zarnModelCameraTarget.h"
#include "app/core/zarnMainMenu.h"
#include "app/core/kfMouse.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnModelScriptFunctions.h"
#include "app/core/zarnSystemFactory.h"
#include "app/core/zarnWaitingEntries.h"
#include "app/model/zarnObject.h"
#include "app/site/vxFlyingSite.h"
#include "app/site/vxWeather.h"
#include "engine/core/simConsole.h"
#include "engine/scene/simScene.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simInput.h"
#include "engine/core/simInputEventFunction.h"
#include "engine/core/simKeyboard.h"
#include "engine/core/simProfiler.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/core/utils.h"
#include "engine/physics/simDynamicObject.h"
#include "engine/physics/simDynamics.h"
#include "engine/physics/simPhysicsFactory.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simWindow.h"
#include "engine/scene/simSceneLoaders.h"
#include "engine/sound/simSoundFactory.h"
#include "engine/sound/simSoundeffect.h"
#include "platform/files/platformFiles.h"
#include "platform/gfx/gl/gfxGLInterface.h"
#include "platform/memory/platformAllocator.h"
#include "platform/window/platformVideo.h"

zarnApplication* g_zarnApplication = nullptr;
zarnApplicationServices g_zarnServices;

zarnApplication::zarnApplication(const simVersion& v, platformInstance* inst)
    : simApplication(v, applicationName(), inst, false, 100.0f) {
    // When the engine's part failed, nothing of the simulator is set up: g_zarnApplication is not
    // set and no folder or log is made here. runApplication then neither runs nor deletes the
    // object.
    if (!statusOk) return;
    g_zarnApplication = this;
    // Whether this is a first run is told by the settings folder; the log is about to create it.
    settingsFolderExisted = platformFiles::folderExists(platformFiles::userFolderOf(settingsFolder));
    platformFiles::createFolder(platformFiles::userFolderOf(settingsFolder));
    new simConsole(false, "CorvaneSim/diagnostic.log");
    simLog("Creating application:\n");
    // From here on the member holds the full path with its closing slash. The calls above need the
    // bare folder name, and copyDefaultSettings appends file names to the path directly.
    settingsFolder = platformFiles::userFolderOf(settingsFolder) + "/";
    localDataFolder += "/VirtualStore/Program Files/CorvaneSim/";
    quickSelectOpen = false;
    initialised = false;
    textEntryActive = false;
    currentFlyingSiteName.clear();
    spectatedUser = -1;
    chatText.clear();
    registerModelScriptFunctions();
    // The models and the flying site reach the application through their host interfaces.
    zarnModelHost::install(this);
    // The entries must be filled before the systems are created: createSystems uses
    // setShadowSettings, and initialise uses loadFlyingSite and updateLocalModels.
    installModelAndSiteServices();
    zarnWaitingEntries::startRun();
    zarnWaitingEntries::fillServices();
    positioningInput = new simInputEventFunction(&zarnApplication::onPositioningInput, nullptr);
    addInputEventFunction(positioningInput);
    createWindow(nullptr);
    if (!window) reportSeriousError("No Window Created");
    registerApplicationScriptFunctions();
    if (statusOk) createSystems();
    if (statusOk) initialise();
    if (statusOk) simLog("Application created\n");
}

zarnApplication::~zarnApplication() {
    simLog("Destroying application:\n");
    // The options are saved before anything they describe goes away.
    if (g_options) g_options->save("options.sim");
    for (const auto& step : g_zarnServices.shutdownSteps)
        if (step) step();
    // Without a hasModel entry there is no telling which slots are filled, so destroyModel is then
    // called for all eight.
    if (g_zarnServices.destroyModel)
        for (int slot = 0; slot < 8; ++slot)
            if (!g_zarnServices.hasModel || g_zarnServices.hasModel(slot)) g_zarnServices.destroyModel(slot);
    // The models were queued for deletion; they go now, while the script host and the physics
    // they need still exist.
    deletePendingObjects();
    if (g_zarnServices.destroyFlyingSite) g_zarnServices.destroyFlyingSite();
    if (g_zarnServices.destroyInflightSystems) g_zarnServices.destroyInflightSystems();
    for (zarnInflightTuningItem* item : inflightTuningItems) delete item;
    inflightTuningItems.clear();
    // A second pass for whatever the flying site and the in-flight systems queued for deletion
    // after the first one.
    deletePendingObjects();
    // Only the weather that initialise made is deleted; one that was set from outside stays with
    // its owner.
    if (ownsWeather) delete weather;
    weather = nullptr;
    simLog("Application destroyed\n");
    destroyControlSystems();
    // The function leaves the input-event list before it is deleted, so that the list keeps no
    // pointer to freed memory.
    if (positioningInput) {
        removeInputEventFunction(positioningInput);
        delete positioningInput;
        positioningInput = nullptr;
    }
    // The host is withdrawn only while it is still this object; one installed later stays in
    // place.
    if (&zarnModelHost::current() == this) zarnModelHost::install(nullptr);
    if (g_zarnApplication == this) g_zarnApplication = nullptr;
}

// The table is global and outlives the application. The lambdas therefore capture nothing, and
// those that need the application look up g_zarnApplication at each call: once it is null they
// answer null or false, or do nothing.
void zarnApplication::installModelAndSiteServices() {
    // Entries a test or another subsystem filled first are kept.
    zarnApplicationServices& s = g_zarnServices;
    if (!s.getFlyingSite) s.getFlyingSite = [] { return g_zarnApplication ? g_zarnApplication->flyingSite : nullptr; };
    if (!s.getWeather) s.getWeather = [] { return g_zarnApplication ? g_zarnApplication->weather : nullptr; };
    if (!s.hasModel) s.hasModel = [](int slot) { return g_zarnApplication && g_zarnApplication->getModel(slot); };
    if (!s.destroyModel)
        s.destroyModel = [](int slot) {
            if (g_zarnApplication) g_zarnApplication->destroyModelInSlot(slot);
        };
    if (!s.placeForLaunch)
        s.placeForLaunch = [](int slot, float height) {
            if (zarnObject* m = g_zarnApplication ? g_zarnApplication->getModel(slot) : nullptr) m->placeForLaunch(height);
        };
    if (!s.updateLocalModels)
        s.updateLocalModels = [] {
            if (g_zarnApplication) g_zarnApplication->updateLocalModels();
        };
    if (!s.loadFlyingSite)
        s.loadFlyingSite = [](const std::string& name) {
            return g_zarnApplication && g_zarnApplication->loadFlyingSite(name, false);
        };
    if (!s.setShadowSettings)
        s.setShadowSettings = [](int mapSize, bool enabled, bool highQuality) {
            if (g_scene) g_scene->shadower.setShadowSettings(float(mapSize), float(mapSize), enabled, highQuality);
        };
    if (!s.hasFlyingSite) s.hasFlyingSite = [] { return g_zarnApplication && g_zarnApplication->flyingSite; };
    if (!s.destroyFlyingSite)
        s.destroyFlyingSite = [] {
            if (g_zarnApplication) g_zarnApplication->destroyFlyingSite();
        };
    if (!s.nextStartPosition)
        s.nextStartPosition = [](int player, int kind, zarnStartPosition& out) {
            vxFlyingSite* site = g_zarnApplication ? g_zarnApplication->flyingSite : nullptr;
            if (!site) return false;
            // The order of the arguments changes here: the entry takes the player first, nextSpot
            // takes the kind first. The caller's structure is written only after a spot was found,
            // so a false result leaves it as it was.
            vxFlyingSiteSpot spot = site->spots.nextSpot(kind, player);
            if (!spot.isFound()) return false;
            out.x = spot.position.x, out.y = spot.position.y, out.z = spot.position.z;
            out.angle1 = spot.angle1, out.angle2 = spot.angle2;
            out.name = spot.name;
            out.kind = spot.kind;
            return true;
        };
}

std::string zarnApplication::getDefaultSettingsFolder() const { return programFolder + "resources/defaultSettings"; }

void zarnApplication::copyDefaultSettings() {
    // The virtual store is a copy of the program folder that Windows keeps for programs without
    // write access to their own folder. Linux keeps none, so there is nothing to delete, and a
    // folder computed from the environment is never deleted.
    if (settingsFolderExisted) return;
    std::string source = getDefaultSettingsFolder();
    simLog("Copying default settings from " + source + "...");
    // Missing defaults do not stop start-up: the status is left alone, and createSystems goes on
    // to load the options.
    if (!platformFiles::folderExists(source)) {
        simLog("ERROR: default settings not found\n");
        return;
    }
    platformFiles::createFolder(settingsFolder);
    utils::copyFolder(source, settingsFolder, "*", true);
    // Every file and folder is copied (folder names hold no dot, so the pattern is "*").
    // The settings hold the session password: only the user may read them.
    platformFiles::setPermissions(settingsFolder, 0700);
    platformFiles::setPermissions(settingsFolder + "Settings/options.sim", 0600);
    simLog("done\n");
}

// The comparison is exact, so "high" is not "High". For an unknown text the three outputs keep the
// caller's values. "Low" gives a map size of 256 with shadows off, while "Medium" gives 512 with
// shadows on and the high setting off.
bool zarnApplication::shadowSettingsFor(const std::string& quality, int& mapSize, bool& enabled, bool& high) {
    if (quality == "Lowest") mapSize = 0, enabled = false, high = false;
    else if (quality == "Low") mapSize = 256, enabled = false, high = false;
    else if (quality == "Medium") mapSize = 512, enabled = true, high = false;
    else if (quality == "High") mapSize = 512, enabled = true, high = true;
    else return false;
    return true;
}

// Creates the systems in the order of their needs, each only if it does not exist yet, so one put
// in place earlier is kept. The pointers from new are mostly dropped because the constructors
// enter the objects in their globals: g_options is used right after its object is made. The status
// is checked between the steps, and a failure leaves out all that follow.
void zarnApplication::createSystems() {
    simLog("Creating application systems:\n");
    // Comes before the options are loaded, so that a first run finds the copied options file.
    copyDefaultSettings();

    simLog("Creating options\n");
    if (!g_options) new zarnOptions();
    g_options->load("options.sim");

    simLog("Creating USB interface manager\n");
    if (!g_usbInterfaceManager) {
        auto* manager = new vxUsbInterfaceManager();
        // The product number comes first, then the vendor number. With this pair in the list,
        // refreshDevices passes over every other HID device. No search is made here; initialise
        // makes the first one.
        manager->addKnownDevice(0x0898, 0x1781);
        manager->startDeviceMonitor();
    }
    simLog("Creating input\n");
    if (!g_input) new zarnInput();
    if (!statusOk) return;
    simLog("Creating control-profile manager\n");
    if (!g_controlProfileManager) new vxControlProfileManager();
    simLog("Creating graphics\n");
    if (!g_services.graphics && g_services.factory) g_services.factory->createGraphics();
    if (!statusOk) return;
    simLog("Creating physics world\n");
    if (!g_services.physics && g_services.factory) g_services.factory->createPhysics(1e-7f, 0.15f, 1e-7f, 0.15f);
    if (!statusOk) return;
    simLog("Creating network\n");
    if (g_zarnServices.createNetwork && !g_services.network) g_zarnServices.createNetwork();
    if (!statusOk) return;
    simLog("Creating mouse\n");
    if (g_input && !g_input->mouse) new kfMouse();
    if (!statusOk) return;
    simApplication::createSystems();
    if (!statusOk) return;
    _applyWindowOptions();
    int mapSize = 0;
    bool enabled = false, high = false;
    // An unknown quality text leaves the shadow settings as the scene has them.
    if (shadowSettingsFor(g_options->default_shadowQuality, mapSize, enabled, high) && g_zarnServices.setShadowSettings)
        g_zarnServices.setShadowSettings(mapSize, enabled, high);
    simLog("Application systems created\n");
}

void zarnApplication::_applyWindowOptions() {
    // createSystems makes the graphics only through a factory, so a program without one may arrive
    // here with no window to set up.
    if (!g_graphics || !g_graphics->window || !g_options) return;
    simWindow* w = g_graphics->window;
    w->setWindowPosition(g_options->default_windowPosition_x, g_options->default_windowPosition_y);
    float width = g_options->default_windowSize_x, height = g_options->default_windowSize_y;
    w->setWindowSize(width, height);
    w->setScreenMode(static_cast<int>(g_options->default_screenResolution_x),
                     static_cast<int>(g_options->default_screenResolution_y), g_options->default_screenRefresh);
    w->setFullscreen(g_options->default_fullscreen);
    w->setVsync(g_options->default_vsync);
    w->setAntialiasing(g_options->default_antialiasing);
    w->setWindowState(g_options->default_windowState);
    w->onSizeChanged();
    w->applyChanges();
}

// Runs the start-up scripts and fills the program with content between beginLoading and
// endLoading. The order matters: the weather exists before the flying site is loaded, and the site
// before updateLocalModels makes its first pass.
void zarnApplication::initialise() {
    simApplication::initialise();
    simLog("Initialising application:\n");
    loadGuiContent();
    g_scriptManager->executeFile("script", "loadingScreenResources.sim", 0);
    initialiseLanguages();
    beginLoading(200, true, "Initialising...");
    simLog("Loading primary resources:\n");
    g_scriptManager->executeFile("script", "primary.sim", 0);
    if (g_graphics) new simFont(this, "guiSmallFont", "Arial", 6, false, false);
    simLog("Loading physics...");
    g_scriptManager->executeFile("objects", "ps_files.sim", 0);
    simLog("done\n");
    if (g_graphics) createFirstCamera();
    if (g_dynamics) g_dynamics->setGravity({0, -980, 0});
    if (g_zarnServices.createInflightSystems) g_zarnServices.createInflightSystems();
    // The weather comes after the instruments and the recorder and before the message bar: it
    // takes its turn of each step between them.
    if (!weather) {
        // Made only when none was set before; the flag tells the destructor that this one is to be
        // deleted.
        weather = new vxWeather(this);
        ownsWeather = true;
    }
    applyUserWeather();
    if (g_zarnServices.createMessageBar) g_zarnServices.createMessageBar();
    if (g_zarnServices.initialiseMainMenu) g_zarnServices.initialiseMainMenu();

    setLoadingStatus("Creating flying site...");
    std::string siteName = g_zarnOptions ? g_zarnOptions->default_flyingSite : std::string();
    // A missing entry counts as a failed load. Both lead to the script that lets the user select a
    // scenery, and start-up goes on without a site.
    bool siteLoaded = g_zarnServices.loadFlyingSite && g_zarnServices.loadFlyingSite(siteName);
    setSiteShown(siteLoaded);
    if (!siteLoaded) g_scriptManager->executeFile("GUI/scripts/menus", "selectScenery.sim", 0);

    // The search that first fills the manager's list. It must come before the split-screen
    // question below, which counts the interfaces.
    if (g_usbInterfaceManager) g_usbInterfaceManager->refreshDevices();
    // The set-up and the update check exclude each other: while the initial set-up is due, no
    // check is made, whatever the dialog option says.
    if (g_zarnOptions && g_zarnOptions->initialSetup) {
        // The set-up wizard is one of the screens, which the program installs.
        if (g_scriptManager->hasGlobalFunction("func_menu_initialSetup"))
            g_scriptManager->callGlobalFunction("func_menu_initialSetup", {});
        else
            simLogLine("ERROR (zarnApplication::initialise): the initial set-up is not part of this program");
    } else if (g_zarnOptions && g_zarnOptions->default_showHelperDialogs[3]) {
        setLoadingStatus("Checking for updates...");
        if (g_zarnServices.autoCheckForUpdates) g_zarnServices.autoCheckForUpdates();
    }
    // Asks only when at least two interfaces were opened and the user still wants this dialog;
    // with one interface the script is not run.
    if (g_usbInterfaceManager && g_usbInterfaceManager->getInterfaceCount() > 1 && g_zarnOptions &&
        g_zarnOptions->default_showHelperDialogs[1])
        g_scriptManager->executeFile("GUI/scripts/system", "splitScreenSetup.sim", 0);
    if (g_zarnServices.updateLocalModels) g_zarnServices.updateLocalModels();
    // Restarted after the first model pass, so that the time spent loading is not counted.
    modelPassStopwatch.reset();
    modelPassStopwatch.start();
    endLoading();
    if (g_zarnServices.showMainMenu) g_zarnServices.showMainMenu();
    if (g_profiler)
        for (const char* t : {"Flying site", "Models", "App-onUpdate", "App-onUpdate2", "App-_handleNetworkObjects"})
            g_profiler->createTimer(t);
    simLog("Application initialised\n");
    // Opens the part of redraw that follows the engine's drawing; until now it returned early for
    // each loading frame.
    initialised = true;
    // Whatever the start-up scripts did to the status, the program runs from here on.
    setStatus(true, "");
}

void zarnApplication::loadGuiContent() {
    if (!g_guiManager || !g_resources) return;
    // A failing theme or a missing picture is logged and the program goes on without it.
    bool status = statusOk;
    // Kept together with the flag, because the loads below may overwrite both. The last line puts
    // them back, so a failure here does not stop start-up, while one that was there on entry is
    // not lost.
    std::string reason = statusReason;
    g_guiManager->loadTheme(g_options ? g_options->default_guiTheme : std::string("default.thm"));
    g_resources->loadResource(this, "GUI", "icon_warning.bmp", "noMipmaps", false, true, 0);
    g_resources->loadResource(this, "GUI", "icon_warning_large.bmp", "noMipmaps", false, true, 0);
    g_resources->loadResource(this, "sounds", "message_beep.wav", "", false, true, 0);
    // The cast gives null when the sound is missing or is another kind of resource; the manager's
    // three sounds are then set to null.
    auto* beep = dynamic_cast<simSoundeffect*>(g_resources->getResource("message_beep.wav", false));
    g_guiManager->warningSound = beep;
    g_guiManager->errorSound = beep;
    g_guiManager->messageSound = beep;
    setStatus(status, reason);
}

void zarnApplication::redraw() {
    simApplication::redraw();
    if (!initialised) return;  // the loading screen's frames are not the program's frames
    // The site's first frame has made what drawing needs: the buffers the load freed go back.
    if (siteShown && !loadLeftoversReleased) {
        // Set before the release so that it runs once for each site shown: setSiteShown(true)
        // clears the flag again, and the next drawn frame gives back what that load left.
        loadLeftoversReleased = true;
        platformAllocator::releaseFreeMemory();
    }
    // Made once, at the first frame drawn after start-up, so the variable is read only then.
    // getenv gives null when it is not set, and the probe is made in that case too.
    if (!frameProbe)
        frameProbe.reset(new zarnFrameProbe(std::getenv("CORVANE_FRAME_PROBE"), [](const std::string& t) { simLog(t); }));
    // The measurement is over: the program ends without a question, as when the system ends it.
    if (frameProbe->frameDrawn(siteShown, stepsRun)) quitNow();
}

void zarnApplication::fixedUpdate() {
    simApplication::fixedUpdate();
    if (g_zarnServices.recorderStep) g_zarnServices.recorderStep();
}

void zarnApplication::prePhysicsStep() {
    // Only the count stands still during a pause or a hold; the service entry below is called in
    // either case.
    if (!isPausedOrHeld()) ++stepsRun;
    if (g_zarnServices.beforePhysicsStep) g_zarnServices.beforePhysicsStep();
}

void zarnApplication::postPhysicsStep() {
    if (g_zarnServices.afterPhysicsStep) g_zarnServices.afterPhysicsStep();
}

// Refreshes at once, without asking the monitor as checkDeviceChanges does. All interfaces are
// deleted and made anew, even when the device that changed is not one of them.
void zarnApplication::onDeviceChange() {
    if (g_usbInterfaceManager) g_usbInterfaceManager->refreshDevices();
}

void zarnApplication::notifyObject(simDynamicObject* object) {
    if (object) object->onInvalidState();
}

// For example, -1 becomes 4294967295 and gives null, as 8 does.
zarnObject* zarnApplication::getModel(int slot) const {
    // The number is taken as unsigned: negative numbers are outside too.
    return static_cast<unsigned>(slot) < 8u ? players[slot] : nullptr;
}

int zarnApplication::getModelCount() const {
    int n = 0;
    for (zarnObject* m : players) n += m ? 1 : 0;
    return n;
}

// Only stores the pointer: the model that is replaced is not deleted here, and null empties the
// slot. Setting the same model again leaves the cameras following it. A slot outside 0 to 7 is
// ignored.
void zarnApplication::setModel(int slot, zarnObject* model) {
    if (static_cast<unsigned>(slot) >= 8u) return;
    // A model leaving its slot is followed by no camera from now on.
    if (players[slot] && players[slot] != model) stopFollowingModel(players[slot]);
    players[slot] = model;
}

void zarnApplication::clearFailureSettings() {
    for (auto& pair : failureSettings) pair[0] = pair[1] = 0;
}

// True is also the answer when a window, the graphics or the mouse is missing, and always in
// fullscreen. The position of the cursor decides only for a program in a window.
bool zarnApplication::isMouseCaptured() {
    if (!g_graphics || !g_graphics->window || !g_input || !g_input->mouse || !window) return true;
    if (g_graphics->window->isFullscreen()) return true;
    return simMouse::isOverWindow(window);
}

// A client of a session runs at normal speed whatever its own option says. Otherwise the option is
// a percentage: 50 gives 0.5, and without options the speed is 1.0.
double zarnApplication::getSimulationSpeed() {
    if (g_zarnServices.isSessionClient && g_zarnServices.isSessionClient()) return 1.0;
    return g_options ? g_options->default_simulationSpeed / 100.0 : 1.0;
}

void installEngineSystems() {
    // The OpenGL device layer, the loaders of the scene's and the sound's files, and the factory
    // of the program's systems.
    gfxGLInterface::install();
    registerSceneLoaders();
    simRegisterSoundLoaders();
    // Static because g_services keeps its address: the factory must still exist after this
    // function has returned.
    static zarnSystemFactory factory;
    g_services.factory = &factory;
    installMainMenuServices();
}

int corvaneMain() {
    platformVideo::chooseDriverOptions();
    // Must come before the application is constructed: the constructor already runs createSystems,
    // which makes graphics and physics only through g_services.factory.
    installEngineSystems();
    return runApplication(new zarnApplication(simVersion(2, 0, 'n'), nullptr));
}

int runApplication(simApplication* app) {
    // Read once, before the loop, so that a status changed while the program runs cannot keep the
    // application from being deleted.
    bool started = app->getStatus();
    if (started) {
        app->run();
        delete app;
    } else if (app->getStatusReason() == "simApplication_multipleProgramInstance") {
        // A second start makes no console and no log: the one who started it learns here why
        // nothing opened.
        std::fprintf(stderr, "%s is already running: its window was brought to the front.\n", app->getTitle().c_str());
    }
    // The console goes last because the application's destructor still writes to the log. It may
    // be missing when start-up ended before the constructor made it.
    if (g_console) {
        g_console->printWindowOnly("System Shutdown");
        delete g_console;
    }
    return 0;
}
