#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/core/zarnModelSelection.h"
#include "app/core/zarnStartPosition.h"
#include "app/site/vxFlyingSiteSpot.h"
#include "engine/physics/simDynamicMath.h"

class zarnObject;
class vxModelSmokeParticle;
struct simVector3;
struct vxFlightInformationData;

class vxFlyingSite;
class vxWeather;

// A pilot of the session as the overlay shows it: the pilot slot (its model's slot), the name,
// whether it spectates, whether it is this program's own pilot, whether its model is installed
// here, and where its model was last reported.
struct zarnSessionPilot {
    int slot = -1;
    std::string name;
    bool spectating = false;
    bool local = false;
    bool modelInstalled = true;
    float lastPosition[3] = {0, 0, 0};
};

// What the application core calls in the simulator's subsystems that live beside it: models,
// flying sites, multiplayer, in-flight widgets, menus and screens, the flight recorder,
// competitions and updates. Each subsystem fills its entries when it is installed (before the
// application is constructed); an empty entry means the subsystem is not part of this build,
// and the step that needs it is skipped.
struct zarnApplicationServices {
    // Script-function registration groups of other subsystems, run by the application's
    // constructor in this order: screens, wizards, menus, aircraft screens, training,
    // updates, colour picker, then (after the application's own) the model-script functions.
    std::vector<std::function<void()>> scriptRegistrars;
    std::vector<std::function<void()>> modelScriptRegistrars;
    // Shut-down steps of the subsystems installed beside the application (the screens close
    // their open wizards), run by the application's destructor after the options are saved,
    // while the GUI and the script host still exist.
    std::vector<std::function<void()>> shutdownSteps;

    // Player slots and models.
    std::function<bool(int slot)> hasModel;
    std::function<void(int slot)> destroyModel;
    std::function<void(int slot, float height)> placeForLaunch;
    std::function<void()> updateLocalModels;

    // Flying sites: loading by name (false when it cannot be loaded), deleting the loaded one,
    // and the next free start position after a player's for a model kind.
    std::function<bool(const std::string& name)> loadFlyingSite;
    std::function<bool()> hasFlyingSite;
    std::function<void()> destroyFlyingSite;
    // The loaded flying site (none when no site is loaded), for drawing it.
    std::function<vxFlyingSite*()> getFlyingSite;
    // The application's weather (none before it is made), for drawing its thermal markers.
    std::function<vxWeather*()> getWeather;
    std::function<bool(int player, int kind, zarnStartPosition& out)> nextStartPosition;

    // Multiplayer: the network object, created in its place among the systems.
    std::function<void()> createNetwork;
    // Multiplayer: this program is a session client; the local user's player slot (-1: none).
    std::function<bool()> isSessionClient;
    std::function<int()> localUserSlot;
    std::function<void()> toggleSpectate;
    // Multiplayer: this program hosts the session it is a client of.
    std::function<bool()> isSessionHost;
    // Multiplayer: tells the session host that the local user now flies this model (the
    // user-update message; its texts are cut to the message's fields).
    std::function<void(const zarnModelSelection& selection)> announceModelChange;
    std::function<void()> cycleSpectatedUser;
    // Multiplayer: the client's pass over the session users' models; the local user's pilot
    // name; sending a typed chat line (its text already cut to the message's field) to the host.
    std::function<void()> syncNetworkModels;
    // Multiplayer: while the local user spectates, the first camera follows the spectated user's
    // model (nothing while no user is spectated).
    std::function<void()> followSpectatedUser;
    // Multiplayer: the local user flies while pilot 1 has no control profile or no receiving
    // transmitter: it is told why, becomes a spectator (the host is told) and the menu entry
    // offers to fly again. Nothing while it spectates already or has no local user.
    std::function<void()> spectateWithoutTransmitter;
    std::function<std::string()> localPilotName;
    std::function<void(const std::string& text, int type)> sendChatLine;
    // Multiplayer: the session's pilots (none outside a session).
    std::function<std::vector<zarnSessionPilot>()> sessionPilots;
    // Multiplayer: sends a message (the weather's 93) to the session host, reliable and ordered.
    std::function<void(const std::vector<uint8_t>& bytes)> sendSessionMessage;
    // Competitions: the running competition's per-frame update.
    std::function<void()> updateCompetition;
    // Streamers: a model's streamers made (once it has flown half a second) and removed (with
    // the model), and the hooks before and after each physics step.
    std::function<void(zarnObject& model)> createStreamers, removeStreamers;
    std::function<int(const zarnObject& model)> countStreamers;
    std::function<void()> beforePhysicsStep, afterPhysicsStep;
    // Competitions: the mode (0 none), switching it, whether a model of that category and
    // sub-class may fly it (posting the refusal), a slot's score change, a model's bomb, and the
    // mode's start spot of a pilot (false: the site's own spot).
    std::function<int()> competitionMode;
    std::function<void(int mode)> setCompetitionMode;
    std::function<bool(int category, int subClass)> isEligibleForCompetition;
    std::function<void(int slot, int points)> addCompetitionScore;
    std::function<void(int slot, const simDynamicMath::vec3& position, const simDynamicMath::vec3& velocity)> dropBomb;
    std::function<bool(int kind, int pilot, vxFlyingSiteSpot& spot)> modeStartPosition;
    // Competitions: a new round of the running competition, after a flying site has loaded (the
    // old site's clock, scores, balloons and touchdown point do not carry over).
    std::function<void()> restartCompetition;
    // Training: the mode (0 none), switching it, whether a model may fly it; the layout mode.
    std::function<int()> trainingMode;
    std::function<void(int mode)> setTrainingMode;
    std::function<bool(int category, int subClass)> isEligibleForTraining;
    std::function<int()> layoutMode;
    // The layout mode (0 none, 1 landing target, 2 F3C) the layouts menu sets.
    std::function<void(int mode)> setLayoutMode;
    // Flight recorder: the flying site now loaded, for the recording.
    std::function<void(const std::string& site)> recordFlyingSite;
    // In-flight widgets: the message bar fitted to the messages.
    std::function<void()> fitMessageBar;
    // In-flight widgets: the instruments fed from the model a camera follows; whether the
    // flight-information panel exists, and its record of the flown model.
    std::function<void(const zarnObject& model)> feedInstruments;
    std::function<bool()> hasFlightInformationWidget;
    std::function<void(const vxFlightInformationData& data)> setFlightInformation;

    // The aircraft quick-select bar: open it, move to the next favourite, close it applying
    // the highlighted one.
    std::function<void()> openQuickSelect;
    std::function<void()> quickSelectNext;
    std::function<void()> closeQuickSelect;
    // The quick menu is open (the simulation is held meanwhile).
    std::function<bool()> isQuickMenuOpen;

    // Start-up creations of the in-flight systems: quick menu, streamers, the instruments and
    // the recorder. The application then makes the weather (given the user's conditions), then
    // the message bar, then the main menu bar, hidden.
    std::function<void()> createInflightSystems;
    std::function<void()> createMessageBar;
    std::function<void()> initialiseMainMenu;
    std::function<void()> showMainMenu;
    // The automatic update check at start.
    std::function<void()> autoCheckForUpdates;
    // Shut-down: the variometer off, the streamer list, the competition and mode holders.
    std::function<void()> destroyInflightSystems;
    // A subsystem joins the two entries above: created after the systems that joined before it,
    // destroyed before them.
    void joinInflightSystems(std::function<void()> create, std::function<void()> destroy) {
        std::function<void()> createBefore = createInflightSystems, destroyAfter = destroyInflightSystems;
        createInflightSystems = [createBefore, create] {
            if (createBefore) createBefore();
            create();
        };
        destroyInflightSystems = [destroyAfter, destroy] {
            destroy();
            if (destroyAfter) destroyAfter();
        };
    }

    // The message bar exists; opening it for typing (its stay-open flag cleared).
    std::function<bool()> messageBarExists;
    std::function<void()> openMessageBarForTyping;

    // The flight recorder: its step after each fixed step of the engine; whether it plays a
    // recording back (the simulation is not held then) and whether its camera is active (a new
    // local model is not followed then); the models, smoke puffs and water effects it records;
    // the messages of a tuition video over the flight view.
    std::function<void()> recorderStep;
    std::function<bool()> isRecorderPlayingBack;
    std::function<bool()> isPlaybackCameraActive;
    std::function<void(zarnObject* model)> addToFlightRecorder;
    std::function<void(zarnObject* model)> removeFromFlightRecorder;
    std::function<void(zarnObject* model, vxModelSmokeParticle* puff, const float numbers[4])> recordSmokePuff;
    // A ripple (kind 0) or wake (kind 1) the model made on the water; the answer, when set, is
    // called when the effect ends.
    std::function<std::function<void()>(int kind, const zarnObject* model, const simVector3& point,
                                        const simVector3& velocity)>
        recordWaterEffect;
    std::function<void()> drawRecorderMessages;

    // The shadow settings of the scene (map size, enabled, high quality).
    std::function<void(int mapSize, bool enabled, bool highQuality)> setShadowSettings;
};

extern zarnApplicationServices g_zarnServices;
