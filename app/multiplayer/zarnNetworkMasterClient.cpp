/*
 * Keeps a connection to the master server, through which a host lists its session and a joiner
 * fetches the sessions of others. The name lookup, the connection and the sends that wait for it
 * move forward in pollConnection, which update calls, so update has to run regularly.
 * advertiseSession fills localServer and sets listed; update sends that record once connected and
 * again after a rule changes. query asks for the list, readServerList merges the answer into
 * servers, and findSessions copies those into the network's foundSessions.
 */
#include "app/multiplayer/zarnNetworkMasterClient.h"

#include <cstdio>
#include <cstdlib>

#include "app/multiplayer/zarnNetworkClient.h"
#include "app/multiplayer/zarnNetworkServer.h"
#include "app/multiplayer/zarnSessionApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simStopwatch.h"
#include "engine/network/simNetworkMessages.h"
#include "platform/time/platformClock.h"

namespace m = zarnMasterMessages;
namespace e = simNetworkMessages;

namespace {
// An unset or non-numeric variable gives 0 and so the fallback, as does a number outside 1 to
// 65535: "9100" yields 9100, "70000" yields the fallback.
uint16_t portFromEnvironment(const char* name, uint16_t fallback) {
    const char* env = std::getenv(name);
    int value = env ? std::atoi(env) : 0;
    return uint16_t(value > 0 && value < 65536 ? value : fallback);
}
// The environment is read once, at the first call. The reference lets setMasterPort overwrite the
// value, which then holds for the rest of the run.
uint16_t& masterPortSetting() {
    static uint16_t port = portFromEnvironment("CORVANE_MASTER_PORT", 9004);
    return port;
}
uint16_t& localPortSetting() {
    static uint16_t port = portFromEnvironment("CORVANE_MASTER_LOCAL_PORT", 9005);
    return port;
}
// The plug-in's own notes go to standard output, not to the log.
void note(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}
m::rule textRule(const std::string& key, const std::string& value) {
    m::rule r;
    r.key = key;
    r.isText = true;
    // Cut to maxStringBytes here, so a long session or pilot name is shortened before it enters a
    // record.
    r.text = value.substr(0, m::maxStringBytes);
    return r;
}
m::rule intRule(const std::string& key, int value) {
    m::rule r;
    r.key = key;
    r.isText = false;
    r.value = value;
    return r;
}
// A missing rule or one of the wrong kind gives a sentence, not an empty string, so findSessions
// puts that sentence into the session's field.
std::string textOf(const m::serverRecord& r, const std::string& key) {
    const m::rule* x = r.find(key);
    if (!x) return "Server does not contain specified rule";
    if (!x->isText) return "Server rule is not a string. Use GetServerListRuleAsInt";
    return x->text;
}
// -1 stands for a missing rule or a text one; callers must not take it for a count.
int intOf(const m::serverRecord& r, const std::string& key) {
    const m::rule* x = r.find(key);
    return x && !x->isText ? x->value : -1;
}
}  // namespace

uint16_t zarnNetworkMasterClient::masterPort() { return masterPortSetting(); }
void zarnNetworkMasterClient::setMasterPort(uint16_t p) { masterPortSetting() = p; }
uint16_t zarnNetworkMasterClient::localPort() { return localPortSetting(); }
void zarnNetworkMasterClient::setLocalPort(uint16_t p) { localPortSetting() = p; }

zarnNetworkMasterClient::zarnNetworkMasterClient(zarnNetwork* owner, const std::string& masterHost, uint16_t masterPort,
                                                 uint16_t local)
    : network(owner), host(masterHost), port(masterPort) {
    simLog("[zarnNetworkMasterClient-");
    // The previous client goes first: its destructor shuts down its peer before this one opens a
    // local port, and clears network->masterClient, which is why the pointer is set only
    // afterwards.
    if (network->masterClient && network->masterClient != this) delete network->masterClient;
    network->masterClient = this;
    peer = netCreatePeer();
    if (!peer->startup(8, local)) {
        simLog("ERROR (zarnNetworkMasterClient): cannot open the master port " + std::to_string(local) + "\n");
        // The pilot is told: another program on this computer (a second simulator that hosts or
        // searches) may hold the port.
        network->getApplication()->addMessage(
            "The port " + std::to_string(local) +
                " for the session list could not be opened - another program on this computer may be using it."
                " Internet sessions cannot be listed or advertised from here until it is free",
            0);
        // The object stays alive without a peer. update and pollConnection then return at once and
        // isConnected is false, so code that uses the peer must keep testing for it.
        peer.reset();
    }
    if (peer) {
        peer->setMaximumIncomingConnections(8);
        // The master server's name is looked up off the main loop; the connection is made and
        // waited for by update, so that a hosted session keeps running meanwhile.
        lookup = std::make_unique<netLookup>(host, port);
        // A lookup that is already finished starts its connection here instead of waiting for the
        // first update.
        pollConnection();
    }
    localServer.address = netAddress();
    simLog("-zarnNetworkMasterClient]");
}

zarnNetworkMasterClient::~zarnNetworkMasterClient() {
    simLog("[~zarnNetworkMasterClient-");
    // Cleared only while it still points here, so that a client installed since then is not
    // unhooked.
    if (network->masterClient == this) network->masterClient = nullptr;
    if (peer) peer->shutdown(300);
    peer.reset();
    simLog("-~zarnNetworkMasterClient]");
}

// master stays unassigned until the lookup has succeeded, so this is false during the lookup as
// well as while the connection is being made.
bool zarnNetworkMasterClient::isConnected() const { return peer && !master.isUnassigned() && peer->isConnectedTo(master); }

// Called from the constructor, update and query. Each step clears its own flag or pointer, so
// calling it again does not repeat a lookup result, a notification or a query.
void zarnNetworkMasterClient::pollConnection() {
    if (!peer) return;
    if (lookup) {
        netAddress found;
        if (lookup->ready(found)) {
            master = found;
            lookup.reset();
            // Only starts the connection; whether it stands is seen by isConnected in this or a
            // later call, and a failure arrives as a packet in handle.
            peer->connect(found.dotted(), found.port);
        } else if (lookup->failed()) {
            // Dropped on failure too, otherwise the error and the host's messages would come again
            // at every update.
            lookup.reset();
            simLog("ERROR (zarnNetworkMasterClient): the master server's name did not resolve: " + host + "\n");
            if (network->getServer()) hostMessages();
        }
    }
    if (!connectedOnce && isConnected()) {
        connectedOnce = true;
        simLog("Connected to master server...");
    }
    if (!notificationWanted.empty() && isConnected()) {
        std::string sessionHost;
        // Emptied before the send, because sendConnectionNotification stores the host again if the
        // connection is not standing; clearing afterwards would lose that.
        sessionHost.swap(notificationWanted);
        sendConnectionNotification(sessionHost);
    }
    if (queryWanted && isConnected()) {
        // Several query calls made before the connection stands end in one request.
        queryWanted = false;
        std::vector<uint8_t> bytes = m::writeQuery();
        peer->send(bytes.data(), bytes.size(), netReliability::reliableOrdered, master, false);
    }
}

void zarnNetworkMasterClient::update() {
    if (!peer) return;
    pollConnection();
    netPacket packet;
    // A packet may end the session, and with it this client.
    while (peer && peer->receive(packet)) {
        // Copied because handle may destroy this object, after which the member network can't be
        // read. The test below only compares the address of this and does not use the object.
        zarnNetwork* owner = network;
        handle(packet);
        if (owner->masterClient != this) return;
    }
    // The rules are gathered first and sent here, so any number of setRule calls between two
    // updates cost one message. While unconnected the flags stay as they are and the record waits.
    if (listed && (!sent || rulesChanged) && isConnected()) {
        // The record carries the session server's port: that is where joiners connect.
        zarnNetworkServer* server = network->getServer();
        localServer.address = netAddress();
        localServer.address.port = server ? server->localPort : peer->localPort();
        std::vector<uint8_t> bytes = m::writeSetServer(localServer);
        peer->send(bytes.data(), bytes.size(), netReliability::reliableOrdered, master, false);
        ++recordsSent;
        sent = true;
        rulesChanged = false;
    }
}

// Reserved keys are dropped without a message. rulesChanged is raised only when set returns true,
// and never cleared here, so an earlier change still waiting to be sent is kept.
void zarnNetworkMasterClient::setRule(const std::string& key, const std::string& value) {
    if (m::isReservedKey(key)) return;
    if (localServer.set(textRule(key, value))) rulesChanged = true;
}

void zarnNetworkMasterClient::setRule(const std::string& key, int value) {
    if (m::isReservedKey(key)) return;
    if (localServer.set(intRule(key, value))) rulesChanged = true;
}

void zarnNetworkMasterClient::query() {
    // Sent as soon as the connection stands (at once when it does already).
    queryWanted = true;
    pollConnection();
}

// listed is cleared before the early return, so a session delisted while the connection is still
// being made is not sent by a later update.
void zarnNetworkMasterClient::delist() {
    listed = false;
    if (!sent || !isConnected()) return;
    zarnNetworkServer* server = network->getServer();
    // The same port as in the record update sent, the session server's if there is one.
    std::vector<uint8_t> bytes = m::writeDelist(server ? server->localPort : peer->localPort());
    peer->send(bytes.data(), bytes.size(), netReliability::reliableOrdered, master, false);
    // Makes the next advertiseSession send the whole record again even if no rule has changed
    // since.
    sent = false;
}

// Nothing is sent from here: the rules go into localServer and update sends them. It can be called
// again whenever the session changes, since setRule marks only what set reports as changed.
void zarnNetworkMasterClient::advertiseSession(const std::string& sessionName, const std::string& password) {
    simLog("[zarnNetworkMasterClient::advertiseSession-");
    zarnSessionApplication* app = network->getApplication();
    zarnNetworkServer* server = network->getServer();
    int users = server ? int(server->userCount()) : 0;
    setRule("Current Users", users);
    setRule("Session Name", sessionName);
    setRule("Flying Site", app->currentFlyingSite());
    setRule("Session Type", "Standard free-flight");
    setRule("Max Users", server ? server->maxUsers : 0);
    setRule("Program Version", app->versionText());
    setRule("Password Protected", password.empty() ? 0 : 1);
    setRule("Location", app->location());
    if (server)
        for (const auto& u : server->getUsers()) {
            // The slot number is part of the key, so each pilot has five rules of their own: slot
            // 2 gives "PilotName 2", "PilotSpectating 2" and so on.
            std::string slot = std::to_string(u->pilotSlot);
            setRule("PilotName " + slot, u->pilotName);
            setRule("PilotSpectating " + slot, u->spectating ? 1 : 0);
            setRule("PilotModelName " + slot, u->modelSelection.modelName);
            setRule("PilotModelVariant " + slot, u->modelSelection.variantName);
            setRule("PilotModelScheme " + slot, u->modelSelection.schemeName);
        }
    // The password stays with the host, which checks joiners' proofs; only the flag is listed.
    listed = true;
    simLog("-zarnNetworkMasterClient::advertiseSession]");
}

// Works on the servers already received and asks the master server for nothing, so a query must
// have been answered before. Calling it again adds only sessions not yet in foundSessions.
void zarnNetworkMasterClient::findSessions() {
    simLog("[zarnNetworkMasterClient::findSessions-" + std::to_string(servers.size()) + " servers found\n");
    for (const m::serverRecord& r : servers) {
        std::string ip = r.address.dotted();
        int serverPort = r.address.port;
        bool known = false;
        // A session found on the LAN too is listed once, as the LAN found it.
        for (const auto& s : network->foundSessions)
            if (s->address == ip && s->port == serverPort) known = true;
        // The limit of 64 counts the LAN sessions as well. Known sessions keep their existing
        // entry unchanged.
        if (known || network->foundSessions.size() >= 64) continue;
        auto found = std::make_unique<zarnNetworkRemoteServer>();
        found->address = ip;
        found->port = serverPort;
        found->isLocal = false;
        zarnSessionInfo& info = found->info;
        info.sessionName = textOf(r, "Session Name");
        info.flyingSite = textOf(r, "Flying Site");
        info.sessionType = textOf(r, "Session Type");
        info.version = textOf(r, "Program Version");
        info.location = textOf(r, "Location");
        info.hostPilot = textOf(r, "Hosting User");
        info.password.clear();
        info.currentUsers = intOf(r, "Current Users");
        info.maxUsers = intOf(r, "Max Users");
        // A missing rule gives -1 and so counts as not protected.
        info.passwordProtected = intOf(r, "Password Protected") > 0;
        network->foundSessions.push_back(std::move(found));
    }
    simLog("-zarnNetworkMasterClient::findSessions]");
}

// Needs a network client, whose local port goes into the record. Without a connection only the
// latest host is remembered: a second call before it stands replaces the first.
void zarnNetworkMasterClient::sendConnectionNotification(const std::string& sessionHost) {
    zarnNetworkClient* client = network->getClient();
    if (!client || !peer) return;
    if (!isConnected()) {
        // Sent once the connection stands.
        notificationWanted = sessionHost;
        return;
    }
    e::connectionAttemptRecord r;
    r.joiner = netAddress::make("1.2.3.4", client->localPort);
    // If the session host can't be resolved, nothing is sent and nothing is kept for another try.
    if (!netResolve(sessionHost, 12345, r.host)) return;
    simLog("Sending connection notification to: " + sessionHost + ":" + std::to_string(port) + "...");
    std::vector<uint8_t> bytes = e::writeConnectionAttempt(r);
    peer->send(bytes.data(), bytes.size(), netReliability::reliableOrdered, master, false);
    simLog("done\n");
}

void zarnNetworkMasterClient::hostMessages() {
    zarnSessionApplication* app = network->getApplication();
    app->addMessage("Connection to CorvaneNet failed - your session will not be advertised online", 4);
    app->addMessage("Please check your internet connection and/or router/firewall settings", 4);
}

// In the switch, break leads to the log line at the end with the reason for the refusal, while
// return means the message was dealt with or is passed over silently. A new case must choose
// between the two.
void zarnNetworkMasterClient::handle(const netPacket& packet) {
    if (packet.data.empty()) return;
    const uint8_t* d = packet.data.data();
    size_t n = packet.data.size();
    uint8_t id = d[0];
    std::string reason, text;
    zarnSessionApplication* app = network->getApplication();
    bool fromMaster = packet.sender == master;
    switch (id) {
    case e::connectionAttempt: {
        if (!fromMaster) break;
        simLog("simNetworkMessageId_connectionAttempt>>\n");
        e::connectionAttemptRecord r;
        if (!e::readConnectionAttempt(d, n, r, reason)) break;
        // Applies only to a host: the joiner's address from the record is handed to the session
        // server, which connects from its side.
        if (zarnNetworkServer* server = network->getServer()) server->connectBack(r.joiner);
        return;
    }
    case e::textMessage: {
        if (!fromMaster) break;
        int type = 4;
        if (!e::readTextMessage(d, n, text, type, reason)) break;
        simLog("simNetworkMessageId_textMessage receieved");
        app->addMessage(text, 4);
        // A host passes the text on to its users, so they see what the master server told it.
        if (zarnNetworkServer* server = network->getServer()) server->sendToAll(e::writeTextMessage(text, 4));
        return;
    }
    case e::disconnectClient: {
        if (!fromMaster) break;
        if (!e::readDisconnectClient(d, n, text, reason)) break;
        simLog("simNetworkMessageId_disconnectClient receieved");
        if (!text.empty()) app->addMessage(text, 3);
        // A request rather than a direct disconnect; update still checks after each packet whether
        // this client exists.
        network->requestDisconnect();
        return;
    }
    case netId::connectionFailed:
        if (network->getServer()) hostMessages();
        note("MasterClient:Connection attempt failed.\n");
        return;
    case netId::noFreeIncomingConnections:
        note("MasterClient:Server full.\n");
        return;
    case netId::disconnectionNotification:
    case netId::connectionLost:
        // Connections to other addresses may close too; only the loss of the master server's
        // concerns the host.
        if (!fromMaster) return;
        if (network->getServer()) hostMessages();
        note("MasterClient:Connection lost.\n");
        return;
    // Answers the ping sent from readServerList, and so comes from a listed server, not from the
    // master server.
    case netId::pong: {
        if (n < 5) return;
        note("\n\nPONG RECEIVED\n\n");
        // The send time, lowest byte first: bytes 10 27 00 00 (hex) are 10000, and with the clock
        // at 10085 the ping is 85 ms. A negative difference is stored as 9999.
        uint32_t sentAt = uint32_t(d[1]) | (uint32_t(d[2]) << 8) | (uint32_t(d[3]) << 16) | (uint32_t(d[4]) << 24);
        int ping = int(platformClock::milliseconds() - sentAt);
        for (m::serverRecord& r : servers)
            if (r.address == packet.sender) r.set(intRule("Ping", ping < 0 ? 9999 : ping));
        return;
    }
    case m::serverListId:
    case m::setServerId:
        if (!fromMaster) break;
        // Both messages hold a server list; for setServerId, rules absent from the new record are
        // removed as well.
        readServerList(d, n, id == m::setServerId);
        return;
    case m::connectionNotificationId: {
        netAddress a;
        if (!fromMaster || !m::readConnectionNotification(d, n, a, reason)) break;
        char line[96];
        std::snprintf(line, sizeof line, "Master client indicates a connection request from %s:%i.\n", a.dotted().c_str(),
                      int(a.port));
        note(line);
        return;
    }
    default:
        return;
    }
    // A refused message: logged once per kind.
    simLog("ERROR (zarnNetworkMasterClient): message " + std::to_string(id) + " from " + packet.sender.text() +
           " ignored: " + (fromMaster ? reason : std::string("not from the master server")) + "\n");
}

// The message is read completely into records first, so a refused one leaves servers as it was.
void zarnNetworkMasterClient::readServerList(const uint8_t* data, size_t length, bool replaceRules) {
    std::vector<m::serverRecord> records;
    std::string reason;
    if (!m::readServerList(data, length, records, reason)) {
        simLog("ERROR (zarnNetworkMasterClient): server list refused: " + reason + "\n");
        return;
    }
    // Runs parallel to servers, index for index: whatever adds to one must add to the other, or
    // the removal at the end drops the wrong entries.
    std::vector<bool> seen(servers.size(), false);
    for (m::serverRecord& r : records) {
        size_t i = 0;
        while (i < servers.size() && servers[i].address != r.address) ++i;
        if (i == servers.size()) {
            // When 256 servers are held, further new ones are skipped, but records for known
            // servers are still merged.
            if (servers.size() >= 256) continue;
            r.set(textRule("IP", r.address.dotted()));
            r.set(intRule("Port", r.address.port));
            // 9999 stands until a pong from this address replaces it.
            r.set(intRule("Ping", 9999));
            servers.push_back(r);
            seen.push_back(true);
            if (peer) peer->ping(r.address.dotted(), r.address.port);
            note("MasterClient:Server added.\n");
            continue;
        }
        m::serverRecord& old = servers[i];
        // Keeps a rule if its key is reserved or the new record has it too. If pilot 2 has left
        // and the new record lacks "PilotName 2", the old entry goes, which the merge below could
        // not do.
        if (replaceRules) {
            std::vector<m::rule> kept;
            for (const m::rule& x : old.rules)
                if (m::isReservedKey(x.key) || r.find(x.key)) kept.push_back(x);
            old.rules = kept;
        }
        for (const m::rule& x : r.rules) old.set(x);
        seen[i] = true;
        note("Rules updated for a server.\n");
    }
    // The servers the list no longer names are gone.
    std::vector<m::serverRecord> kept;
    // An empty but readable list therefore removes every server.
    for (size_t i = 0; i < servers.size(); ++i)
        if (seen[i]) kept.push_back(std::move(servers[i]));
    servers = std::move(kept);
    note("Query complete.\n");
}
