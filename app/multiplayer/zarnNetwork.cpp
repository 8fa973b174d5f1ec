#include "app/multiplayer/zarnNetwork.h"

#include <algorithm>
#include <set>

#include "app/multiplayer/zarnNetworkClient.h"
#include "app/multiplayer/zarnNetworkMasterClient.h"
#include "app/multiplayer/zarnNetworkServer.h"
#include "app/multiplayer/zarnSessionApplication.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simDeferredMessage.h"
#include "platform/time/platformClock.h"

zarnNetwork* g_zarnNetwork = nullptr;

namespace {
std::set<const zarnNetwork*>& aliveNetworks() {
    static std::set<const zarnNetwork*> alive;
    return alive;
}
}  // namespace

zarnNetwork::zarnNetwork(zarnSessionApplication* app) : application(app) {
    aliveNetworks().insert(this);
    if (!g_zarnNetwork && g_services.network == this) g_zarnNetwork = this;
}

zarnNetwork::~zarnNetwork() {
    clearFoundSessions();
    delete client;
    client = nullptr;
    delete server;
    server = nullptr;
    delete masterClient;
    for (simDeferredMessage* m : deferred) delete m;
    deferred.clear();
    aliveNetworks().erase(this);
    if (g_zarnNetwork == this) g_zarnNetwork = nullptr;
}

bool zarnNetwork::isAlive(const zarnNetwork* network) { return network && aliveNetworks().count(network) > 0; }

zarnNetworkClient* zarnNetwork::getClient() const { return static_cast<zarnNetworkClient*>(client); }
zarnNetworkServer* zarnNetwork::getServer() const { return static_cast<zarnNetworkServer*>(server); }

void zarnNetwork::createServer(uint16_t port, int maxUsers) {
    zarnSessionSettings settings;
    settings.port = port;
    settings.maxUsers = maxUsers;
    createServer(settings);
}

void zarnNetwork::createServer(const zarnSessionSettings& settings) {
    simLog("\n\n[zarnNetwork::createServer-");
    delete server;
    server = nullptr;
    new zarnNetworkServer(this, settings);
    if (settings.advertise && server) {
        zarnNetworkMasterClient* mc = new zarnNetworkMasterClient(this, application->masterServerHost(),
                                                                  zarnNetworkMasterClient::masterPort(),
                                                                  zarnNetworkMasterClient::localPort());
        mc->advertiseSession(settings.sessionName, settings.password);
    }
    simLog("update main menu...");
    application->refreshSessionMenus();
}

std::string zarnNetwork::portInUseText(uint16_t port) { return "The port " + std::to_string(port) + " could not be opened"; }

std::vector<std::string> zarnNetwork::portInUseAdvice(uint16_t port) {
    return {portInUseText(port) + " - another program on this computer (a second simulator?) may be using it.",
            "To choose another port: at sign-in, untick \"Choose the port automatically\" and type a free port "
            "(1000 to 9999)."};
}

void zarnNetwork::createClient(uint16_t port) {
    delete client;
    client = nullptr;
    new zarnNetworkClient(this, port);
    if (client && !client->getPeer())
        for (const std::string& line : portInUseAdvice(port)) application->addMessage(line, 0);
    application->destroyAllModels(true);
    application->refreshSessionMenus();
}

void zarnNetwork::disconnect() {
    // Every way out of a session (leaving, a kick, a ban, the host's close, a lost connection)
    // leaves none of the session's competition or layout modes behind.
    const bool wasInSession = client && client->connected;
    simNetwork::disconnect();
    if (wasInSession) application->resetModes();
    delete masterClient;
    application->closeUsersDialog();
    application->refreshSessionMenus();
    menuState = 0;
}

void zarnNetwork::update() {
    simNetwork::update();
    if (masterClient) masterClient->update();
    followSessionState();
}

void zarnNetwork::followSessionState() {
    // The menus follow the session at every change: joined once the host's connection stands,
    // hosting when this program's server runs too, none after leaving or losing it.
    const int state = client && client->connected ? (server ? 1 : 2) : 0;
    if (state == menuState) return;
    menuState = state;
    application->refreshSessionMenus();
}

bool zarnNetwork::hostSession(const zarnSessionSettings& settings, uint16_t clientPort, float timeoutMs) {
    createServer(settings);
    createClient(clientPort);
    zarnNetworkServer* s = getServer();
    if (!s || !s->getPeer() || !client) return false;
    client->setJoinPassword(settings.password);
    attemptConnection(s->getLocalAddress(), s->localPort, timeoutMs);
    followSessionState();
    return client && client->isConnectedTo(client->serverAddress);
}

void zarnNetwork::post(simDeferredMessage* message) {
    if (this == g_zarnNetwork && g_application) g_application->postDeferredMessage(message);
    else deferred.push_back(message);
}

void zarnNetwork::executeDeferred() {
    // A message may end the session (and post nothing more); each is taken off before it runs.
    while (!deferred.empty()) {
        simDeferredMessage* m = deferred.front();
        deferred.pop_front();
        m->execute();
        delete m;
    }
}

zarnNetworkRemoteServer* zarnNetwork::getFoundSession(int index) const {
    if (index < 0 || index >= int(foundSessions.size())) return nullptr;
    return foundSessions[size_t(index)].get();
}

void zarnNetwork::clearFoundSessions() { foundSessions.clear(); }

void zarnNetwork::searchForSessions(int timeoutMs, bool lan, bool internet, bool progressBar) {
    simLog("Searching for session...");
    if (!lan && !internet) {
        simLog("done\n");
        return;
    }
    searching = true;
    // A search client left from an earlier sign-in on another port (or on a port that could
    // not be opened) is made again on the port the pilot chose now.
    const uint16_t wanted = uint16_t(application->clientPort());
    if (!client || (!client->connected && (!client->getPeer() || client->localPort != wanted))) createClient(wanted);
    clearFoundSessions();
    // A search connects to the master server again; a hosting program keeps the link it
    // advertises through.
    if (internet && (!masterClient || (!server && !masterClient->isConnected())))
        new zarnNetworkMasterClient(this, application->masterServerHost(), zarnNetworkMasterClient::masterPort(),
                                    zarnNetworkMasterClient::localPort());
    if (lan && client) client->advertise(uint16_t(application->serverPort()));
    if (internet && masterClient) {
        simLog("[zarnNetworkMasterClient::queryMasterServer-");
        masterClient->query();
        simLog("-zarnNetworkMasterClient::queryMasterServer]");
    }
    simStopwatch wait, bar;
    wait.start();
    bar.start();
    while (wait.getElapsed() < double(timeoutMs)) {
        // The whole network is served, so that a hosted session keeps its users meanwhile.
        simNetwork::update();
        if (masterClient) masterClient->update();
        if (progressBar && bar.getElapsed() > 100) {
            bar.reset();
            bar.start();
            application->redrawWithProgress(float(wait.getElapsed() / double(timeoutMs)));
        }
        platformClock::sleep(1);
    }
    if (masterClient) masterClient->findSessions();
    searching = false;
    simLog("done\n");
}
