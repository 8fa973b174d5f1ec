#pragma once
#include <list>
#include <string>
#include <vector>

#include "app/core/zarnFavouriteModel.h"
#include "app/core/zarnHotkey.h"
#include "app/core/zarnModelSelection.h"
#include "app/core/zarnStartPosition.h"
#include "app/site/vxWeatherConditions.h"
#include "engine/core/simColour.h"
#include "engine/core/simOptions.h"

// A position or size of the 2-D overlay in pixels: written as whole numbers, read as reals.
struct zarnOptionPair {
    float x = 0, y = 0;
};

// The simulator's settings: the engine's keys, then the application's block of "options.sim".
// Every application key is one field named after it; one key table (zarnOptionKeys.cpp) says
// for each key its kind, its load rule and where the writer puts it, so that the loader and
// the writer cannot disagree.
class zarnOptions : public simOptions {
public:
    zarnOptions();
    ~zarnOptions() override;

    // Runs "Settings/<fileName>" (bounded and without access to os, io or the loaders), lets the
    // engine read its keys, then reads the application's keys and applies "-SAFEMODE" and
    // "-DIRECTSOUND". An empty name reads the `options` table the script state already holds.
    bool load(const std::string& fileName) override;
    // Writes the whole file atomically, readable only by the user; a failed write is logged and
    // reported to the user.
    bool save(const std::string& fileName) override;
    // The engine block, then the application block.
    void writeValues(std::string& out) override;
    // "default_mappingProfile_Player1" .. "_Player8": the pilots' control-profile names.
    bool getApplicationText(const std::string& key, std::string& value) const override;
    bool setApplicationText(const std::string& key, const std::string& value) override;

    // The user's weather that the weather_* keys hold, as a weather record, and back.
    vxWeatherConditions getUserWeather() const;
    void setUserWeather(const vxWeatherConditions& conditions);

    // The first hotkey with this key code and neither modifier; -1 when none.
    int findHotkey(int keyCode) const;
    // The built-in bindings of the 22 hotkey actions.
    static const zarnHotkey* builtInHotkeys();

    // Keyless fields.
    std::string activeLanguage = "Unknown";
    int modelCategory[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    zarnHotkey defaultHotkeys[zarnHotkey::count];
    std::list<zarnFavouriteModel> favourites;
    std::list<zarnModelSelection> recentModels;
    std::list<std::string> recentFlyingSites;

    // Application keys, in the order of the file.
    bool initialSetup = true;
    bool developerVersion = false;
    std::string language = "Unknown";
    std::string default_lastTuitionVideoPlayed;
    std::string lastUpdateCheckDate = "00/00/0000";
    // The update file server the program updates come from (http or https, host and port).
    std::string updates_serverAddress = "https://files.corvane.net";
    bool default_showHelperDialogs[4] = {true, true, true, true};
    bool default_editControlProfile_detailedMode = false;
    std::string default_graphicsQuality_scheme = "Medium";
    int default_crashBehaviour = 2;
    bool default_useTextureCompression = true;
    bool default_loadSceneryTextures = true;
    bool default_useAttributeBounds = true;
    bool default_windSound = true;
    std::string default_units_scheme = "Metric";
    std::string default_units_distance = "m";
    std::string default_units_velocity = "m/s";
    std::string default_units_area = "m\xB2";
    std::string default_units_weight = "kg";
    std::string default_units_power = "kw";
    std::string default_units_angle = "\xB0";
    int default_cameraMode = 0;
    double default_cameraSpeed = 50.0;
    bool default_autozoom = true;
    double default_cameraManualZoom = 0.0;
    std::string default_flyingSite = "flyingField";
    std::string default_flyingSiteQuality = "Medium";
    zarnOptionPair default_flightRecorder_position = {0, 32};
    int default_flightRecorder_dockPosition = 3;
    bool default_showSimulationSpeed = false;
    zarnOptionPair default_simulationSpeed_position = {5, 5};
    zarnOptionPair default_simulationSpeed_size = {215, 215};
    int default_simulationSpeed_dockPosition = 1;
    bool default_showController = false;
    zarnOptionPair default_transmitterDisplay_position = {5, 5};
    zarnOptionPair default_transmitterDisplay_size = {300, 216};
    int default_transmitterDisplay_dockPosition = 7;
    int default_transmitterDisplay_mode = 2;
    bool default_showBinoculars = false;
    zarnOptionPair default_binoculars_position = {5, 5};
    zarnOptionPair default_binoculars_size = {300, 216};
    int default_binoculars_dockPosition = 13;
    bool default_showVariometer = false;
    zarnOptionPair default_variometer_position = {5, 5};
    zarnOptionPair default_variometer_size = {200, 240};
    int default_variometer_dockPosition = 12;
    bool default_variometer_muted = false;
    float default_variometer_volume = 100.0f;
    bool default_showWindCompass = false;
    zarnOptionPair default_windCompass_position = {5, 5};
    zarnOptionPair default_windCompass_size = {215, 215};
    int default_windCompass_dockPosition = 5;
    bool default_showFlightInfo = false;
    zarnOptionPair default_flightInfo_position = {5, 5};
    zarnOptionPair default_flightInfo_size = {175, 160};
    int default_flightInfo_dockPosition = 10;
    bool default_flightInfo_showData[50] = {};
    bool default_showMessageBar = false;
    zarnOptionPair default_messageBar_position = {5, 5};
    zarnOptionPair default_messageBar_size = {800, 125};
    int default_messageBar_dockPosition = 13;
    zarnOptionPair default_sessionInfo_position = {5, 5};
    int default_sessionInfo_dockPosition = 12;
    zarnModelSelection default_model[8];
    zarnStartPosition default_modelStart[8];
    int default_streamerWidth[3] = {1, 1, 1};
    int default_streamerLength[3] = {1, 1, 1};
    std::string default_streamerTexture[3];
    bool default_showWindsock = false;
    bool default_showSkyOrientation = false;
    bool default_showThermals = false;
    bool default_splitScreenOrientation = false;
    bool default_playerEnabled[4] = {true, false, false, false};
    // Pilots 5 to 8 keep their profile names only while the program runs.
    std::string default_mappingProfile_Player[8];
    std::string weather_currentSetup = "Custom";
    bool weather_useUserConditions = true;
    bool weather_useFlyingSiteConditions = true;
    float weather_windspeed_base = 0;
    float weather_windspeed_gust = 0;
    float weather_base_randomness = 0;
    float weather_gust_randomness = 0;
    float weather_winddirection_base[3] = {0, 0, 1};
    float weather_winddirection_gust[3] = {0, 0, 1};
    float weather_gust_frequency = 0;
    float weather_turbulence = 0;
    float weather_thermal_strength = 0;
    float weather_thermal_duration = 0;
    int default_training_landing_startHeight = 0;
    int default_training_landing_startDistance = 0;
    int default_training_torque_startOrient = 0;
    int default_training_torque_setup = 0;
    int default_training_hover_startOrient = 0;
    int default_training_hover_setup = 0;
    int default_training_hover_inverted = 0;
    int default_training_auto_startOrient = 0;
    int default_training_auto_startHeight = 0;
    int streamerCutting_roundTime = 0;
    int streamerCutting_streamerLength = 0;
    int balloonBursting_roundTime = 0;
    int balloonBursting_difficulty = 0;
    int thermalGliding_initialHeight = 0;
    int preciseAutorotation_orientation = 0;
    int preciseAutorotation_height = 0;
    int bombDrop_roundTime = 0;
    int bombDrop_difficulty = 0;
    bool default_showMultiplayerNames = false;
    std::string multiplayer_pilotName = "New pilot";
    std::string multiplayer_location = "Europe";
    std::string multiplayer_sessionName = "New Corvane session";
    std::string multiplayer_password;
    std::string multiplayer_masterServerIp = builtInMasterServer;
    std::string multiplayer_lastPrivateSession;
    bool multiplayer_autoSelectPort = true;
    bool multiplayer_advertiseServer = true;
    bool multiplayer_allowVoiceChat = true;
    int multiplayer_maxPilots = 8;
    zarnHotkey hotkeys[zarnHotkey::count];
    simColour savedColours[40];

    // The master server the program knows of; the user may name another.
    static constexpr const char* builtInMasterServer = "master.corvanesim.net";

private:
    void _readApplicationKeys();
    // Copies a file that could not be loaded to "<name>.damaged".
    static void keepDamagedFile(const std::string& fileName);
};

extern zarnOptions* g_zarnOptions;
