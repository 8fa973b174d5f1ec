#include "app/core/zarnWaitingEntries.h"

#include <set>
#include <type_traits>

#include "app/core/zarnApplicationServices.h"
#include "engine/core/simConsole.h"

namespace zarnWaitingEntries {

const std::vector<zarnWaitingEntry>& list() {
    static const std::vector<zarnWaitingEntry> entries = {
        {"g_zarnServices.createNetwork", "multiplayer"},
        {"g_zarnServices.isSessionClient", "multiplayer"},
        {"g_zarnServices.localUserSlot", "multiplayer"},
        {"g_zarnServices.toggleSpectate", "multiplayer"},
        {"g_zarnServices.isSessionHost", "multiplayer"},
        {"g_zarnServices.announceModelChange", "multiplayer"},
        {"g_zarnServices.cycleSpectatedUser", "multiplayer"},
        {"g_zarnServices.syncNetworkModels", "multiplayer"},
        {"g_zarnServices.localPilotName", "multiplayer"},
        {"g_zarnServices.sendChatLine", "multiplayer"},
        {"g_zarnServices.updateCompetition", "competitions"},
        {"g_zarnServices.setLayoutMode", "competitions"},
        {"g_zarnServices.recordFlyingSite", "recorder"},
        {"vxSiteHost::isSessionHost", "multiplayer"},
        {"vxSiteHost::sendMessage", "multiplayer"},
        {"vxSiteHost::getModeStartPosition", "competitions"},
        {"vxSiteHost::getLayoutMode", "competitions"},
        {"vxSiteHost::recordWaterEffect", "recorder"},
        {"zarnModelHost::addToFlightRecorder", "recorder"},
        {"zarnModelHost::removeFromFlightRecorder", "recorder"},
        {"zarnModelHost::getTrainingMode", "competitions"},
        {"zarnModelHost::getCompetitionMode", "competitions"},
        {"zarnModelHost::isEligibleForTraining", "competitions"},
        {"zarnModelHost::isEligibleForCompetition", "competitions"},
        {"zarnModelHost::setTrainingMode", "competitions"},
        {"zarnModelHost::setCompetitionMode", "competitions"},
        {"zarnModelHost::addCompetitionScore", "competitions"},
        {"zarnModelHost::dropBomb", "competitions"},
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
    CORVANE_SERVICE(localPilotName);
    CORVANE_SERVICE(sendChatLine);
    CORVANE_SERVICE(updateCompetition);
    CORVANE_SERVICE(setLayoutMode);
    CORVANE_SERVICE(recordFlyingSite);
    CORVANE_SERVICE(fitMessageBar);
    CORVANE_SERVICE(feedInstruments);
    CORVANE_SERVICE(hasFlightInformationWidget);
    CORVANE_SERVICE(setFlightInformation);
    CORVANE_SERVICE(openQuickSelect);
    CORVANE_SERVICE(quickSelectNext);
    CORVANE_SERVICE(closeQuickSelect);
    CORVANE_SERVICE(createInflightSystems);
    CORVANE_SERVICE(initialiseMainMenu);
    CORVANE_SERVICE(showMainMenu);
    CORVANE_SERVICE(autoCheckForUpdates);
    CORVANE_SERVICE(destroyInflightSystems);
    CORVANE_SERVICE(messageBarExists);
    CORVANE_SERVICE(openMessageBarForTyping);
    CORVANE_SERVICE(setShadowSettings);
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

using zarnWaitingEntries::called;

bool zarnWaitingHosts::isSessionHost() {
    called("vxSiteHost::isSessionHost");
    return vxSiteHost::isSessionHost();
}
void zarnWaitingHosts::sendMessage(const std::vector<uint8_t>& bytes) {
    called("vxSiteHost::sendMessage");
    vxSiteHost::sendMessage(bytes);
}
bool zarnWaitingHosts::getModeStartPosition(int kind, int pilot, vxFlyingSiteSpot& spot) {
    called("vxSiteHost::getModeStartPosition");
    return vxSiteHost::getModeStartPosition(kind, pilot, spot);
}
int zarnWaitingHosts::getLayoutMode() {
    called("vxSiteHost::getLayoutMode");
    return vxSiteHost::getLayoutMode();
}
std::function<void()> zarnWaitingHosts::recordWaterEffect(int kind, const void* model, const simVector3& point,
                                                          const simVector3& velocity) {
    called("vxSiteHost::recordWaterEffect");
    return vxSiteHost::recordWaterEffect(kind, model, point, velocity);
}
void zarnWaitingHosts::addToFlightRecorder(zarnObject* model) {
    called("zarnModelHost::addToFlightRecorder");
    zarnModelHost::addToFlightRecorder(model);
}
void zarnWaitingHosts::removeFromFlightRecorder(zarnObject* model) {
    called("zarnModelHost::removeFromFlightRecorder");
    zarnModelHost::removeFromFlightRecorder(model);
}
int zarnWaitingHosts::getTrainingMode() const {
    called("zarnModelHost::getTrainingMode");
    return zarnModelHost::getTrainingMode();
}
int zarnWaitingHosts::getCompetitionMode() const {
    called("zarnModelHost::getCompetitionMode");
    return zarnModelHost::getCompetitionMode();
}
bool zarnWaitingHosts::isEligibleForTraining(int category, int modelClass) {
    called("zarnModelHost::isEligibleForTraining");
    return zarnModelHost::isEligibleForTraining(category, modelClass);
}
bool zarnWaitingHosts::isEligibleForCompetition(int category, int modelClass) {
    called("zarnModelHost::isEligibleForCompetition");
    return zarnModelHost::isEligibleForCompetition(category, modelClass);
}
void zarnWaitingHosts::setTrainingMode(int mode) {
    called("zarnModelHost::setTrainingMode");
    zarnModelHost::setTrainingMode(mode);
}
void zarnWaitingHosts::setCompetitionMode(int mode) {
    called("zarnModelHost::setCompetitionMode");
    zarnModelHost::setCompetitionMode(mode);
}
void zarnWaitingHosts::addCompetitionScore(int slot, int points) {
    called("zarnModelHost::addCompetitionScore");
    zarnModelHost::addCompetitionScore(slot, points);
}
void zarnWaitingHosts::dropBomb(int index, const simDynamicMath::vec3& position, const simDynamicMath::vec3& velocity) {
    called("zarnModelHost::dropBomb");
    zarnModelHost::dropBomb(index, position, velocity);
}
