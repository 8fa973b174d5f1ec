#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/core/zarnModelSelection.h"
#include "app/core/zarnStartPosition.h"
#include "engine/physics/simDynamicMath.h"

class zarnObject;
struct vxFlightInformationData;

class vxFlyingSite;
class vxWeather;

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
    std::function<std::string()> localPilotName;
    std::function<void(const std::string& text, int type)> sendChatLine;
    // Competitions: the running competition's per-frame update; the layout mode (0 none,
    // 1 landing target, 2 F3C) the layouts menu sets.
    std::function<void()> updateCompetition;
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

    // Start-up creations of the in-flight systems: quick menu, streamers, widgets, recorder,
    // weather (given the user's conditions), message bar; then the main menu bar, hidden.
    std::function<void()> createInflightSystems;
    std::function<void()> initialiseMainMenu;
    std::function<void()> showMainMenu;
    // The automatic update check at start.
    std::function<void()> autoCheckForUpdates;
    // Shut-down: the variometer off, the streamer list, the competition and mode holders.
    std::function<void()> destroyInflightSystems;

    // The message bar exists; opening it for typing (its stay-open flag cleared).
    std::function<bool()> messageBarExists;
    std::function<void()> openMessageBarForTyping;

    // The shadow settings of the scene (map size, enabled, high quality).
    std::function<void(int mapSize, bool enabled, bool highQuality)> setShadowSettings;
};

extern zarnApplicationServices g_zarnServices;
