#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The network peer the session layer talks through: connections with the kit's ids for what
// happens to them, four reliability kinds, offline ping and pong with a published answer,
// advertisement to a LAN, the address this program has as a peer sees it, and a connection
// made through a facilitator. Two back-ends: ENet on UDP, and an in-memory network for tests.

// A peer's address: the 32-bit IPv4 address as stored in memory (network byte order) and the
// port in host order. All ones with port 0xFFFF is "unassigned".
struct netAddress {
    uint32_t ip = 0xFFFFFFFFu;
    uint16_t port = 0xFFFF;

    bool operator==(const netAddress& o) const { return ip == o.ip && port == o.port; }
    bool operator!=(const netAddress& o) const { return !(*this == o); }
    bool isUnassigned() const { return ip == 0xFFFFFFFFu && port == 0xFFFF; }
    std::string dotted() const;                   // "a.b.c.d"
    std::string text() const;                     // "a.b.c.d:port"
    static netAddress make(const std::string& dottedIp, uint16_t port);  // unassigned when not an address
};

// Dotted text of an address word as stored in memory.
std::string netDotted(uint32_t ip);
// A host name or dotted text and a port; false when the name does not resolve.
bool netResolve(const std::string& host, uint16_t port, netAddress& out);
// A UDP port on the loopback address that was free a moment ago, chosen at random below the
// ports the system hands out by itself; 0 when none could be had. For programs that must not
// meet others on a fixed port.
uint16_t netFreeLoopbackUdpPort();

enum class netReliability { unreliable, unreliableSequenced, reliable, reliableOrdered };

// The ids the peer delivers of its own as the first byte of a packet.
namespace netId {
enum : uint8_t {
    connectionAccepted = 16,
    connectionFailed = 17,
    newIncomingConnection = 18,
    noFreeIncomingConnections = 19,
    disconnectionNotification = 20,
    connectionLost = 21,
    pong = 27,
    remoteDisconnection = 29,
    remoteConnectionLost = 30,
    advertiseSystem = 42,
};
}

struct netPacket {
    netAddress sender;
    std::vector<uint8_t> data;
};

class netPeer {
public:
    virtual ~netPeer() = default;

    // Opens the peer on a local port (0: any) for up to maxConnections connections.
    virtual bool startup(int maxConnections, uint16_t port) = 0;
    // The local address the next startup binds to ("": every address); tests on loopback give
    // each pretended computer an address of its own (127.0.0.x).
    void bindTo(const std::string& dottedAddress) { bindAddress = dottedAddress; }
    // How many of the connections others may open to this peer; further ones are answered with
    // noFreeIncomingConnections. Connections are known by address and port: a second connection
    // that one socket opens while its first stands is closed at once, unreported and uncounted.
    virtual void setMaximumIncomingConnections(int count) = 0;
    // How many connections (standing, being made or being closed) one IPv4 address may hold at
    // once, whatever its ports; further attempts from it are ignored, so that one address cannot
    // take every place of the peer (0: no limit of its own). Set before startup.
    virtual void setMaximumConnectionsPerAddress(int count) { maxPerAddress = count; }
    // Starts a connection; the result says only whether the attempt started.
    virtual bool connect(const std::string& host, uint16_t port) = 0;
    // Closes every connection (telling the other ends) and the peer; blockMs is how long it may
    // wait for the notices to leave.
    virtual void shutdown(int blockMs) = 0;
    virtual std::vector<netAddress> connectionList() const = 0;
    virtual bool isConnectedTo(const netAddress& address) const;
    // Sends to one connection, or with broadcast to every connection: all of them when target
    // is unassigned, all but target otherwise.
    virtual bool send(const uint8_t* data, size_t length, netReliability reliability, const netAddress& target,
                      bool broadcast) = 0;
    // Takes the next packet; false when none is pending.
    virtual bool receive(netPacket& out) = 0;
    // Closes the connection to target. With notify the other end is told after what was sent to
    // it has left; the connection no longer counts at once and keeps its place in the peer at
    // most closingTimeoutMs while the other end confirms.
    virtual void closeConnection(const netAddress& target, bool notify) = 0;
    // This peer's address as the connection to towards sees it; unassigned when not known.
    virtual netAddress externalAddress(const netAddress& towards) const = 0;
    // Offline messages: an advertisement (the receiver gets 42 and the data, a single 0 byte
    // when there is none; sent to the loopback broadcast as well when a broadcast cannot be
    // sent), an unconnected ping (answered with 27, the echoed time and the
    // answering peer's published data), and the data this peer answers pings with.
    virtual void advertise(const std::string& host, uint16_t port, const uint8_t* data, size_t length) = 0;
    virtual void ping(const std::string& host, uint16_t port) = 0;
    virtual void setOfflinePingResponse(const uint8_t* data, size_t length) = 0;
    // The index-th local IPv4 address as dotted text; "" beyond the last.
    virtual std::string localIp(int index) const = 0;
    // Connects to host:port with the help of a facilitator this peer is connected to.
    virtual bool facilitatedConnect(const std::string& host, uint16_t port, const netAddress& facilitator) = 0;
    virtual uint16_t localPort() const = 0;
    // How long a silent connection lasts before it is reported lost.
    virtual void setTimeoutMs(uint32_t ms) = 0;
    // The largest message this peer takes from a connection; a longer one is dropped unread
    // (0: the back-end's own limit).
    virtual void setMaximumMessageSize(size_t bytes) { maximumMessageSize = bytes; }
    // What left this peer so far: the bytes of the messages handed to send (once per
    // connection they went to), and the bytes of the datagrams on the wire (headers,
    // acknowledgements, resends and offline datagrams included; IP and UDP headers not).
    virtual uint64_t payloadBytesSent() const { return payloadSent; }
    virtual uint64_t wireBytesSent() const = 0;
    // Datagrams sent and received on the wire so far (0 where there is no wire).
    virtual uint64_t wireDatagrams() const { return 0; }

    // The address advertisements to "255.255.255.255" go to instead (tests and runs on one
    // machine use 127.255.255.255); the environment variable CORVANE_BROADCAST_ADDRESS sets it.
    static std::string broadcastAddress();
    static void setBroadcastAddress(const std::string& address);
    // Offline answers (pongs, answered advertisements) one source address gets per second.
    static constexpr int offlineRepliesPerSecond = 8;
    static constexpr uint32_t defaultTimeoutMs = 10000;
    // How long a connection being closed with a notice waits for the other end to confirm: one
    // that never answers gives its place back after this, not after defaultTimeoutMs.
    static constexpr uint32_t closingTimeoutMs = 2000;

    // Where offline messages to an unreachable broadcast address go as well, so that programs
    // on one computer find each other without a network route.
    static constexpr const char* loopbackBroadcast = "127.255.255.255";

protected:
    uint64_t payloadSent = 0;
    size_t maximumMessageSize = 0;
    int maxPerAddress = 0;
    std::string bindAddress;
};

// A peer of the installed back-end: the in-memory network while a test has one installed,
// ENet otherwise.
std::unique_ptr<netPeer> netCreatePeer();

// Counts offline replies per source so that a flood of pings is answered only in part.
class netOfflineReplyLimit {
public:
    // True when one more reply to this source fits into the current second.
    bool allow(uint32_t sourceIp, int64_t nowMs);

private:
    struct entry {
        uint32_t ip;
        int64_t second;
        int count;
    };
    std::vector<entry> entries;
};

// A host name resolved on a thread of its own, so that the main loop never waits for a name
// server; a dotted address is taken at once.
class netLookup {
public:
    netLookup(const std::string& host, uint16_t port);
    // True once the name resolved, with its address.
    bool ready(netAddress& out) const;
    // True once the name is known not to resolve.
    bool failed() const;

private:
    struct state;
    std::shared_ptr<state> shared;
};
