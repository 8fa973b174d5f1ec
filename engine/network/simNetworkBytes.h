#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/net/netPeer.h"

// Writing and reading the fields of fixed-layout network messages: little-endian integers and
// floats, addresses as the peer stores them, NUL-terminated texts inside fixed-size fields.
// Padding is zero. Reading checks what it reads: a text must end inside its field.
namespace simNetworkBytes {

inline void putU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void putU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline uint16_t getU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t getU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int32_t getI32(const uint8_t* p) { return int32_t(getU32(p)); }
inline void putFloat(uint8_t* p, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    putU32(p, v);
}
inline float getFloat(const uint8_t* p) {
    uint32_t v = getU32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}
inline void putDouble(uint8_t* p, double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    putU32(p, uint32_t(v));
    putU32(p + 4, uint32_t(v >> 32));
}
inline double getDouble(const uint8_t* p) {
    uint64_t v = uint64_t(getU32(p)) | (uint64_t(getU32(p + 4)) << 32);
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}
// The address word is stored as the peer keeps it in memory.
inline void putAddress(uint8_t* p, const netAddress& a) {
    std::memcpy(p, &a.ip, 4);
    putU16(p + 4, a.port);
}
inline netAddress getAddress(const uint8_t* p) {
    netAddress a;
    std::memcpy(&a.ip, p, 4);
    a.port = getU16(p + 4);
    return a;
}
// Copies at most size - 1 bytes and a NUL; the rest of the field stays zero.
inline void putText(uint8_t* p, size_t size, const std::string& text) {
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(p, text.data(), n);
    std::memset(p + n, 0, size - n);
}
// False when the field holds no NUL.
inline bool getText(const uint8_t* p, size_t size, std::string& out) {
    const void* end = std::memchr(p, 0, size);
    if (!end) return false;
    out.assign(reinterpret_cast<const char*>(p), static_cast<const uint8_t*>(end) - p);
    return true;
}
inline bool finite(const float* values, int count) {
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

// A reader's refusal: the reason, and false.
inline bool refuse(std::string& reason, const std::string& text) {
    reason = text;
    return false;
}
// The message's id and its one length.
inline bool checkMessage(const uint8_t* data, size_t length, uint8_t id, size_t size, std::string& reason) {
    if (!data || length == 0 || data[0] != id) return refuse(reason, "wrong message id");
    if (length != size) return refuse(reason, "wrong length " + std::to_string(length));
    return true;
}

}  // namespace simNetworkBytes
