/*
 * Registers an object with the renderer for its lifetime, unless it opts out or no renderer exists
 * at construction.
 */
#include "engine/render/simDeviceDependantObject.h"

#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"

simDeviceDependantObject::simDeviceDependantObject(bool notRegistered) : doNotRegister(notRegistered) {
    if (!doNotRegister && g_graphics && g_graphics->renderer) g_graphics->renderer->registerObject(this);
    else doNotRegister = true;  // nothing to register with: nothing to remove either
}

simDeviceDependantObject::~simDeviceDependantObject() {
    // Globals are tested again because the renderer may have gone since registration.
    if (!doNotRegister && g_graphics && g_graphics->renderer) g_graphics->renderer->unregisterObject(this);
}
