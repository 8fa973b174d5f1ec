/*
 * Keeps a session's pilot records in a vector that owns them and answers lookups by walking it
 * from the front. Which slots are taken is worked out from the records on each call, so removing a
 * record frees its slots with no further step. A returned pointer survives growth of the vector
 * but not the removal of its record.
 */
#include "app/multiplayer/zarnNetworkSession.h"

#include "engine/core/simConsole.h"

zarnNetworkSession::~zarnNetworkSession() {
    while (!users.empty()) removeUser(users.front()->address);
}

zarnNetworkUser* zarnNetworkSession::addUser(const netAddress& address, const std::string& pilotName,
                                             const zarnModelSelection& selection, bool spectating, int pilotSlot,
                                             int category) {
    simLog("[zarnNetworkSession::addUser-");
    users.push_back(std::make_unique<zarnNetworkUser>(address, pilotName, selection, spectating, pilotSlot, category));
    simLog("-zarnNetworkSession::addUser]");
    return users.back().get();
}

void zarnNetworkSession::removeUser(const netAddress& address) {
    simLog("[zarnNetworkSession::removeUser-");
    for (auto it = users.begin(); it != users.end(); ++it) {
        if ((*it)->address == address) {
            // The address may be a reference into the very record erased here, as when the
            // destructor passes it, so it must not be read after this.
            users.erase(it);
            break;
        }
    }
    simLog("-zarnNetworkSession::removeUser]");
}

zarnNetworkUser* zarnNetworkSession::findUserByAddress(const netAddress& address) const {
    for (const auto& u : users)
        if (u->address == address) return u.get();
    return nullptr;
}

zarnNetworkUser* zarnNetworkSession::findUserByObject(int slot) const {
    for (const auto& u : users)
        if (u->pilotSlot == slot) return u.get();
    return nullptr;
}

// Gives the lowest unheld slot: with 0, 1 and 3 held the result is 2, and with all eight held it
// is -1.
int zarnNetworkSession::getFreeSlot() const {
    for (int s = 0; s < 8; ++s)
        if (!findUserByObject(s)) return s;
    return -1;
}

int zarnNetworkSession::getFreeFlyingSlot() const {
    for (int s = 0; s < 8; ++s) {
        bool held = false;
        for (const auto& u : users)
            if (u->flyingSlot == s) held = true;
        if (!held) return s;
    }
    return -1;
}

int zarnNetworkSession::getFlyingUserCount() const {
    int n = 0;
    for (const auto& u : users)
        if (!u->spectating) ++n;
    return n;
}
