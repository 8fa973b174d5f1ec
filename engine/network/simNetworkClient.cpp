/*
 * Runs a program's side of a session: it connects to a host, answers password challenges, follows
 * the host's clock and sorts incoming packets. attemptConnection sets the host and its address, on
 * which the sender checks, the password binding and send all rely, and then pumps update until the
 * link stands or time runs out. Update handles connection and session messages itself and passes
 * the rest to handleMessage. A wish to leave is only flagged, so that the client is not destroyed
 * inside its own receive loop.
 */
#include "engine/network/simNetworkClient.h"

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/network/simNetwork.h"
#include "engine/network/simNetworkMessages.h"
#include "engine/network/simNetworkServer.h"
#include "platform/time/platformClock.h"

simNetworkClient::simNetworkClient(simNetwork* owner, uint16_t port) : localPort(port), owner(owner) {
    if (owner) owner->client = this;
    sessionTimeOffset = 0.0;
    beaconStopwatch.reset();
    beaconStopwatch.start();
    peer = netCreatePeer();
    if (!peer || !peer->startup(8, port)) {
        simLog("simNetworkClient - GetRakClientInterface - failed");
        // A failed start leaves a client without a peer; methods that use the peer test for this
        // and do nothing or return an empty result.
        peer.reset();
        return;
    }
    peer->setMaximumIncomingConnections(8);
    localPort = peer->localPort();
}

simNetworkClient::~simNetworkClient() {
    connected = false;
    if (peer) peer->shutdown(300);
    peer.reset();
    // The owner's pointer is cleared only if it still names this client, so another one registered
    // since is left in place.
    if (owner && owner->client == this) owner->client = nullptr;
}

// With an owner the flag is the network's, which simNetwork::update acts on; without one it is
// kept here and only holds back handleMessage.
bool simNetworkClient::isDisconnectRequested() const {
    return owner ? owner->disconnectRequested : ownDisconnectRequested;
}

void simNetworkClient::setDisconnectRequested() {
    if (owner) owner->disconnectRequested = true;
    else ownDisconnectRequested = true;
}

void simNetworkClient::onNewUser(const netAddress& address) { simLog("simNetworkClient::onNewUser " + address.text() + "\n"); }

void simNetworkClient::onQuitUser(const netAddress& address) {
    simLog("simNetworkClient::onQuitUser " + address.text() + "\n");
}

void simNetworkClient::onPasswordWanted() {
    // Dropping the stored challenge makes a later answerPendingChallenge return false.
    pendingChallenge.clear();
    onDisconnected(std::string("You have been disconnected because: ") + simNetworkServer::passwordText);
}

// Answers the challenge that update stored when no password was known. It needs a live connection
// to the host, and each challenge serves once. The password is bound to the current host, so
// update can answer that host's further challenges itself.
bool simNetworkClient::answerPendingChallenge(const std::string& password) {
    if (pendingChallenge.empty() || !connected || !isConnectedTo(serverAddress)) {
        pendingChallenge.clear();
        return false;
    }
    joinPassword = password;
    passwordHost = serverHost;
    passwordArmed = false;
    std::vector<uint8_t> m =
        simNetworkMessages::writePasswordAnswer(simNetworkMessages::passwordProof(password, pendingChallenge));
    pendingChallenge.clear();
    send(m.data(), m.size(), true, true);
    // Stays set until the host sends a disconnection or a readable text message.
    challengeAnswerAwaited = true;
    return true;
}

void simNetworkClient::onTextMessage(const std::string& text, int type) {
    if (g_application) g_application->addMessage(simMessageLogEntry(text, type));
}

// Marks the ids that update accepts from the host's address alone; every id from 91 up belongs to
// them.
bool simNetworkClient::isSessionMessage(uint8_t id) {
    switch (id) {
    case simNetworkMessages::timeBeacon:
    case simNetworkMessages::disconnectClient:
    case simNetworkMessages::requestDisconnect:
    case simNetworkMessages::textMessage:
    case simNetworkMessages::passwordChallenge:
        return true;
    default:
        return id >= 91;
    }
}

void simNetworkClient::update() {
    if (!peer) return;
    netPacket packet;
    while (peer->receive(packet)) {
        if (owner) ++owner->busyCount;
        const uint8_t* d = packet.data.data();
        size_t n = packet.data.size();
        uint8_t id = n ? d[0] : 0;
        std::string reason;
        // A break inside the switch leaves only the switch, so this flag ends the loop, and does
        // so after busyCount has been lowered again.
        bool stop = false;
        if (n == 0) {
        } else if (isSessionMessage(id) && packet.sender != serverAddress) {
            // Only the session host speaks for the session.
        } else {
            switch (id) {
            case netId::connectionAccepted:
                // Other connections can be accepted too; only the host's counts as joining.
                if (packet.sender == serverAddress) onNewUser(getExternalAddress());
                break;
            case netId::newIncomingConnection:
            case netId::noFreeIncomingConnections:
                break;
            case netId::disconnectionNotification:
            case netId::connectionLost:
                // The end of a connection other than the host's (the facilitator's) is not ours.
                if (packet.sender != serverAddress) break;
                onDisconnected("");
                stop = true;
                break;
            case netId::remoteDisconnection:
            case netId::remoteConnectionLost:
                // The peer reports these only from the connection to the host, in the name of
                // the user that left.
                onQuitUser(packet.sender);
                break;
            case simNetworkMessages::timeBeacon: {
                double t = 0;
                if (simNetworkMessages::readTimeBeacon(d, n, t, reason)) {
                    // The correction must be taken before the offset is replaced, as
                    // getSessionTime still uses the old one. With a local time of 5000 and a
                    // beacon of 5040, clockShift grows by 40 and the session time goes on from
                    // 5040.
                    clockShift += t - getSessionTime();
                    sessionTimeOffset = t;
                    beaconStopwatch.reset();
                    beaconStopwatch.start();
                } else {
                    simLog("ERROR (simNetworkClient::update): time beacon refused: " + reason + "\n");
                }
                break;
            }
            case simNetworkMessages::disconnectClient: {
                challengeAnswerAwaited = false;
                std::string text;
                // A message that cannot be read still ends the session, just without a reason
                // text.
                if (simNetworkMessages::readDisconnectClient(d, n, text, reason))
                    onDisconnected("You have been disconnected because: " + text);
                else
                    onDisconnected("");
                break;
            }
            case simNetworkMessages::passwordChallenge: {
                std::vector<uint8_t> challenge;
                if (joinPassword.empty() || passwordHost != serverHost) {
                    // No password was typed for this session: nothing is answered (no proof made
                    // with another session's password leaves); the hook decides what follows.
                    simLog("simNetworkClient: a password challenge was not answered: no password was given for " +
                           serverHost + "\n");
                    pendingChallenge.clear();
                    // Stored before the hook runs, so that the hook can leave it in place for
                    // answerPendingChallenge.
                    if (simNetworkMessages::readPasswordChallenge(d, n, challenge, reason)) pendingChallenge = challenge;
                    onPasswordWanted();
                    stop = true;
                } else if (simNetworkMessages::readPasswordChallenge(d, n, challenge, reason)) {
                    // What goes out is a proof computed from password and challenge, not the
                    // password itself.
                    std::vector<uint8_t> m = simNetworkMessages::writePasswordAnswer(
                        simNetworkMessages::passwordProof(joinPassword, challenge));
                    send(m.data(), m.size(), true, true);
                }
                break;
            }
            case simNetworkMessages::requestDisconnect: {
                netAddress leaver;
                if (!simNetworkMessages::readRequestDisconnect(d, n, leaver, reason)) {
                    simLog("ERROR (simNetworkClient::update): leave request refused: " + reason + "\n");
                    break;
                }
                simLog("[Client: simNetworkMessageId_requestDisconnect-");
                // Our own address means that our leaving was relayed back, so the flag is raised
                // for the end of the loops. For another user the direct connection is closed and
                // the departure reported.
                if (leaver == getExternalAddress()) {
                    setDisconnectRequested();
                } else {
                    peer->closeConnection(leaver, true);
                    onQuitUser(leaver);
                }
                simLog("-simNetworkMessageId_requestDisconnect]\n");
                break;
            }
            case simNetworkMessages::textMessage: {
                std::string text;
                int type = 0;
                if (simNetworkMessages::readTextMessage(d, n, text, type, reason)) {
                    // The host's notice (a refused address) is its word on the join.
                    challengeAnswerAwaited = false;
                    onTextMessage(text, type);
                } else {
                    simLog("ERROR (simNetworkClient::update): text message refused: " + reason + "\n");
                }
                break;
            }
            default:
                // Once leaving is requested, remaining messages of this kind are dropped, while
                // the cases above are still handled.
                if (!isDisconnectRequested()) handleMessage(packet);
                break;
            }
        }
        if (owner) --owner->busyCount;
        if (stop) break;
    }
}

// Blocks until the host is connected or timeoutMs has passed, handling packets meanwhile. With a
// timeout of 0 the loop is skipped and the connection is tested just once.
void simNetworkClient::attemptConnection(const std::string& host, uint16_t port, float timeoutMs) {
    if (!peer) {
        simLog("simNetworkClient::attemptConnection - not initialised\n");
        return;
    }
    // Host and password binding must be set before update runs below, because a challenge arriving
    // during the wait compares passwordHost with serverHost.
    serverHost = host;
    bindJoinPassword(host);
    simLog("connecting to: " + host + " ...\n");
    if (peer->connect(host, port))
        simLog("simNetworkClient::attemptConnection - connection success");
    else
        simLog("simNetworkClient::attemptConnection - connection failed");
    // Update ignores session messages from any other address, so this too has to be known before
    // the wait begins.
    serverAddress = resolveAddress(host, port);
    simStopwatch wait;
    wait.start();
    while (wait.getElapsed() < timeoutMs) {
        if (isConnectedTo(resolveAddress(host, port))) break;
        // The program's own server (a host joining its own session) answers meanwhile.
        if (owner && owner->getServer()) owner->getServer()->update();
        update();
        onConnectionWait(wait.getElapsed(), timeoutMs);
        platformClock::sleep(1);
    }
    // The join message goes out only over a standing connection; after a timeout nothing is sent.
    if (isConnectedTo(serverAddress)) {
        connected = true;
        std::vector<uint8_t> m = simNetworkMessages::writeConnectToSession();
        send(m.data(), m.size(), true, true);
    }
}

// Sends to the host only; attemptConnection must have set serverAddress before.
void simNetworkClient::send(const uint8_t* data, size_t length, bool reliable, bool ordered) {
    if (!peer) return;
    netReliability r = reliable ? (ordered ? netReliability::reliableOrdered : netReliability::reliable)
                                : (ordered ? netReliability::unreliableSequenced : netReliability::unreliable);
    peer->send(data, length, r, serverAddress, false);
}

// A newly armed password is tied to the host now being joined. Otherwise it survives only for the
// same host: one bound to A is kept when A is joined again, but joining B erases it, so it never
// reaches B.
void simNetworkClient::bindJoinPassword(const std::string& host) {
    if (passwordArmed) {
        passwordHost = host;
        passwordArmed = false;
    } else if (passwordHost != host) {
        joinPassword.clear();
        passwordHost.clear();
    }
}

// Milliseconds since the last beacon plus the time it carried: 250 ms after a beacon of 3000 this
// gives 3250.
double simNetworkClient::getSessionTime() const { return beaconStopwatch.getElapsed() + sessionTimeOffset; }

netAddress simNetworkClient::getExternalAddress() const {
    if (!peer) return netAddress{0, 0};
    return peer->externalAddress(serverAddress);
}

bool simNetworkClient::isConnectedTo(const netAddress& address) const { return peer && peer->isConnectedTo(address); }

netAddress simNetworkClient::resolveAddress(const std::string& host, uint16_t port) const {
    netAddress a;
    if (!netResolve(host, port, a)) return netAddress();
    return a;
}

void simNetworkClient::advertise(uint16_t port) {
    // The limited broadcast address reaches machines on the local network only, so no host needs
    // to be known.
    if (peer) peer->advertise("255.255.255.255", port, nullptr, 0);
}
