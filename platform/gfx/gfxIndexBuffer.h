/*
 * Adds an index format to the generic buffer; the protected constructor leaves creation to
 * gfxDevice, a friend, and to derived classes.
 */
#pragma once
#include "platform/gfx/gfxBuffer.h"

// An index buffer of 16- or 32-bit indices (gfxFmt::index16 / index32).
class gfxIndexBuffer : public gfxBuffer {
public:
    uint32_t getFormat() const { return format; }
    // The constructor stores the format unchecked, and anything but index32 counts as 2 bytes.
    uint32_t getIndexSize() const { return format == gfxFmt::index32 ? 4 : 2; }

protected:
    gfxIndexBuffer(gfxDevice* device, uint32_t length, uint32_t usage, uint32_t format, uint32_t pool)
        : gfxBuffer(device, length, usage, pool), format(format) {}
    friend class gfxDevice;

private:
    uint32_t format = gfxFmt::index16;
};
