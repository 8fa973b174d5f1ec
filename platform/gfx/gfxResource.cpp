/*
 * Registers a resource with its device on construction and removes it on destruction, unless the
 * device pointer is null by then.
 */
#include "platform/gfx/gfxResource.h"

#include "platform/gfx/gfxDevice.h"

gfxResource::gfxResource(gfxDevice* owner, uint32_t pool_, uint32_t usage_)
    : device(owner), pool(pool_), usage(usage_) {
    if (device) device->_track(this);
}

gfxResource::~gfxResource() {
    if (device) device->_untrack(this);
}

uint32_t gfxResource::release() {
    if (references == 0) return 0;
    // Copied to a local because the members are gone after the delete.
    uint32_t left = --references;
    if (left == 0) delete this;
    return left;
}
