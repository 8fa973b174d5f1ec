/*
 * Turns a block of four-byte pixels into the bytes of a Windows bitmap and saves a surface that
 * way. saveSurface locks the surface read-only, passes its bits and pitch to encode, and writes
 * the finished string after unlocking. The header fields go through put16 and put32, low byte
 * first, whatever the byte order of the host.
 */
#include "platform/gfx/gfxBitmapFile.h"

#include <cstdint>

#include "platform/files/platformFiles.h"
#include "platform/gfx/gfxSurface.h"

namespace {
void put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>((v >> 8) & 0xff));
}
void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xffff);
    put16(s, v >> 16);
}
}  // namespace

namespace gfxBitmapFile {

std::string encode(const unsigned char* pixels, int width, int height, int pitch) {
    // Rounds the row up to a multiple of four bytes: width 5 gives 15 bytes of colour, (15 + 3) &
    // ~3 = 16, so one padding byte follows.
    uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    uint32_t imageSize = rowBytes * static_cast<uint32_t>(height);
    std::string s;
    s.reserve(54 + imageSize);
    s += "BM";
    put32(s, 54 + imageSize);
    put32(s, 0);
    put32(s, 54);
    put32(s, 40);  // information header
    put32(s, static_cast<uint32_t>(width));
    put32(s, static_cast<uint32_t>(height));
    put16(s, 1);
    put16(s, 24);
    put32(s, 0);  // no compression
    put32(s, imageSize);
    put32(s, 2835);  // 72 dots per inch
    put32(s, 2835);
    put32(s, 0);
    put32(s, 0);
    for (int y = height - 1; y >= 0; --y) {
        // Steps by pitch, not width * 4, because a locked row may be longer than its pixels.
        const unsigned char* row = pixels + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            s.push_back(static_cast<char>(row[x * 4 + 0]));  // blue
            s.push_back(static_cast<char>(row[x * 4 + 1]));  // green
            s.push_back(static_cast<char>(row[x * 4 + 2]));  // red
        }
        for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < rowBytes; ++pad) s.push_back(0);
    }
    return s;
}

bool saveSurface(gfxSurface* surface, const std::string& path) {
    if (!surface) return false;
    gfxLockedRect locked;
    if (surface->lockRect(locked, nullptr, gfxLock::readOnly) != gfxOk) return false;
    std::string bytes = encode(static_cast<const unsigned char*>(locked.bits), static_cast<int>(surface->getWidth()),
                               static_cast<int>(surface->getHeight()), locked.pitch);
    surface->unlockRect();
    return platformFiles::writeFileAtomically(path, bytes);
}

}  // namespace gfxBitmapFile
