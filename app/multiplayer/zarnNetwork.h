#pragma once
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "app/multiplayer/zarnSessionInfo.h"
#include "engine/network/simNetwork.h"

class simDeferredMessage;
class zarnNetworkClient;
class zarnNetworkServer;
class zarnSessionApplication;

// The settings a session is created with.
struct zarnSessionSettings {
    uint16_t port = 0;
    std::string sessionName;
    std::string password;
    int maxUsers = 8;
    bool advertise = false;
    bool creationFlag = false;
};

// One session found by a search, keyed by the address and port that answered.
class zarnNetworkRemoteServer {
public:
    virtual ~zarnNetworkRemoteServer() = default;
    std::string address;
    int port = 0;
    bool isLocal = true;
    zarnSessionInfo info;
};

// The master-server client's side that a session calls when one is present (it is built by its
// own subsystem; none is present until then).
class zarnNetworkMasterLink {
public:
    virtual ~zarnNetworkMasterLink() = default;
    virtual void update() = 0;
    virtual void setRule(const std::string& key, const std::string& value) = 0;
    virtual void setRule(const std::string& key, int value) = 0;
    virtual void query() = 0;
    virtual void findSessions() = 0;
    virtual void sendConnectionNotification(const std::string& host) = 0;
    // The hosted session leaves the list.
    virtual void delist() {}
    virtual bool isConnected() const { return false; }
};

// The simulator's network: the engine network with the application's client and server, the
// sessions a search found, and the deferred messages its dispatchers post. The program's own
// instance is g_zarnNetwork (and g_services.network); a test may hold more, one per program it
// plays, each with its own application.
class zarnNetwork : public simNetwork {
public:
    explicit zarnNetwork(zarnSessionApplication* application);
    ~zarnNetwork() override;

    void createServer(uint16_t port, int maxUsers) override;
    void createClient(uint16_t port) override;
    void disconnect() override;
    void update() override;
    virtual void createServer(const zarnSessionSettings& settings);

    // Hosts a session and joins it with this program's own client (the create dialog's steps).
    bool hostSession(const zarnSessionSettings& settings, uint16_t clientPort, float timeoutMs);
    void searchForSessions(int timeoutMs, bool lan, bool internet, bool progressBar);
    zarnNetworkRemoteServer* getFoundSession(int index) const;
    void clearFoundSessions();

    zarnNetworkClient* getClient() const;
    zarnNetworkServer* getServer() const;
    zarnSessionApplication* getApplication() const { return application; }

    // Received messages take effect later, on the main loop: through the application's queue
    // for the program's own network, through executeDeferred otherwise.
    void post(simDeferredMessage* message);
    void executeDeferred();
    size_t pendingDeferred() const { return deferred.size(); }
    static bool isAlive(const zarnNetwork* network);

    // What the pilot is told when this program's port for sessions cannot be opened: the short
    // line (for the Join dialog's list) and the advice, in lines short enough for the message
    // bar at its default width.
    static std::string portInUseText(uint16_t port);
    static std::vector<std::string> portInUseAdvice(uint16_t port);
    // Refreshes the session menus when the session's state (none, hosting, joined) changed.
    void followSessionState();

    bool searching = false;
    std::vector<std::unique_ptr<zarnNetworkRemoteServer>> foundSessions;
    zarnNetworkMasterLink* masterClient = nullptr;

private:
    zarnSessionApplication* application;
    std::list<simDeferredMessage*> deferred;
    int menuState = -1;
};

extern zarnNetwork* g_zarnNetwork;
