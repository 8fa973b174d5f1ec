/*
 * Keeps one factory for the whole program in a function-local static, so it is constructed before
 * its first use.
 */
#include "platform/gfx/gfxInterface.h"

static gfxInterfaceFactory& installedFactory() {
    static gfxInterfaceFactory factory;
    return factory;
}

void gfxSetInterfaceFactory(gfxInterfaceFactory factory) { installedFactory() = std::move(factory); }

gfxInterface* gfxCreateInterface() { return installedFactory() ? installedFactory()() : nullptr; }
