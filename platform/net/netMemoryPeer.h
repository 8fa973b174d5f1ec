/*
 * Declares a netPeer whose socket is a netMemoryNetwork. The program uses the netPeer methods,
 * while the network calls arrive and checkTimeouts from its advance; both sides meet in links and
 * inbox, without any locking. Traffic needs a successful startup first, since that binds the
 * address under which the network finds the peer.
 */
#pragma once
#include <deque>
#include <vector>

#include "platform/net/netMemoryNetwork.h"
#include "platform/net/netPeer.h"

// A peer of the in-memory network (netMemoryNetwork).
class netMemoryPeer : public netPeer {
public:
    netMemoryPeer(netMemoryNetwork* network, uint32_t ip);
    ~netMemoryPeer() override;

    bool startup(int maxConnections, uint16_t port) override;
    // Judged only when a request arrives; connections already accepted stay.
    void setMaximumIncomingConnections(int count) override { maxIncoming = count; }
    bool connect(const std::string& host, uint16_t port) override;
    void shutdown(int blockMs) override;
    std::vector<netAddress> connectionList() const override;
    bool send(const uint8_t* data, size_t length, netReliability reliability, const netAddress& target,
              bool broadcast) override;
    bool receive(netPacket& out) override;
    void closeConnection(const netAddress& target, bool notify) override;
    netAddress externalAddress(const netAddress& towards) const override;
    void advertise(const std::string& host, uint16_t port, const uint8_t* data, size_t length) override;
    void ping(const std::string& host, uint16_t port) override;
    void setOfflinePingResponse(const uint8_t* data, size_t length) override;
    std::string localIp(int index) const override { return index == 0 ? netDotted(self.ip) : std::string(); }
    bool facilitatedConnect(const std::string& host, uint16_t port, const netAddress& facilitator) override;
    uint16_t localPort() const override { return self.port; }
    void setTimeoutMs(uint32_t ms) override { timeoutMs = ms; }
    uint64_t wireBytesSent() const override { return wireSent; }

    // The port is 0 until startup has bound one.
    const netAddress& address() const { return self; }
    bool isRunning() const { return running; }
    // Called by the network.
    void arrive(const netMemoryNetwork::datagram& d);
    void checkTimeouts(double now);

private:
    // One connection or attempt, keyed by the other end's address; connect and arrive add none for
    // an address that already has one.
    struct link {
        netAddress address;
        bool incoming = false;
        bool ready = false;
        // Start of the attempt while not ready; afterwards the last time the other end was found
        // alive.
        double startedAt = 0.0;
        uint32_t lastSequence = 0;
        uint32_t sendSequence = 0;
    };
    link* findLink(const netAddress& a);
    const link* findLink(const netAddress& a) const;
    void removeLink(const netAddress& a);
    void deliver(const netAddress& from, std::vector<uint8_t> data);
    void postTo(const netAddress& to, netMemoryNetwork::kind type, std::vector<uint8_t> bytes,
                netReliability reliability = netReliability::reliableOrdered, uint32_t sequence = 0);

    // Not owned. Its destructor shuts down the peers still bound to it.
    netMemoryNetwork* network;
    netAddress self;
    bool running = false;
    int maxConnections = 0;
    // At 0, requests are answered with "full" unless this peer is already trying to reach the
    // sender.
    int maxIncoming = 0;
    uint32_t timeoutMs = defaultTimeoutMs;
    std::vector<link> links;
    std::deque<netPacket> inbox;
    std::vector<uint8_t> pingResponse;
    netOfflineReplyLimit replyLimit;
    uint64_t wireSent = 0;
};
