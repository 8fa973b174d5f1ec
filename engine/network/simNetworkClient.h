#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/simStopwatch.h"
#include "platform/net/netPeer.h"

class simNetwork;

// This program's end of a session: a peer connected to the session host, its receive loop
// (the kit's ids and the engine's messages become calls of the hooks) and the session clock.
// Application messages are taken from the session host only.
class simNetworkClient {
public:
    // owner may be null (a client of its own, as tests hold several); otherwise the client
    // registers as owner's client.
    simNetworkClient(simNetwork* owner, uint16_t port);
    virtual ~simNetworkClient();

    virtual const char* getClassName() const { return "simNetworkClient"; }
    virtual void update();
    virtual void onDisconnected(const std::string& reason) {}
    virtual void onNewUser(const netAddress& address);
    virtual void onQuitUser(const netAddress& address);
    virtual bool handleMessage(const netPacket& packet) { return false; }
    // A text the host sent (89): added to the application's message log.
    virtual void onTextMessage(const std::string& text, int type);
    // The host asks for the session password and none was given for it: the base ends the join
    // as refused for a wrong password. The host's challenge is kept meanwhile (see below).
    virtual void onPasswordWanted();
    // Answers the challenge the host sent when no password had been given, on the connection
    // that still waits for the answer: true when the answer went. The password then holds for
    // this session as one given before the join.
    bool answerPendingChallenge(const std::string& password);
    // Whether the answer answerPendingChallenge sent still waits for the host's word: neither an
    // admission nor a refusal or notice has come since.
    bool isChallengeAnswerAwaited() const { return challengeAnswerAwaited; }
    // Called in every round of attemptConnection's wait (elapsed and time-out in ms): the
    // application keeps its window drawn while the program waits.
    virtual void onConnectionWait(double elapsedMs, double timeoutMs) {}

    void attemptConnection(const std::string& host, uint16_t port, float timeoutMs);
    void send(const uint8_t* data, size_t length, bool reliable, bool ordered);
    double getSessionTime() const;
    // How far the host's time beacons have moved the session clock in all (ms): the first one
    // moves it by the seconds the session ran before this program joined. A span of session time
    // measured across a beacon is a span of real time only once this shift is taken off.
    double getClockShift() const { return clockShift; }
    netAddress getExternalAddress() const;
    bool isConnectedTo(const netAddress& address) const;
    netAddress resolveAddress(const std::string& host, uint16_t port) const;
    void advertise(uint16_t port);
    netPeer* getPeer() const { return peer.get(); }
    // The password this program answers a session's challenge with (the join dialog sets it).
    // It holds for the next session this client connects to, and only for that one: a challenge
    // from another host is not answered.
    void setJoinPassword(const std::string& password) {
        joinPassword = password;
        passwordArmed = true;
    }
    // Ties a password set before to the host now joined; forgets one tied to another host.
    void bindJoinPassword(const std::string& host);
    // Set when the session is to be left at the owner's next update.
    bool isDisconnectRequested() const;
    void setDisconnectRequested();

    bool connected = false;
    bool punchThroughActive = false;
    std::string serverHost;
    netAddress serverAddress;
    uint16_t localPort = 0;
    double sessionTimeOffset = 0.0;
    simStopwatch beaconStopwatch;

protected:
    // Whether a packet is one the host alone may send (engine and application messages).
    static bool isSessionMessage(uint8_t id);
    simNetwork* owner;
    std::unique_ptr<netPeer> peer;
    std::string joinPassword;
    std::string passwordHost;
    bool passwordArmed = false;
    std::vector<uint8_t> pendingChallenge;
    bool challengeAnswerAwaited = false;
    bool ownDisconnectRequested = false;
    double clockShift = 0.0;
};
