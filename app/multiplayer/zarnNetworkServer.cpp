/*
 * Runs the host's side of a session: it gives newcomers a slot and the current state, checks what
 * users send and passes it on to the others. handleMessage sorts packets by id, refuses what does
 * not speak for its own sender, and mostly relays bytes rebuilt from the values it read instead of
 * the ones received. The user list, the info block given to searchers and the master server's
 * rules describe the same session, so joins and quits update all three. update has to run
 * regularly, since it finishes the facilitator lookup and removes users that never announce
 * themselves.
 */
#include "app/multiplayer/zarnNetworkServer.h"

#include <algorithm>
#include <cstring>

#include "app/model/vxModelStateMessages.h"
#include "app/model/zarnModelNames.h"
#include "app/multiplayer/vxDeferredMessages.h"
#include "app/multiplayer/zarnNetworkClient.h"
#include "app/multiplayer/zarnNetworkCompetitions.h"
#include "app/multiplayer/zarnSessionApplication.h"
#include "app/site/vxWeather.h"
#include "app/site/vxWeatherConditions.h"
#include "engine/core/simConsole.h"
#include "engine/core/utils.h"
#include "engine/network/simNetworkMessages.h"
#include "platform/time/platformClock.h"

namespace z = zarnNetworkMessages;

namespace {
// The unsigned loop variable matters: with a signed char, bytes of 128 and more would be negative
// and count as control bytes.
bool hasControlBytes(const std::string& text) {
    for (unsigned char c : text)
        if (c < 32) return true;
    return false;
}
}  // namespace

zarnNetworkServer::zarnNetworkServer(zarnNetwork* owner, const zarnSessionSettings& settings)
    : simNetworkServer(owner, settings.port, settings.maxUsers), network(owner) {
    zarnSessionApplication* app = network->getApplication();
    info = zarnSessionInfo();
    simLog("[zarnNetworkServer-");
    // Nothing longer than the largest body snapshot is taken: 17 + 64 * 256 = 16401 bytes.
    setMaximumMessageSize(z::largestMessageSize);
    // The lookup only starts here; update collects the result, so opening a session does not wait
    // for the name to resolve.
    if (peer) facilitatorLookup = std::make_unique<netLookup>(app->masterServerHost(), simNetwork::facilitatorPort());
    sessionName = settings.sessionName;
    password = settings.password;
    maxUsers = settings.maxUsers;
    creationFlag = settings.creationFlag;
    setAdmissionPassword(password);
    info.passwordProtected = !password.empty();
    info.maxUsers = maxUsers;
    info.creationFlag = creationFlag;
    info.version = app->versionText();
    info.sessionName = sessionName;
    info.sessionType = "Standard free-flight";
    info.hostPilot = app->pilotName();
    // The password itself is never published: joiners prove they know it.
    info.password.clear();
    info.flyingSite.clear();
    info.location.clear();
    // Has to follow the last change of info, because searchers get the packed block and not info
    // itself.
    updateSessionInfo();
}

zarnNetworkServer::~zarnNetworkServer() {
    simLog("Destroying server...");
    if (network->masterClient) {
        // The listing is withdrawn before anyone is kicked, so the session is not offered while it
        // is closing.
        simLog("[zarnNetworkMasterClient::unadvertiseSession-");
        network->masterClient->delist();
        simLog("-zarnNetworkMasterClient::unadvertiseSession]");
    }
    // The pilots are told the host quit, before the host's own user leaves: they leave on that
    // one notice, not as kicked and not again on seeing the host's user go.
    std::vector<netAddress> others;
    // Addresses are collected first because kicking changes the user list that this loop walks.
    // Slot 0 is the host's own.
    for (const auto& u : users)
        if (u->pilotSlot != 0) others.push_back(u->address);
    for (const netAddress& a : others) kickUser(a, hostQuitText);
    while (!users.empty()) kickUser(users.front()->address, std::string());
    // Let the kick notices leave before the peer closes.
    simStopwatch wait;
    wait.start();
    // Runs for the full second while there is a peer and ends at once without one. The base update
    // is called directly, which keeps the lookup and the removal of silent users out of the
    // shutdown.
    while (wait.getElapsed() < 1000.0 && peer) {
        simNetworkServer::update();
        platformClock::sleep(1);
    }
    simLog("done\n");
}

void zarnNetworkServer::update() {
    // Polled once per update until the name resolves or fails; both outcomes drop the lookup, so
    // each is acted on once. While facilitator is unassigned, connectBack does nothing and
    // connection attempts are refused.
    if (facilitatorLookup && peer) {
        netAddress found;
        if (facilitatorLookup->ready(found)) {
            // handleMessage compares the sender of a connection attempt with this stored address.
            facilitator = found;
            facilitatorLookup.reset();
            peer->connect(found.dotted(), found.port);
        } else if (facilitatorLookup->failed()) {
            simLog("Server: the facilitator's host name did not resolve\n");
            facilitatorLookup.reset();
        }
    }
    simNetworkServer::update();
    // silentUsers returns a list of its own, so kickUser may change the user list during the loop.
    for (const netAddress& a : silentUsers(announceTimeoutMs)) {
        logOnce("unannounced", a, "Server: a user that did not say who it is in time was removed: " + a.text() + "\n");
        kickUser(a);
    }
}

// Lists users that have sent no accepted user update for at least ms since they were added,
// longest silent first. The host's own client is left out, so it cannot be removed for silence.
std::vector<netAddress> zarnNetworkServer::silentUsers(double ms) const {
    zarnNetworkClient* own = network->getClient();
    const netAddress self = own ? own->getExternalAddress() : netAddress();
    std::vector<std::pair<double, netAddress>> found;
    // Ages are stored negated so that an ascending sort puts the oldest first: 3000 and 8000
    // become -3000 and -8000, and -8000 leads.
    for (const auto& u : users)
        if (!u->announced && u->address != self && u->ageWatch.getElapsed() >= ms)
            found.emplace_back(-u->ageWatch.getElapsed(), u->address);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<netAddress> out;
    for (const auto& f : found) out.push_back(f.second);
    return out;
}

// Changes nothing, so it can be asked before deciding on a joiner; makeRoomForJoiner applies the
// same grace period.
bool zarnNetworkServer::canMakeRoomForJoiner() const { return !silentUsers(announceGraceMs).empty(); }

// Frees one place at most, that of the user silent the longest. False means that nobody has been
// silent past the grace period and nobody was removed.
bool zarnNetworkServer::makeRoomForJoiner() {
    std::vector<netAddress> silent = silentUsers(announceGraceMs);
    if (silent.empty()) return false;
    kickUser(silent.front());
    return true;
}

// Packs info anew each time; a change to info stays unseen by searchers until this is called.
void zarnNetworkServer::updateSessionInfo() {
    if (!peer) return;
    auto block = info.pack();
    peer->setOfflinePingResponse(block.data(), block.size());
}

std::string zarnNetworkServer::getLocalAddress() const { return peer ? peer->localIp(0) : std::string(); }

void zarnNetworkServer::sendTo(const std::vector<uint8_t>& bytes, const netAddress& user) {
    send(bytes.data(), bytes.size(), true, true, false, user);
}

void zarnNetworkServer::sendToAll(const std::vector<uint8_t>& bytes) {
    send(bytes.data(), bytes.size(), true, true, true, netAddress());
}

// Adds the user, renews both listings, replays an update that came too early and then sends the
// newcomer the session's state. The order matters: the replay needs the user in the list, and the
// counts are taken after the user was added.
void zarnNetworkServer::onNewUser(const netAddress& address) {
    simLog("Server: A new user has joined the session:\n");
    // Counted before the newcomer is added: with three pilots flying the next one flies too, with
    // four he starts as a spectator.
    bool spectating = getFlyingUserCount() >= 4;
    simLog("  Adding user to list...");
    int slot = getFreeSlot();
    // Name and model are empty until the user's own update (91) arrives.
    addUser(address, "", zarnModelSelection(), spectating, slot, 5);
    simLog("done\n");
    info.currentUsers = int(userCount());
    if (network->masterClient) {
        simLog("  Updating session information...");
        zarnNetworkMasterLink* mc = network->masterClient;
        mc->setRule("Current Users", int(userCount()));
        // Every held slot's pilot is listed anew: a newcomer in a slot another pilot left shows
        // as himself, not as the pilot who held it. The pilots' addresses are not listed.
        for (const auto& u : users) {
            // The rule names are built from the slot number, so a user without a slot has nothing
            // to be listed under.
            if (u->pilotSlot < 0) continue;
            const std::string slotText = std::to_string(u->pilotSlot);
            mc->setRule("PilotName " + slotText, u->pilotName);
            mc->setRule("PilotSpectating " + slotText, u->spectating ? 1 : 0);
            mc->setRule("PilotModelName " + slotText, u->modelSelection.modelName);
            mc->setRule("PilotModelVariant " + slotText, u->modelSelection.variantName);
            mc->setRule("PilotModelScheme " + slotText, u->modelSelection.schemeName);
        }
        simLog("done\n");
    }
    updateSessionInfo();
    // A user update that arrived before admission was kept by handleMessage. It now goes through
    // the same checks as a fresh one.
    for (auto it = earlyUpdates.begin(); it != earlyUpdates.end(); ++it) {
        if (it->first != address) continue;
        netPacket early;
        early.sender = address;
        early.data = it->second;
        // The data is copied out and the entry erased before handling, so it is used once; the
        // erase ends the iterator's validity, hence the break after it.
        earlyUpdates.erase(it);
        handleMessage(early);
        break;
    }
    // Slot 0 is the host, whose own program holds this state already; it and any negative slot get
    // none of the messages below.
    if (slot < 1) return;
    // The site is empty until a session message (92) has set one; there is nothing to tell before
    // that.
    if (!flyingSite.empty()) sendTo(z::write(z::updateSession{flyingSite, 0}), address);
    // The newcomer learns of every other user, the host included; his own record is skipped.
    for (const auto& u : users) {
        if (u->address == address) continue;
        z::updateUser m;
        m.address = u->address;
        m.pilotSlot = u->pilotSlot;
        m.flyingSlot = u->flyingSlot;
        m.pilotName = u->pilotName;
        m.selection = u->modelSelection;
        m.spectating = u->spectating;
        sendTo(z::write(m), address);
    }
    zarnNetworkCompetitions* competitions = zarnNetworkCompetitions::current();
    // Without a competitions object the default record goes out: mode 0 with zero times and
    // scores. Live balloons follow the settings.
    sendTo(z::write(competitions ? competitions->currentSettings() : z::updateCompetitionMode()), address);
    if (competitions)
        for (const z::createBalloon& b : competitions->liveBalloons()) sendTo(z::write(b), address);
    sendTo(z::write(z::updateLayoutMode{competitions ? competitions->layoutMode() : 0}), address);
}

// Undoes what onNewUser set up, in the user list, in info and in the master server's rules.
void zarnNetworkServer::onQuitUser(const netAddress& address) {
    simLog("Server: A user left the session:\n");
    // A kept update must go with its sender, or it would be replayed for a later user at the same
    // address.
    for (auto it = earlyUpdates.begin(); it != earlyUpdates.end(); ++it)
        if (it->first == address) {
            earlyUpdates.erase(it);
            break;
        }
    // The slot is read before removeUser, because afterwards the user can no longer be looked up
    // to find which rules to empty.
    const zarnNetworkUser* leaver = findUserByAddress(address);
    const int leftSlot = leaver ? leaver->pilotSlot : -1;
    removeUser(address);
    info.currentUsers = int(userCount());
    if (zarnNetworkMasterLink* mc = network->masterClient) {
        mc->setRule("Current Users", int(userCount()));
        // The slot the pilot left is listed empty: the session's listing no longer names him.
        if (leftSlot >= 0) {
            const std::string slotText = std::to_string(leftSlot);
            mc->setRule("PilotName " + slotText, std::string());
            mc->setRule("PilotSpectating " + slotText, 0);
            mc->setRule("PilotModelName " + slotText, std::string());
            mc->setRule("PilotModelVariant " + slotText, std::string());
            mc->setRule("PilotModelScheme " + slotText, std::string());
        }
    }
    updateSessionInfo();
}

// Returns false in every case, so a caller can log and reject in one return statement.
bool zarnNetworkServer::refuse(const netAddress& sender, uint8_t id, const std::string& reason) {
    // Each kind of refusal from a sender is logged once: a flood does not flood the log.
    std::string line = "ERROR (zarnNetworkServer::handleMessage): message " + std::to_string(id) + " from " +
                       sender.text() + " refused: " + reason + "\n";
    // The whole line is the key: the same refusal repeated is logged once, while "pilot slot 8"
    // and "pilot slot 9" from one sender make two lines. At 1024 lines logging stops, which bounds
    // the set; refusing goes on.
    if (refusalsLogged.size() < 1024 && refusalsLogged.insert(line).second) simLog(line);
    return false;
}

// Rewrites the text and its type in place before it is passed on; false means that the sender is
// no user and the text is to be dropped.
bool zarnNetworkServer::acceptText(const netAddress& sender, std::string& text, int& type) {
    zarnNetworkUser* user = findUserByAddress(sender);
    if (!user) return false;
    // A pilot's line is one line of chat, said in its own name: newlines and control bytes go,
    // so that no line can pass for another speaker's.
    std::string plain;
    // Bytes of 128 and more are kept, so UTF-8 text comes through.
    for (unsigned char c : text)
        if (c >= 32 && c != 127) plain += char(c);
    text = plain;
    std::string prefix = user->pilotName + " says: ";
    // From the pilot Ace, "hi" becomes "Ace says: hi", and "Ace says: hi" stays as it is. "Fox
    // says: hi" becomes "Ace says: Fox says: hi", so the true speaker stands first.
    if (text.compare(0, prefix.size(), prefix) != 0) text = prefix + text;
    // Cut after the prefix is added, so the limit covers the name as well and the end of the line
    // is what gets lost.
    if (text.size() > simNetworkMessages::textMessageChars) text.resize(simNetworkMessages::textMessageChars);
    // Replaces whatever type the sender gave.
    type = 2;
    return true;
}

// Sends to the listed users one by one instead of broadcasting, because the peer also holds
// connections that are not users, such as the one to the facilitator.
void zarnNetworkServer::relayToUsers(const uint8_t* data, size_t length, bool reliable, bool ordered, bool excludeSender,
                                     const netAddress& sender) {
    if (!peer) return;
    // The two flags select one of four delivery classes; ordered without reliable becomes
    // sequenced.
    netReliability r = reliable ? (ordered ? netReliability::reliableOrdered : netReliability::reliable)
                                : (ordered ? netReliability::unreliableSequenced : netReliability::unreliable);
    for (const auto& u : users) {
        if (excludeSender && u->address == sender) continue;
        peer->send(data, length, r, u->address, false);
    }
}

// Passes on a snapshot of a model's state, unreliably, to users whose connection can keep up. A
// lost snapshot is not repeated, as the next one replaces it.
void zarnNetworkServer::relayModelState(const uint8_t* data, size_t length, const netAddress& sender) {
    if (!peer) return;
    zarnNetworkClient* own = network->getClient();
    for (const auto& u : users) {
        if (u->address == sender) continue;
        // The host's own client measured every user's ping.
        zarnNetworkUser* measured = own ? own->findUserByObject(u->pilotSlot) : nullptr;
        // Skips a user with no measurement, with an average ping above 250 or who joined less than
        // a second ago. Without an own client nothing is measured, so no snapshot goes to anyone.
        if (!measured || measured->averagePing > 250.0f || !u->isOlderThan(1000.0)) continue;
        peer->send(data, length, netReliability::unreliable, u->address, false);
    }
}

// Opens the connection from the host's side to a joiner, with the facilitator as go-between; until
// the facilitator's address is known the request is dropped.
void zarnNetworkServer::connectBack(const netAddress& address) {
    if (!peer) return;
    zarnSessionApplication* app = network->getApplication();
    if (facilitator.isUnassigned()) return;
    // The master server names the joiner's port; a joiner that gave none uses the default.
    uint16_t port = address.port && address.port != 0xFFFF ? address.port : uint16_t(app->clientPort());
    // The connection that stands up is the joiner's way in: it is admitted like one that came in.
    expectJoinerAt(netAddress::make(address.dotted(), port));
    // expectJoinerAt has to come before this call, so that the connection is already expected when
    // it stands up. Both must use the same address and port.
    peer->facilitatedConnect(address.dotted(), port, facilitator);
    simLog("Attempting connection to: " + address.dotted() + ":" + std::to_string(port) + "\n");
}

// Takes one packet and returns true when it was dealt with, false when it was refused or is not
// for this method. The checks run from the outside in: ids that need no user, then admission, then
// the layout, then whether this user may say it.
bool zarnNetworkServer::handleMessage(const netPacket& packet) {
    const uint8_t* d = packet.data.data();
    size_t n = packet.data.size();
    if (!n) return false;
    uint8_t id = d[0];
    const netAddress& sender = packet.sender;
    std::string reason;
    zarnSessionApplication* app = network->getApplication();

    if (id == netId::advertiseSystem) {
        // Static, so the count outlives a single session. It goes by IP alone; a sender gains
        // nothing by changing its port.
        static netOfflineReplyLimit limit;
        if (!limit.allow(sender.ip, int64_t(platformClock::milliseconds()))) return false;
        const uint8_t two[2] = {0, 0};
        peer->advertise(sender.dotted(), sender.port, two, 2);
        return true;
    }
    if (id == simNetworkMessages::connectionAttempt) {
        // Only the facilitator delivers connection attempts; the sender is checked against the
        // address looked up before, never by a lookup of its own.
        if (facilitator.isUnassigned() || sender != facilitator) return refuse(sender, id, "not from the facilitator");
        simNetworkMessages::connectionAttemptRecord r;
        if (!simNetworkMessages::readConnectionAttempt(d, n, r, reason)) return refuse(sender, id, reason);
        simLog("simNetworkMessageId_connectionAttempt>>\n");
        connectBack(r.joiner);
        return true;
    }
    // 91 is the lowest id of the application's session messages; lower ones are not handled here.
    if (id < 91) return false;
    // Every session message comes from an admitted user and speaks for that user alone.
    zarnNetworkUser* user = isAdmitted(sender) ? findUserByAddress(sender) : nullptr;
    // A connected joiner may send its update before it is admitted. The update is kept for
    // onNewUser and not refused, since otherwise the pilot would stay nameless and count as
    // silent.
    if (!user && id == z::updateUserId && peer && peer->isConnectedTo(sender) && !isAdmitted(sender)) {
        for (auto& e : earlyUpdates)
            if (e.first == sender) {
                // One entry per sender; the latest update replaces the earlier one.
                e.second = packet.data;
                return true;
            }
        // The list is bounded: with 8 users allowed it holds 10 entries. Past that the update is
        // dropped, but the packet still counts as handled.
        if (earlyUpdates.size() < size_t(maxUsers) + 2) earlyUpdates.emplace_back(sender, packet.data);
        return true;
    }
    if (!user) return refuse(sender, id, "not a user of the session");
    // The host decides the competition and the layout: those messages (once read whole) come
    // from the host's own client only, never from another pilot.
    auto fromHost = [&] {
        // The host is recognised by slot: the sender must hold the slot of the own client's local
        // user. Until that client has a local user, nobody passes.
        zarnNetworkClient* own = network->getClient();
        zarnNetworkUser* local = own ? own->getLocalUser() : nullptr;
        return local && local->pilotSlot == user->pilotSlot;
    };
    const char* notHost = "sent by a pilot who is not the host";

    switch (id) {
    case z::updateUserId: {
        z::updateUser m;
        if (!z::read(d, n, m, reason)) return refuse(sender, id, reason);
        // A user updates only itself; the slots are the host's to give.
        if (m.address != sender) return refuse(sender, id, "user update for another user " + m.address.text());
        if (!z::arePlainNames(m.selection))
            return refuse(sender, id, "model, variant or scheme name that is not a plain name");
        if (hasControlBytes(m.pilotName)) return refuse(sender, id, "pilot name with control bytes");
        // Set only after every check has passed, so a refused update does not save a user from
        // being removed as silent.
        user->announced = true;
        // The update is handed on as a deferred message and not applied to user here, so the rules
        // below take their values from m.
        network->post(new vxDeferredMessage_updateUser(network, m, true));
        if (network->masterClient) {
            // The slot is the one the host gave, not the one in the message.
            std::string slot = std::to_string(user->pilotSlot);
            zarnNetworkMasterLink* mc = network->masterClient;
            // NO_CHANGE is a marker and not a name, so the rule keeps its last value.
            if (m.pilotName != z::noChange) mc->setRule("PilotName " + slot, m.pilotName);
            mc->setRule("PilotSpectating " + slot, m.spectating ? 1 : 0);
            if (m.selection.modelName != z::noChange) mc->setRule("PilotModelName " + slot, m.selection.modelName);
            if (m.selection.variantName != z::noChange) mc->setRule("PilotModelVariant " + slot, m.selection.variantName);
            if (m.selection.schemeName != z::noChange) mc->setRule("PilotModelScheme " + slot, m.selection.schemeName);
        }
        return true;
    }
    case z::updateSessionId: {
        z::updateSession m;
        if (!z::read(d, n, m, reason)) return refuse(sender, id, reason);
        // The host must have the site itself before it is announced to the others.
        if (!app->isSiteInstalled(m.flyingSite)) return refuse(sender, id, "flying site not installed: " + m.flyingSite);
        // A repeated site skips the listings but is still sent to everyone. The mode in the
        // message is not passed on; 0 goes out instead.
        if (m.flyingSite != flyingSite) {
            flyingSite = m.flyingSite;
            info.flyingSite = flyingSite;
            updateSessionInfo();
            if (network->masterClient) network->masterClient->setRule("Flying Site", flyingSite);
        }
        sendToAll(z::write(z::updateSession{flyingSite, 0}));
        return true;
    }
    // Two presence flags at 1 and 2 say which of the two packed records, from byte 8 on, are
    // filled. The message is rebuilt from the unpacked values, so bytes 3 to 7 and an absent
    // record go out as zero whatever came in.
    case z::updateWeatherId: {
        if (n != vxWeather::messageSize) return refuse(sender, id, "wrong length " + std::to_string(n));
        vxWeatherConditions records[2];
        std::vector<uint8_t> rebuilt(vxWeather::messageSize, 0);
        rebuilt[0] = id;
        for (int i = 0; i < 2; ++i) {
            if (d[1 + i] > 1) return refuse(sender, id, "presence flag");
            rebuilt[size_t(1 + i)] = d[1 + i];
            if (!d[1 + i]) continue;
            records[i].unpack(d + 8 + size_t(i) * vxWeatherConditions::packedSize);
            // Checked before packing, and one bad record refuses the whole message, so no half of
            // it is relayed.
            if (!records[i].isValid()) return refuse(sender, id, "weather values out of range");
            records[i].pack(rebuilt.data() + 8 + size_t(i) * vxWeatherConditions::packedSize);
        }
        relayToUsers(rebuilt.data(), rebuilt.size(), true, true, true, sender);
        return true;
    }
    case z::updateLayoutModeId: {
        z::updateLayoutMode m;
        if (!z::read(d, n, m, reason)) return refuse(sender, id, reason);
        if (!fromHost()) return refuse(sender, id, notHost);
        std::vector<uint8_t> out = z::write(m);
        // The sender is left out, since the host's client already has the mode it sent.
        relayToUsers(out.data(), out.size(), true, true, true, sender);
        return true;
    }
    case z::updateCompetitionModeId: {
        z::updateCompetitionMode m;
        if (!z::read(d, n, m, reason)) return refuse(sender, id, reason);
        if (!fromHost()) return refuse(sender, id, notHost);
        std::vector<uint8_t> out = z::write(m);
        relayToUsers(out.data(), out.size(), true, true, true, sender);
        return true;
    }
    case z::bodyStateId:
    case z::aircraftStateId:
    case z::soundStateId:
    case z::breakObjectId:
    case z::destroyModelId:
    case z::createBombId: {
        vxModelStateMessage m;
        if (!z::readModelMessage(d, n, m, reason)) return refuse(sender, id, reason);
        // A user speaks only for its own model.
        if (int(m.modelIndex) != user->pilotSlot) return refuse(sender, id, "model of another pilot");
        // The snapshots (97-99) have no padding: once read whole they go on as they came.
        if (id == z::bodyStateId || id == z::aircraftStateId || id == z::soundStateId) {
            relayModelState(d, n, sender);
            return true;
        }
        std::vector<uint8_t> out = vxModelStateMessages::write(m);
        // A bomb goes to everyone, its sender included; a broken part or destroyed model goes to
        // the others only.
        if (id == z::createBombId) sendToAll(out);
        else relayToUsers(out.data(), out.size(), true, true, true, sender);
        return true;
    }
    case z::createBalloonId: {
        z::createBalloon m;
        if (!z::read(d, n, m, reason)) return refuse(sender, id, reason);
        if (!fromHost()) return refuse(sender, id, notHost);
        // Unlike the two mode messages, balloons and bomb targets also go back to the host's own
        // client.
        sendToAll(z::write(m));
        return true;
    }
    case z::bombTargetId: {
        z::bombTarget m;
        if (!z::read(d, n, m, reason)) return refuse(sender, id, reason);
        if (!fromHost()) return refuse(sender, id, notHost);
        sendToAll(z::write(m));
        return true;
    }
    // Pings pass through the server. When A pings B, the request must come from A and is sent to
    // B; B's reply still names A as requester and B as target, must come from B and is sent to A.
    // The requester's time travels along unchanged, so A can compare it with its own clock.
    case z::pingRequestId: {
        z::pingRecord m;
        if (!z::read(d, n, m, reason)) return refuse(sender, id, reason);
        if (m.requester != sender) return refuse(sender, id, "ping request for another requester");
        // The target has to be a user, or the server would send to an address of the sender's
        // choosing.
        if (!findUserByAddress(m.target)) return refuse(sender, id, "ping request for an unknown user");
        sendTo(z::write(m), m.target);
        return true;
    }
    case z::pingReplyId: {
        z::pingRecord m;
        if (!z::read(d, n, m, reason)) return refuse(sender, id, reason);
        // In a reply the sender is the target; the requester may have left meanwhile, in which
        // case the reply is refused.
        if (m.target != sender || !findUserByAddress(m.requester)) return refuse(sender, id, "ping reply not its own");
        sendTo(z::write(m), m.requester);
        return true;
    }
    // Ids without a case, such as 96 or those above 106, are left unhandled and are not logged as
    // refusals.
    default:
        return false;
    }
}
