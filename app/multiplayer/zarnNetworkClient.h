#pragma once
#include <set>
#include <string>

#include "app/multiplayer/zarnNetwork.h"
#include "app/multiplayer/zarnNetworkSession.h"
#include "engine/network/simNetworkClient.h"

// This program's end of a session: the engine client with its copy of the user list. It joins
// a found session, announces the local pilot, turns the host's messages into deferred messages
// and measures every other user's ping.
class zarnNetworkClient : public simNetworkClient, public zarnNetworkSession {
public:
    zarnNetworkClient(zarnNetwork* owner, uint16_t port);
    ~zarnNetworkClient() override;

    void update() override;
    void onDisconnected(const std::string& reason) override;
    void onNewUser(const netAddress& address) override;
    void onQuitUser(const netAddress& address) override;
    bool handleMessage(const netPacket& packet) override;
    void onTextMessage(const std::string& text, int type) override;
    void onPasswordWanted() override;

    // Joins a found session (LAN directly, otherwise through the facilitator).
    void connectToServer(const zarnNetworkRemoteServer& session, float timeoutMs);
    zarnNetworkUser* getLocalUser() const;
    bool isLocalUser(const zarnNetworkUser* user) const;
    bool isRemoteUser(const zarnNetworkUser* user) const;
    // Sends this program's user record to the host (a model, name or spectating change).
    void sendUserUpdate(const zarnModelSelection& selection, bool spectating, const std::string& pilotName);

    // The host this program connected to and waits to be admitted by ("" when none): the
    // admission is told with it, once. Taking it clears it.
    std::string takeAwaitedHost();

    // Set for a join that goes to the host before the pilot types the password: the host's
    // refusals (a banned address, a full session) come first; when the host asks for the
    // password instead, the pilot is asked for it and the connection waits for the answer.
    bool askPasswordWhenWanted = false;

    netAddress facilitatorAddress;
    zarnNetwork* network;

private:
    // Set while connectToServer tries its ways in: a failed try is its to report, not the end of
    // the session.
    bool joining = false;
    std::string awaitedHost;
    // The session connectToServer joins (a join made again goes to the same one).
    zarnNetworkRemoteServer joinedSession;
    std::string lastNotice;
    simStopwatch joinBar;
    void onConnectionWait(double elapsedMs, double timeoutMs) override;
    bool connectThroughFacilitator(float timeoutMs, int tries);
    bool tryConnection(const std::string& host, float triesMs, int tries, bool reverse);
    void sendPing(zarnNetworkUser& user);
    bool refuse(uint8_t id, const std::string& reason);
    netOfflineReplyLimit advertReplies;
    std::set<std::string> refusalsLogged;
};
