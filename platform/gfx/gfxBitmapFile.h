#pragma once
#include <string>

class gfxSurface;

// Windows bitmap files of surfaces: 24 bits per pixel, no palette, rows bottom-up and padded
// to four bytes.
namespace gfxBitmapFile {
// The bitmap bytes of width x height A8R8G8B8 pixels given top row first (alpha dropped).
std::string encode(const unsigned char* pixels, int width, int height, int pitch);
// Reads the whole surface and writes it (replacing the file only when the write succeeds).
bool saveSurface(gfxSurface* surface, const std::string& path);
}  // namespace gfxBitmapFile
