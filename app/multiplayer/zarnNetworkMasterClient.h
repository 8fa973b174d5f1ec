#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/multiplayer/zarnMasterMessages.h"
#include "app/multiplayer/zarnNetwork.h"
#include "engine/core/simStopwatch.h"
#include "platform/net/netPeer.h"

// The program's link to the master server that lists internet sessions: a peer of its own
// connected to the master server. A host advertises its session as a record of named rules and
// keeps the rules current; a search queries the list and turns it into found sessions; a joiner
// asks the master server to have the host connect back (88). Only the master server's own
// connection may push a text (89), a disconnection (84) or a connection attempt (88).
class zarnNetworkMasterClient : public zarnNetworkMasterLink {
public:
    // Starts connecting (update completes it, without waiting) and registers itself as the
    // network's master client.
    zarnNetworkMasterClient(zarnNetwork* network, const std::string& host, uint16_t port, uint16_t localPort);
    ~zarnNetworkMasterClient() override;

    void update() override;
    void setRule(const std::string& key, const std::string& value) override;
    void setRule(const std::string& key, int value) override;
    void query() override;
    void findSessions() override;
    void sendConnectionNotification(const std::string& host) override;
    void delist() override;

    // The hosted session's rules, then the record is sent; the password itself is not published.
    void advertiseSession(const std::string& sessionName, const std::string& password);
    bool isConnected() const override;
    const std::vector<zarnMasterMessages::serverRecord>& serverList() const { return servers; }
    const zarnMasterMessages::serverRecord& localRecord() const { return localServer; }
    // 40s sent so far.
    int recordsSent = 0;

    // The master server's port (9004; CORVANE_MASTER_PORT or a test may move it) and this
    // program's own master peer port (9005; CORVANE_MASTER_LOCAL_PORT).
    static uint16_t masterPort();
    static void setMasterPort(uint16_t port);
    static uint16_t localPort();
    static void setLocalPort(uint16_t port);

private:
    // Takes the looked-up address, connects, and sends a query that waits for the connection.
    void pollConnection();
    void handle(const netPacket& packet);
    void readServerList(const uint8_t* data, size_t length, bool replaceRules);
    void hostMessages();

    zarnNetwork* network;
    std::string host;
    uint16_t port;
    netAddress master;
    std::unique_ptr<netPeer> peer;
    zarnMasterMessages::serverRecord localServer;
    std::vector<zarnMasterMessages::serverRecord> servers;
    bool listed = false;
    bool sent = false;
    bool rulesChanged = false;
    std::unique_ptr<netLookup> lookup;
    bool connectedOnce = false;
    bool queryWanted = false;
    std::string notificationWanted;
};
