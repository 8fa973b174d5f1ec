/*
 * Holds what is known of one pilot and keeps it current from partial updates and ping answers. The
 * constructor starts the watches and then sends the first selection through applyUpdate, the same
 * path later changes take. Ping answers pass through setPing, which clears the loss state and
 * refreshes the figures, while takePingClockShift consumes the list of pings still out.
 */
#include "app/multiplayer/zarnNetworkUser.h"

#include "app/multiplayer/zarnNetworkMessages.h"
#include "engine/core/simConsole.h"

zarnNetworkUser::zarnNetworkUser(const netAddress& a, const std::string& name, const zarnModelSelection& selection,
                                 bool isSpectating, int slot, int category)
    : address(a), pilotName(name), spectating(isSpectating) {
    simLog("[zarnNetworkUser-");
    pilotSlot = slot;
    flyingSlot = -1;
    ageWatch.start();
    modelAttemptWatch.start();
    pingTimeoutWatch.start();
    pingIntervalWatch.start();
    // Cleared first so that applyUpdate sees a non-empty first name as a change, which also stores
    // the category and counts one model change.
    modelSelection.modelName.clear();
    applyUpdate(selection, category);
    addressText = address.text();
    simLog("-zarnNetworkUser]");
}

zarnNetworkUser::~zarnNetworkUser() = default;

void zarnNetworkUser::setPilotName(const std::string& name) {
    if (name == zarnNetworkMessages::noChange || name == pilotName) return;
    pilotName = name;
}

void zarnNetworkUser::applyUpdate(const zarnModelSelection& s, int category) {
    const std::string noChange = zarnNetworkMessages::noChange;
    if (s.modelName != noChange && s.modelName != modelSelection.modelName) {
        // Copied before any name is replaced, so the previous selection keeps the old variant and
        // scheme along with the old model.
        previousModelSelection = modelSelection;
        modelSelection.modelName = s.modelName;
        modelCategory = category;
        ++modelChanges;
    }
    if (s.variantName != noChange && s.variantName != modelSelection.variantName) modelSelection.variantName = s.variantName;
    if (s.schemeName != noChange && s.schemeName != modelSelection.schemeName) modelSelection.schemeName = s.schemeName;
}

void zarnNetworkUser::setSpectator(bool isSpectating) {
    simLog("[zarnNetworkUser::setSpectator-");
    spectating = isSpectating;
    simLog("-zarnNetworkUser::setSpectator]");
}

void zarnNetworkUser::setPing(double sample) {
    lostPings = 0;
    pingOutstanding = false;
    pingTimeoutWatch.reset();
    lastPing = sample;
    if (sample > maxPing) maxPing = sample;
    pingHistory.push_back(float(sample));
    while (pingHistory.size() > 5) pingHistory.pop_front();
    // The mean covers at most the five newest samples, whereas maxPing covers the record's whole
    // life.
    double sum = 0;
    for (float f : pingHistory) sum += f;
    averagePing = float(sum / double(pingHistory.size()));
}

double zarnNetworkUser::takePingClockShift(float sentTime) {
    double shift = pingsOut.empty() ? 0.0 : pingsOut.back().second;
    for (size_t i = 0; i < pingsOut.size(); ++i) {
        if (pingsOut[i].first != sentTime) continue;
        shift = pingsOut[i].second;
        // With pings 10, 11 and 12 out, an answer carrying 11 drops 10 and 11 and leaves 12. The
        // time must match exactly as a float.
        pingsOut.erase(pingsOut.begin(), pingsOut.begin() + long(i) + 1);
        break;
    }
    return shift;
}

void zarnNetworkUser::setLastPosition(const float values[3]) {
    for (int i = 0; i < 3; ++i) lastPosition[i] = values[i];
}

bool zarnNetworkUser::isOlderThan(double ms) {
    // An age once reached also answers for smaller ones: after 5000 has passed, a question about
    // 1000 returns here.
    if (knownOlderThan >= ms) return true;
    if (ageWatch.getElapsed() < ms) return false;
    knownOlderThan = ms;
    return true;
}
