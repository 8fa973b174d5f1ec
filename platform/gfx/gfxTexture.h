#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/gfxResource.h"
#include "platform/gfx/gfxTypes.h"

class gfxSurface;

// A 2-D texture or a cube texture (six faces, in the order +x, -x, +y, -y, +z, -z) with its
// mipmap levels. A locked level's pixels are in system memory, top row first, in the
// texture's format; locks write there and the backend uploads the level on unlock. A backend
// may let a level's system copy go once the device holds the pixels and bring it back when
// the level is locked again (onLocking). Render targets keep their pixels in the device only
// and cannot be locked.
class gfxTexture : public gfxResource {
public:
    bool isCube() const { return cube; }
    uint32_t getFaceCount() const { return cube ? 6u : 1u; }
    uint32_t getLevelCount() const { return levels; }
    uint32_t getFormat() const { return format; }
    uint32_t getWidth(uint32_t level = 0) const;
    uint32_t getHeight(uint32_t level = 0) const;
    bool isRenderTarget() const { return (getUsage() & gfxUsage::renderTarget) != 0; }

    // rect null: the whole level; compressed formats lock whole 4x4 blocks.
    gfxResult lockRect(uint32_t face, uint32_t level, gfxLockedRect& out, const gfxRect* rect, uint32_t flags);
    gfxResult unlockRect(uint32_t face, uint32_t level);
    // A surface of one level (a new reference the caller releases).
    gfxResult getSurfaceLevel(uint32_t face, uint32_t level, gfxSurface** out);
    // Rebuilds the lower levels from level 0 (textures created with automatic mipmaps).
    virtual void generateMipSubLevels() {}
    // The level's system copy; empty where the backend has let it go (see onLocking).
    const std::vector<uint8_t>& getLevelData(uint32_t face, uint32_t level) const;
    // True when every texel of every level is opaque white: the loader that filled the texture
    // found so and marked it. A lock for writing clears the mark. A shader may then take the
    // texture's samples as 1 without reading it.
    bool isOpaqueWhite() const { return opaqueWhite; }
    void markOpaqueWhite() { opaqueWhite = !isRenderTarget(); }
    // Pixels were copied into a level (a stretch onto its surface): the mark no longer holds.
    void markWritten() { opaqueWhite = false; }

protected:
    // withCopies false: the levels start without system copies (empty, as let go), for a backend
    // that puts the texture's first zeros in the device itself.
    gfxTexture(gfxDevice* device, bool cube, uint32_t width, uint32_t height, uint32_t levels,
               uint32_t usage, uint32_t format, uint32_t pool, bool withCopies = true);
    virtual void onUnlocked(uint32_t face, uint32_t level, bool readOnly) {}
    // A lock is about to hand out the level's system copy: a backend that let it go fills it
    // again here (false fails the lock).
    virtual bool onLocking(uint32_t face, uint32_t level, uint32_t flags) { return true; }
    std::vector<uint8_t>& _levelData(uint32_t face, uint32_t level) { return data[face * levels + level]; }
    bool _isLocked(uint32_t face, uint32_t level) const { return lockedFlags[face * levels + level] != 0; }
    friend class gfxDevice;

private:
    bool cube = false;
    bool opaqueWhite = false;
    uint32_t width = 0, height = 0, levels = 1, format = 0;
    std::vector<std::vector<uint8_t>> data;  // face * levels + level
    std::vector<uint32_t> lockedFlags;       // per face and level; 0 when unlocked, else flags | 1
};
