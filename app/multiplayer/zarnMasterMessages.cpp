#include "app/multiplayer/zarnMasterMessages.h"

#include <algorithm>

#include "engine/network/simNetworkBytes.h"

namespace zarnMasterMessages {
using namespace simNetworkBytes;

namespace {
// The smallest record: address, port, rule count.
constexpr size_t minRecordBytes = 8;
// The smallest rule: an empty key, the flag and an empty text.
constexpr size_t minRuleBytes = 5;

void putString(std::vector<uint8_t>& out, const std::string& s) {
    size_t n = std::min(s.size(), maxStringBytes);
    uint8_t len[2];
    putU16(len, uint16_t(n));
    out.insert(out.end(), len, len + 2);
    out.insert(out.end(), s.begin(), s.begin() + std::ptrdiff_t(n));
}

struct cursor {
    const uint8_t* data;
    size_t length;
    size_t at;
    size_t left() const { return length - at; }
    bool u16(uint16_t& v) {
        if (left() < 2) return false;
        v = getU16(data + at);
        at += 2;
        return true;
    }
    bool u32(uint32_t& v) {
        if (left() < 4) return false;
        v = getU32(data + at);
        at += 4;
        return true;
    }
    bool u8(uint8_t& v) {
        if (left() < 1) return false;
        v = data[at++];
        return true;
    }
    bool string(std::string& s, std::string& reason) {
        uint16_t n;
        if (!u16(n)) return refuse(reason, "string length past the end");
        if (n > maxStringBytes) return refuse(reason, "string of " + std::to_string(n) + " bytes");
        if (left() < n) return refuse(reason, "string past the end");
        s.assign(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return true;
    }
};

void putRecord(std::vector<uint8_t>& out, const serverRecord& r) {
    uint8_t head[8];
    putAddress(head, r.address);
    size_t count = 0;
    for (const rule& x : r.rules)
        if (!isReservedKey(x.key)) ++count;
    putU16(head + 6, uint16_t(std::min<size_t>(count, 0xFFFF)));
    out.insert(out.end(), head, head + 8);
    size_t written = 0;
    for (const rule& x : r.rules) {
        if (isReservedKey(x.key) || written == 0xFFFF) continue;
        ++written;
        putString(out, x.key);
        out.push_back(x.isText ? 1 : 0);
        if (x.isText) {
            putString(out, x.text);
        } else {
            uint8_t v[4];
            putU32(v, uint32_t(x.value));
            out.insert(out.end(), v, v + 4);
        }
    }
}

bool readRecord(cursor& c, serverRecord& r, std::string& reason) {
    if (c.left() < minRecordBytes) return refuse(reason, "server record past the end");
    r.address = getAddress(c.data + c.at);
    c.at += 6;
    uint16_t count = 0;
    c.u16(count);
    if (size_t(count) * minRuleBytes > c.left()) return refuse(reason, "rule count " + std::to_string(count));
    r.rules.clear();
    for (uint16_t i = 0; i < count; ++i) {
        rule x;
        uint8_t flag;
        if (!c.string(x.key, reason)) return false;
        if (!c.u8(flag)) return refuse(reason, "rule flag past the end");
        if (flag > 1) return refuse(reason, "rule flag " + std::to_string(flag));
        x.isText = flag == 1;
        if (x.isText) {
            if (!c.string(x.text, reason)) return false;
        } else {
            uint32_t v;
            if (!c.u32(v)) return refuse(reason, "rule value past the end");
            x.value = int32_t(v);
        }
        // Reserved keys are the receiver's own; a sender's are dropped.
        if (!isReservedKey(x.key)) r.set(x);
    }
    return true;
}
}  // namespace

bool isReservedKey(const std::string& key) { return key == "Ping" || key == "IP" || key == "Port"; }

const rule* serverRecord::find(const std::string& key) const {
    for (const rule& x : rules)
        if (x.key == key) return &x;
    return nullptr;
}

bool serverRecord::set(const rule& r) {
    for (rule& x : rules)
        if (x.key == r.key) {
            if (x == r) return false;
            x = r;
            return true;
        }
    rules.push_back(r);
    return true;
}

bool serverRecord::remove(const std::string& key) {
    for (auto it = rules.begin(); it != rules.end(); ++it)
        if (it->key == key) {
            rules.erase(it);
            return true;
        }
    return false;
}

std::vector<uint8_t> writeQuery() { return {queryId}; }

std::vector<uint8_t> writeDelist(uint16_t port) {
    std::vector<uint8_t> out(3, 0);
    out[0] = delistId;
    putU16(out.data() + 1, port);
    return out;
}

bool readDelist(const uint8_t* data, size_t length, uint16_t& port, std::string& reason) {
    if (!checkMessage(data, length, delistId, 3, reason)) return false;
    port = getU16(data + 1);
    return true;
}

std::vector<uint8_t> writeSetServer(const serverRecord& record) {
    std::vector<uint8_t> out{setServerId};
    putRecord(out, record);
    return out;
}

bool readSetServer(const uint8_t* data, size_t length, serverRecord& record, std::string& reason) {
    if (!data || length < 1 || data[0] != setServerId) return refuse(reason, "wrong message id");
    cursor c{data, length, 1};
    if (!readRecord(c, record, reason)) return false;
    if (c.left()) return refuse(reason, "bytes after the record");
    return true;
}

std::vector<uint8_t> writeServerList(uint8_t id, const std::vector<serverRecord>& records) {
    std::vector<uint8_t> out{id, 0, 0};
    size_t n = std::min<size_t>(records.size(), 0xFFFF);
    putU16(out.data() + 1, uint16_t(n));
    for (size_t i = 0; i < n; ++i) putRecord(out, records[i]);
    return out;
}

bool readServerList(const uint8_t* data, size_t length, std::vector<serverRecord>& records, std::string& reason) {
    if (!data || length < 3 || (data[0] != serverListId && data[0] != setServerId))
        return refuse(reason, "wrong message id or length");
    cursor c{data, length, 1};
    uint16_t count = 0;
    c.u16(count);
    if (size_t(count) * minRecordBytes > c.left()) return refuse(reason, "server count " + std::to_string(count));
    records.clear();
    records.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        serverRecord r;
        if (!readRecord(c, r, reason)) return false;
        records.push_back(std::move(r));
    }
    if (c.left()) return refuse(reason, "bytes after the records");
    return true;
}

std::vector<uint8_t> writeConnectionNotification(const netAddress& address) {
    std::vector<uint8_t> out(7, 0);
    out[0] = connectionNotificationId;
    putAddress(out.data() + 1, address);
    return out;
}

bool readConnectionNotification(const uint8_t* data, size_t length, netAddress& address, std::string& reason) {
    if (!checkMessage(data, length, connectionNotificationId, 7, reason)) return false;
    address = getAddress(data + 1);
    return true;
}

}  // namespace zarnMasterMessages
