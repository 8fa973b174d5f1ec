/*
 * Converts image files between their plain bytes and a marked, rearranged storage order, and
 * derives texture creation settings from an image's description and option words. The reading
 * method undoes what the writing method does, and both rely on the same marker and 1000-byte
 * blocks, so a change to one needs the matching change in the other. The settings choice is
 * independent of the layout code and keeps no state.
 */
#include "engine/scene/simTextureFile.h"

#include <cstring>

const unsigned char simTextureFile::layoutMarker[8] = {0xFF, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02};

namespace {
// Plain substring search: a word is also found inside a longer option, so a new option word must
// not contain an existing one by accident.
bool optionsHold(const std::string& options, const char* word) { return options.find(word) != std::string::npos; }
}  // namespace

bool simTextureFile::readStoredLayout(const std::string& file, std::string& image) {
    image.clear();
    if (file.size() < 8 || std::memcmp(file.data(), layoutMarker, 8) != 0) {
        image = file;
        return true;
    }
    size_t size = file.size();
    if (size <= 2000) {
        image = file.substr(8);
        return true;
    }
    if (size < 2008) return false;
    image.reserve(size - 8);
    // For a file of 5000 bytes, bytes 4000 to 4999 come first, then 3000 to 3999, then the 2992
    // bytes from offset 8, which gives an image of 4992 bytes.
    image.append(file, size - 1000, 1000);         // image bytes 0 to 999
    image.append(file, size - 2000, 1000);         // image bytes 1000 to 1999
    image.append(file, 8, size - 2008);            // image bytes 2000 to the end
    return true;
}

bool simTextureFile::writeStoredLayout(const std::string& image, std::string& file) {
    file.assign(reinterpret_cast<const char*>(layoutMarker), 8);
    size_t size = image.size() + 8;
    if (size <= 2000) {
        file += image;
        return true;
    }
    if (size < 2008) {
        file.clear();
        return false;
    }
    // At least 2000 image bytes are certain here, so the offset is valid; an image of exactly 2000
    // bytes appends nothing in this step.
    file.append(image, 2000, std::string::npos);
    file.append(image, 1000, 1000);
    file.append(image, 0, 1000);
    return true;
}

simTextureFile::settings simTextureFile::chooseSettings(const gfxImage::info& image, const std::string& options,
                                                        bool forceNoCompression, bool forceNoMipmaps,
                                                        bool deviceCanMipmap) {
    settings s;
    s.hasAlpha = 0;
    s.format = gfxImage::formatDXT1;
    if (image.pixelFormat == gfxImage::formatA8R8G8B8) {
        s.hasAlpha = 1;
        s.format = gfxImage::formatDXT5;
    }
    if (optionsHold(options, "noCompression") || forceNoCompression) s.format = gfxImage::formatA8R8G8B8;
    if (optionsHold(options, "forceSolid")) s.hasAlpha = 0;

    s.mipLevels = 1;
    s.hasMipmaps = false;
    if (!forceNoMipmaps && !optionsHold(options, "noMipmaps")) {
        bool inRange = image.width >= 128 && image.width <= 1024 && image.height >= 128 && image.height <= 1024;
        // A 256x256 image gets 4 levels, a 2048x2048 one needs forceMipmaps, and a 256x128 one
        // stays at 1 level because the sides differ. The noMipmaps word wins over forceMipmaps.
        if ((inRange || optionsHold(options, "forceMipmaps")) && deviceCanMipmap && image.width == image.height) {
            s.mipLevels = 4;
            s.hasMipmaps = true;
        }
    }
    if (optionsHold(options, "managedResourcePool")) {
        s.pool = 1;
        s.usage = 0;
    } else {
        s.pool = 0;
        s.usage = 0x200;
    }
    // Replaces the usage set by either branch above, so it has to come after them.
    if (optionsHold(options, "renderTarget")) s.usage = 1;
    s.cube = optionsHold(options, "cubemap");
    return s;
}
