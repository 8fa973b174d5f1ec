#include "app/multiplayer/zarnNetworkClient.h"

#include "app/multiplayer/zarnNetworkMessages.h"

#include "app/model/vxModelStateMessages.h"
#include "app/model/zarnModelNames.h"
#include "app/multiplayer/vxDeferredMessages.h"
#include "app/multiplayer/zarnNetworkMasterClient.h"
#include "app/multiplayer/zarnNetworkServer.h"
#include "app/multiplayer/zarnSessionApplication.h"
#include "app/site/vxWeather.h"
#include "app/site/vxWeatherConditions.h"
#include "engine/core/simConsole.h"
#include "engine/core/utils.h"
#include "engine/network/simNetworkMessages.h"
#include "platform/time/platformClock.h"

namespace z = zarnNetworkMessages;

namespace {
constexpr int lagKickLostPings = 9;
}  // namespace

zarnNetworkClient::zarnNetworkClient(zarnNetwork* owner, uint16_t port) : simNetworkClient(owner, port), network(owner) {
    simLog("Initialising client...");
    if (peer) peer->setMaximumMessageSize(zarnNetworkMessages::largestMessageSize);
    simLog("done\n");
}

zarnNetworkClient::~zarnNetworkClient() {
    simLog("De-initialising client...");
    if (network) network->getApplication()->destroyAllModels(false);
    simLog("done\n");
}

zarnNetworkUser* zarnNetworkClient::getLocalUser() const {
    netAddress self = getExternalAddress();
    return findUserByAddress(self);
}

bool zarnNetworkClient::isLocalUser(const zarnNetworkUser* user) const { return user && user == getLocalUser(); }
bool zarnNetworkClient::isRemoteUser(const zarnNetworkUser* user) const { return user && user != getLocalUser(); }

void zarnNetworkClient::onDisconnected(const std::string& why) {
    zarnSessionApplication* app = network->getApplication();
    // The host closed the connection that carried the password typed at the prompt without a
    // word, before it had read the answer (its wait for that connection ran out as the answer
    // came). The password the pilot confirmed still holds: the join is made again on a new
    // connection, which answers the host's question as soon as it is asked.
    const bool joinAgain = why.empty() && isChallengeAnswerAwaited() && !getLocalUser();
    // The host refused the password typed at the prompt: the warning box says so and the pilot
    // may try again (the message log keeps the line). Any other refusal the host gave (full,
    // too many wrong passwords) is shown as the host said it.
    if (why.find(simNetworkServer::passwordText) != std::string::npos) {
        app->addMessage(app->localText("multiplayer_incorrectPassword"), 0);
        app->showWarning(app->localText("multiplayer_incorrectPassword"));
    } else if (!why.empty())
        app->addMessage(why, 0);
    awaitedHost.clear();
    network->post(new vxDeferredMessage_disconnectNetwork(network));
    if (joinAgain) {
        simLog("The host closed the connection before it read the password: joining again\n");
        network->post(new vxDeferredMessage_joinAgain(network, joinedSession, joinPassword));
    }
}

void zarnNetworkClient::onPasswordWanted() {
    if (!askPasswordWhenWanted) {
        simNetworkClient::onPasswordWanted();
        return;
    }
    askPasswordWhenWanted = false;
    // Not a refusal: the session will have the pilot once he proves its password. The
    // connection waits for the typed one (the host gives it a few seconds; after that the join
    // with the password opens a new connection).
    network->getApplication()->askForSessionPassword();
}

std::string zarnNetworkClient::takeAwaitedHost() {
    std::string host;
    host.swap(awaitedHost);
    return host;
}

void zarnNetworkClient::onConnectionWait(double elapsedMs, double timeoutMs) {
    // Only a join shows its wait (the host's own connection to its server is immediate).
    if (!joining || timeoutMs <= 0 || joinBar.getElapsed() <= 100) return;
    joinBar.reset();
    joinBar.start();
    network->getApplication()->redrawWithProgress(float(elapsedMs / timeoutMs));
}

void zarnNetworkClient::onQuitUser(const netAddress& address) {
    if (zarnNetworkUser* u = findUserByAddress(address)) u->leaving = true;
    network->post(new vxDeferredMessage_destroyUser(network, address));
}

void zarnNetworkClient::onNewUser(const netAddress& address) {
    simLog("[zarnNetworkClient::onNewUser-");
    z::updateUser m;
    m.address = getExternalAddress();
    m.pilotName = network->getApplication()->pilotName();
    m.selection = zarnModelSelection("", "Default", "Default");
    m.spectating = false;
    m.pilotSlot = 0;
    m.flyingSlot = 0;
    std::vector<uint8_t> bytes = z::write(m);
    send(bytes.data(), bytes.size(), true, true);
    network->getApplication()->refreshUsersDialog();
    simLog("-zarnNetworkClient::onNewUser]");
}

void zarnNetworkClient::sendUserUpdate(const zarnModelSelection& selection, bool spectating, const std::string& pilotName) {
    zarnNetworkUser* local = getLocalUser();
    z::updateUser m;
    m.address = getExternalAddress();
    m.pilotSlot = local ? local->pilotSlot : 0;
    m.flyingSlot = local ? local->flyingSlot : 0;
    m.pilotName = pilotName;
    m.selection = selection;
    m.spectating = spectating;
    std::vector<uint8_t> bytes = z::write(m);
    send(bytes.data(), bytes.size(), true, true);
}

void zarnNetworkClient::onTextMessage(const std::string& text, int type) {
    // The host's own notices (a kick, a ban, the host's close, no free flying slot) fade from the
    // screen after a few seconds: the program's log keeps them.
    // (A notice repeated at once is logged once, as the message log keeps it once.)
    // The line is the host's text on one line of its own: its control bytes are written as
    // blanks, so that no text from a peer can pass for lines of the program's own log.
    if (type == 0 && text != lastNotice) simLog("Session notice: " + utils::blankControlBytes(text) + "\n");
    if (type == 0) lastNotice = text;
    network->getApplication()->addMessage(text, type);
}

bool zarnNetworkClient::refuse(uint8_t id, const std::string& reason) {
    std::string line = "ERROR (zarnNetworkClient::handleMessage): message " + std::to_string(id) + " refused: " + reason + "\n";
    if (refusalsLogged.size() < 1024 && refusalsLogged.insert(line).second) simLog(line);
    return false;
}

bool zarnNetworkClient::handleMessage(const netPacket& packet) {
    const uint8_t* d = packet.data.data();
    size_t n = packet.data.size();
    if (!n) return false;
    uint8_t id = d[0];
    std::string reason;
    zarnSessionApplication* app = network->getApplication();
    switch (id) {
    case netId::connectionFailed:
        // A failed attempt to a host this program is connected to by other means (the host
        // connected back) is not the session's end.
        if (packet.sender != serverAddress || isConnectedTo(serverAddress) || joining) return false;
        network->post(new vxDeferredMessage_disconnectNetwork(network));
        return true;
    case netId::pong: {
        if (n != 5 + zarnSessionInfo::packedSize) return false;
        for (auto& s : network->foundSessions) {
            if (s->address == packet.sender.dotted() && s->port == packet.sender.port) {
                zarnSessionInfo info;
                if (info.unpack(d + 5, zarnSessionInfo::packedSize)) {
                    info.password.clear();
                    s->info = info;
                    app->refreshJoinList();
                }
                break;
            }
        }
        return true;
    }
    case netId::advertiseSystem: {
        if (!advertReplies.allow(packet.sender.ip, int64_t(platformClock::milliseconds()))) return false;
        if (peer) peer->ping(packet.sender.dotted(), packet.sender.port);
        if (!network->searching) return true;
        for (auto& s : network->foundSessions)
            if (s->address == packet.sender.dotted() && s->port == packet.sender.port) return true;
        if (network->foundSessions.size() >= 64) return true;
        auto found = std::make_unique<zarnNetworkRemoteServer>();
        found->address = packet.sender.dotted();
        found->port = packet.sender.port;
        found->isLocal = true;
        network->foundSessions.push_back(std::move(found));
        return true;
    }
    case z::updateUserId: {
        z::updateUser m;
        if (!z::read(d, n, m, reason)) return refuse(id, reason);
        if (!z::arePlainNames(m.selection))
            return refuse(id, "model, variant or scheme name that is not a plain name");
        // The host's record of this program: admitted, the answer has had its word.
        if (m.address == getExternalAddress()) challengeAnswerAwaited = false;
        network->post(new vxDeferredMessage_updateUser(network, m, false));
        return true;
    }
    case z::updateSessionId: {
        z::updateSession m;
        if (!z::read(d, n, m, reason)) return refuse(id, reason);
        network->post(new vxDeferredMessage_updateSession(network, m.flyingSite));
        return true;
    }
    case z::updateWeatherId: {
        if (n != vxWeather::messageSize) return refuse(id, "wrong length " + std::to_string(n));
        network->post(new vxDeferredMessage_updateWeather(network, packet.data));
        return true;
    }
    case z::updateLayoutModeId: {
        z::updateLayoutMode m;
        if (!z::read(d, n, m, reason)) return refuse(id, reason);
        network->post(new vxDeferredMessage_updateLayoutMode(network, m.mode));
        return true;
    }
    case z::updateCompetitionModeId: {
        z::updateCompetitionMode m;
        if (!z::read(d, n, m, reason)) return refuse(id, reason);
        network->post(new vxDeferredMessage_updateCompetitionMode(network, m));
        return true;
    }
    case z::bodyStateId:
    case z::aircraftStateId:
    case z::soundStateId:
    case z::breakObjectId:
    case z::destroyModelId:
    case z::createBombId: {
        vxModelStateMessage m;
        if (!z::readModelMessage(d, n, m, reason)) return refuse(id, reason);
        switch (id) {
        case z::bodyStateId: network->post(new vxDeferredMessage_updateObject_bodyState(network, std::move(m))); break;
        case z::aircraftStateId:
            network->post(new vxDeferredMessage_updateObject_aircraftState(network, std::move(m)));
            break;
        case z::soundStateId: network->post(new vxDeferredMessage_updateObject_soundState(network, std::move(m))); break;
        case z::breakObjectId: network->post(new vxDeferredMessage_breakObject(network, std::move(m))); break;
        case z::destroyModelId: network->post(new vxDeferredMessage_destroyModel(network, std::move(m))); break;
        default: network->post(new vxDeferredMessage_createCompetitionBomb(network, std::move(m))); break;
        }
        return true;
    }
    case z::createBalloonId: {
        z::createBalloon m;
        if (!z::read(d, n, m, reason)) return refuse(id, reason);
        network->post(new vxDeferredMessage_createCompetitionBalloon(network, m));
        return true;
    }
    case z::bombTargetId: {
        z::bombTarget m;
        if (!z::read(d, n, m, reason)) return refuse(id, reason);
        network->post(new vxDeferredMessage_changeCompetitionBombTarget(network, m));
        return true;
    }
    case z::pingRequestId: {
        z::pingRecord m;
        if (!z::read(d, n, m, reason)) return refuse(id, reason);
        m.id = z::pingReplyId;
        std::vector<uint8_t> out = z::write(m);
        send(out.data(), out.size(), true, true);
        return true;
    }
    case z::pingReplyId: {
        z::pingRecord m;
        if (!z::read(d, n, m, reason)) return refuse(id, reason);
        zarnNetworkUser* user = findUserByAddress(m.target);
        if (!user) return false;
        // The round trip in real time: a time beacon that arrived while the ping was out moved the
        // session clock (by seconds, for a program that has just joined) and is taken off.
        double shift = getClockShift() - user->takePingClockShift(m.requesterTime);
        user->setPing((getSessionTime() - double(m.requesterTime) - shift) * 0.5);
        app->refreshUsersDialog();
        return true;
    }
    default:
        return false;
    }
}

void zarnNetworkClient::sendPing(zarnNetworkUser& user) {
    z::pingRecord m;
    m.id = z::pingRequestId;
    m.requester = getExternalAddress();
    m.target = user.address;
    m.requesterTime = float(getSessionTime());
    user.pingsOut.emplace_back(m.requesterTime, getClockShift());
    while (user.pingsOut.size() > 8) user.pingsOut.pop_front();
    std::vector<uint8_t> out = z::write(m);
    send(out.data(), out.size(), true, true);
    user.pingOutstanding = true;
    user.pingTimeoutWatch.reset();
    user.pingTimeoutWatch.start();
    user.pingIntervalWatch.reset();
    user.pingIntervalWatch.start();
    ++user.pingsSent;
}

void zarnNetworkClient::update() {
    simNetworkClient::update();
    zarnNetworkUser* local = getLocalUser();
    std::vector<netAddress> lagging;
    for (const auto& u : users) {
        if (u->leaving) continue;
        if (u.get() != local) {
            if (u->pingIntervalWatch.getElapsed() > 1000.0 || u->pingsSent == 0) sendPing(*u);
            if (u->pingOutstanding && u->pingTimeoutWatch.getElapsed() > 500.0) {
                u->pingOutstanding = false;
                u->pingTimeoutWatch.reset();
                ++u->lostPings;
            }
            if (u->lostPings > lagKickLostPings) lagging.push_back(u->address);
        } else if (!u->ready && u->ageWatch.getElapsed() > 1000.0) {
            u->ready = true;
        }
    }
    zarnNetworkServer* server = network ? network->getServer() : nullptr;
    if (server)
        for (const netAddress& a : lagging)
            if (server->findUserByAddress(a)) server->kickUser(a);
}

void zarnNetworkClient::connectToServer(const zarnNetworkRemoteServer& session, float timeoutMs) {
    simLog("[zarnNetworkClient::connectToServer-");
    zarnSessionApplication* app = network->getApplication();
    app->showWaitNotice("Connecting", app->localText("gui_multiplayer_pleaseWaitCorvaneConnects"), "session_join_progress");
    // The pilot may have flown on his own while reading the session list (the search's client
    // is no session yet): that model is not the session's and goes, as a new client's start
    // removes it. Left in its slot it would stand for the pilot whose slot it is.
    app->destroyAllModels(true);
    // Found sessions are joined at the address and port that answered the search.
    uint16_t port = uint16_t(session.port > 0 && session.port < 65536 ? session.port : app->serverPort());
    joinedSession = session;
    bindJoinPassword(session.address);
    // Cleared on every way out (the client itself outlives the call: nothing here deletes it).
    struct joinFlag {
        bool& flag;
        explicit joinFlag(bool& f) : flag(f) { flag = true; }
        ~joinFlag() { flag = false; }
    } during(joining);
    joinBar.reset();
    joinBar.start();
    if (session.isLocal) {
        serverHost = session.address;
        attemptConnection(session.address, port, timeoutMs);
        app->closeWaitNotice();
        if (isConnectedTo(resolveAddress(session.address, port))) {
            // Connected, not yet admitted: "Connection established" is told when the host's
            // record of this program arrives; a refusal is told instead.
            awaitedHost = session.address;
        } else {
            app->addMessage("There was a problem connecting to the session", 0);
            simLog("-zarnNetworkClient::connectToServer]");
            return;
        }
    } else {
        // The tries in which the host connects back are asked for through the master server. Its
        // link goes once a join has reached the host, and with the client when that join was
        // refused: a join tried again (the right password after a wrong one) makes it anew, as
        // the search did.
        if (!network->masterClient)
            new zarnNetworkMasterClient(network, app->masterServerHost(), zarnNetworkMasterClient::masterPort(),
                                        zarnNetworkMasterClient::localPort());
        bool ok = connectThroughFacilitator(5000.0f, 3);
        if (ok) {
            serverAddress = resolveAddress(session.address, port);
            ok = tryConnection(session.address, 5000.0f, 3, false) || tryConnection(session.address, 5000.0f, 3, true);
        }
        app->closeWaitNotice();
        if (!ok) {
            simLog("connection failed...");
            app->addMessage(app->localText("gui_multiplayer_problemConnectingTryAgainLater"), 0);
            if (peer) peer->closeConnection(facilitatorAddress, true);
            simLog("-zarnNetworkClient::connectToServer]");
            return;
        }
        simLog("Connection successful - joining...");
        // A host that connected back tells this program how it sees it just after: the pilot is
        // announced with that address.
        simStopwatch told;
        told.start();
        while (peer && getExternalAddress().isUnassigned() && told.getElapsed() < 1000.0) {
            network->update();
            platformClock::sleep(1);
        }
        if (!peer) {
            simLog("-zarnNetworkClient::connectToServer]");
            return;
        }
        connected = true;
        awaitedHost = session.address;
        std::vector<uint8_t> join = simNetworkMessages::writeConnectToSession();
        send(join.data(), join.size(), true, true);
        onNewUser(getExternalAddress());
        // Joined: the master server's link has done its part (the list, the reverse join).
        delete network->masterClient;
        if (peer) peer->closeConnection(facilitatorAddress, true);
        punchThroughActive = false;
    }
    simLog("-zarnNetworkClient::connectToServer]");
}

bool zarnNetworkClient::connectThroughFacilitator(float timeoutMs, int tries) {
    simLog("Connecting to facilitator...\n");
    zarnSessionApplication* app = network->getApplication();
    for (int t = 0; t < tries && peer; ++t) {
        if (!netResolve(app->masterServerHost(), simNetwork::facilitatorPort(), facilitatorAddress)) break;
        peer->connect(app->masterServerHost(), simNetwork::facilitatorPort());
        simStopwatch wait, frame;
        wait.start();
        frame.start();
        while (wait.getElapsed() < timeoutMs) {
            network->update();
            if (isConnectedTo(facilitatorAddress)) {
                simLog("connected\n");
                return true;
            }
            // The window keeps showing the join's notice meanwhile (its bar moves in the tries).
            if (frame.getElapsed() > 100) {
                frame.reset();
                frame.start();
                app->redrawWithProgress(-1.0f);
            }
            platformClock::sleep(1);
        }
    }
    simLog("failed\n");
    return false;
}

bool zarnNetworkClient::tryConnection(const std::string& host, float triesMs, int tries, bool reverse) {
    simLog((reverse ? "Connecting backwards to session " : "Connecting to session ") + host + "...");
    zarnSessionApplication* app = network->getApplication();
    simStopwatch bar;
    bar.start();
    for (int t = 0; t < tries && peer; ++t) {
        serverHost = host;
        if (reverse) {
            // A direct attempt still pending would stand beside the host's connection to this
            // program and end with a failure later: it goes first.
            if (peer && !isConnectedTo(serverAddress)) peer->closeConnection(serverAddress, false);
            if (network->masterClient) network->masterClient->sendConnectionNotification(host);
        } else {
            peer->facilitatedConnect(host, serverAddress.port, facilitatorAddress);
            punchThroughActive = true;
        }
        simStopwatch wait;
        wait.start();
        while (wait.getElapsed() < triesMs) {
            network->update();
            if (!peer) return false;
            if (isConnectedTo(serverAddress)) {
                simLog("Connected\n");
                return true;
            }
            if (bar.getElapsed() > 100) {
                bar.reset();
                bar.start();
                app->redrawWithProgress(float((wait.getElapsed() + t * triesMs) / (tries * triesMs)));
            }
            platformClock::sleep(1);
        }
    }
    simLog("All tries failed\n");
    return false;
}
