#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/model/vxModelStateMessage.h"

// Writing and reading the model messages field by field, little-endian, with every padding,
// reserved and time-slot byte zero on the wire:
//   97: u8 97, u32 model index, f32 time, u32 key, u32 n, n x 64-byte body states (17 + 64 n)
//   98: u8 98, u32 model index, f32 time, u32 key, 128-byte control state (141)
//   99: u8 99, u32 model index, f32 time, u32 key, u32 m, m x 16-byte sound states (17 + 16 m)
//  100, 101: u8 id, u8 model index, 2 zero bytes, u32 key (8)
//  103: u8 103, 3 zero bytes, u32 model index, 3 f32 position, 3 f32 velocity (32)
// Reading refuses (false, with the reason) a message of an unknown id, of a length other than
// its id and counts need, or with a time or value that is not finite.
class vxModelStateMessages {
public:
    static std::vector<uint8_t> write(const vxModelStateMessage& message);
    static bool read(const uint8_t* data, size_t length, vxModelStateMessage& message, std::string& reason);
    // The length a message of this id needs, with count blocks where it carries a count.
    static size_t lengthOf(uint8_t id, size_t count);
};
