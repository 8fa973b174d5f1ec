#pragma once
#include <cstdint>
#include <string>

#include "platform/gfx/image/gfxImageInfo.h"

// The parts of loading a texture file that need no device: undoing the program's rearranged
// storage of image files (marked by FF 80 40 20 10 08 04 02) and choosing the texture's format,
// mipmap levels, pool and usage from the image's description and the option words.
class simTextureFile {
public:
    static const unsigned char layoutMarker[8];

    // The image inside a file's bytes: behind the marker, put back in order when the file is
    // larger than 2000 bytes; the whole file when it has no marker. False for a marked file of
    // 2001 to 2007 bytes, too short for the two 1000-byte blocks.
    static bool readStoredLayout(const std::string& fileBytes, std::string& image);
    // The file bytes that store an image in the rearranged layout; false for an image of 1993
    // to 1999 bytes, which that layout cannot hold.
    static bool writeStoredLayout(const std::string& image, std::string& fileBytes);

    struct settings {
        int hasAlpha = 0;
        uint32_t format = gfxImage::formatDXT1;
        uint32_t mipLevels = 1;
        bool hasMipmaps = false;
        uint32_t pool = 0;       // 0 default, 1 managed
        uint32_t usage = 0x200;  // 0x200 dynamic, 1 render target, 0 in the managed pool
        bool cube = false;
    };
    // forceNoCompression and forceNoMipmaps are the engine options of those names;
    // deviceCanMipmap comes from the device's capabilities.
    static settings chooseSettings(const gfxImage::info& image, const std::string& options, bool forceNoCompression,
                                   bool forceNoMipmaps, bool deviceCanMipmap);
};
