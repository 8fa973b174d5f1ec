#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The framing of offline datagrams (ping, pong, advertisement) that share the ENet socket with
// the connections: a 4-byte mark that no ENet datagram starts with, a kind byte, then
//   ping:      u32 the sender's time
//   pong:      u32 the echoed time, then the answering peer's published data
//   advertise: the advertised data
// Data is at most maxData bytes.
namespace netOfflineFrame {
enum kind : uint8_t { ping = 1, pong = 2, advertise = 3 };
constexpr size_t markLength = 4;
constexpr size_t headerLength = markLength + 1;
constexpr size_t maxData = 512;

std::vector<uint8_t> encode(kind k, uint32_t time, const uint8_t* data, size_t length);
// Whether the datagram carries the mark (it is then never handed to ENet).
bool isOffline(const uint8_t* data, size_t length);
// Reads a datagram; false for one without the mark, of an unknown kind, too short for its
// kind or with more data than maxData.
bool decode(const uint8_t* data, size_t length, kind& k, uint32_t& time, std::vector<uint8_t>& payload);
}  // namespace netOfflineFrame
