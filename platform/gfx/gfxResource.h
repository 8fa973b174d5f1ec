#pragma once
#include <cstdint>

class gfxDevice;

// Base of everything a device creates: reference counted (addRef/release; the last release
// deletes), with the pool and usage it was created in. The device keeps a list of its live
// resources: default-pool resources must all be released before a reset succeeds.
class gfxResource {
public:
    gfxResource(const gfxResource&) = delete;
    gfxResource& operator=(const gfxResource&) = delete;

    uint32_t addRef() { return ++references; }
    uint32_t release();
    uint32_t getRefCount() const { return references; }
    uint32_t getPool() const { return pool; }
    uint32_t getUsage() const { return usage; }
    // The device that created the resource; null once that device is gone.
    gfxDevice* getDevice() const { return device; }

protected:
    gfxResource(gfxDevice* device, uint32_t pool, uint32_t usage);
    virtual ~gfxResource();
    // The device is going away: free what lives in it (its context is still current).
    virtual void onDeviceGone() {}

private:
    friend class gfxDevice;
    gfxDevice* device = nullptr;
    uint32_t references = 1;
    uint32_t pool = 0;
    uint32_t usage = 0;
};
