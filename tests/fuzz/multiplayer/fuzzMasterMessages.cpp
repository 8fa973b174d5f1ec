// Reads arbitrary bytes with every reader of the master server's messages (39 and 40 with their
// records and rules, 38, 41; the master server's forms of 84, 88 and 89 are read by the engine
// messages' target); what a list reader accepts must write back to a list that reads the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/multiplayer/zarnMasterMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace m = zarnMasterMessages;
    std::string reason;
    std::vector<m::serverRecord> records;
    if (m::readServerList(data, size, records, reason)) {
        for (const m::serverRecord& r : records)
            for (const m::rule& x : r.rules)
                if (x.key.size() > m::maxStringBytes || x.text.size() > m::maxStringBytes || m::isReservedKey(x.key))
                    __builtin_trap();
        std::vector<uint8_t> again = m::writeServerList(data[0], records);
        std::vector<m::serverRecord> back;
        if (!m::readServerList(again.data(), again.size(), back, reason) || back.size() != records.size())
            __builtin_trap();
    }
    m::serverRecord record;
    m::readSetServer(data, size, record, reason);
    uint16_t port;
    m::readDelist(data, size, port, reason);
    netAddress address;
    m::readConnectionNotification(data, size, address, reason);
    return 0;
}
