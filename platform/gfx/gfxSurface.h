#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/gfxResource.h"
#include "platform/gfx/gfxTypes.h"

class gfxTexture;

// A 2-D image the device draws into or reads from: the back buffer, a depth-stencil surface,
// a stand-alone render target or one level of a texture (which it keeps referenced).
class gfxSurface : public gfxResource {
public:
    enum kind { backBuffer, depthStencil, renderTarget, textureLevel };
    kind getKind() const { return type; }
    uint32_t getWidth() const { return width; }
    uint32_t getHeight() const { return height; }
    uint32_t getFormat() const { return format; }
    gfxTexture* getTexture() const { return texture; }
    uint32_t getFace() const { return face; }
    uint32_t getLevel() const { return level; }
    uint32_t getMultiSampleType() const { return multiSampleType; }

    // Texture levels lock their texture's memory. The back buffer and render targets are read
    // back from the device as A8R8G8B8 (top row first) and can only be read.
    gfxResult lockRect(gfxLockedRect& out, const gfxRect* rect, uint32_t flags);
    gfxResult unlockRect();

protected:
    gfxSurface(gfxDevice* device, kind type, uint32_t width, uint32_t height, uint32_t format,
               uint32_t usage, uint32_t pool, gfxTexture* texture, uint32_t face, uint32_t level);
    ~gfxSurface() override;
    void setMultiSampleType(uint32_t type) { multiSampleType = type; }
    friend class gfxDevice;

private:
    kind type;
    uint32_t width, height, format;
    gfxTexture* texture = nullptr;
    uint32_t face = 0, level = 0;
    uint32_t multiSampleType = 0;
    bool locked = false;
    std::vector<uint8_t> readBack;
};
