#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/netPeer.h"

class netMemoryPeer;

// A network inside the process for deterministic tests: peers made by it reach each other by
// address and port as ENet peers do, with the same ids, reliability kinds, offline messages and
// time-outs, on the program clock (platformClock, which tests replace by a manual one). Links
// may have latency, jitter (which reorders unreliable datagrams) and loss (unreliable
// datagrams are lost; reliable ones arrive one resend later).
class netMemoryNetwork {
public:
    struct conditions {
        double latencyMs = 0.0;
        double jitterMs = 0.0;
        double loss = 0.0;  // 0..1
    };

    netMemoryNetwork();
    ~netMemoryNetwork();

    // While installed, netCreatePeer makes peers of this network.
    static void install(netMemoryNetwork* network);
    static netMemoryNetwork* installed();

    // A new peer; it takes the address set by setNextPeerAddress (127.0.0.1 at first).
    std::unique_ptr<netPeer> createPeer();
    void setNextPeerAddress(const std::string& dottedIp) { nextIp = netAddress::make(dottedIp, 0).ip; }

    conditions link;
    void seed(uint32_t value) { randomState = value; }
    uint32_t connectTimeoutMs = 5000;

    // The peer bound at this address stops sending and answering, as a program that vanished.
    void silence(const netAddress& address);
    // The peer bound at this address takes no connection it did not open itself, as a program
    // behind a router that lets in only the answers to what went out.
    void closeToIncoming(const netAddress& address) { closedToIncoming.push_back(address); }
    bool isClosedToIncoming(const netAddress& address) const {
        for (const netAddress& a : closedToIncoming)
            if (a == address) return true;
        return false;
    }
    // Datagrams and bytes that left peers so far (offline ones included).
    uint64_t datagramsSent = 0;
    uint64_t bytesSent = 0;
    size_t inFlight() const { return flight.size(); }

    // Used by the peers.
    enum kind : uint8_t { connectRequest, connectAccept, connectFull, data, disconnect, remoteNotice, offline };
    struct datagram {
        netAddress from, to;
        kind type = data;
        std::vector<uint8_t> bytes;
        netReliability reliability = netReliability::reliableOrdered;
        uint32_t sequence = 0;  // unreliable sequenced
        double due = 0.0;
        uint64_t order = 0;
    };
    void post(datagram d);
    void advance();
    double now() const;
    bool bind(netMemoryPeer* peer, uint16_t& port);
    void unbind(netMemoryPeer* peer);
    netMemoryPeer* find(const netAddress& address) const;
    uint32_t nextAddress() const { return nextIp; }
    bool isSilenced(const netAddress& address) const;

private:
    double random01();
    std::vector<netMemoryPeer*> peers;
    std::vector<datagram> flight;
    std::vector<netAddress> silenced;
    std::vector<netAddress> closedToIncoming;
    struct orderedPair {
        netAddress from, to;
        double lastDue;
    };
    std::vector<orderedPair> orderedDue;
    uint32_t nextIp;
    uint32_t randomState = 12345;
    uint64_t nextOrder = 0;
    uint16_t nextEphemeral = 40000;
};
