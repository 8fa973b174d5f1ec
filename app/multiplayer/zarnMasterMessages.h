#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/netPeer.h"

// The messages between a program and the master server that lists internet sessions. Strings
// are a 16-bit length and at most 256 bytes; a rule is its key, one byte holding the "is text"
// bit, then the text or a 32-bit integer. The keys "Ping", "IP" and "Port" are the receiver's
// own and never cross the wire. Readers are bounded by the packet: a count larger than what
// the packet can hold is refused.
namespace zarnMasterMessages {

enum : uint8_t { queryId = 37, delistId = 38, serverListId = 39, setServerId = 40, connectionNotificationId = 41 };

constexpr size_t maxStringBytes = 256;

struct rule {
    std::string key;
    bool isText = true;
    std::string text;
    int32_t value = 0;
    bool operator==(const rule& o) const {
        return key == o.key && isText == o.isText && (isText ? text == o.text : value == o.value);
    }
};

struct serverRecord {
    netAddress address;
    std::vector<rule> rules;

    const rule* find(const std::string& key) const;
    // Sets a rule; false when the key is reserved or the value is already the same.
    bool set(const rule& r);
    bool remove(const std::string& key);
};

bool isReservedKey(const std::string& key);

std::vector<uint8_t> writeQuery();
std::vector<uint8_t> writeDelist(uint16_t port);
bool readDelist(const uint8_t* data, size_t length, uint16_t& port, std::string& reason);
// 40 from an advertising program: one record.
std::vector<uint8_t> writeSetServer(const serverRecord& record);
bool readSetServer(const uint8_t* data, size_t length, serverRecord& record, std::string& reason);
// 39 (or 40) from the master server: a count and the records.
std::vector<uint8_t> writeServerList(uint8_t id, const std::vector<serverRecord>& records);
bool readServerList(const uint8_t* data, size_t length, std::vector<serverRecord>& records, std::string& reason);
std::vector<uint8_t> writeConnectionNotification(const netAddress& address);
bool readConnectionNotification(const uint8_t* data, size_t length, netAddress& address, std::string& reason);

}  // namespace zarnMasterMessages
