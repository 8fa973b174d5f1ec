#pragma once
#include <cstdint>
#include <vector>

#include "app/multiplayer/zarnNetworkMessages.h"
#include "platform/net/netPeer.h"

// The competitions' side of a session: what the host sends a newcomer (competition settings 95,
// one 102 per live balloon, the layout mode 94, in this order) and what received messages 94,
// 95, 102, 103 and 104 do. The competitions subsystem installs one; until then a newcomer gets
// the settings of no competition and no layout, and received ones change nothing.
class zarnNetworkCompetitions {
public:
    virtual ~zarnNetworkCompetitions() = default;
    virtual zarnNetworkMessages::updateCompetitionMode currentSettings() = 0;
    virtual std::vector<zarnNetworkMessages::createBalloon> liveBalloons() = 0;
    virtual int layoutMode() = 0;
    virtual void setLayoutMode(int mode) = 0;
    virtual void applySettings(const zarnNetworkMessages::updateCompetitionMode& settings) = 0;
    virtual void createBalloon(const zarnNetworkMessages::createBalloon& balloon) = 0;
    virtual void createBomb(int pilotSlot, const float position[3], const float velocity[3]) = 0;
    virtual void setBombTarget(const float position[3]) = 0;

    static zarnNetworkCompetitions* current();
    static void install(zarnNetworkCompetitions* competitions);
};
