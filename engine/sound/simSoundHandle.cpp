/*
 * Keeps the two-way link between a handle and its instance, so that neither side is left pointing
 * at a partner that has moved on.
 */
#include "engine/sound/simSoundHandle.h"

#include "engine/sound/simSoundeffectInstance.h"

simSoundHandle::~simSoundHandle() { attach(nullptr); }

void simSoundHandle::attach(simSoundeffectInstance* newInstance) {
    if (instance == newInstance) return;
    if (instance && instance->handle == this) instance->handle = nullptr;
    instance = newInstance;
    if (instance) {
        // An instance has at most one handle, so its former handle is emptied before this one
        // takes over.
        if (instance->handle && instance->handle != this) instance->handle->instance = nullptr;
        instance->handle = this;
    }
}
