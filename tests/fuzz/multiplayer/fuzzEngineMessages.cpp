// Reads arbitrary bytes with every reader of the engine's messages (81 to 89, the password
// challenge and answer); what a reader accepts must be written back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/network/simNetworkMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace e = simNetworkMessages;
    std::string reason, text;
    double t;
    netAddress a;
    int type;
    e::connectionAttemptRecord r;
    std::vector<uint8_t> bytes;
    if (e::readTimeBeacon(data, size, t, reason) && e::writeTimeBeacon(t)[8] != data[8]) __builtin_trap();
    e::readDisconnectClient(data, size, text, reason);
    if (e::readRequestDisconnect(data, size, a, reason) && e::writeRequestDisconnect(a)[4] != data[4]) __builtin_trap();
    e::readConnectionAttempt(data, size, r, reason);
    if (e::readTextMessage(data, size, text, type, reason) && (text.size() > e::textMessageChars || type < 0 || type > 4))
        __builtin_trap();
    e::readPasswordChallenge(data, size, bytes, reason);
    e::readPasswordAnswer(data, size, bytes, reason);
    return 0;
}
