#include "app/core/zarnWaitingEntries.h"

#include <set>
#include <type_traits>

#include "app/core/zarnApplicationServices.h"
#include "engine/core/simConsole.h"

namespace zarnWaitingEntries {

const std::vector<zarnWaitingEntry>& list() {
    static const std::vector<zarnWaitingEntry> entries = {
    };
    return entries;
}

std::string subsystemOf(const std::string& name) {
    for (const zarnWaitingEntry& e : list())
        if (name == e.name) return e.subsystem;
    return std::string();
}

namespace {
std::set<std::string>& loggedEntries() {
    static std::set<std::string> logged;
    return logged;
}
}  // namespace

void startRun() { loggedEntries().clear(); }

void called(const std::string& name) {
    if (!loggedEntries().insert(name).second) return;
    simLogLine("Not built yet: " + name + " waits for the " + subsystemOf(name) + " subsystem");
}

namespace {

// Every function entry of the service table with its name, for filling and for the test.
template <typename F>
void forEachService(F&& visit) {
    zarnApplicationServices& s = g_zarnServices;
#define CORVANE_SERVICE(entry) visit("g_zarnServices." #entry, s.entry)
    CORVANE_SERVICE(hasModel);
    CORVANE_SERVICE(destroyModel);
    CORVANE_SERVICE(placeForLaunch);
    CORVANE_SERVICE(updateLocalModels);
    CORVANE_SERVICE(loadFlyingSite);
    CORVANE_SERVICE(hasFlyingSite);
    CORVANE_SERVICE(destroyFlyingSite);
    CORVANE_SERVICE(getFlyingSite);
    CORVANE_SERVICE(nextStartPosition);
    CORVANE_SERVICE(createNetwork);
    CORVANE_SERVICE(isSessionClient);
    CORVANE_SERVICE(localUserSlot);
    CORVANE_SERVICE(toggleSpectate);
    CORVANE_SERVICE(isSessionHost);
    CORVANE_SERVICE(announceModelChange);
    CORVANE_SERVICE(cycleSpectatedUser);
    CORVANE_SERVICE(syncNetworkModels);
    CORVANE_SERVICE(followSpectatedUser);
    CORVANE_SERVICE(spectateWithoutTransmitter);
    CORVANE_SERVICE(localPilotName);
    CORVANE_SERVICE(sendChatLine);
    CORVANE_SERVICE(sendSessionMessage);
    CORVANE_SERVICE(sessionPilots);
    CORVANE_SERVICE(updateCompetition);
    CORVANE_SERVICE(restartCompetition);
    CORVANE_SERVICE(setLayoutMode);
    CORVANE_SERVICE(recordFlyingSite);
    CORVANE_SERVICE(fitMessageBar);
    CORVANE_SERVICE(feedInstruments);
    CORVANE_SERVICE(hasFlightInformationWidget);
    CORVANE_SERVICE(setFlightInformation);
    CORVANE_SERVICE(openQuickSelect);
    CORVANE_SERVICE(quickSelectNext);
    CORVANE_SERVICE(closeQuickSelect);
    CORVANE_SERVICE(isQuickMenuOpen);
    CORVANE_SERVICE(createInflightSystems);
    CORVANE_SERVICE(createMessageBar);
    CORVANE_SERVICE(initialiseMainMenu);
    CORVANE_SERVICE(showMainMenu);
    CORVANE_SERVICE(autoCheckForUpdates);
    CORVANE_SERVICE(destroyInflightSystems);
    CORVANE_SERVICE(messageBarExists);
    CORVANE_SERVICE(openMessageBarForTyping);
    CORVANE_SERVICE(setShadowSettings);
    CORVANE_SERVICE(recorderStep);
    CORVANE_SERVICE(isRecorderPlayingBack);
    CORVANE_SERVICE(isPlaybackCameraActive);
    CORVANE_SERVICE(addToFlightRecorder);
    CORVANE_SERVICE(removeFromFlightRecorder);
    CORVANE_SERVICE(recordSmokePuff);
    CORVANE_SERVICE(recordWaterEffect);
    CORVANE_SERVICE(drawRecorderMessages);
#undef CORVANE_SERVICE
}

// The neutral answer of an entry's type: nothing, false, an empty text, and -1 for the one
// entry that answers a number (localUserSlot: no slot).
template <typename R>
R neutralAnswer() {
    if constexpr (std::is_same<R, int>::value) return -1;
    else return R();
}

// An entry that logs once and gives the neutral answer of its type.
template <typename R, typename... A>
void fillWaiting(const std::string& name, std::function<R(A...)>& entry) {
    entry = [name](A...) -> R {
        called(name);
        return neutralAnswer<R>();
    };
}

}  // namespace

std::vector<std::string> fillServices() {
    std::vector<std::string> filled;
    forEachService([&filled](const std::string& name, auto& entry) {
        if (entry || subsystemOf(name).empty()) return;
        fillWaiting(name, entry);
        filled.push_back(name);
    });
    return filled;
}

std::vector<std::pair<std::string, bool>> serviceEntries() {
    std::vector<std::pair<std::string, bool>> out;
    forEachService([&out](const std::string& name, auto& entry) { out.emplace_back(name, bool(entry)); });
    return out;
}

}  // namespace zarnWaitingEntries

