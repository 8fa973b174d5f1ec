#include "engine/network/simNetworkServer.h"

#include <algorithm>

#include "engine/core/simConsole.h"
#include "engine/network/simNetwork.h"
#include "engine/network/simNetworkMessages.h"

const char* const simNetworkServer::fullText = "The session you are trying to join is full - please try again later";
const char* const simNetworkServer::kickText =
    "The host has kicked you from the session - this may be due to high lag with this server";
const char* const simNetworkServer::kickedText = "The host has kicked you from the session";
const char* const simNetworkServer::bannedText = "The host has banned you from the session";
const char* const simNetworkServer::hostQuitText = "We have been disconnected because the host quit the session";
const char* const simNetworkServer::passwordText = "The session password you gave is not correct";
const char* const simNetworkServer::waitText =
    "Too many wrong passwords came from your address - please wait a while before you try again";

simNetworkServer::simNetworkServer(simNetwork* owner, uint16_t port, int maxUsers) : localPort(port), owner(owner) {
    if (owner) owner->server = this;
    sessionClock.reset();
    sessionClock.start();
    beaconStopwatch.reset();
    beaconStopwatch.start();
    peer = netCreatePeer();
    // Incoming places for every user, every waiting connection and one more, so that a newcomer
    // always reaches this server, which then keeps the waiting ones within their places (a
    // joiner beyond the users' places waits too, and is answered 84). The peer's slots hold as
    // many again for connections being closed (each keeps its slot until the other end
    // confirms, at most netPeer::closingTimeoutMs), the facilitator and a connection opened
    // back to a joiner. One address may hold the users' places (pilots behind one router),
    // its own waiting connections, as many being closed and one arriving: never every slot.
    const int users = std::max(0, maxUsers);
    const int incomingPlaces = users + waitingPlaces + 1;
    if (peer) peer->setMaximumConnectionsPerAddress(users + 2 * maxPendingPerAddress + 1);
    if (!peer || !peer->startup(2 * incomingPlaces + 2, port)) {
        simLog("simNetworkServer - GetRakServerInterface - failed");
        peer.reset();
        return;
    }
    peer->setMaximumIncomingConnections(incomingPlaces);
    localPort = peer->localPort();
}

simNetworkServer::~simNetworkServer() {
    if (peer) peer->shutdown(300);
    peer.reset();
    if (owner && owner->server == this) owner->server = nullptr;
    banList.clear();
}

void simNetworkServer::setMaximumMessageSize(size_t bytes) {
    if (peer) peer->setMaximumMessageSize(bytes);
}

void simNetworkServer::logOnce(const std::string& kind, const netAddress& address, const std::string& line) {
    const std::string key = kind + " " + address.dotted();
    for (size_t i = 0; i < logMarks.size();) {
        if (logMarks[i].since.getElapsed() > 60000.0) {
            logMarks.erase(logMarks.begin() + long(i));
            continue;
        }
        if (logMarks[i].key == key) return;
        ++i;
    }
    if (logMarks.size() >= 256) return;
    logMark mark;
    mark.key = key;
    mark.since.start();
    logMarks.push_back(mark);
    simLog(line);
}

double simNetworkServer::penaltyLeft(uint32_t ip) {
    for (size_t i = 0; i < failures.size(); ++i) {
        addressFailures& f = failures[i];
        if (f.sinceLast.getElapsed() > failureMemoryMs) {
            failures.erase(failures.begin() + long(i));
            return 0;
        }
        if (f.ip != ip) continue;
        if (f.count < wrongAnswersBeforePenalty) return 0;
        double penalty = 1000.0;
        for (int k = wrongAnswersBeforePenalty; k < f.count && penalty < maxPenaltyMs; ++k) penalty *= 2;
        penalty = std::min(penalty, maxPenaltyMs);
        return std::max(0.0, penalty - f.sinceLast.getElapsed());
    }
    return 0;
}

void simNetworkServer::noteWrongAnswer(uint32_t ip) {
    for (addressFailures& f : failures)
        if (f.ip == ip) {
            ++f.count;
            f.sinceLast.reset();
            f.sinceLast.start();
            return;
        }
    // A bounded table: the oldest entry makes room.
    if (failures.size() >= 1024) failures.erase(failures.begin());
    addressFailures f;
    f.ip = ip;
    f.count = 1;
    f.sinceLast.start();
    failures.push_back(f);
}

void simNetworkServer::refuseConnection(const netAddress& address, const std::vector<uint8_t>& notice) {
    if (!peer) return;
    if (!notice.empty()) send(notice.data(), notice.size(), true, true, false, address);
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&](const pendingConnection& p) { return p.address == address; }),
                  pending.end());
    // Closed after the notice has left; the connection no longer counts.
    peer->closeConnection(address, true);
}

void simNetworkServer::acceptJoiner(const netAddress& sender) {
    forget(sender);
    // A banned address is refused at once, told it is banned.
    if (isBanned(sender)) {
        logOnce("banned", sender, "Server: a banned address was refused: " + sender.dotted() + "\n");
        refuseConnection(sender, simNetworkMessages::writeTextMessage(bannedText, 0));
        return;
    }
    int fromAddress = 0;
    for (const pendingConnection& p : pending)
        if (p.address.ip == sender.ip) ++fromAddress;
    if (fromAddress >= maxPendingPerAddress || !freeWaitingPlace(sender)) {
        logOnce("flood", sender,
                "Server: too many connections waiting to join from " + sender.dotted() + "; further ones are closed\n");
        // Closed at once, without a notice: the slot is free for the next joiner.
        peer->closeConnection(sender, false);
        return;
    }
    // Once per address in a while: connections that come and go at once cannot fill the log.
    logOnce("incoming", sender, "Server: ID_NEW_INCOMING_CONNECTION\n");
    pendingConnection p;
    p.address = sender;
    p.age.start();
    pending.push_back(p);
}

bool simNetworkServer::freeWaitingPlace(const netAddress& sender) {
    if (int(pending.size()) < waitingPlaces) return true;
    // The address that holds the most waiting connections gives one up, the oldest; the
    // sender's own address keeps its connections and the newcomer is refused instead.
    uint32_t most = sender.ip;
    int mostCount = 0, senderCount = 0;
    for (const pendingConnection& p : pending) {
        int n = 0;
        for (const pendingConnection& q : pending)
            if (q.address.ip == p.address.ip) ++n;
        if (p.address.ip == sender.ip) senderCount = n;
        if (n > mostCount) {
            mostCount = n;
            most = p.address.ip;
        }
    }
    if (most == sender.ip || mostCount <= senderCount) return false;
    for (const pendingConnection& p : pending) {
        if (p.address.ip != most) continue;
        const netAddress oldest = p.address;
        logOnce("made room", oldest,
                "Server: a connection waiting to join from " + oldest.dotted() +
                    " was closed to make room for another address\n");
        forget(oldest);
        peer->closeConnection(oldest, false);
        return true;
    }
    return false;
}

void simNetworkServer::expectJoinerAt(const netAddress& address) {
    for (size_t i = 0; i < connectingBack.size();) {
        if (connectingBack[i].age.getElapsed() > 3 * admissionTimeoutMs || connectingBack[i].address == address) {
            connectingBack.erase(connectingBack.begin() + long(i));
            continue;
        }
        ++i;
    }
    if (connectingBack.size() >= 16) connectingBack.erase(connectingBack.begin());
    expectedJoiner e;
    e.address = address;
    e.age.start();
    connectingBack.push_back(e);
}

void simNetworkServer::onNewUser(const netAddress& address) {
    simLog("simNetworkServer::onNewUser " + address.text() + "\n");
}

void simNetworkServer::onQuitUser(const netAddress& address) {
    simLog("simNetworkServer::onQuitUser " + address.text() + "\n");
}

simNetworkServer::pendingConnection* simNetworkServer::findPending(const netAddress& address) {
    for (pendingConnection& p : pending)
        if (p.address == address) return &p;
    return nullptr;
}

bool simNetworkServer::isAdmitted(const netAddress& address) const {
    return std::find(admitted.begin(), admitted.end(), address) != admitted.end();
}

void simNetworkServer::forget(const netAddress& address) {
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&](const pendingConnection& p) { return p.address == address; }),
                  pending.end());
    admitted.erase(std::remove(admitted.begin(), admitted.end(), address), admitted.end());
}

void simNetworkServer::admit(const netAddress& sender) {
    // A banned address is refused before it becomes a user: it is told it is banned.
    if (isBanned(sender)) {
        logOnce("banned", sender, "Server: a banned address was refused: " + sender.dotted() + "\n");
        refuseConnection(sender, simNetworkMessages::writeTextMessage(bannedText, 0));
        return;
    }
    // A session full of users that never told who they are makes room for the joiner.
    if (getUserCount() >= getMaxUsers() && makeRoomForJoiner())
        logOnce("silent user", sender, "Server: a silent user made room for a joiner from " + sender.dotted() + "\n");
    if (getUserCount() < getMaxUsers()) {
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [&](const pendingConnection& p) { return p.address == sender; }),
                      pending.end());
        if (!isAdmitted(sender)) admitted.push_back(sender);
        onNewUser(sender);
    } else {
        std::vector<uint8_t> m = simNetworkMessages::writeDisconnectClient(fullText);
        send(m.data(), m.size(), true, true, false, sender);
    }
}

void simNetworkServer::dropSilentConnections() {
    for (size_t i = 0; i < pending.size();) {
        if (pending[i].age.getElapsed() > admissionTimeoutMs) {
            netAddress a = pending[i].address;
            logOnce("silent", a, "Server: a connection that did not join in time was closed: " + a.text() + "\n");
            pending.erase(pending.begin() + long(i));
            peer->closeConnection(a, true);
            continue;
        }
        ++i;
    }
}

void simNetworkServer::update() {
    if (!peer) return;
    if (beaconStopwatch.getElapsed() > 1000.0) {
        beaconStopwatch.reset();
        beaconStopwatch.start();
        std::vector<uint8_t> m = simNetworkMessages::writeTimeBeacon(sessionClock.getElapsed());
        send(m.data(), m.size(), true, true, true, netAddress());
    }
    dropSilentConnections();
    netPacket packet;
    while (peer->receive(packet)) {
        if (owner) ++owner->busyCount;
        const uint8_t* d = packet.data.data();
        size_t n = packet.data.size();
        uint8_t id = n ? d[0] : 0;
        std::string reason;
        const netAddress& sender = packet.sender;
        switch (n ? id : 0) {
        case 0:
            break;
        case netId::newIncomingConnection:
            acceptJoiner(sender);
            break;
        case netId::connectionAccepted: {
            // A connection this server opened: a joiner it connects back to, or the facilitator.
            bool expected = false;
            for (size_t i = 0; i < connectingBack.size();) {
                if (connectingBack[i].address == sender) {
                    expected = true;
                    connectingBack.erase(connectingBack.begin() + long(i));
                    continue;
                }
                ++i;
            }
            if (expected) {
                simLog("Server: connected back to a joiner: " + sender.text() + "\n");
                acceptJoiner(sender);
            }
            break;
        }
        case netId::disconnectionNotification:
        case netId::connectionLost: {
            // Only a user's end is told: a connection that waited to join and went (as a flood's
            // do) leaves no line.
            bool wasUser = isAdmitted(sender);
            forget(sender);
            if (!wasUser) break;
            simLog(id == netId::disconnectionNotification
                       ? "Server: ID_DISCONNECTION_NOTIFICATION: A user left the session\n"
                       : "Server: ID_CONNECTION_LOST: A user left the session\n");
            onQuitUser(sender);
            break;
        }
        case simNetworkMessages::connectToSession: {
            // Logged for a connection that waits to join: a user's repeated asks are not.
            if (isAdmitted(sender)) break;
            pendingConnection* p = findPending(sender);
            if (!p) break;
            simLog("Server: simNetworkMessageId_connectToSession: A new user joined the session\n");
            if (!admissionPassword.empty()) {
                if (penaltyLeft(sender.ip) > 0) {
                    logOnce("penalty", sender,
                            "Server: joins from " + sender.dotted() + " wait after repeated wrong passwords\n");
                    refuseConnection(sender, simNetworkMessages::writeDisconnectClient(waitText));
                    break;
                }
                // A full session says so before it asks for the password: the joiner is not
                // asked to prove a password for a session that cannot take him.
                if (getUserCount() >= getMaxUsers() && !canMakeRoomForJoiner()) {
                    std::vector<uint8_t> m = simNetworkMessages::writeDisconnectClient(fullText);
                    send(m.data(), m.size(), true, true, false, sender);
                    break;
                }
                p->challenge = simNetworkMessages::newChallenge();
                std::vector<uint8_t> m = simNetworkMessages::writePasswordChallenge(p->challenge);
                send(m.data(), m.size(), true, true, false, sender);
                break;
            }
            admit(sender);
            break;
        }
        case simNetworkMessages::passwordAnswer: {
            pendingConnection* p = findPending(sender);
            if (!p || p->challenge.empty()) break;
            std::vector<uint8_t> proof;
            bool ok = simNetworkMessages::readPasswordAnswer(d, n, proof, reason) &&
                      simNetworkMessages::sameProof(proof, simNetworkMessages::passwordProof(admissionPassword, p->challenge));
            p->challenge.clear();
            if (ok) {
                admit(sender);
                break;
            }
            // One line per connection; the connection is closed after a few wrong answers and
            // the address slowed down after repeated ones.
            if (++p->wrongAnswers == 1)
                simLog("Server: a joiner's password answer was refused: " + sender.text() + "\n");
            noteWrongAnswer(sender.ip);
            std::vector<uint8_t> m = simNetworkMessages::writeDisconnectClient(passwordText);
            if (p->wrongAnswers >= maxWrongAnswers) refuseConnection(sender, m);
            else send(m.data(), m.size(), true, true, false, sender);
            break;
        }
        case simNetworkMessages::requestDisconnect: {
            // Leave requests and their refusals are logged once per sender and kind: a stranger
            // repeating them cannot fill the log.
            logOnce("leave", sender, "Server: simNetworkMessageId_requestDisconnect\n");
            netAddress leaver;
            if (!simNetworkMessages::readRequestDisconnect(d, n, leaver, reason)) {
                logOnce("leave refused " + reason, sender,
                        "ERROR (simNetworkServer::update): leave request refused: " + reason + "\n");
                break;
            }
            // A user may only ask for its own leave.
            if (leaver != sender || !isAdmitted(sender)) {
                logOnce("leave for another", sender,
                        "ERROR (simNetworkServer::update): leave request for another user refused: " + sender.text() +
                            "\n");
                break;
            }
            std::vector<uint8_t> m = simNetworkMessages::writeRequestDisconnect(leaver);
            send(m.data(), m.size(), true, true, true, netAddress());
            break;
        }
        case simNetworkMessages::textMessage: {
            std::string text;
            int type = 0;
            if (!isAdmitted(sender)) break;
            if (!simNetworkMessages::readTextMessage(d, n, text, type, reason) || !acceptText(sender, text, type)) {
                logOnce("text refused " + reason, sender,
                        "ERROR (simNetworkServer::update): text message refused from " + sender.text() +
                            (reason.empty() ? std::string() : ": " + reason) + "\n");
                break;
            }
            std::vector<uint8_t> m = simNetworkMessages::writeTextMessage(text, type);
            send(m.data(), m.size(), true, true, true, netAddress());
            break;
        }
        default:
            if (!(owner && owner->disconnectRequested)) handleMessage(packet);
            break;
        }
        if (owner) --owner->busyCount;
    }
}

void simNetworkServer::send(const uint8_t* data, size_t length, bool, bool, bool broadcast, const netAddress& address) {
    if (!peer) return;
    if (!broadcast) {
        peer->send(data, length, netReliability::reliableOrdered, address, false);
        return;
    }
    // "Every connection" is every admitted user: not the facilitator, not a joiner that is
    // still proving itself.
    for (const netAddress& user : admitted)
        if (address.isUnassigned() || user != address)
            peer->send(data, length, netReliability::reliableOrdered, user, false);
}

void simNetworkServer::kickUser(const netAddress& user, const std::string& why) {
    // A copy: the user's record (which the caller may have named) goes in onQuitUser.
    const netAddress address = user;
    onQuitUser(address);
    if (!why.empty()) {
        std::vector<uint8_t> text = simNetworkMessages::writeTextMessage(why, 0);
        send(text.data(), text.size(), true, true, false, address);
    }
    std::vector<uint8_t> leave = simNetworkMessages::writeRequestDisconnect(address);
    send(leave.data(), leave.size(), true, true, true, netAddress());
    forget(address);
    // The connection goes too (after the notices have left), and with it the user's slot.
    if (peer) peer->closeConnection(address, true);
}

void simNetworkServer::banUser(const netAddress& user) {
    const netAddress address = user;
    if (isBanned(address)) return;
    banList.push_back(address.dotted());
    kickUser(address, bannedText);
}

void simNetworkServer::unbanUser(const netAddress& address) {
    auto it = std::find(banList.begin(), banList.end(), address.dotted());
    if (it != banList.end()) banList.erase(it);
}

bool simNetworkServer::isBanned(const netAddress& address) const {
    return std::find(banList.begin(), banList.end(), address.dotted()) != banList.end();
}

std::string simNetworkServer::getBannedAddress(int index) const {
    if (index < 0 || index >= int(banList.size())) return std::string();
    return banList[size_t(index)];
}
