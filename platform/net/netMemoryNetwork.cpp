/*
 * Carries datagrams between the peers of one process and decides whether, when and in what order
 * each one arrives. The post method stamps a datagram with a due time and parks it in flight;
 * nothing moves until advance is called, which a peer's receive does when its inbox is empty. Then
 * advance hands over what is due and lets the peers check their time-outs. Peers are found by the
 * address they claimed through bind. With the same seed, clock and calls, a run repeats exactly.
 */
#include "platform/net/netMemoryNetwork.h"

#include <algorithm>

#include "platform/net/netMemoryPeer.h"
#include "platform/time/platformClock.h"

namespace {
netMemoryNetwork* g_installed = nullptr;
}

netMemoryNetwork::netMemoryNetwork() : nextIp(netAddress::make("127.0.0.1", 0).ip) {}

// Works on a copy of the list because shutdown calls unbind, which erases from peers. A peer that
// outlives the network is then no longer running, so its own destructor leaves the network alone.
netMemoryNetwork::~netMemoryNetwork() {
    if (g_installed == this) g_installed = nullptr;
    std::vector<netMemoryPeer*> remaining = peers;
    for (netMemoryPeer* p : remaining) p->shutdown(0);
}

void netMemoryNetwork::install(netMemoryNetwork* network) { g_installed = network; }
netMemoryNetwork* netMemoryNetwork::installed() { return g_installed; }

std::unique_ptr<netPeer> netMemoryNetwork::createPeer() { return std::make_unique<netMemoryPeer>(this, nextIp); }

double netMemoryNetwork::now() const {
    return double(platformClock::counter()) * 1000.0 / double(platformClock::frequency());
}

// The state wraps at 32 bits. Its upper 24 bits over 2^24 give a value from 0 up to but not
// including 1.
double netMemoryNetwork::random01() {
    randomState = randomState * 1664525u + 1013904223u;
    return double(randomState >> 8) / double(1u << 24);
}

bool netMemoryNetwork::bind(netMemoryPeer* peer, uint16_t& port) {
    if (port == 0) {
        for (int tries = 0; tries < 20000 && port == 0; ++tries) {
            // After 65535 the counter wraps to 0 and is lifted back to 40000, so a candidate is
            // never 0.
            uint16_t candidate = nextEphemeral++;
            if (nextEphemeral < 40000) nextEphemeral = 40000;
            if (!find(netAddress{peer->address().ip, candidate})) port = candidate;
        }
        if (port == 0) return false;
    } else if (find(netAddress{peer->address().ip, port})) {
        return false;
    }
    peers.push_back(peer);
    return true;
}

void netMemoryNetwork::unbind(netMemoryPeer* peer) { peers.erase(std::remove(peers.begin(), peers.end(), peer), peers.end()); }

netMemoryPeer* netMemoryNetwork::find(const netAddress& address) const {
    for (netMemoryPeer* p : peers)
        if (p->address() == address) return p;
    return nullptr;
}

void netMemoryNetwork::silence(const netAddress& address) {
    if (!isSilenced(address)) silenced.push_back(address);
}

bool netMemoryNetwork::isSilenced(const netAddress& address) const {
    return std::find(silenced.begin(), silenced.end(), address) != silenced.end();
}

void netMemoryNetwork::post(datagram d) {
    if (isSilenced(d.from)) return;
    ++datagramsSent;
    bytesSent += d.bytes.size();
    double delay = link.latencyMs;
    bool reliable = d.reliability == netReliability::reliable || d.reliability == netReliability::reliableOrdered ||
                    d.type != data;
    // With 20 ms latency each lost try of a reliable datagram adds 2 * 20 + 50 = 90 ms, so two
    // losses make it 200 ms.
    if (link.loss > 0.0) {
        if (!reliable && d.type == data && random01() < link.loss) return;
        // A lost reliable datagram arrives when the sender resends it.
        while (reliable && random01() < link.loss) delay += 2.0 * link.latencyMs + 50.0;
    }
    if (link.jitterMs > 0.0 && d.type == data && !reliable) delay += random01() * link.jitterMs;
    d.due = now() + delay;
    if (reliable) {
        // Reliable datagrams of one pair keep their order (the connection's own notices too).
        auto it = std::find_if(orderedDue.begin(), orderedDue.end(),
                               [&](const orderedPair& p) { return p.from == d.from && p.to == d.to; });
        if (it == orderedDue.end()) {
            orderedDue.push_back({d.from, d.to, d.due});
        } else {
            // If the pair's last datagram is due at 200 and this one at 30, it waits until 200
            // too; the order number then breaks the tie.
            d.due = std::max(d.due, it->lastDue);
            it->lastDue = d.due;
        }
    }
    d.order = nextOrder++;
    flight.push_back(std::move(d));
}

void netMemoryNetwork::advance() {
    double t = now();
    // Datagrams due now, in due order (then in the order they were sent).
    std::vector<datagram> due;
    // Due datagrams leave flight before any is delivered, since arrive may post answers into it.
    // Those answers wait for the next advance, even without latency.
    for (size_t i = 0; i < flight.size();) {
        if (flight[i].due <= t) {
            due.push_back(std::move(flight[i]));
            flight[i] = std::move(flight.back());
            flight.pop_back();
        } else {
            ++i;
        }
    }
    std::sort(due.begin(), due.end(), [](const datagram& a, const datagram& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    std::string broadcastIp = netPeer::broadcastAddress();
    uint32_t broadcast = netAddress::make(broadcastIp, 0).ip;
    uint32_t allOnes = 0xFFFFFFFFu;
    for (const datagram& d : due) {
        if (d.to.ip == broadcast || d.to.ip == allOnes) {
            std::vector<netMemoryPeer*> listeners = peers;
            for (netMemoryPeer* p : listeners)
                if (p->address().port == d.to.port && p->address() != d.from && !isSilenced(p->address()))
                    p->arrive(d);
            continue;
        }
        netMemoryPeer* p = find(d.to);
        if (p && !isSilenced(d.to)) p->arrive(d);
    }
    // Runs after the deliveries, so an accept that has just arrived saves an attempt that would
    // otherwise fail now.
    std::vector<netMemoryPeer*> all = peers;
    for (netMemoryPeer* p : all)
        if (!isSilenced(p->address())) p->checkTimeouts(t);
}
