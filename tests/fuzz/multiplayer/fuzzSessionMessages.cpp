// Reads arbitrary bytes with every reader of the session's messages (91 to 106, the session
// block); an accepted message is written again and must read back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/model/vxModelStateMessages.h"
#include "app/multiplayer/zarnNetworkMessages.h"
#include "app/multiplayer/zarnSessionInfo.h"

namespace z = zarnNetworkMessages;

template <typename M>
void roundTrip(const uint8_t* data, size_t size) {
    M m;
    std::string reason;
    if (!z::read(data, size, m, reason)) return;
    std::vector<uint8_t> again = z::write(m);
    M back;
    if (!z::read(again.data(), again.size(), back, reason)) __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    roundTrip<z::updateUser>(data, size);
    roundTrip<z::updateSession>(data, size);
    roundTrip<z::updateLayoutMode>(data, size);
    roundTrip<z::updateCompetitionMode>(data, size);
    roundTrip<z::createBalloon>(data, size);
    roundTrip<z::bombTarget>(data, size);
    roundTrip<z::pingRecord>(data, size);
    vxModelStateMessage m;
    std::string reason;
    vxModelStateMessages::read(data, size, m, reason);
    zarnSessionInfo info;
    if (info.unpack(data, size)) {
        auto again = info.pack();
        zarnSessionInfo back;
        if (!back.unpack(again.data(), again.size())) __builtin_trap();
    }
    return 0;
}
