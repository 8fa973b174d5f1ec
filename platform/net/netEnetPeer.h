#pragma once
#include <deque>
#include <vector>

#include "platform/net/netPeer.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

// The peer on ENet. Channel 0 carries reliable ordered data, 1 the peers' own notices (the
// address a connection sees, "full", another connection gone, a facilitation request), 2
// reliable unordered data and 3 unreliable data. Offline datagrams share the socket, framed by
// netOfflineFrame. A connection counts once the other end has told it the address it sees.
class netEnetPeer : public netPeer {
public:
    netEnetPeer();
    ~netEnetPeer() override;

    bool startup(int maxConnections, uint16_t port) override;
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
    std::string localIp(int index) const override;
    bool facilitatedConnect(const std::string& host, uint16_t port, const netAddress& facilitator) override;
    uint16_t localPort() const override { return boundPort; }
    void setTimeoutMs(uint32_t ms) override { timeoutMs = ms; }
    void setMaximumMessageSize(size_t bytes) override;
    uint64_t wireBytesSent() const override;
    uint64_t wireDatagrams() const override;
    // Sends what is queued now.
    void flush();

    // The notices of channel 1.
    enum notice : uint8_t { yourAddress = 1, full = 2, remoteGone = 3, remoteLost = 4, facilitate = 5 };
    // Reads an offline datagram that reached the socket (public for the socket's callback).
    void onOfflineDatagram(const netAddress& from, const uint8_t* data, size_t length);

private:
    struct link {
        _ENetPeer* peer = nullptr;
        netAddress address;
        bool incoming = false;
        bool ready = false;    // counted as a connection
        bool refused = false;  // answered "full"; its end is not reported
        netAddress external;
    };
    void pump();
    void handleEvent(_ENetEvent& event);
    link* findLink(_ENetPeer* peer);
    link* findLink(const netAddress& address);
    const link* findLink(const netAddress& address) const;
    link* findIncoming(const netAddress& address);
    void removeLink(_ENetPeer* peer);
    void sendNotice(_ENetPeer* peer, const std::vector<uint8_t>& bytes);
    bool sendOffline(const netAddress& to, const std::vector<uint8_t>& bytes);
    void deliver(const netAddress& from, std::vector<uint8_t> data);

    _ENetHost* host = nullptr;
    uint16_t boundPort = 0;
    int maxIncoming = 0;
    uint32_t timeoutMs = defaultTimeoutMs;
    std::vector<link> links;
    std::deque<netPacket> inbox;
    std::vector<uint8_t> pingResponse;
    netOfflineReplyLimit replyLimit;
    bool unflushed = false;
};
