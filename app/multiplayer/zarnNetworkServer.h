#pragma once
#include <memory>
#include <set>
#include <string>

#include "app/multiplayer/zarnNetwork.h"
#include "app/multiplayer/zarnNetworkSession.h"
#include "app/multiplayer/zarnSessionInfo.h"
#include "engine/network/simNetworkServer.h"

// The host's server: the engine server with the session's user list and published description.
// It admits users, gives each newcomer the state of the session, and relays what users send:
// a message is taken only from the admitted user whose connection it came from and only about
// that user.
class zarnNetworkServer : public simNetworkServer, public zarnNetworkSession {
public:
    zarnNetworkServer(zarnNetwork* owner, const zarnSessionSettings& settings);
    ~zarnNetworkServer() override;

    void update() override;
    void onNewUser(const netAddress& address) override;
    void onQuitUser(const netAddress& address) override;
    bool handleMessage(const netPacket& packet) override;
    int getUserCount() const override { return int(userCount()); }
    int getMaxUsers() const override { return maxUsers; }
    bool acceptText(const netAddress& sender, std::string& text, int& type) override;
    bool makeRoomForJoiner() override;
    bool canMakeRoomForJoiner() const override;

    // A user tells who it is (its pilot record, 91) as it joins; until then the host's own
    // client does not know it, so it is neither listed among the pilots nor pinged, and could
    // hold a pilot's place unseen. One that has not done so this long after it was admitted is
    // removed...
    static constexpr double announceTimeoutMs = 5000.0;
    // ...and a joiner that finds the session full takes the place of one that has been silent
    // this long (a pilot's program sends its record with its request to join, or just after).
    static constexpr double announceGraceMs = 1000.0;

    void updateSessionInfo();
    void relayToUsers(const uint8_t* data, size_t length, bool reliable, bool ordered, bool excludeSender,
                      const netAddress& sender);
    void relayModelState(const uint8_t* data, size_t length, const netAddress& sender);
    void connectBack(const netAddress& address);
    std::string getLocalAddress() const;
    // Sends a message to one user, or to all (reliable ordered).
    void sendTo(const std::vector<uint8_t>& bytes, const netAddress& user);
    void sendToAll(const std::vector<uint8_t>& bytes);

    std::string sessionName;
    std::string password;
    std::string flyingSite;
    zarnSessionInfo info;
    int maxUsers = 8;
    bool creationFlag = false;

    zarnNetwork* network;

private:
    // The facilitator (the master server's host) is looked up off the main loop; the server
    // connects to it once its address is known.
    std::unique_ptr<netLookup> facilitatorLookup;
    netAddress facilitator;
    // A joiner announces itself (91) as soon as it is connected, which may be before it is
    // admitted: its first record waits here and is applied when it becomes a user.
    std::vector<std::pair<netAddress, std::vector<uint8_t>>> earlyUpdates;
    bool refuse(const netAddress& sender, uint8_t id, const std::string& reason);
    // Users other than the host's own that have not told who they are, silent for at least ms,
    // oldest first.
    std::vector<netAddress> silentUsers(double ms) const;
    std::set<std::string> refusalsLogged;
};
