#include "platform/net/netOfflineFrame.h"

#include <cstring>

namespace netOfflineFrame {

namespace {
// ENet's header starts with a 16-bit peer id whose top bits are flags; all ones with a
// compressed flag is never sent by a host without a compressor, as ours are.
const uint8_t mark[markLength] = {0xFF, 0xFF, 'C', 'V'};
}

std::vector<uint8_t> encode(kind k, uint32_t time, const uint8_t* data, size_t length) {
    if (length > maxData) length = maxData;
    std::vector<uint8_t> out(mark, mark + markLength);
    out.push_back(k);
    if (k == ping || k == pong)
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(time >> (8 * i)));
    if (k != ping && data && length) out.insert(out.end(), data, data + length);
    return out;
}

bool isOffline(const uint8_t* data, size_t length) {
    return data && length >= markLength && std::memcmp(data, mark, markLength) == 0;
}

bool decode(const uint8_t* data, size_t length, kind& k, uint32_t& time, std::vector<uint8_t>& payload) {
    payload.clear();
    time = 0;
    if (!isOffline(data, length) || length < headerLength) return false;
    uint8_t id = data[markLength];
    size_t at = headerLength;
    if (id == ping || id == pong) {
        if (length - at < 4) return false;
        for (int i = 0; i < 4; ++i) time |= uint32_t(data[at + i]) << (8 * i);
        at += 4;
    } else if (id != advertise) {
        return false;
    }
    if (id == ping && length != at) return false;
    if (length - at > maxData) return false;
    payload.assign(data + at, data + length);
    k = kind(id);
    return true;
}

}  // namespace netOfflineFrame
