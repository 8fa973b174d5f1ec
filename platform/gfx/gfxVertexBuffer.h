#pragma once
#include "platform/gfx/gfxBuffer.h"

// A vertex buffer of a given length and flexible vertex format.
class gfxVertexBuffer : public gfxBuffer {
public:
    uint32_t getFvf() const { return fvf; }

protected:
    gfxVertexBuffer(gfxDevice* device, uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool)
        : gfxBuffer(device, length, usage, pool), fvf(fvf) {}
    friend class gfxDevice;

private:
    uint32_t fvf = 0;
};
