/*
 * Guards a linear buffer with one lock at a time, asking the backend hook before handing out bytes
 * and telling it afterwards which range was written.
 */
#include "platform/gfx/gfxBuffer.h"

gfxBuffer::gfxBuffer(gfxDevice* device, uint32_t length, uint32_t usage, uint32_t pool)
    : gfxResource(device, pool, usage), contents(length), bytes(length) {}

gfxResult gfxBuffer::lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) {
    if (data) *data = nullptr;
    if (!data || locked) return gfxErrInvalidCall;
    uint32_t length = getLength();
    if (size == 0) {
        if (offset > length) return gfxErrInvalidCall;
        size = length - offset;
    }
    // Subtracting keeps offset + size from wrapping: with length 100, offset 90 and size 20, 20 >
    // 10 fails.
    if (offset > length || size > length - offset) return gfxErrInvalidCall;
    // Runs before locked is set, so a refusal leaves the buffer unlocked.
    if (!onLocking(offset, size, flags)) return gfxErrInvalidCall;
    locked = true;
    lockOffset = offset;
    lockSize = size;
    lockFlags = flags;
    *data = contents.data() + offset;
    return gfxOk;
}

gfxResult gfxBuffer::unlock() {
    if (!locked) return gfxErrInvalidCall;
    locked = false;
    if (!(lockFlags & gfxLock::readOnly) && lockSize > 0) {
        ++version;
        onUnlocked(lockOffset, lockSize, (lockFlags & gfxLock::discard) != 0);
    }
    return gfxOk;
}
