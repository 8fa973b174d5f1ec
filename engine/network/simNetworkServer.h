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
    // Whether a text (89) from an admitted user may be relayed, and the text relayed; the base
    // relays every text as it came.
    virtual bool acceptText(const netAddress& sender, std::string& text, int& type) { return true; }

    void send(const uint8_t* data, size_t length, bool reliable, bool ordered, bool broadcast, const netAddress& address);
    void kickUser(const netAddress& address);
    void banUser(const netAddress& address);
    void unbanUser(const netAddress& address);
    bool isBanned(const netAddress& address) const;
    std::string getBannedAddress(int index) const;
    // The session password joiners must prove they know (never sent); empty for none.
    void setAdmissionPassword(const std::string& password) { admissionPassword = password; }
    bool isAdmitted(const netAddress& address) const;
    netPeer* getPeer() const { return peer.get(); }

    uint16_t localPort = 0;
    simStopwatch sessionClock;
    simStopwatch beaconStopwatch;
    std::vector<std::string> banList;

    // How long a connection may stay without being admitted.
    static constexpr double admissionTimeoutMs = 5000.0;
    static const char* const fullText;
    static const char* const kickText;
    static const char* const passwordText;

protected:
    struct pendingConnection {
        netAddress address;
        simStopwatch age;
        std::vector<uint8_t> challenge;  // sent while waiting for the answer
    };
    void admit(const netAddress& address);
    void dropSilentConnections();
    pendingConnection* findPending(const netAddress& address);
    void forget(const netAddress& address);

    simNetwork* owner;
    std::unique_ptr<netPeer> peer;
    std::string admissionPassword;
    std::vector<pendingConnection> pending;
    std::vector<netAddress> admitted;
};
