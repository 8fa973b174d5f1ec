#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/gfxResource.h"
#include "platform/gfx/gfxTypes.h"
#include "platform/gfx/gfxZeroBytes.h"

// Linear vertex or index memory. A locked buffer's contents are in system memory (where locks
// write); a backend that keeps a copy in the device uploads the locked range on unlock, and may
// let the system copy go while the device holds the bytes (onLocking brings it back).
class gfxBuffer : public gfxResource {
public:
    // offset and size in bytes; size 0 means to the end. Fails (invalid call) outside the
    // buffer or when already locked.
    gfxResult lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    gfxResult unlock();
    uint32_t getLength() const { return bytes; }
    bool isLocked() const { return locked; }
    // The system copy; null where the backend has let it go (see onLocking).
    const uint8_t* getContents() const { return contents.empty() ? nullptr : contents.data(); }
    // Incremented by every unlock that wrote: backends compare it to know what is current.
    uint64_t getVersion() const { return version; }

protected:
    gfxBuffer(gfxDevice* device, uint32_t length, uint32_t usage, uint32_t pool);
    virtual void onUnlocked(uint32_t offset, uint32_t size, bool discard) {}
    // A lock is about to hand out the system copy: a backend that let it go fills it again here
    // (false fails the lock).
    virtual bool onLocking(uint32_t offset, uint32_t size, uint32_t flags) { return true; }
    gfxZeroBytes& _contents() { return contents; }

private:
    gfxZeroBytes contents;  // a large buffer's pages become resident only where written
    uint32_t bytes = 0;
    bool locked = false;
    uint32_t lockOffset = 0, lockSize = 0, lockFlags = 0;
    uint64_t version = 0;
};
