#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/simStopwatch.h"
#include "platform/net/netPeer.h"

class simNetwork;

// The session host's server: admits connections that ask to join (85) while there is room and,
// when the session has a password, once they answered its challenge; relays leave requests and
// text; beats the session clock once a second; keeps the ban list. The application's server
// derives from it and fills the hooks.
class simNetworkServer {
public:
    simNetworkServer(simNetwork* owner, uint16_t port, int maxUsers);
    virtual ~simNetworkServer();

    virtual const char* getClassName() const { return "simNetworkServer"; }
    virtual void update();
    virtual void onNewUser(const netAddress& address);
    virtual void onQuitUser(const netAddress& address);
    virtual bool handleMessage(const netPacket& packet) { return false; }
    virtual int getUserCount() const { return 0; }
    virtual int getMaxUsers() const { return 0; }
    // Asked when a joiner finds the session full: whether a user was removed to make room (the
    // application's server removes one that never told who it is). The base removes none.
    virtual bool makeRoomForJoiner() { return false; }
    // Whether makeRoomForJoiner would find a user to remove (nothing is removed by asking).
    virtual bool canMakeRoomForJoiner() const { return false; }
    // Whether a text (89) from an admitted user may be relayed, and the text relayed; the base
    // relays every text as it came.
    virtual bool acceptText(const netAddress& sender, std::string& text, int& type) { return true; }

    void send(const uint8_t* data, size_t length, bool reliable, bool ordered, bool broadcast, const netAddress& address);
    // Tells the user why (a text message, none when why is empty), has every user see it leave
    // and closes its connection. The default text is the lag kick's.
    void kickUser(const netAddress& address, const std::string& why = kickText);
    void banUser(const netAddress& address);
    void unbanUser(const netAddress& address);
    bool isBanned(const netAddress& address) const;
    std::string getBannedAddress(int index) const;
    // The session password joiners must prove they know (never sent); empty for none.
    void setAdmissionPassword(const std::string& password) { admissionPassword = password; }
    bool isAdmitted(const netAddress& address) const;
    // A joiner this server connects back to (the facilitator asked it to): once that connection
    // stands it waits to join like one that came in.
    void expectJoinerAt(const netAddress& address);
    netPeer* getPeer() const { return peer.get(); }

    uint16_t localPort = 0;
    simStopwatch sessionClock;
    simStopwatch beaconStopwatch;
    std::vector<std::string> banList;

    // The largest message a connection may send (0: the peer's own limit); longer ones are
    // dropped unread, before admission and after.
    void setMaximumMessageSize(size_t bytes);

    // How long a connection may stay without being admitted.
    static constexpr double admissionTimeoutMs = 5000.0;
    // Connections one address may hold before they join: further ones are closed at once, so
    // that one address cannot keep the session full.
    static constexpr int maxPendingPerAddress = 4;
    // Connections that may wait to join at once, from every address together. They have places
    // of their own beside the users' (the network layer takes maxUsers + waitingPlaces + 1
    // incoming connections), so waiting connections never make a session look full; and as
    // one address holds fewer than all of them, a joiner from another address always finds
    // one. When all are taken, a newcomer takes the place of the oldest waiting connection of
    // the address that holds the most, unless that is its own.
    static constexpr int waitingPlaces = 2 * maxPendingPerAddress;
    // Wrong password answers one connection may give before it is closed.
    static constexpr int maxWrongAnswers = 3;
    // After this many wrong answers from one address, it waits before its next try: 1 s, then
    // twice as long after every further wrong answer, up to maxPenaltyMs.
    static constexpr int wrongAnswersBeforePenalty = 3;
    static constexpr double maxPenaltyMs = 30000.0;
    // An address's wrong answers are forgotten after this long without one.
    static constexpr double failureMemoryMs = 600000.0;
    static const char* const fullText;
    static const char* const kickText;
    // What a user removed by the host's own choice is told: kicked, banned (also a banned
    // address that tries to join again), or the host closed the session.
    static const char* const kickedText;
    static const char* const bannedText;
    static const char* const hostQuitText;
    static const char* const passwordText;
    static const char* const waitText;

protected:
    struct pendingConnection {
        netAddress address;
        simStopwatch age;
        std::vector<uint8_t> challenge;  // sent while waiting for the answer
        int wrongAnswers = 0;
    };
    // Wrong password answers from one address (any port).
    struct addressFailures {
        uint32_t ip = 0;
        int count = 0;
        simStopwatch sinceLast;
    };
    // How long the address must still wait before it may answer a challenge again (ms; 0: none).
    double penaltyLeft(uint32_t ip);
    void noteWrongAnswer(uint32_t ip);
    void refuseConnection(const netAddress& address, const std::vector<uint8_t>& notice);
    // A log line at most once per address and kind in a while: a flood does not flood the log.
    void logOnce(const std::string& kind, const netAddress& address, const std::string& line);
    void admit(const netAddress& address);
    void dropSilentConnections();
    pendingConnection* findPending(const netAddress& address);
    void forget(const netAddress& address);

    simNetwork* owner;
    std::unique_ptr<netPeer> peer;
    std::string admissionPassword;
    std::vector<pendingConnection> pending;
    std::vector<netAddress> admitted;
    std::vector<addressFailures> failures;
    struct expectedJoiner {
        netAddress address;
        simStopwatch age;
    };
    std::vector<expectedJoiner> connectingBack;
    // Takes a new connection as one that waits to join, unless its address is refused.
    void acceptJoiner(const netAddress& sender);
    // When every waiting place is taken, frees one for a connection from sender's address: true
    // when there is one for it (another address's oldest waiting connection was closed).
    bool freeWaitingPlace(const netAddress& sender);
    struct logMark {
        std::string key;
        simStopwatch since;
    };
    std::vector<logMark> logMarks;
};
