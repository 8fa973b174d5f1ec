#pragma once
#include <cstddef>
#include <cstdint>

class zarnObject;

// What a model needs of a multiplayer session: whether one is running, who owns a model, the
// owner's ping, the session clock, and sending a message to the other pilots. The multiplayer
// subsystem installs its own; until then none is installed and models behave as in a single
// player session.
class zarnModelSession {
public:
    enum owner { noUser = 0, localUser = 1, remoteUser = 2 };
    virtual ~zarnModelSession() = default;

    // The session user that flies the model: none, this program or another pilot.
    virtual owner findOwner(const zarnObject* model) const = 0;
    // The owner's ping in milliseconds.
    virtual float getOwnerPing(const zarnObject* model) const = 0;
    // The session clock, milliseconds.
    virtual float getSessionTime() const = 0;
    // Sends a message to the session host, which relays it to the other pilots.
    virtual void send(const uint8_t* data, size_t length, bool reliableOrdered) = 0;

    // The session in use, or none outside a session.
    static zarnModelSession* current();
    static void install(zarnModelSession* session);
};
