#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Conversion of one image level between the device's pixel formats and plain 8-bit RGBA
// (red, green, blue, alpha per pixel, top row first): decoding of the stored formats including
// DXT1 to DXT5, encoding into the formats a texture is created in (DXT blocks compressed with
// stb_dxt), and the box and point filters that build mipmap levels and change an image's size.
namespace gfxPixelCodec {

// True when the format can be decoded (and encoded, except DXT2 and DXT4).
bool canDecode(uint32_t format);
bool canEncode(uint32_t format);

// Decodes a level of w x h pixels whose rows (rows of 4 x 4 blocks when compressed) are pitch
// bytes apart; false when the format is unknown or size is too small for the level.
bool decode(uint32_t format, const uint8_t* data, size_t size, uint32_t w, uint32_t h, uint32_t pitch,
            std::vector<uint8_t>& rgba);
// The same into w x h x 4 bytes of the caller's.
bool decode(uint32_t format, const uint8_t* data, size_t size, uint32_t w, uint32_t h, uint32_t pitch, uint8_t* rgba);
// True when every pixel of such a level decodes to opaque white (255, 255, 255, 255). It stops
// at the first block or pixel that does not, so an ordinary image costs one decode.
bool isOpaqueWhite(uint32_t format, const uint8_t* data, size_t size, uint32_t w, uint32_t h, uint32_t pitch);
// Encodes w x h RGBA pixels into rows pitch bytes apart (destination as the device locks it).
// For an uncompressed format out may be rgba itself with pitch w x 4: each pixel is read before
// its bytes are written.
bool encode(uint32_t format, const uint8_t* rgba, uint32_t w, uint32_t h, uint8_t* out, uint32_t pitch);

// The next mipmap level: each pixel the average of a 2 x 2 box (edges repeat on odd sizes).
void halve(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h, std::vector<uint8_t>& out, uint32_t& outW,
           uint32_t& outH);
// Point-sampled resize to nw x nh.
void resize(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h, std::vector<uint8_t>& out, uint32_t nw,
            uint32_t nh);

}  // namespace gfxPixelCodec
