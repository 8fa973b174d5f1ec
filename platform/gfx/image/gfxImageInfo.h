#pragma once
#include <cstddef>
#include <cstdint>

// The description of an image file held in memory, as the texture loader asks for it before
// it creates a texture: size, mipmap levels, pixel format (device format codes), cube map.
namespace gfxImage {

enum format : uint32_t {
    formatUnknown = 0,
    formatR8G8B8 = 20,
    formatA8R8G8B8 = 21,
    formatX8R8G8B8 = 22,
    formatR5G6B5 = 23,
    formatX1R5G5B5 = 24,
    formatA1R5G5B5 = 25,
    formatA4R4G4B4 = 26,
    formatA8B8G8R8 = 32,
    formatL8 = 50,
    formatA8L8 = 51,
    formatDXT1 = 0x31545844,
    formatDXT2 = 0x32545844,
    formatDXT3 = 0x33545844,
    formatDXT4 = 0x34545844,
    formatDXT5 = 0x35545844,
};

enum fileFormat : int { fileBMP = 0, fileJPG = 1, fileTGA = 2, filePNG = 3, fileDDS = 4 };

struct info {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipLevels = 1;
    uint32_t pixelFormat = formatUnknown;
    bool cube = false;
    int file = fileBMP;
};

// Fills the description from the file's bytes (DDS, BMP, TGA, JPG, PNG); false when the
// bytes are not an image of a known kind or are damaged.
bool getInfoFromMemory(const void* data, size_t size, info& out);

}  // namespace gfxImage
