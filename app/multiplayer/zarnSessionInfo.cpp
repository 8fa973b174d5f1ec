/*
 * Converts a session description to and from its fixed 372-byte block. Both directions must use
 * the same offsets: five 64-byte texts end at 320, the password at 352, the two counts at 360, the
 * two flags at 362 and the version at 372.
 */
#include "app/multiplayer/zarnSessionInfo.h"

#include "engine/network/simNetworkBytes.h"

using namespace simNetworkBytes;

std::array<uint8_t, zarnSessionInfo::packedSize> zarnSessionInfo::pack() const {
    std::array<uint8_t, packedSize> out{};
    uint8_t* p = out.data();
    putText(p + 0, 64, sessionName);
    putText(p + 64, 64, sessionType);
    putText(p + 128, 64, location);
    putText(p + 192, 64, flyingSite);
    putText(p + 256, 64, hostPilot);
    putText(p + 320, 32, password);
    putU32(p + 352, uint32_t(maxUsers));
    putU32(p + 356, uint32_t(currentUsers));
    p[360] = passwordProtected ? 1 : 0;
    p[361] = creationFlag ? 1 : 0;
    putText(p + 362, 10, version);
    return out;
}

bool zarnSessionInfo::unpack(const uint8_t* p, size_t length) {
    if (!p || length != packedSize) return false;
    // Fields are read into a temporary that replaces this object only after the last check, so a
    // rejected block leaves the old values whole.
    zarnSessionInfo r;
    if (!getText(p + 0, 64, r.sessionName) || !getText(p + 64, 64, r.sessionType) || !getText(p + 128, 64, r.location) ||
        !getText(p + 192, 64, r.flyingSite) || !getText(p + 256, 64, r.hostPilot) || !getText(p + 320, 32, r.password) ||
        !getText(p + 362, 10, r.version))
        return false;
    r.maxUsers = getI32(p + 352);
    r.currentUsers = getI32(p + 356);
    // The counts are read as signed, so a value with its top bit set turns up negative and is
    // refused here.
    if (r.maxUsers < 0 || r.maxUsers > 8 || r.currentUsers < 0 || r.currentUsers > 8) return false;
    r.passwordProtected = p[360] != 0;
    r.creationFlag = p[361] != 0;
    *this = r;
    return true;
}
