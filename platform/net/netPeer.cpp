#include "platform/net/netPeer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include "platform/net/netEnetPeer.h"
#include "platform/net/netMemoryNetwork.h"

std::string netDotted(uint32_t ip) {
    char text[INET_ADDRSTRLEN] = {0};
    in_addr a;
    a.s_addr = ip;
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

std::string netAddress::dotted() const { return netDotted(ip); }

std::string netAddress::text() const { return dotted() + ":" + std::to_string(port); }

netAddress netAddress::make(const std::string& dottedIp, uint16_t port) {
    netAddress a;
    in_addr in;
    // On a parse failure the defaults of netAddress stay untouched, and these are exactly the
    // unassigned value that callers test for.
    if (inet_pton(AF_INET, dottedIp.c_str(), &in) != 1) return a;
    a.ip = in.s_addr;
    a.port = port;
    return a;
}

bool netResolve(const std::string& host, uint16_t port, netAddress& out) {
    std::string name = host == "255.255.255.255" ? netPeer::broadcastAddress() : host;
    netAddress direct = netAddress::make(name, port);
    if (!direct.isUnassigned() || name == "255.255.255.255") {
        out = netAddress::make(name, port);
        return true;
    }
    if (name.empty()) return false;
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    // The hints ask for AF_INET only, which is what makes this cast valid. The first result is
    // taken and the others are ignored.
    out.ip = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    out.port = port;
    freeaddrinfo(found);
    return true;
}

namespace {

// Whether a UDP socket can be bound to the port on the loopback address (0: the system chooses);
// the port bound, or 0.
uint16_t bindLoopbackUdp(uint16_t port) {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    socklen_t length = sizeof a;
    uint16_t bound = 0;
    // For port 0 the number is known only after the bind, so it is read back from the socket.
    // Closing the socket frees the port again, and the result is therefore a hint and no
    // reservation.
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        bound = ntohs(a.sin_port);
    ::close(s);
    return bound;
}

// The lowest port the system hands out by itself (ip_local_port_range), 32768 when unknown.
int lowestEphemeralPort() {
    int low = 32768, high = 60999;
    if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        // A partial read may have changed low already, so the default is put back.
        if (std::fscanf(f, "%d %d", &low, &high) != 2) low = 32768;
        std::fclose(f);
    }
    return low;
}

}  // namespace

uint16_t netFreeLoopbackUdpPort() {
    // A port below the range the system hands out by itself: a port from that range, free when
    // chosen, could be handed to any socket opened meanwhile without a port of its own (another
    // program's, or the very program meant to use it), which then found its port taken.
    const int low = lowestEphemeralPort();
    if (low > 10000) {
        static std::mutex guard;
        // The process id and the random device both enter the seed, so that programs started
        // together draw different ports. The generator is shared by all threads, hence the lock.
        static std::minstd_rand draws(static_cast<uint32_t>(::getpid()) * 2654435761u ^
                                      static_cast<uint32_t>(std::random_device()()));
        std::lock_guard<std::mutex> lock(guard);
        // With the usual low of 32768 the draws cover 10000 to 32767. After 64 taken ports, or
        // when low leaves no room above 10000, the system chooses.
        std::uniform_int_distribution<int> ports(10000, low - 1);
        for (int attempt = 0; attempt < 64; ++attempt) {
            const uint16_t port = static_cast<uint16_t>(ports(draws));
            if (bindLoopbackUdp(port) == port) return port;
        }
    }
    return bindLoopbackUdp(0);
}

bool netPeer::isConnectedTo(const netAddress& address) const {
    for (const netAddress& a : connectionList())
        if (a == address) return true;
    return false;
}

namespace {
std::string& broadcastSetting() {
    // The environment is read once, at the first use. A later setBroadcastAddress replaces that
    // value, and an empty variable counts as unset.
    static std::string address = [] {
        const char* env = std::getenv("CORVANE_BROADCAST_ADDRESS");
        return std::string(env && *env ? env : "255.255.255.255");
    }();
    return address;
}
}  // namespace

std::string netPeer::broadcastAddress() { return broadcastSetting(); }
void netPeer::setBroadcastAddress(const std::string& address) { broadcastSetting() = address; }

std::unique_ptr<netPeer> netCreatePeer() {
    if (netMemoryNetwork* network = netMemoryNetwork::installed()) return network->createPeer();
    return std::make_unique<netEnetPeer>();
}

bool netOfflineReplyLimit::allow(uint32_t sourceIp, int64_t nowMs) {
    // Seconds are fixed windows: 12999 ms falls into second 12 and 13000 ms into second 13, where
    // counting starts afresh.
    int64_t second = nowMs / 1000;
    for (size_t i = 0; i < entries.size();) {
        if (entries[i].second != second) {
            // The last entry fills the place of the outdated one and i stays, so that the moved
            // entry is examined next.
            entries[i] = entries.back();
            entries.pop_back();
            continue;
        }
        // The count rises even when the answer is no: with a limit of 8 the eighth call in a
        // second passes and the ninth is refused.
        if (entries[i].ip == sourceIp) return ++entries[i].count <= netPeer::offlineRepliesPerSecond;
        ++i;
    }
    // Bounds the memory and the scan when many sources appear within one second; a new source is
    // then refused until older entries expire.
    if (entries.size() >= 1024) return false;
    entries.push_back({sourceIp, second, 1});
    return true;
}

struct netLookup::state {
    std::mutex lock;
    bool done = false;
    bool resolved = false;
    netAddress address;
};

netLookup::netLookup(const std::string& host, uint16_t port) : shared(std::make_shared<state>()) {
    netAddress direct = netAddress::make(host, port);
    if (!direct.isUnassigned()) {
        // No lock is needed here, since no other thread has the state yet.
        shared->done = shared->resolved = true;
        shared->address = direct;
        return;
    }
    // The thread keeps the state alive on its own: a lookup dropped early does not wait for it.
    std::shared_ptr<state> s = shared;
    std::thread([s, host, port] {
        netAddress found;
        bool ok = netResolve(host, port, found);
        // The lock is taken only after the slow lookup, so ready and failed never wait for the
        // name server.
        std::lock_guard<std::mutex> guard(s->lock);
        s->resolved = ok;
        s->address = found;
        s->done = true;
    }).detach();
}

bool netLookup::ready(netAddress& out) const {
    std::lock_guard<std::mutex> guard(shared->lock);
    if (!shared->done || !shared->resolved) return false;
    out = shared->address;
    return true;
}

bool netLookup::failed() const {
    std::lock_guard<std::mutex> guard(shared->lock);
    return shared->done && !shared->resolved;
}
