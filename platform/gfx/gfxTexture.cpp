/*
 * Stores each level's bytes in one flat array, with lock flags in a parallel array that uses the
 * same index. A lock checks its arguments, gives the backend a chance to refill the copy through
 * onLocking, then hands out a pointer into it. The matching unlock clears the flags before calling
 * onUnlocked, where a backend can upload. Surfaces for single levels are made by the device, so a
 * texture without one cannot supply them.
 */
#include "platform/gfx/gfxTexture.h"

#include <algorithm>

#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gfxFormat.h"
#include "platform/gfx/gfxSurface.h"

gfxTexture::gfxTexture(gfxDevice* device, bool isCube, uint32_t w, uint32_t h, uint32_t levelCount,
                       uint32_t usage, uint32_t fmt, uint32_t pool, bool withCopies)
    : gfxResource(device, pool, usage), cube(isCube), width(w), height(h), format(fmt) {
    uint32_t full = gfxFormat::mipLevelCount(w, h);
    levels = (levelCount == 0 || levelCount > full) ? full : levelCount;
    if (usage & gfxUsage::autoGenMipmap) levels = levelCount == 0 ? full : levels;
    data.resize(getFaceCount() * levels);
    lockedFlags.assign(data.size(), 0);
    // The outer array always has an entry per face and level, so indexing stays valid even when
    // the byte vectors are left empty here.
    if (!isRenderTarget() && withCopies) {
        for (uint32_t f = 0; f < getFaceCount(); ++f)
            for (uint32_t l = 0; l < levels; ++l)
                data[f * levels + l].assign(gfxFormat::levelSize(format, getWidth(l), getHeight(l)), 0);
    }
}

// The clamp matters for non-square textures: 256x4 at level 4 is 16 wide, while 4 >> 4 would give
// a height of 0.
uint32_t gfxTexture::getWidth(uint32_t level) const { return std::max(1u, width >> level); }
uint32_t gfxTexture::getHeight(uint32_t level) const { return std::max(1u, height >> level); }

const std::vector<uint8_t>& gfxTexture::getLevelData(uint32_t face, uint32_t level) const {
    return data[std::min<size_t>(face * levels + level, data.size() - 1)];
}

gfxResult gfxTexture::lockRect(uint32_t face, uint32_t level, gfxLockedRect& out, const gfxRect* rect,
                               uint32_t flags) {
    out = {};
    if (face >= getFaceCount() || level >= levels || isRenderTarget()) return gfxErrInvalidCall;
    uint32_t index = face * levels + level;
    if (lockedFlags[index]) return gfxErrInvalidCall;
    uint32_t w = getWidth(level), h = getHeight(level);
    uint32_t x = 0, y = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<int32_t>(w) ||
            rect->bottom > static_cast<int32_t>(h) || rect->left >= rect->right || rect->top >= rect->bottom)
            return gfxErrInvalidCall;
        x = rect->left;
        y = rect->top;
    }
    uint32_t pitch = gfxFormat::pitch(format, w);
    size_t offset;
    // For compressed formats the pitch spans a row of blocks, so x = 4, y = 8 lies two pitches
    // plus one block into the level.
    if (gfxFormat::isCompressed(format))
        offset = static_cast<size_t>(y / 4) * pitch + (x / 4) * gfxFormat::bytesPerBlock(format);
    else
        offset = static_cast<size_t>(y) * pitch + x * gfxFormat::bytesPerPixel(format);
    // Must come before data() is read below, since refilling the vector can move its storage. A
    // refusal leaves the level unlocked.
    if (!onLocking(face, level, flags)) return gfxErrInvalidCall;
    // Bit 0 marks the level as locked even when the caller passed no flags; the other bits keep
    // readOnly for unlockRect.
    lockedFlags[index] = flags | 1u;
    if (!(flags & gfxLock::readOnly)) opaqueWhite = false;
    out.pitch = static_cast<int32_t>(pitch);
    out.bits = data[index].data() + offset;
    return gfxOk;
}

gfxResult gfxTexture::unlockRect(uint32_t face, uint32_t level) {
    if (face >= getFaceCount() || level >= levels) return gfxErrInvalidCall;
    uint32_t index = face * levels + level;
    if (!lockedFlags[index]) return gfxErrInvalidCall;
    bool readOnly = (lockedFlags[index] & gfxLock::readOnly) != 0;
    lockedFlags[index] = 0;
    onUnlocked(face, level, readOnly);
    return gfxOk;
}

gfxResult gfxTexture::getSurfaceLevel(uint32_t face, uint32_t level, gfxSurface** out) {
    if (!out) return gfxErrInvalidCall;
    *out = nullptr;
    if (face >= getFaceCount() || level >= levels || !getDevice()) return gfxErrInvalidCall;
    *out = getDevice()->_newTextureSurface(this, face, level);
    return *out ? gfxOk : gfxErrInvalidCall;
}
