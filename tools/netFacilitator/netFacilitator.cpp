// A stand-in for the facilitator of the outside service, for tests on one machine: it accepts
// the connections of hosts and joiners on a loopback port, keeps them until they leave and
// writes one line per event. Joiners that reach it may then connect to a host directly, as
// they do on a LAN; no address translation needs punching through on loopback.
//
// With a third argument it also plays the master server on that port (netMasterStandIn.h).
//
//     netFacilitator <port> <seconds> [masterPort]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/net/netPeer.h"
#include "tools/netFacilitator/netMasterStandIn.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: netFacilitator <port> <seconds>\n");
        return 2;
    }
    int port = std::atoi(argv[1]);
    double seconds = std::atof(argv[2]);
    if (port <= 0 || port > 65535) return 2;
    std::unique_ptr<netPeer> peer = netCreatePeer();
    if (!peer->startup(32, uint16_t(port))) {
        std::fprintf(stderr, "netFacilitator: cannot open port %d\n", port);
        return 1;
    }
    peer->setMaximumIncomingConnections(32);
    std::printf("facilitator listening on %d\n", port);
    std::unique_ptr<netPeer> masterPeer;
    std::unique_ptr<netMasterStandIn> master;
    if (argc > 3) {
        int masterPort = std::atoi(argv[3]);
        masterPeer = netCreatePeer();
        if (masterPort <= 0 || masterPort > 65535 || !masterPeer->startup(32, uint16_t(masterPort))) {
            std::fprintf(stderr, "netFacilitator: cannot open master port %s\n", argv[3]);
            return 1;
        }
        masterPeer->setMaximumIncomingConnections(32);
        master = std::make_unique<netMasterStandIn>(masterPeer.get());
        master->log = [](const std::string& line) {
            std::printf("master: %s\n", line.c_str());
            std::fflush(stdout);
        };
        std::printf("master server listening on %d\n", masterPort);
    }
    std::fflush(stdout);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(seconds * 1000));
    while (std::chrono::steady_clock::now() < end) {
        netPacket packet;
        while (peer->receive(packet)) {
            if (packet.data.empty()) continue;
            if (packet.data[0] == netId::newIncomingConnection)
                std::printf("facilitator: %s connected\n", packet.sender.text().c_str());
            else if (packet.data[0] == netId::disconnectionNotification || packet.data[0] == netId::connectionLost)
                std::printf("facilitator: %s left\n", packet.sender.text().c_str());
            std::fflush(stdout);
        }
        if (master) master->serve();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (masterPeer) masterPeer->shutdown(100);
    peer->shutdown(100);
    return 0;
}
