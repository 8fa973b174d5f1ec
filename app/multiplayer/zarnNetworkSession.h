#pragma once
#include <memory>
#include <vector>

#include "app/multiplayer/zarnNetworkUser.h"

// The pilots of one session, in the order they were added. The host's list is the authority;
// every client keeps a copy built from the host's user updates.
class zarnNetworkSession {
public:
    zarnNetworkSession() = default;
    virtual ~zarnNetworkSession();

    zarnNetworkUser* addUser(const netAddress& address, const std::string& pilotName,
                             const zarnModelSelection& selection, bool spectating, int pilotSlot, int category);
    void removeUser(const netAddress& address);
    zarnNetworkUser* findUserByAddress(const netAddress& address) const;
    zarnNetworkUser* findUserByObject(int slot) const;
    int getFreeSlot() const;
    int getFreeFlyingSlot() const;
    int getFlyingUserCount() const;
    const std::vector<std::unique_ptr<zarnNetworkUser>>& getUsers() const { return users; }
    size_t userCount() const { return users.size(); }

protected:
    std::vector<std::unique_ptr<zarnNetworkUser>> users;
};
