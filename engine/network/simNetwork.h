#pragma once
#include <string>

#include "engine/core/simEngineServices.h"
#include "platform/net/netPeer.h"

class simNetworkClient;
class simNetworkServer;

// The engine's network: at most one client and one server, their receive loops run by update,
// and a disconnection that waits for the end of the loops. The constructor registers it as
// g_services.network when no other network is registered (a test may hold several, one for each
// program it plays); the destructor clears the entry.
class simNetwork : public simNetworkService {
public:
    simNetwork();
    ~simNetwork() override;

    virtual void createServer(uint16_t port, int maxUsers);
    virtual void createClient(uint16_t port);
    void disconnect() override;
    void update() override;
    bool hasClient() const override { return client != nullptr; }

    // Leaves the session: through the host when connected to it (87 with this program's own
    // address; the host's relay ends the session), at the next update otherwise.
    void requestDisconnect();
    void attemptConnection(const std::string& host, uint16_t port, float timeoutMs);

    simNetworkClient* getClient() const { return client; }
    simNetworkServer* getServer() const { return server; }

    // The facilitator's port (9000; CORVANE_FACILITATOR_PORT or a test may move it).
    static uint16_t facilitatorPort();
    static void setFacilitatorPort(uint16_t port);

    int busyCount = 0;
    bool disconnectRequested = false;

protected:
    friend class simNetworkClient;
    friend class simNetworkServer;
    simNetworkClient* client = nullptr;
    simNetworkServer* server = nullptr;
};
