/*
 * Describes an image in memory by reading its header, without decoding pixels. DDS data goes to
 * gfxDdsFile::parse and everything else to stb_image, whose channel count is then mapped to a
 * device format.
 */
#include "platform/gfx/image/gfxImageInfo.h"

#include <climits>
#include <cstring>

#include <stb_image.h>

#include "platform/gfx/image/gfxDdsFile.h"

namespace gfxImage {

// out is reset first and filled only once the data is accepted, so after false it holds the
// defaults.
bool getInfoFromMemory(const void* data, size_t size, info& out) {
    out = info();
    const unsigned char* p = static_cast<const unsigned char*>(data);
    if (!p || size == 0) return false;
    if (size >= 4 && std::memcmp(p, "DDS ", 4) == 0) {
        gfxDdsFile::file dds;
        if (!gfxDdsFile::parse(data, size, dds)) return false;
        out = dds.info;
        return true;
    }
    // stb_image takes the length as an int.
    if (size > static_cast<size_t>(INT_MAX)) return false;
    int w = 0, h = 0, components = 0;
    if (!stbi_info_from_memory(p, static_cast<int>(size), &w, &h, &components) || w <= 0 || h <= 0) return false;
    // TGA has no leading signature, so it is what remains when the others do not match.
    if (size >= 2 && p[0] == 'B' && p[1] == 'M')
        out.file = fileBMP;
    else if (size >= 2 && p[0] == 0xFF && p[1] == 0xD8)
        out.file = fileJPG;
    else if (size >= 8 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0)
        out.file = filePNG;
    else
        out.file = fileTGA;
    out.width = static_cast<uint32_t>(w);
    out.height = static_cast<uint32_t>(h);
    switch (components) {
        case 4: out.pixelFormat = formatA8R8G8B8; break;
        case 3: out.pixelFormat = (out.file == fileBMP || out.file == fileTGA) ? formatR8G8B8 : formatX8R8G8B8; break;
        case 2: out.pixelFormat = formatA8L8; break;
        default: out.pixelFormat = formatL8; break;
    }
    return true;
}

}  // namespace gfxImage
