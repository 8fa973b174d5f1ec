#include "platform/gfx/image/gfxTextureLoader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <new>

#include <stb_image.h>

#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gfxFormat.h"
#include "platform/gfx/gfxTexture.h"
#include "platform/gfx/image/gfxDdsFile.h"
#include "platform/gfx/image/gfxImageInfo.h"
#include "platform/gfx/image/gfxPixelCodec.h"

namespace gfxTextureLoader {
namespace {

// The decoded file: its description and, for DDS, where each face's levels lie.
struct source {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    gfxImage::info info;
    bool dds = false;
    gfxDdsFile::file ddsFile;
    std::vector<uint8_t> plainPixels;  // RGBA of an image that is not DDS, decoded once
    bool plainDecoded = false;

    uint32_t faces() const { return dds && info.cube ? 6u : 1u; }
    uint32_t levelsPerFace() const { return dds ? std::max(1u, info.mipLevels) : 1u; }
    const gfxDdsFile::level* ddsLevel(uint32_t face, uint32_t level) const {
        size_t index = static_cast<size_t>(face % faces()) * levelsPerFace() + level;
        return index < ddsFile.levels.size() ? &ddsFile.levels[index] : nullptr;
    }
};

uint32_t u16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t u32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// stb_image reads past the end of a BMP or TGA file as zeros; these files must hold every
// pixel their header announces, or they are damaged.
bool bmpComplete(const uint8_t* p, size_t size) {
    if (size < 26) return false;
    uint64_t offset = u32(p + 10);
    uint32_t headerSize = u32(p + 14);
    uint64_t w, h, bpp, compression = 0;
    if (headerSize == 12) {
        w = u16(p + 18);
        h = u16(p + 20);
        bpp = size >= 26 ? u16(p + 24) : 0;
    } else {
        if (size < 34) return false;
        w = u32(p + 18);
        int32_t height = static_cast<int32_t>(u32(p + 22));
        h = height < 0 ? -static_cast<int64_t>(height) : height;
        bpp = u16(p + 28);
        compression = u32(p + 30);
    }
    if (compression != 0 && compression != 3 && compression != 6) return true;  // run-length data: stb checks it
    uint64_t row = ((w * bpp + 31) / 32) * 4;
    return offset + row * h <= size;
}

bool tgaComplete(const uint8_t* p, size_t size) {
    if (size < 18) return false;
    uint32_t type = p[2];
    uint64_t w = u16(p + 12), h = u16(p + 14);
    uint64_t pixelBytes = (p[16] + 7u) / 8u;
    uint64_t at = 18ull + p[0] + (p[1] ? u16(p + 5) * ((p[7] + 7ull) / 8ull) : 0);
    uint64_t pixels = w * h;
    if (type == 1 || type == 2 || type == 3) return at + pixels * pixelBytes <= size;
    if (type != 9 && type != 10 && type != 11) return true;
    // Run-length packets: a count byte, then one value (repeated) or `count` raw values.
    for (uint64_t done = 0; done < pixels;) {
        if (at >= size) return false;
        uint32_t header = p[at++];
        uint64_t count = (header & 0x7F) + 1u;
        at += (header & 0x80) ? pixelBytes : count * pixelBytes;
        done += count;
    }
    return at <= size;
}

// stb_image grows its buffer for a PNG's image data to the length a chunk announces before it
// reads the chunk, so a few damaged bytes could ask for gigabytes. Every chunk up to the end
// marker must lie within the file.
bool pngComplete(const uint8_t* p, size_t size) {
    constexpr size_t signature = 8, frame = 12;  // length, type, CRC
    for (size_t at = signature; at + frame <= size;) {
        uint64_t length = (static_cast<uint64_t>(p[at]) << 24) | (p[at + 1] << 16) | (p[at + 2] << 8) | p[at + 3];
        if (length > size - at - frame) return false;
        if (std::memcmp(p + at + 4, "IEND", 4) == 0) return true;
        at += frame + static_cast<size_t>(length);
    }
    return false;
}

gfxResult openSource(gfxDevice* device, const void* data, size_t size, source& s) {
    s.bytes = static_cast<const uint8_t*>(data);
    s.size = size;
    if (!data || size == 0 || !gfxImage::getInfoFromMemory(data, size, s.info)) return gfxErrInvalidData;
    // An image the device cannot hold is refused before its pixels are decoded.
    const gfxCaps& caps = device->getCaps();
    if (s.info.width > caps.maxTextureWidth || s.info.height > caps.maxTextureHeight) return gfxErrInvalidCall;
    s.dds = s.info.file == gfxImage::fileDDS;
    if (s.dds && !gfxDdsFile::parse(data, size, s.ddsFile)) return gfxErrInvalidData;
    return gfxOk;
}

// Decodes an image that is not DDS once, into s.plainPixels.
bool decodePlain(source& s) {
    if (!s.plainDecoded) {
        if (s.size > static_cast<size_t>(INT_MAX)) return false;
        if (s.info.file == gfxImage::fileBMP && !bmpComplete(s.bytes, s.size)) return false;
        if (s.info.file == gfxImage::fileTGA && !tgaComplete(s.bytes, s.size)) return false;
        if (s.info.file == gfxImage::filePNG && !pngComplete(s.bytes, s.size)) return false;
        int iw = 0, ih = 0, components = 0;
        unsigned char* pixels = stbi_load_from_memory(s.bytes, static_cast<int>(s.size), &iw, &ih, &components, 4);
        if (!pixels) return false;
        if (static_cast<uint32_t>(iw) != s.info.width || static_cast<uint32_t>(ih) != s.info.height) {
            stbi_image_free(pixels);
            return false;
        }
        s.plainPixels.assign(pixels, pixels + static_cast<size_t>(iw) * ih * 4);
        stbi_image_free(pixels);
        s.plainDecoded = true;
    }
    return true;
}

// The size of level `level` of one face in the file.
bool sourceSize(const source& s, uint32_t face, uint32_t level, uint32_t& w, uint32_t& h) {
    if (s.dds) {
        const gfxDdsFile::level* l = s.ddsLevel(face, level);
        if (!l) return false;
        w = l->width;
        h = l->height;
        return true;
    }
    w = s.info.width;
    h = s.info.height;
    return true;
}

// Level `level` of one face as RGBA, into w x h x 4 bytes at rgba (sourceSize gives w and h).
bool decodeLevelInto(source& s, uint32_t face, uint32_t level, uint8_t* rgba) {
    if (s.dds) {
        const gfxDdsFile::level* l = s.ddsLevel(face, level);
        return l && gfxPixelCodec::decode(s.info.pixelFormat, s.bytes + l->offset, l->size, l->width, l->height,
                                          l->pitch, rgba);
    }
    if (!decodePlain(s)) return false;
    std::memcpy(rgba, s.plainPixels.data(), s.plainPixels.size());
    return true;
}

// Level `level` of one face as RGBA.
bool decodeLevel(source& s, uint32_t face, uint32_t level, std::vector<uint8_t>& rgba, uint32_t& w, uint32_t& h) {
    if (!sourceSize(s, face, level, w, h)) return false;
    if (s.dds) {
        const gfxDdsFile::level* l = s.ddsLevel(face, level);
        return gfxPixelCodec::decode(s.info.pixelFormat, s.bytes + l->offset, l->size, w, h, l->pitch, rgba);
    }
    if (!decodePlain(s)) return false;
    rgba = s.plainPixels;
    return true;
}

// Whether every level written so far holds only opaque white (see gfxTexture::isOpaqueWhite).
struct fill {
    bool white = true;
    // Looks at a level just written, while it is still locked.
    void look(const gfxTexture* texture, uint32_t level, const gfxLockedRect& locked) {
        if (!white) return;
        uint32_t h = texture->getHeight(level);
        size_t size = static_cast<size_t>(locked.pitch) * gfxFormat::rows(texture->getFormat(), h);
        white = gfxPixelCodec::isOpaqueWhite(texture->getFormat(), static_cast<const uint8_t*>(locked.bits), size,
                                             texture->getWidth(level), h, static_cast<uint32_t>(locked.pitch));
    }
};

bool writeLevel(gfxTexture* texture, uint32_t face, uint32_t level, const uint8_t* rgba, fill& f) {
    gfxLockedRect locked;
    if (texture->lockRect(face, level, locked, nullptr, 0) != gfxOk) return false;
    bool ok = gfxPixelCodec::encode(texture->getFormat(), rgba, texture->getWidth(level), texture->getHeight(level),
                                    static_cast<uint8_t*>(locked.bits), static_cast<uint32_t>(locked.pitch));
    if (ok) f.look(texture, level, locked);
    texture->unlockRect(face, level);
    return ok;
}

bool copyLevel(gfxTexture* texture, uint32_t face, uint32_t level, const source& s, const gfxDdsFile::level& l,
               fill& f) {
    gfxLockedRect locked;
    if (texture->lockRect(face, level, locked, nullptr, 0) != gfxOk) return false;
    uint32_t format = texture->getFormat();
    uint32_t rows = gfxFormat::rows(format, texture->getHeight(level));
    uint32_t rowBytes = std::min<uint32_t>(gfxFormat::pitch(format, texture->getWidth(level)), l.pitch);
    bool ok = static_cast<uint64_t>(l.pitch) * (rows ? rows - 1 : 0) + rowBytes <= l.size;
    for (uint32_t r = 0; ok && r < rows; ++r)
        std::memcpy(static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(r) * locked.pitch,
                    s.bytes + l.offset + static_cast<size_t>(r) * l.pitch, rowBytes);
    if (ok) f.look(texture, level, locked);
    texture->unlockRect(face, level);
    return ok;
}

// Fills a texture of a single level in a 32-bit format from a file level of its size: the file's
// pixels are decoded into the locked level itself and put into the texture's format there, so
// that no decoded copy of the image is made (a panorama face is 4 MB of them). False when the
// texture is not such a texture (ok then tells nothing) or, with ok false, when it failed.
bool decodeIntoOnlyLevel(gfxTexture* texture, uint32_t face, source& s, uint32_t sourceFace, fill& f, bool& ok) {
    const uint32_t format = texture->getFormat();
    uint32_t w = 0, h = 0;
    if (texture->getLevelCount() != 1 || gfxFormat::isCompressed(format) || gfxFormat::bytesPerPixel(format) != 4 ||
        !gfxPixelCodec::canEncode(format) || !sourceSize(s, sourceFace, 0, w, h) || w != texture->getWidth(0) ||
        h != texture->getHeight(0) || gfxFormat::pitch(format, w) != w * 4)
        return false;
    gfxLockedRect locked;
    if (texture->lockRect(face, 0, locked, nullptr, 0) != gfxOk) {
        ok = false;
        return true;
    }
    auto* bits = static_cast<uint8_t*>(locked.bits);
    ok = decodeLevelInto(s, sourceFace, 0, bits) && gfxPixelCodec::encode(format, bits, w, h, bits, w * 4);
    if (ok) f.look(texture, 0, locked);
    texture->unlockRect(face, 0);
    return true;
}

// Fills every level of one face of the texture from face `sourceFace` of the file.
bool fillFace(gfxTexture* texture, uint32_t face, source& s, uint32_t sourceFace, fill& f) {
    if (texture->isRenderTarget()) return true;  // a render target cannot be written
    uint32_t levels = texture->getLevelCount();
    uint32_t first = 0;
    // A DDS in the texture's own format and size: its stored levels go up as they are.
    if (s.dds && s.info.pixelFormat == texture->getFormat() && s.info.width == texture->getWidth(0) &&
        s.info.height == texture->getHeight(0)) {
        for (; first < levels && first < s.levelsPerFace(); ++first) {
            const gfxDdsFile::level* l = s.ddsLevel(sourceFace, first);
            if (!l || !copyLevel(texture, face, first, s, *l, f)) return false;
        }
        if (first == levels) return true;
    }
    if (!gfxPixelCodec::canEncode(texture->getFormat())) return false;
    bool decoded = false;
    if (first == 0 && decodeIntoOnlyLevel(texture, face, s, sourceFace, f, decoded)) return decoded;
    std::vector<uint8_t> rgba, next;
    uint32_t w = 0, h = 0;
    if (first > 0) {
        // Levels beyond the stored ones are built from the last stored level.
        if (!decodeLevel(s, sourceFace, first - 1, rgba, w, h)) return false;
        gfxPixelCodec::halve(rgba, w, h, next, w, h);
        rgba.swap(next);
    } else {
        if (!decodeLevel(s, sourceFace, 0, rgba, w, h)) return false;
    }
    for (uint32_t level = first; level < levels; ++level) {
        uint32_t tw = texture->getWidth(level), th = texture->getHeight(level);
        if (w != tw || h != th) {
            gfxPixelCodec::resize(rgba, w, h, next, tw, th);
            rgba.swap(next);
            w = tw;
            h = th;
        }
        if (!writeLevel(texture, face, level, rgba.data(), f)) return false;
        if (level + 1 < levels) {
            gfxPixelCodec::halve(rgba, w, h, next, w, h);
            rgba.swap(next);
        }
    }
    return true;
}

uint32_t ownFormat(const source& s) {
    if (s.dds) return s.info.pixelFormat;
    return (s.info.pixelFormat == gfxImage::formatA8R8G8B8 || s.info.pixelFormat == gfxImage::formatA8L8)
               ? gfxFmt::a8r8g8b8
               : gfxFmt::x8r8g8b8;
}

gfxResult finish(gfxTexture* texture, bool filled, const fill& f, gfxTexture** out) {
    if (!filled) {
        texture->release();
        return gfxErrInvalidData;
    }
    if (f.white) texture->markOpaqueWhite();
    *out = texture;
    return gfxOk;
}

}  // namespace

bool fitsInMemory(uint32_t width, uint32_t height, uint32_t faces) {
    // The decoded image, its working copy and one resized level are held at once, as 32-bit
    // pixels; the bound is the machine's physical memory.
    uint64_t bytes = static_cast<uint64_t>(width) * height * 4u * 3u * std::max(faces, 1u);
    long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    uint64_t physical = pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize)
                                                  : UINT64_MAX;
    return bytes <= physical && bytes <= static_cast<uint64_t>(SIZE_MAX);
}

gfxResult createTextureFromFileInMemoryEx(gfxDevice* device, const void* data, size_t size, uint32_t width,
                                          uint32_t height, uint32_t mipLevels, uint32_t usage, uint32_t format,
                                          uint32_t pool, gfxTexture** out) {
    if (!out) return gfxErrInvalidCall;
    *out = nullptr;
    if (!device) return gfxErrInvalidCall;
    source s;
    gfxResult opened = openSource(device, data, size, s);
    if (opened != gfxOk) return opened;
    uint32_t w = width ? width : s.info.width;
    uint32_t h = height ? height : s.info.height;
    if (!fitsInMemory(std::max(w, s.info.width), std::max(h, s.info.height), 1)) return gfxErrOutOfVideoMemory;
    if (format == gfxFmt::unknown) format = ownFormat(s);
    gfxTexture* texture = nullptr;
    gfxResult result = device->createTexture(w, h, mipLevels, usage, format, pool, &texture);
    if (result != gfxOk) return result;
    try {
        fill f;
        bool filled = fillFace(texture, 0, s, 0, f);
        return finish(texture, filled, f, out);
    } catch (const std::bad_alloc&) {
        texture->release();
        return gfxErrOutOfVideoMemory;
    }
}

gfxResult createCubeTextureFromFileInMemoryEx(gfxDevice* device, const void* data, size_t size, uint32_t edge,
                                              uint32_t mipLevels, uint32_t usage, uint32_t format, uint32_t pool,
                                              gfxTexture** out) {
    if (!out) return gfxErrInvalidCall;
    *out = nullptr;
    if (!device) return gfxErrInvalidCall;
    source s;
    gfxResult opened = openSource(device, data, size, s);
    if (opened != gfxOk) return opened;
    if (!edge) edge = s.info.width;
    if (!fitsInMemory(std::max(edge, s.info.width), std::max(edge, s.info.height), 1)) return gfxErrOutOfVideoMemory;
    if (format == gfxFmt::unknown) format = ownFormat(s);
    gfxTexture* texture = nullptr;
    gfxResult result = device->createCubeTexture(edge, mipLevels, usage, format, pool, &texture);
    if (result != gfxOk) return result;
    bool filled = true;
    fill f;
    try {
        for (uint32_t face = 0; face < 6 && filled; ++face) filled = fillFace(texture, face, s, face, f);
    } catch (const std::bad_alloc&) {
        texture->release();
        return gfxErrOutOfVideoMemory;
    }
    return finish(texture, filled, f, out);
}

gfxResult createTextureFromFileInMemory(gfxDevice* device, const void* data, size_t size, gfxTexture** out) {
    return createTextureFromFileInMemoryEx(device, data, size, 0, 0, 0, 0, gfxFmt::unknown, gfxPool::managed, out);
}

}  // namespace gfxTextureLoader
