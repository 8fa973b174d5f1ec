#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/image/gfxImageInfo.h"

// A DDS file's header and where each face's and level's pixels lie in the file (DXT1, DXT3,
// DXT5 and the plain RGB, luminance and 16-bit formats; 2-D textures and whole cube maps).
// Every size is checked against the file: a level that reaches beyond it fails the parse.
namespace gfxDdsFile {

struct level {
    size_t offset = 0;  // from the start of the file
    size_t size = 0;
    uint32_t width = 0, height = 0;
    uint32_t pitch = 0;  // bytes per row, or per row of 4 x 4 blocks when compressed
};

struct file {
    gfxImage::info info;
    bool compressed = false;
    uint32_t bytesPerBlockOrPixel = 0;
    std::vector<level> levels;  // face by face (+x, -x, +y, -y, +z, -z), each level 0 first
};

// False with a short reason when the bytes are not a DDS file this parser accepts.
bool parse(const void* data, size_t size, file& out, std::string* error = nullptr);

}  // namespace gfxDdsFile
