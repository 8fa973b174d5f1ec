/*
 * Builds whole BMP and TGA files as byte strings in memory and puts finished strings on disk, so
 * drawing code needs no file handling of its own. The put helpers append the low byte first, the
 * order BMP headers use, whatever the host's own byte order.
 */
#include "tools/imageWriter/imageFiles.h"

#include <cstdint>
#include <cstdio>
#include <fstream>

namespace imageFiles {
namespace {

void put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string bmp32(int width, int height, const std::string& bgraTopFirst) {
    std::string s = "BM";
    // The product is formed in int before the cast, so it must fit there; 64 x 64 gives 16384 and
    // a file size of 16438.
    uint32_t dataSize = static_cast<uint32_t>(width * height * 4);
    put32(s, 54 + dataSize);
    put32(s, 0);
    put32(s, 54);
    put32(s, 40);
    put32(s, static_cast<uint32_t>(width));
    put32(s, static_cast<uint32_t>(height));
    put16(s, 1);
    put16(s, 32);
    put32(s, 0);
    put32(s, dataSize);
    put32(s, 2835);
    put32(s, 2835);
    put32(s, 0);
    put32(s, 0);
    s.reserve(s.size() + dataSize);
    // A positive height in the header means bottom row first, so the rows are copied from the last
    // to the first. Rows of 4-byte pixels need no padding.
    for (int y = height - 1; y >= 0; --y) s += bgraTopFirst.substr(static_cast<size_t>(y) * width * 4, width * 4);
    return s;
}

std::string tga32(int size, const std::string& bgraTopFirst) {
    std::string s(18, '\0');
    s[2] = 2;  // uncompressed true colour
    s[12] = static_cast<char>(size & 0xFF);
    s[13] = static_cast<char>((size >> 8) & 0xFF);
    s[14] = s[12];
    s[15] = s[13];
    s[16] = 32;
    s[17] = 0x28;  // 8 alpha bits, top-left origin
    return s + bgraTopFirst;
}

bool writeAtomically(const std::string& path, const std::string& bytes) {
    std::string temporary = path + ".tmp";
    {
        // The inner block destroys the stream, which closes the file before it is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace imageFiles
