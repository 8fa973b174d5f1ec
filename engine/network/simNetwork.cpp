/*
 * Holds the client and the server, replaces them on request and runs their updates once per call.
 * The client object enters itself into its owner's pointer when built and clears it when deleted.
 * Leaving is split in two: a flag is raised at any time, and update acts on it once both loops
 * have returned.
 */
#include "engine/network/simNetwork.h"

#include <cstdlib>

#include "engine/core/simConsole.h"
#include "engine/network/simNetworkClient.h"
#include "engine/network/simNetworkMessages.h"
#include "engine/network/simNetworkServer.h"

namespace {
uint16_t& facilitatorPortSetting() {
    // The environment is read once, at first use. Text, 0 or 70000 falls back to 9000;
    // setFacilitatorPort later overrides the result without a range check.
    static uint16_t port = [] {
        const char* env = std::getenv("CORVANE_FACILITATOR_PORT");
        int value = env ? std::atoi(env) : 0;
        return uint16_t(value > 0 && value < 65536 ? value : 9000);
    }();
    return port;
}
}  // namespace

uint16_t simNetwork::facilitatorPort() { return facilitatorPortSetting(); }
void simNetwork::setFacilitatorPort(uint16_t port) { facilitatorPortSetting() = port; }

simNetwork::simNetwork() {
    if (!g_services.network) g_services.network = this;
}

simNetwork::~simNetwork() {
    delete client;
    delete server;
    client = nullptr;
    server = nullptr;
    if (g_services.network == this) g_services.network = nullptr;
}

void simNetwork::createServer(uint16_t port, int maxUsers) {
    delete server;
    server = nullptr;
    new simNetworkServer(this, port, maxUsers);
}

void simNetwork::createClient(uint16_t port) {
    delete client;
    client = nullptr;
    // The result is not stored here because the client's constructor sets the owner's pointer.
    new simNetworkClient(this, port);
}

void simNetwork::disconnect() {
    delete client;
    client = nullptr;
    delete server;
    server = nullptr;
}

void simNetwork::update() {
    if (server) server->update();
    if (client) client->update();
    // Disconnecting deletes the client and server, so it must not happen while one of their
    // receive loops is running.
    if (disconnectRequested) {
        simLog("[Disconnecting network-");
        disconnectRequested = false;
        disconnect();
        simLog("-Disconnecting network]");
    }
}

void simNetwork::requestDisconnect() {
    if (!client) return;
    if (client->isConnectedTo(client->serverAddress)) {
        std::vector<uint8_t> m = simNetworkMessages::writeRequestDisconnect(client->getExternalAddress());
        client->send(m.data(), m.size(), true, true);
    } else {
        disconnectRequested = true;
    }
}

void simNetwork::attemptConnection(const std::string& host, uint16_t port, float timeoutMs) {
    if (client) client->attemptConnection(host, port, timeoutMs);
}
