/*
 * Drives one ENet host directly, so that many connections share a single UDP socket. Opening only
 * starts the handshakes; they complete while the socket is pumped, and only then does sending
 * reach those connections. If the host could not be created, the calls do nothing and the port
 * reads 0.
 */
#include "tests/support/netSocketStranger.h"

#include <enet/enet.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/net/netPeer.h"

struct netSocketStranger::parts {
    ENetHost* host = nullptr;
};

netSocketStranger::netSocketStranger(const std::string& bindAddress, int maxConnections) : p(std::make_unique<parts>()) {
    // ENet is initialised once per process, however many of these objects are made.
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
    ENetAddress a;
    a.host = netAddress::make(bindAddress, 0).ip;
    a.port = 0;
    // The peer layer's four channels.
    p->host = enet_host_create(&a, size_t(maxConnections), 4, 0, 0);
}

netSocketStranger::~netSocketStranger() {
    if (p->host) enet_host_destroy(p->host);
}

void netSocketStranger::open(const std::string& host, uint16_t port, int count) {
    if (!p->host) return;
    netAddress to = netAddress::make(host, port);
    ENetAddress e;
    e.host = to.ip;
    e.port = to.port;
    // The host has a fixed number of peer slots; once they are used up, further connects fail and
    // are ignored.
    for (int i = 0; i < count; ++i) enet_host_connect(p->host, &e, 4, 0);
    enet_host_flush(p->host);
}

void netSocketStranger::pump(double seconds) {
    if (!p->host) return;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The body runs at least once, so even zero seconds handles what is already waiting.
    do {
        ENetEvent event;
        while (enet_host_service(p->host, &event, 0) > 0)
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < end);
}

void netSocketStranger::sendAll(const uint8_t* data, size_t length) {
    if (!p->host) return;
    for (size_t i = 0; i < p->host->peerCount; ++i) {
        ENetPeer* peer = &p->host->peers[i];
        if (peer->state != ENET_PEER_STATE_CONNECTED) continue;
        ENetPacket* packet = enet_packet_create(data, length, ENET_PACKET_FLAG_RELIABLE);
        // ENet owns the packet only when the send succeeds; otherwise it must be freed here.
        if (enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
    }
    enet_host_flush(p->host);
}

uint16_t netSocketStranger::port() const {
    ENetAddress bound;
    if (!p->host || enet_socket_get_address(p->host->socket, &bound) != 0) return 0;
    return bound.port;
}
