#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "app/core/zarnModelPositioning.h"
#include "app/core/zarnModelSelection.h"
#include "app/core/zarnWaitingEntries.h"
#include "app/model/zarnModelFactory.h"
#include "app/model/zarnModelHost.h"
#include "app/site/vxSiteHost.h"
#include "engine/core/simApplication.h"
#include "engine/core/simStopwatch.h"

class simDynamicObject;
class simGuiMenuBar;
class simInputEventFunction;
struct simFunctionArguments;
struct simInputEvent;
class zarnObject;
class zarnCamera;
class zarnModelCameraTarget;
struct zarnFavouriteModel;
struct zarnInflightTuningItem;
class zarnFrameProbe;

// The simulator's application object: the engine's frame plus the simulator's start-up
// (settings folder, systems in their order, start-up scripts, languages, loading screen), its
// localised texts, measurement units, model categories, hotkeys and screenshots, and its
// shut-down (the options saved before models and the flying site go).
//
// It is the host of the flying site (vxSiteHost) and of the models (zarnModelHost): the narrow
// interfaces through which those reach the player slots, the options and the session. Their
// entries that wait for a subsystem not built yet answer through zarnWaitingHosts.
class zarnApplication : public simApplication, public zarnWaitingHosts {
public:
    zarnApplication(const simVersion& version, platformInstance* instance);
    ~zarnApplication() override;

    void createSystems() override;
    void initialise() override;
    void update() override;
    void redraw() override;
    void onDeviceChange() override;
    void beginLoading(int stepCount, bool loadingScreenShown, const std::string& title) override;
    void updateLoadingProgress(int step, bool force) override;
    bool isMouseCaptured() override;
    double getSimulationSpeed() override;
    // Counts the fixed steps that the simulation runs (neither held nor paused).
    void prePhysicsStep() override;
    void postPhysicsStep() override;
    // The engine's fixed step, then the flight recorder's.
    void fixedUpdate() override;
    // A body's speed turned non-finite: its dynamic object handles it (a model deletes itself).
    void notifyObject(simDynamicObject* object) override;

    // Player slots 0-7 (0-3 the local pilots); each holds a model or null. A model enters its
    // slot while it loads and leaves it in its destructor.
    zarnObject* getModel(int slot) const override;
    int getModelCount() const;
    void setModel(int slot, zarnObject* model) override;
    // The 25 per-failure setting pairs of the failures screen.
    void clearFailureSettings();
    int32_t failureSettings[25][2] = {};

    // Start-up steps.
    void copyDefaultSettings();
    void initialiseLanguages();
    void setLoadingStatus(const std::string& text);
    const std::string& getLoadingStatus() const { return loadingTitle; }
    // Where chevron i of the loading screen stands (top-left corner) and its four texture
    // corners (top-left, top-right, bottom-right, bottom-left).
    static void chevronPlacement(int i, float& x, float& y, float (&uv)[8]);
    // The width of the first-run language dialog for that many flags and the request's text
    // width, and the x of the first flag (the next ones follow every 90 pixels).
    static void languageDialogLayout(int languages, float requestWidth, int& width, int& firstFlagX);
    void registerApplicationScriptFunctions();
    // Fills the model and site entries of g_zarnServices with this application's operations.
    static void installModelAndSiteServices();

    // Localised texts: the key's text in the language (empty: the active language), falling
    // back to the "english" table when the language has none; empty when the key is missing.
    static std::string getText(const std::string& key, const std::string& language = std::string());
    // Measurement units (the script table `conversions`). getMeasurementUnit takes an internal
    // unit ("kg", "m") and gives the pilot's unit of its category; the conversions take the
    // unit a value is shown in.
    static std::string getMeasurementUnit(const std::string& unit);
    static double convertMeasurement(double value, const std::string& unit);
    static double convertMeasurementInverse(double value, const std::string& unit);
    // A value in an internal unit ("kg", "m") in the pilot's unit of that category, and back.
    static double toDisplayUnit(double value, const std::string& internalUnit);
    static double fromDisplayUnit(double value, const std::string& internalUnit);
    // The category (0-5) of a model, from the folder below "objects/aircraft" that holds its
    // geometry file.
    static int getModelCategory(const std::string& modelName);
    // The category number of a path found below "objects/aircraft".
    static int categoryOfPath(const std::string& path);

    // Hotkeys and screenshots.
    static std::string getHotkeyActionName(int index);
    void executeHotkeyAction(int index);
    // "dd-mm-yyyy_hh-mm-ss.bmp" for the engine's date and time texts.
    static std::string screenshotName(const std::string& date, const std::string& time);
    // The path of a new screenshot in the folder that never names an existing file.
    static std::string newScreenshotPath(const std::string& folder, const std::string& date, const std::string& time);
    // Saves the picture; false (and a message the user sees) when it could not be saved.
    bool takeScreenshot();

    // The shadow settings of a quality text; false for a text other than the four.
    static bool shadowSettingsFor(const std::string& quality, int& mapSize, bool& enabled, bool& highQuality);

    static const char* applicationName() { return "CorvaneSim"; }

    bool isInitialised() const { return initialised; }
    // The flying site is loaded and the frames drawn from now on show it (set after a site
    // loaded, cleared when it goes). The frame benchmark's probe measures from the first such frame.
    void setSiteShown(bool shown) {
        siteShown = shown;
        if (shown) loadLeftoversReleased = false;
    }
    bool isSiteShown() const { return siteShown; }
    const std::string& getVirtualStoreFolder() const { return localDataFolder; }
    std::string getDefaultSettingsFolder() const;

    // The main menu bar (zarnMainMenu.cpp): built once at start-up, shown at its end; the
    // session-dependent entries and the two recent lists are refreshed afterwards.
    void initialiseMainMenu();
    void showMainMenu();
    void refreshSessionMenus();
    void refreshRecentModelsMenu();
    void refreshRecentFlyingSitesMenu();
    simGuiMenuBar* mainMenuBar = nullptr;

    // The aircraft quick-select bar over the favourites (zarnQuickSelect.cpp).
    void openQuickSelect();
    void quickSelectNext();
    void closeQuickSelect();
    int getQuickSelectIndex() const;

    // The in-flight tuning panel down the left edge (zarnTuningPanel.cpp); the list owns its
    // items, and null entries are skipped.
    void buildInflightTuningPanel();
    void clearInflightTuningItems();
    // zarnModelHost: a model that has just loaded gets the values tuned in flight.
    void reapplyInflightTuning() override;
    std::list<zarnInflightTuningItem*> inflightTuningItems;

    zarnModelSelection quickSelectModel;
    bool quickSelectOpen = false;
    int spectatedUser = -1;
    std::string currentFlyingSiteName;
    std::string chatText;
    simStopwatch modelPassStopwatch;
    simStopwatch chatStopwatch;

    // Per-frame update, hold, pause and quit (zarnApplicationUpdate.cpp).
    // Whether the simulation must stand still this frame (the hold decision of update).
    bool decideHold() const;
    // This program is in a session (it has the session's client part; a host has one too).
    static bool isSessionClientNow();
    // This program is in a session that another pilot's program hosts.
    static bool isJoinedSession();
    void pause() override;
    void unpause() override;
    void quit() override;
    // Ends the main loop now, without a question.
    void quitNow();
    void showQuitConfirmation();
    void showTransmitterCheck();
    static void watchTransmitterCheck();
    static void watchTransmitterCheckCallback(simFunctionArguments* arguments);
    // Input events reach the positioning mode (a left click chooses the first pilot's start).
    static void onPositioningInput(const simInputEvent& event, simFunctionArguments* arguments);
    void addMessage(const simMessageLogEntry& entry) override;
    void onTextEntered(const simMessageLogEntry& entry) override;
    // The chat message's text field: 515 bytes with the terminating zero.
    static constexpr size_t chatTextField = 515;
    // The text of a chat message: "<pilot> says: <text>", cut to what the field holds.
    static std::string chatMessageText(const std::string& pilotName, const std::string& text);
    bool isPausedOrHeld() override { return simApplication::isPausedOrHeld() || heldThisFrame; }
    // The pilots' cameras (zarnApplicationCameras.cpp): camera i belongs to local pilot i. The
    // count is of the pilots who have one.
    int playerCameraCount() const;
    // Pilot i's camera; the scene keeps the pilots' cameras in pilot order.
    void createPlayerCamera(int player);
    // Camera 0 at start-up, before any model exists.
    void createFirstCamera();
    // Camera 0, while it follows nothing, looks from the pilot's place out over the field: level
    // with the ground some 30 m out, toward the first pilot's start position.
    void aimHeldView();
    // Camera i follows the model (none: it follows nothing), snapped to it at once.
    void followModel(int camera, zarnObject* model);
    void stopFollowingModel(zarnObject* model);
    void deletePlayerCamera(int camera);
    // Camera i turns to look at a point (the model-positioning mode shows the start spots).
    void cameraLookAt(int camera, const simDynamicMath::vec3& point);
    zarnCamera* playerCameras[4] = {};
    std::unique_ptr<zarnModelCameraTarget> cameraTargets[4];
    // zarnModelHost: pause and hold, removal, controls, options, weather and water
    // (zarnApplicationModelHost.cpp).
    bool isPausedOrHeld() const override { return simApplication::isPausedOrHeld() || heldThisFrame; }
    bool isPaused() const override { return simApplication::isPaused(); }
    void setPaused(bool paused) override;
    bool getControlValue(int pilot, const std::string& name, bool smoothed, float& value) override;
    bool hasControlChangedSign(int pilot, const std::string& name) override;
    bool isInterfaceReceiving(int pilot) const override;
    int getCrashBehaviour() const override;
    int getHoverInverted() const override;
    void getFailureSetting(int slot, int& mode, float& value) const override;
    float getTurbulence(const simDynamicMath::vec3& point) override;
    void emitWaterRipples(zarnObject* model, const simDynamicMath::vec3& point,
                          const simDynamicMath::vec3& velocity) override;
    // The water quality frames are drawn at (the user's option, lowered where the device or the
    // shadow setting cannot draw it), and whether that water draws rotor and propeller ripples
    // itself ("High" with its ripple target).
    std::string getWaterQuality() const override;
    bool waterDrawsItsOwnEffects() const override;
    void addWaterRipple(zarnObject* model, const simDynamicMath::vec3& point, float size, float growth) override;
    void removeParticlesOf(zarnObject* model) override;
    // Whether one of the pilots' cameras follows the model, and camera i following it.
    bool isCameraTarget(const zarnObject* model) const override;
    // The in-flight instruments, reached through their service entries (none: nothing to feed).
    void feedInstruments(const zarnObject& model) override;
    // The flight recorder's hooks (they do nothing without a recorder).
    void addToFlightRecorder(zarnObject* model) override;
    void removeFromFlightRecorder(zarnObject* model) override;
    void recordSmokePuff(zarnObject* model, vxModelSmokeParticle* puff, const float numbers[4]) override;
    std::function<void()> recordWaterEffect(int kind, const void* model, const simVector3& point,
                                            const simVector3& velocity) override;
    bool hasFlightInformationWidget() const override;
    void setFlightInformation(const vxFlightInformationData& data) override;
    void pointCameraAt(int camera, zarnObject* model) override;
    // The pilot whose interface the transmitter check watches (set by the player screens).
    int selectedPilot = 0;

    // Player slots and models (zarnApplicationSlots.cpp).
    void setPlayerModel(int slot, const zarnModelSelection& selection);
    zarnObject* createModel(const zarnModelInfo& request);
    // Whether a model of this choice may be loaded into the slot now: not while a start that was
    // not clear waits for its next try, nor when the choice failed to load there before.
    bool canTryModel(int slot, const zarnModelSelection& selection) const;
    void destroyModel(zarnObject* model) override;
    void destroyModelInSlot(int slot) override;
    void refuseModelInSlot(int slot) override;
    void destroyAllModels(bool keepNetworkModels);
    void updateLocalModels();
    // Whether player i (0-3) should have a model now.
    bool wantsModel(int player) const;
    // The stored choice and category of a player slot (0-7).
    const zarnModelSelection& getPlayerModel(int slot) const;
    bool isStartPositionFree(const simDynamicMath::vec3& point, float radius) override;

    // zarnModelHost
    bool hasFlyingSite() const override;
    bool hasWater() const override;
    zarnModelSpot getModelStartPosition(int category, int spotIndex) override;
    bool getCustomStartSpot(int pilot, zarnModelSpot& spot) override;
    bool isPositioningMode() const override;
    simDynamicMath::vec3 getWindAt(const simDynamicMath::vec3& point) override;
    int getTrainingSetup(int mode) const override;
    int getStreamerLengthOption() const override;
    void createStreamers(zarnObject& model) override;
    void removeStreamers(zarnObject& model) override;
    int countStreamers(const zarnObject& model) override;
    void storeVariant(int slot, const std::string& variant) override;
    void storeScheme(int slot, const std::string& scheme) override;

    // Flying-site selection and loading (zarnApplicationSites.cpp).
    // True when the site is loaded (at once when it is the current one); false when it could
    // not be found or loaded: the name is then neither kept as the current site nor saved.
    bool loadFlyingSite(const std::string& name, bool ownLoadingPhase);
    // The file loadFlyingSite loads for that name: below "environments" of the program's
    // resources, else below the user's "Flying sites" folder (its subfolders too); empty when
    // neither holds it or the name could reach outside those folders.
    std::string findFlyingSiteFile(const std::string& name) const;
    void destroyFlyingSite();
    // vxSiteHost
    vxWeather* getWeather() override { return weather; }
    // Another site, or none, ends the positioning mode: it shows and edits the starts of the site
    // it was entered on.
    void setFlyingSite(vxFlyingSite* site) override;
    vxFlyingSite* getFlyingSite() override { return flyingSite; }
    bool getModel(int slot, simVector3& position, float& scale) override;
    void crashModel(int slot, int crashKind) override;
    vxSiteOptions getOptions() override;
    vxFlyingSiteSpot getStoredStart(int pilot) override;
    // Joined another's session (a host answers false: its site and weather are its own).
    bool isSessionClient() override;
    bool isSessionHost() override;
    // Training, layout and competitions: answered by their entries of g_zarnServices (none: no mode).
    int getLayoutMode() override;
    int getTrainingMode() const override;
    bool isEligibleForTraining(int category, int modelClass) override;
    void setTrainingMode(int mode) override;
    bool getModeStartPosition(int kind, int pilot, vxFlyingSiteSpot& spot) override;
    int getCompetitionMode() const override;
    bool isEligibleForCompetition(int category, int modelClass) override;
    void setCompetitionMode(int mode) override;
    void addCompetitionScore(int slot, int points) override;
    void dropBomb(int index, const simDynamicMath::vec3& position, const simDynamicMath::vec3& velocity) override;
    void sendMessage(const std::vector<uint8_t>& bytes) override;
    // Enables or disables the main menu's entry of that key (none: nothing happens).
    void setMenuItemEnabled(const std::string& key, bool enabled) override;
    // "wind_sound.wav" looping through the sound system; null when the sound is not loaded or
    // the sound system plays nothing.
    std::unique_ptr<vxWindSound> startWindSound() override;
    // The ground markings of the modes, drawn by their entry of the graphics object's extras.
    void renderGroundMarkings() override;
    // Hands the options' user weather to the weather; values out of range are limited, logged
    // and kept in the options as limited.
    void applyUserWeather();
    // The scene's glow pass (its render targets made or dropped): the sun's glow and the
    // glowing parts of a dark site are drawn only while it is on.
    void setGlowEnabled(bool enabled) override;
    // Every application camera of the scene gets the panorama's maximum zoom (9, or 13 for a
    // panorama of 4096-texel faces).
    void setCameraMaximumZoom(float zoom) override;
    // The shadow pass's current lighting effect (the scene's choice for the shadow quality),
    // with which the site lights its ground and lets the models' shadows fall on it; null
    // without a scene or before the effect is loaded.
    simShaderEffect* getLightingEffect() override;

    // Model-positioning mode of the first pilot's start.
    zarnModelPositioning positioning;

    vxWeather* weather = nullptr;
    vxFlyingSite* flyingSite = nullptr;

private:
    // The GUI theme (option default_guiTheme), the message-box pictures and the beep.
    void loadGuiContent();
    void _applyWindowOptions();
    zarnObject* players[8] = {};
    // The players' choices (slots 0-7) and their categories.
    zarnModelSelection playerChoice[8];
    int playerCategory[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    // Remembers a selection that failed in a slot so that it is not loaded again every frame.
    zarnModelFactory modelFactory;
    double retryAfter[8] = {};
    bool ownsWeather = false;
    simInputEventFunction* positioningInput = nullptr;
    bool pilotOneReady = false;
    // The hold decided at the start of this frame. The engine lets its own hold go at the end of
    // its fixed steps; what the frame runs after them (the competition's clocks, the weather)
    // stays held with this, so that nothing moves on under a modal dialog or a pause of the
    // transmitter.
    bool heldThisFrame = false;
    // The user's folder existed before this run wrote its log into it (not a first run).
    bool settingsFolderExisted = false;
    bool initialised = false;
    bool siteShown = false;
    bool loadLeftoversReleased = false;  // the free memory a site load left was given back
    int appliedGlowOptions = -1;  // the sun-glow and glow options the glow pass last followed
    // The frame benchmark's seam (CORVANE_FRAME_PROBE), made at the first frame of the main loop.
    std::unique_ptr<zarnFrameProbe> frameProbe;
    long stepsRun = 0;  // fixed steps run, not held or paused (for the frame probe)
};

extern zarnApplication* g_zarnApplication;

// Registers the program's system factory (graphics, scene, physics world, sound back-ends, ...),
// the OpenGL device layer and the resource loaders of the scene and the sound, once.
void installEngineSystems();

// The program's start-up function: constructs the application and hands it to runApplication.
int corvaneMain();

// Runs a constructed application: the loop runs when start-up succeeded, and then the
// application is deleted (its shut-down and the saving of the options run) even when something
// cleared the status flag while the loop ran: the flag only stops start-up. A failed start-up
// runs no loop and saves nothing. Afterwards "System Shutdown" goes to the console window and
// the console is deleted. Returns 0.
int runApplication(simApplication* app);
