#pragma once
#include <cstdint>
#include <string>

#include "app/core/zarnModelSelection.h"
#include "engine/core/simApplication.h"
#include "engine/core/simStopwatch.h"

class simDynamicObject;
class zarnObject;

// The simulator's application object: the engine's frame plus the simulator's start-up
// (settings folder, systems in their order, start-up scripts, languages, loading screen), its
// localised texts, measurement units, model categories, hotkeys and screenshots, and its
// shut-down (the options saved before models and the flying site go).
class zarnApplication : public simApplication {
public:
    zarnApplication(const simVersion& version, platformInstance* instance);
    ~zarnApplication() override;

    void createSystems() override;
    void initialise() override;
    void update() override;
    void onDeviceChange() override;
    void beginLoading(int stepCount, bool loadingScreenShown, const std::string& title) override;
    void updateLoadingProgress(int step, bool force) override;
    bool isMouseCaptured() override;
    double getSimulationSpeed() override;
    // A body's speed turned non-finite: its dynamic object handles it (a model deletes itself).
    void notifyObject(simDynamicObject* object) override;

    // Player slots 0-7 (0-3 the local pilots); each holds a model or null. A model enters its
    // slot while it loads and leaves it in its destructor.
    zarnObject* getModel(int slot) const;
    int getModelCount() const;
    void setModel(int slot, zarnObject* model);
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

    // Localised texts: the key's text in the language (empty: the active language), falling
    // back to the "english" table when the language has none; empty when the key is missing.
    static std::string getText(const std::string& key, const std::string& language = std::string());
    // Measurement units (the script table `conversions`).
    static std::string getMeasurementUnit(const std::string& unit);
    static double convertMeasurement(double value, const std::string& unit);
    static double convertMeasurementInverse(double value, const std::string& unit);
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
    const std::string& getVirtualStoreFolder() const { return localDataFolder; }
    std::string getDefaultSettingsFolder() const;

    zarnModelSelection quickSelectModel;
    bool quickSelectOpen = false;
    int spectatedUser = -1;
    std::string currentFlyingSiteName;
    std::string chatText;
    simStopwatch modelPassStopwatch;
    simStopwatch chatStopwatch;

private:
    // The GUI theme (option default_guiTheme), the message-box pictures and the beep.
    void loadGuiContent();
    void _applyWindowOptions();
    zarnObject* players[8] = {};
    // The user's folder existed before this run wrote its log into it (not a first run).
    bool settingsFolderExisted = false;
    bool initialised = false;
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
