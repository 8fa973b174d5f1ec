/*
 * Gives the CPU access to a surface's pixels. Locks on ordinary texture levels are passed to the
 * texture; for other colour surfaces, render-target textures included, the device fills readBack
 * and the caller gets a pointer into that copy. Unlocking discards the copy without writing it
 * back.
 */
#include "platform/gfx/gfxSurface.h"

#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gfxTexture.h"

gfxSurface::gfxSurface(gfxDevice* device, kind t, uint32_t w, uint32_t h, uint32_t fmt, uint32_t usage,
                       uint32_t pool, gfxTexture* tex, uint32_t f, uint32_t l)
    : gfxResource(device, pool, usage), type(t), width(w), height(h), format(fmt), texture(tex), face(f), level(l) {
    // Held until the destructor, so the texture outlives its surfaces.
    if (texture) texture->addRef();
}

gfxSurface::~gfxSurface() {
    if (texture) texture->release();
}

gfxResult gfxSurface::lockRect(gfxLockedRect& out, const gfxRect* rect, uint32_t flags) {
    out = {};
    if (locked) return gfxErrInvalidCall;
    if (type == textureLevel) {
        if (!texture || texture->isRenderTarget()) {
            if (!texture || !getDevice()) return gfxErrInvalidCall;
        } else {
            gfxResult r = texture->lockRect(face, level, out, rect, flags);
            if (r == gfxOk) locked = true;
            return r;
        }
    }
    if (type == depthStencil || !getDevice()) return gfxErrInvalidCall;
    if (!getDevice()->_readSurface(this, readBack)) return gfxErrInvalidCall;
    uint32_t x = 0, y = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<int32_t>(width) ||
            rect->bottom > static_cast<int32_t>(height) || rect->left >= rect->right || rect->top >= rect->bottom)
            return gfxErrInvalidCall;
        x = rect->left;
        y = rect->top;
    }
    // Set only after every check has passed, so a failed lock needs no unlock.
    locked = true;
    out.pitch = static_cast<int32_t>(width * 4);
    // The copy has 4 bytes per pixel whatever the surface format, and the pitch spans the full
    // width even for a partial rect: with width 64, a rect starting at (2, 1) begins at byte (64 +
    // 2) * 4 = 264.
    out.bits = readBack.data() + (static_cast<size_t>(y) * width + x) * 4;
    return gfxOk;
}

gfxResult gfxSurface::unlockRect() {
    if (!locked) return gfxErrInvalidCall;
    locked = false;
    // The same split as in lockRect, so the unlock reaches whichever side granted the lock.
    if (type == textureLevel && texture && !texture->isRenderTarget()) return texture->unlockRect(face, level);
    readBack.clear();
    readBack.shrink_to_fit();
    return gfxOk;
}
