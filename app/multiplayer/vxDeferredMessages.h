/*
 * Declares one class for each kind of delayed network work, each holding its own data from the
 * moment it is posted until execute() runs. The constructors only store what they are given;
 * lookups and checks wait for execute(), because users, models and the network itself can change
 * in between. The shared base keeps the network pointer and offers live() as the way to reach it.
 * Most classes carry a received message, while the disconnection and the repeated join are steps
 * this program posts for itself.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/model/vxModelStateMessage.h"
#include "app/multiplayer/zarnNetwork.h"
#include "app/multiplayer/zarnNetworkMessages.h"
#include "engine/core/simDeferredMessage.h"

class zarnNetwork;

// The deferred network messages: a received session message copied by a dispatcher and carried
// out on the main loop after the next fixed steps. Each acts on the network that received it
// and does nothing when that network, its client or its server is gone by then. The name of each
// is its class name.
class vxDeferredNetworkMessage : public simDeferredMessage {
public:
    // The name is passed as a literal by each subclass, so renaming a class means changing its
    // string too.
    vxDeferredNetworkMessage(const char* name, zarnNetwork* network) : simDeferredMessage(name), network(network) {}

protected:
    // The network, when it still exists.
    zarnNetwork* live() const;
    // Not owned, and it may dangle while the message waits. Read through it only after live() has
    // returned non-null in the same execute().
    zarnNetwork* network;
};

// One record type serves both directions: a user's request on its way to the host, and the host's
// settled record on its way to the clients.
class vxDeferredMessage_updateUser : public vxDeferredNetworkMessage {
public:
    vxDeferredMessage_updateUser(zarnNetwork* n, const zarnNetworkMessages::updateUser& m, bool fromHost)
        : vxDeferredNetworkMessage("vxDeferredMessage_updateUser", n), message(m), fromHost(fromHost) {}
    void execute() override;
    zarnNetworkMessages::updateUser message;
    // True runs executeOnHost(), which chooses the flying slot and sends the result out; false
    // runs executeOnClient(), which takes the slots as they come.
    bool fromHost;

private:
    void executeOnHost();
    void executeOnClient();
};

class vxDeferredMessage_destroyUser : public vxDeferredNetworkMessage {
public:
    vxDeferredMessage_destroyUser(zarnNetwork* n, const netAddress& a)
        : vxDeferredNetworkMessage("vxDeferredMessage_destroyUser", n), address(a) {}
    void execute() override;
    // The user is found by address when the message runs, not held by pointer, so a second message
    // for a user already removed finds nobody and does nothing.
    netAddress address;
};

// Carries no data and needs no client: while the network exists, execute() disconnects it,
// destroys the models and resets the modes.
class vxDeferredMessage_disconnectNetwork : public vxDeferredNetworkMessage {
public:
    explicit vxDeferredMessage_disconnectNetwork(zarnNetwork* n)
        : vxDeferredNetworkMessage("vxDeferredMessage_disconnectNetwork", n) {}
    void execute() override;
};

// The join made again, with the password the pilot confirmed at the prompt, after the connection
// that carried it ended before the host had read it. Posted after the disconnection; it does
// nothing when the program has a session of another kind by then.
class vxDeferredMessage_joinAgain : public vxDeferredNetworkMessage {
public:
    vxDeferredMessage_joinAgain(zarnNetwork* n, const zarnNetworkRemoteServer& s, const std::string& typedPassword)
        : vxDeferredNetworkMessage("vxDeferredMessage_joinAgain", n), session(s), password(typedPassword) {}
    void execute() override;
    // A copy, so it stays usable if a new search replaces the list of found sessions while the
    // message waits.
    zarnNetworkRemoteServer session;
    // Given to the new client before it connects; it has to travel with the message because the
    // earlier client is gone by then.
    std::string password;
};

class vxDeferredMessage_updateSession : public vxDeferredNetworkMessage {
public:
    vxDeferredMessage_updateSession(zarnNetwork* n, const std::string& site)
        : vxDeferredNetworkMessage("vxDeferredMessage_updateSession", n), flyingSite(site) {}
    void execute() override;
    // Compared with the site loaded when the message runs, not when it was received, so two equal
    // messages in a row load the site only once.
    std::string flyingSite;
};

// The bytes stay undecoded here; the weather object is given them with their length and reads them
// itself. Without a weather object they are dropped.
class vxDeferredMessage_updateWeather : public vxDeferredNetworkMessage {
public:
    vxDeferredMessage_updateWeather(zarnNetwork* n, const std::vector<uint8_t>& bytes)
        : vxDeferredNetworkMessage("vxDeferredMessage_updateWeather", n), record(bytes) {}
    void execute() override;
    std::vector<uint8_t> record;  // the whole 93 (flags and both weather records)
};

// The mode is passed on unchanged to the current competitions object and is lost when there is
// none.
class vxDeferredMessage_updateLayoutMode : public vxDeferredNetworkMessage {
public:
    vxDeferredMessage_updateLayoutMode(zarnNetwork* n, int mode)
        : vxDeferredNetworkMessage("vxDeferredMessage_updateLayoutMode", n), mode(mode) {}
    void execute() override;
    int mode;
};

class vxDeferredMessage_updateCompetitionMode : public vxDeferredNetworkMessage {
public:
    vxDeferredMessage_updateCompetitionMode(zarnNetwork* n, const zarnNetworkMessages::updateCompetitionMode& m)
        : vxDeferredNetworkMessage("vxDeferredMessage_updateCompetitionMode", n), settings(m) {}
    void execute() override;
    // The whole settings record is kept and applied in one call, so its values take effect
    // together.
    zarnNetworkMessages::updateCompetitionMode settings;
};

// 97, 98, 99, 100, 101: the model message as read (vxModelStateMessages).
class vxDeferredMessage_updateObject_bodyState : public vxDeferredNetworkMessage {
public:
    // Taken by value and moved into place, so a caller that hands over a temporary or moves its
    // message in avoids a copy of the bodies.
    vxDeferredMessage_updateObject_bodyState(zarnNetwork* n, vxModelStateMessage m)
        : vxDeferredNetworkMessage("vxDeferredMessage_updateObject_bodyState", n), message(std::move(m)) {}
    void execute() override;
    vxModelStateMessage message;
};

// Needs a model with the same slot and key. Unlike the body state it has no fallback, so without
// that model the message is dropped.
class vxDeferredMessage_updateObject_aircraftState : public vxDeferredNetworkMessage {
public:
    vxDeferredMessage_updateObject_aircraftState(zarnNetwork* n, vxModelStateMessage m)
        : vxDeferredNetworkMessage("vxDeferredMessage_updateObject_aircraftState", n), message(std::move(m)) {}
    void execute() override;
    vxModelStateMessage message;
};

// Matched like the aircraft state and handed to the same receive() of the model's networking,
// which gets the message as it was read.
class vxDeferredMessage_updateObject_soundState : public vxDeferredNetworkMessage {
public:
    vxDeferredMessage_updateObject_soundState(zarnNetwork* n, vxModelStateMessage m)
        : vxDeferredNetworkMessage("vxDeferredMessage_updateObject_soundState", n), message(std::move(m)) {}
    void execute() override;
    vxModelStateMessage message;
};

// Of the message only the slot and key are used, to find the model that is marked as crashed.
class vxDeferredMessage_breakObject : public vxDeferredNetworkMessage {
public:
    vxDeferredMessage_breakObject(zarnNetwork* n, vxModelStateMessage m)
        : vxDeferredNetworkMessage("vxDeferredMessage_breakObject", n), message(std::move(m)) {}
    void execute() override;
    vxModelStateMessage message;
};

class vxDeferredMessage_destroyModel : public vxDeferredNetworkMessage {
public:
    vxDeferredMessage_destroyModel(zarnNetwork* n, vxModelStateMessage m)
        : vxDeferredNetworkMessage("vxDeferredMessage_destroyModel", n), message(std::move(m)) {}
    void execute() override;
    // The slot and key must both still match when the message runs; otherwise nothing is deleted.
    vxModelStateMessage message;
};

class vxDeferredMessage_createCompetitionBalloon : public vxDeferredNetworkMessage {
public:
    vxDeferredMessage_createCompetitionBalloon(zarnNetwork* n, const zarnNetworkMessages::createBalloon& m)
        : vxDeferredNetworkMessage("vxDeferredMessage_createCompetitionBalloon", n), balloon(m) {}
    void execute() override;
    zarnNetworkMessages::createBalloon balloon;
};

class vxDeferredMessage_createCompetitionBomb : public vxDeferredNetworkMessage {
public:
    vxDeferredMessage_createCompetitionBomb(zarnNetwork* n, vxModelStateMessage m)
        : vxDeferredNetworkMessage("vxDeferredMessage_createCompetitionBomb", n), message(std::move(m)) {}
    void execute() override;
    // Supplies the model index, position and velocity for the bomb; the key is not consulted here.
    vxModelStateMessage message;
};

class vxDeferredMessage_changeCompetitionBombTarget : public vxDeferredNetworkMessage {
public:
    vxDeferredMessage_changeCompetitionBombTarget(zarnNetwork* n, const zarnNetworkMessages::bombTarget& m)
        : vxDeferredNetworkMessage("vxDeferredMessage_changeCompetitionBombTarget", n), target(m) {}
    void execute() override;
    // Only the position is passed on when the message runs.
    zarnNetworkMessages::bombTarget target;
};
