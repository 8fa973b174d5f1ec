#pragma once
#include <cstdint>
#include <cstring>

// Little-endian reading and writing of the fields of the model state messages, whatever the
// machine's own byte order.
namespace vxModelByteOrder {

inline void putU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline uint32_t getU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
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

}  // namespace vxModelByteOrder
